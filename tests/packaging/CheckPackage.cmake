# cmake -DBUILD_DIR=... -DWORK=... -DAPP_ID=... -DVERSION=... -DSIZES=...
#       -DBINDIR=... -DAPPDIR=... -DDATADIR=... [-DHELP_PROBE=installed-help.sh]
#       -P CheckPackage.cmake
# Builds the Debian package from the build tree, unpacks it into a scratch root
# and checks what a user would get: the files, their places, the package's
# control fields and, with HELP_PROBE, that the unpacked program opens its help.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckHelpers.cmake)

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
set(PREFIX ${root}/usr)
include(${CMAKE_CURRENT_LIST_DIR}/CheckLayout.cmake)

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

if(EXISTS ${metainfo})
    execute_process(COMMAND appstreamcli validate-tree --no-net --strict ${root}
        RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
    check("rc EQUAL 0" "appstreamcli validate-tree fails on the unpacked package: see above")
    if(NOT rc EQUAL 0)
        message("${msg}")
    endif()
endif()

# Nothing outside /usr, and nothing left from the build.
file(GLOB top RELATIVE ${root} ${root}/*)
check("top STREQUAL \"usr\"" "the package installs outside /usr: ${top}")

finish("the Debian package")
