# cmake -DBUILD_DIR=... -DWORK=... -DAPP_ID=... -DVERSION=... -DSIZES=...
#       [-DHELP_PROBE=installed-help.sh] -P CheckPackage.cmake
# Builds the Debian package from the build tree, unpacks it into a scratch root
# and checks what a user would get: the files, their places, the package's
# control fields and, with HELP_PROBE, that the unpacked program opens its help.
cmake_minimum_required(VERSION 3.25)

set(errors "")
# check("<if() condition>" "message"): records a failure and goes on, so that one
# run names every problem.
macro(check condition message)
    cmake_language(EVAL CODE "if(${condition})\nset(check_ok 1)\nelse()\nset(check_ok 0)\nendif()")
    if(NOT check_ok)
        list(APPEND errors "${message}")
        message("FAIL: ${message}")
    endif()
endmacro()
# check_has(text piece message): the same for a literal piece of text, which may
# hold quotes that a condition could not.
macro(check_has text piece message)
    string(FIND "${text}" "${piece}" at)
    if(at EQUAL -1)
        list(APPEND errors "${message}")
        message("FAIL: ${message}")
    endif()
endmacro()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out ${WORK}/root)

execute_process(
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK}/out
    WORKING_DIRECTORY ${BUILD_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed:\n${out}")
endif()
file(GLOB debs ${WORK}/out/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK}/out, found ${count}:\n${out}")
endif()
message(STATUS "package: ${debs}")

# Control fields.
foreach(field Package Version Architecture Section Maintainer Depends Recommends Homepage Description)
    execute_process(COMMAND dpkg-deb -f ${debs} ${field}
        RESULT_VARIABLE rc OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    check("rc EQUAL 0" "dpkg-deb cannot read the ${field} field")
    set(ctl_${field} "${value}")
    message(STATUS "${field}: ${value}")
endforeach()
check("ctl_Package STREQUAL \"orbelain\"" "Package is '${ctl_Package}'")
check("ctl_Version MATCHES \"^${VERSION}(-[0-9]+)?$\"" "Version '${ctl_Version}' is not ${VERSION}")
check("ctl_Section STREQUAL \"graphics\"" "Section is '${ctl_Section}'")
check("ctl_Maintainer MATCHES \"^.+ <.+@.+>$\"" "Maintainer '${ctl_Maintainer}' is not 'Name <address>'")
# The plugins loaded at run time, which no library names.
foreach(pkg libqt6sql6-sqlite qt6-translations-l10n qt6-qpa-plugins)
    check("ctl_Depends MATCHES \"(^|, )${pkg}( |,|$)\"" "Depends lacks ${pkg}: ${ctl_Depends}")
endforeach()
foreach(pkg fonts-ipafont-gothic fonts-vlgothic fonts-noto-cjk)
    check("ctl_Recommends MATCHES \"${pkg}\"" "Recommends lacks ${pkg}: ${ctl_Recommends}")
endforeach()

# The installed layout.
execute_process(COMMAND dpkg -x ${debs} ${WORK}/root RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg -x failed")
endif()
set(root ${WORK}/root)
set(exe ${root}/usr/libexec/orbelain/Orbelain)
check("EXISTS \"${exe}\" AND NOT IS_DIRECTORY \"${exe}\"" "no executable at usr/libexec/orbelain/Orbelain")
if(EXISTS ${exe})
    execute_process(COMMAND file -b ${exe} OUTPUT_VARIABLE kind)
    check("kind MATCHES \"^ELF .*executable\"" "usr/libexec/orbelain/Orbelain is not an ELF executable: ${kind}")
    execute_process(COMMAND test -x ${exe} RESULT_VARIABLE notexec)
    check("notexec EQUAL 0" "usr/libexec/orbelain/Orbelain is not executable")
endif()

# Every library the packaged executable names must come from a package that
# Depends lists: what dpkg-shlibdeps is there to derive. The owners are looked up
# on this machine, in its multiarch folder (not in lib32 and the like).
if(EXISTS ${exe})
    execute_process(COMMAND readelf -d ${exe} RESULT_VARIABLE rc OUTPUT_VARIABLE dyn)
    check("rc EQUAL 0" "readelf cannot read the executable")
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dyn}")
    check("needed" "the executable names no shared library")
    execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
        OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE "^Shared library: \\[(.*)\\]$" "\\1" soname "${entry}")
        execute_process(COMMAND dpkg-query -S "*/${multiarch}/${soname}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE owners ERROR_QUIET)
        string(REGEX MATCH "^[^:, ]+" owner "${owners}")
        check("rc EQUAL 0 AND owner" "no package on this machine holds ${soname}")
        if(owner)
            string(REGEX REPLACE "([+.])" "[\\1]" owner_re "${owner}")
            check("ctl_Depends MATCHES \"(^|, )${owner_re}( |,|$)\""
                  "Depends lacks ${owner}, which holds ${soname}: ${ctl_Depends}")
        endif()
    endforeach()
endif()

# The help file: the executable's path with its extension replaced by ".HLP";
# "Orbelain" has none, so the rule names Orbelain.HLP in the same folder, and
# the executable's path is the link's target, as /proc/self/exe reports it.
set(link ${root}/usr/bin/orbelain)
check("IS_SYMLINK \"${link}\"" "usr/bin/orbelain is not a symbolic link")
if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    check("NOT IS_ABSOLUTE \"${target}\"" "usr/bin/orbelain points to an absolute path (${target})")
    file(REAL_PATH ${link} resolved)
    file(REAL_PATH ${exe} exe_real)
    check("resolved STREQUAL exe_real" "usr/bin/orbelain resolves to ${resolved}, not the executable")
    get_filename_component(exe_dir ${resolved} DIRECTORY)
    get_filename_component(exe_stem ${resolved} NAME_WLE)
    set(help ${exe_dir}/${exe_stem}.HLP)
    check("EXISTS \"${help}\" AND NOT IS_DIRECTORY \"${help}\"" "no help file where the program looks: ${help}")
    if(EXISTS ${help})
        file(SIZE ${help} help_size)
        check("help_size GREATER 0" "the help file ${help} is empty")
    endif()
endif()

set(desktop ${root}/usr/share/applications/${APP_ID}.desktop)
set(metainfo ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
check("EXISTS \"${desktop}\"" "no desktop file usr/share/applications/${APP_ID}.desktop")
check("EXISTS \"${metainfo}\"" "no metainfo usr/share/metainfo/${APP_ID}.metainfo.xml")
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
    execute_process(COMMAND appstreamcli validate-tree --no-net --strict ${root}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    check("rc EQUAL 0" "appstreamcli validate-tree fails on the unpacked package: see above")
    if(NOT rc EQUAL 0)
        message("${msg}")
    endif()
endif()
foreach(size IN LISTS SIZES)
    set(icon ${root}/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    check("EXISTS \"${icon}\"" "no ${size}x${size} icon")
endforeach()
check("EXISTS \"${root}/usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg\"" "no scalable icon")

# The installed program, started through its link, opens its help file.
if(HELP_PROBE AND IS_SYMLINK ${root}/usr/bin/orbelain)
    execute_process(COMMAND bash ${HELP_PROBE} ${root}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    message(STATUS "help probe:\n${msg}")
    check("rc EQUAL 0" "the installed program does not open its help file")
endif()

# Nothing outside /usr, and nothing left from the build.
file(GLOB top RELATIVE ${root} ${root}/*)
check("top STREQUAL \"usr\"" "the package installs outside /usr: ${top}")

if(errors)
    list(LENGTH errors n)
    message(FATAL_ERROR "${n} problem(s) in the installed package")
endif()
message(STATUS "package layout OK")
