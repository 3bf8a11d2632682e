# Included by CheckPackage.cmake and CheckInstall.cmake after CheckHelpers.cmake.
# Checks an installed tree: PREFIX (absolute) with the relative BINDIR, APPDIR and
# DATADIR of the build; APP_ID, SIZES and, when set, HELP_PROBE.

set(exe ${PREFIX}/${APPDIR}/Orbelain)
check("EXISTS \"${exe}\" AND NOT IS_DIRECTORY \"${exe}\"" "no executable at ${APPDIR}/Orbelain")
if(EXISTS ${exe})
    execute_process(COMMAND file -b ${exe} OUTPUT_VARIABLE kind)
    check("kind MATCHES \"^ELF .*executable\"" "${APPDIR}/Orbelain is not an ELF executable: ${kind}")
    execute_process(COMMAND test -x ${exe} RESULT_VARIABLE notexec)
    check("notexec EQUAL 0" "${APPDIR}/Orbelain is not executable")
endif()

# The help file: the executable's path with its extension replaced by ".HLP";
# "Orbelain" has none, so the rule names Orbelain.HLP in the same folder, and
# the executable's path is the link's target, as /proc/self/exe reports it.
set(link ${PREFIX}/${BINDIR}/orbelain)
set(help "")
check("IS_SYMLINK \"${link}\"" "${BINDIR}/orbelain is not a symbolic link")
if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    # Relative, so that the tree can move (a package unpacked anywhere, a DESTDIR).
    check("NOT IS_ABSOLUTE \"${target}\"" "${BINDIR}/orbelain points to an absolute path (${target})")
    file(REAL_PATH ${link} resolved)
    file(REAL_PATH ${exe} exe_real)
    check("resolved STREQUAL exe_real" "${BINDIR}/orbelain resolves to ${resolved}, not the executable")
    get_filename_component(exe_dir ${resolved} DIRECTORY)
    get_filename_component(exe_stem ${resolved} NAME_WLE)
    set(help ${exe_dir}/${exe_stem}.HLP)
    check("EXISTS \"${help}\" AND NOT IS_DIRECTORY \"${help}\"" "no help file where the program looks: ${help}")
endif()

set(desktop ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
set(metainfo ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
check("EXISTS \"${desktop}\"" "no desktop file ${DATADIR}/applications/${APP_ID}.desktop")
check("EXISTS \"${metainfo}\"" "no metainfo ${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
if(EXISTS ${desktop})
    file(STRINGS ${desktop} exec_line REGEX "^Exec=")
    file(STRINGS ${desktop} icon_line REGEX "^Icon=")
    check("exec_line STREQUAL \"Exec=orbelain\"" "desktop file has '${exec_line}', not Exec=orbelain")
    check("icon_line STREQUAL \"Icon=${APP_ID}\"" "desktop file has '${icon_line}', not Icon=${APP_ID}")
    execute_process(COMMAND desktop-file-validate ${desktop}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    check("rc EQUAL 0 AND NOT msg MATCHES \"error:|warning:\"" "installed desktop file: see above")
    if(msg)
        message("${msg}")
    endif()
endif()
if(EXISTS ${metainfo})
    file(READ ${metainfo} xml)
    check_has("${xml}" "<id>${APP_ID}</id>" "metainfo id is not ${APP_ID}")
    check_has("${xml}" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
              "metainfo does not launch ${APP_ID}.desktop")
    check_has("${xml}" "<release version=\"${VERSION}\"" "metainfo has no release ${VERSION}")
endif()
foreach(size IN LISTS SIZES)
    set(icon ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    check("EXISTS \"${icon}\"" "no ${size}x${size} icon")
endforeach()
check("EXISTS \"${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg\"" "no scalable icon")

# The installed program, started through its link, opens its help file.
if(HELP_PROBE AND IS_SYMLINK ${link} AND EXISTS "${help}")
    execute_process(COMMAND bash ${HELP_PROBE} ${link} ${help}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    message(STATUS "help probe:\n${msg}")
    check("rc EQUAL 0" "the installed program does not open its help file")
endif()
