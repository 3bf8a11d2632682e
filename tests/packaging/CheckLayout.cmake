# Included by CheckPackage.cmake and CheckInstall.cmake after CheckHelpers.cmake.
# Checks an installed tree: PREFIX (absolute) with the relative BINDIR, APPDIR,
# HELPDIR, DATADIR and MANDIR of the build; APP_ID, VERSION, RELEASE_DATE, SIZES and,
# when set, HELP_PROBE and WINDOW_PROBE.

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

# The help data lies in the shared data folder; the executable's folder holds a
# relative link to each of its entries, the help file among them.
set(helpdir ${PREFIX}/${HELPDIR})
file(GLOB help_entries LIST_DIRECTORIES true RELATIVE ${helpdir} ${helpdir}/*)
check("help_entries" "no help data in ${HELPDIR}")
check("\"Orbelain.HLP\" IN_LIST help_entries" "no Orbelain.HLP in ${HELPDIR}: ${help_entries}")
file(REAL_PATH ${helpdir} helpdir_real)
foreach(entry IN LISTS help_entries)
    check("NOT IS_SYMLINK \"${helpdir}/${entry}\"" "${HELPDIR}/${entry} is a link, not the data")
    set(help_link ${PREFIX}/${APPDIR}/${entry})
    check("IS_SYMLINK \"${help_link}\"" "no link ${APPDIR}/${entry} to the help data")
    if(IS_SYMLINK ${help_link})
        file(READ_SYMLINK ${help_link} target)
        check("NOT IS_ABSOLUTE \"${target}\"" "${APPDIR}/${entry} points to an absolute path (${target})")
        file(REAL_PATH ${help_link} resolved)
        check("resolved STREQUAL \"${helpdir_real}/${entry}\""
              "${APPDIR}/${entry} resolves to ${resolved}, not ${HELPDIR}/${entry}")
    endif()
endforeach()
# Nothing but the executable and those links beside it.
file(GLOB app_entries LIST_DIRECTORIES true RELATIVE ${PREFIX}/${APPDIR} ${PREFIX}/${APPDIR}/*)
list(REMOVE_ITEM app_entries Orbelain ${help_entries})
check("NOT app_entries" "${APPDIR} holds more than the executable and the help links: ${app_entries}")

# The executable: full RELRO (bound at start-up) and no run path of its own.
if(EXISTS ${exe})
    execute_process(COMMAND readelf -d -W ${exe} RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic)
    check("rc EQUAL 0" "readelf cannot read ${APPDIR}/Orbelain")
    check("dynamic MATCHES \"\\\\(FLAGS(_1)?\\\\)[^\\n]*(BIND_NOW| NOW)\"" "${APPDIR}/Orbelain is not linked with -z now")
    check("NOT dynamic MATCHES \"\\\\((RUNPATH|RPATH)\\\\)\"" "${APPDIR}/Orbelain has a run path")
    execute_process(COMMAND readelf -l -W ${exe} OUTPUT_VARIABLE segments)
    check("segments MATCHES \"GNU_RELRO\"" "${APPDIR}/Orbelain has no RELRO segment")
endif()

# The manual page, compressed, and the documents of the package.
set(man ${PREFIX}/${MANDIR}/man1/orbelain.1.gz)
check("EXISTS \"${man}\"" "no manual page ${MANDIR}/man1/orbelain.1.gz")
if(EXISTS ${man})
    execute_process(COMMAND gzip -t ${man} RESULT_VARIABLE rc)
    check("rc EQUAL 0" "${MANDIR}/man1/orbelain.1.gz is not gzip-compressed")
    # man's own check of the page: groff's warnings go to the error output.
    execute_process(COMMAND man --warnings -E UTF-8 -l -Tutf8 -Z ${man}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE man_warnings)
    check("rc EQUAL 0 AND man_warnings STREQUAL \"\"" "the manual page has warnings: ${man_warnings}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=200 man -l ${man}
        OUTPUT_VARIABLE man_text ERROR_QUIET)
    foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS FILES)
        check("man_text MATCHES \"\\n${section}\\n\"" "the manual page has no ${section} section")
    endforeach()
    check_has("${man_text}" "Orbelain.HLP" "the manual page does not name the help file")
    foreach(option --output --format --list --classes --sizes --direction --pitch --ansi-first
                   --heading-font --sample --family --exclude --help --version)
        check_has("${man_text}" "${option}" "the manual page does not document ${option}")
    endforeach()
    # Its footer names the version and the day of the release.
    check("RELEASE_DATE MATCHES \"^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$\"" "no release date given: '${RELEASE_DATE}'")
    check("man_text MATCHES \"Orbelain ${VERSION} +${RELEASE_DATE} +ORBELAIN[(]1[)]\"" "the manual page is not of release ${VERSION} of ${RELEASE_DATE}")
endif()
set(docdir ${PREFIX}/${DATADIR}/doc/orbelain)
check("EXISTS \"${docdir}/copyright\"" "no ${DATADIR}/doc/orbelain/copyright")
check("EXISTS \"${docdir}/changelog.Debian.gz\"" "no ${DATADIR}/doc/orbelain/changelog.Debian.gz")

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

# The installed program's main window has the class the desktop file names and the
# whole icon family.
if(WINDOW_PROBE AND IS_SYMLINK ${link} AND EXISTS "${desktop}")
    string(REPLACE ";" "," size_list "${SIZES}")
    execute_process(COMMAND bash ${WINDOW_PROBE} ${link} ${desktop} ${size_list}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    message(STATUS "window probe:\n${msg}")
    check("rc EQUAL 0" "the installed program's window does not match its desktop file")
endif()
