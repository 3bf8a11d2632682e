# cmake -DBUILD_DIR=... -DWORK=... -DAPP_ID=... -DVERSION=... -DRELEASE_DATE=... -DSIZES=...
#       -DBINDIR=... -DAPPDIR=... -DHELPDIR=... -DDATADIR=... -DMANDIR=...
#       -DFONT_DEPENDS=... -DLICENSE_FILE=... -DRELEASE_DATE=YYYY-MM-DD
#       -DINSTALL_PROBE=simulate-install.py -DCONTROL=debian/control
#       -DPACKAGE_SCRIPT=scripts/package.sh
#       [-DHELP_PROBE=installed-help.sh] [-DWINDOW_PROBE=installed-window.sh]
#       -P CheckPackage.cmake
# Packs the build tree into BUILD_DIR/package as scripts/package.sh always does (the
# package CI then builds again the Debian way and compares), unpacks it into a scratch
# root and checks what a user would get: the files, their places, the package's
# control fields, what lintian says of it, what apt would install with it and,
# with the probes, that the unpacked program opens its help and shows the window
# its desktop file describes.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckHelpers.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)

# The build is the one under test: packed as it stands, not built again.
execute_process(
    COMMAND bash ${PACKAGE_SCRIPT} --no-build ${BUILD_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PACKAGE_SCRIPT} failed:\n${out}")
endif()
file(GLOB debs ${BUILD_DIR}/package/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${BUILD_DIR}/package, found ${count}:\n${out}")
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
# A Japanese face, without which the interface cannot be read, as one of the
# dependencies, not a recommendation that --no-install-recommends drops.
string(FIND ", ${ctl_Depends}," ", ${FONT_DEPENDS}," at)
check("NOT at EQUAL -1" "Depends lacks '${FONT_DEPENDS}': ${ctl_Depends}")
check("NOT ctl_Recommends MATCHES \"fonts-\"" "a font is only recommended: ${ctl_Recommends}")

# The description is debian/control's, as dpkg-buildpackage's .changes quotes it: a
# synopsis in English (ASCII, for every terminal and package list), then the
# paragraphs, the Japanese one among them.
file(READ ${CONTROL} control)
string(REGEX MATCH "\nDescription: [^\n]*(\n [^\n]*)*" control_description "${control}")
string(REGEX REPLACE "^\nDescription: " "" control_description "${control_description}")
check("ctl_Description STREQUAL control_description"
      "the package's description is not debian/control's:\n${ctl_Description}")
string(REGEX MATCH "^[^\n]*" synopsis "${ctl_Description}")
check("synopsis MATCHES \"^[ -~]+$\"" "the synopsis '${synopsis}' is not plain English")
check("ctl_Description MATCHES \"\n [^\n]*見本帳\"" "the description has no Japanese paragraph")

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

# Stripped as Debian strips: no symbols, no compiler notes.
if(EXISTS ${exe})
    execute_process(COMMAND readelf -S -W ${exe} RESULT_VARIABLE rc OUTPUT_VARIABLE sections)
    check("rc EQUAL 0" "readelf cannot list the sections of the executable")
    foreach(section .comment .symtab .debug_info)
        string(REPLACE "." "[.]" section_re "${section}")
        check("NOT sections MATCHES \" ${section_re} \"" "the packaged executable has a ${section} section")
    endforeach()
endif()

# The copyright file in the machine-readable format, with LICENSE's terms.
set(copyright ${root}/usr/share/doc/orbelain/copyright)
if(EXISTS ${copyright})
    file(READ ${copyright} copyright_text)
    check_has("${copyright_text}"
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
              "the copyright file is not in the machine-readable format")
    check_has("${copyright_text}" "\nFiles: *\nCopyright: 2026 The Orbelain developers\nLicense: MIT\n"
              "the copyright file does not license every file under MIT")
    # The licence paragraph, unfolded, is LICENSE's permission notice and disclaimer.
    string(REGEX MATCH "\nLicense: MIT\n( [^\n]*\n?)+$" paragraph "${copyright_text}")
    string(REGEX REPLACE "^\nLicense: MIT\n" "" paragraph "${paragraph}")
    string(REGEX REPLACE "\n \\.\n" "\n\n" paragraph "${paragraph}")
    string(REGEX REPLACE "(^|\n) " "\\1" paragraph "${paragraph}")
    string(STRIP "${paragraph}" paragraph)
    file(READ ${LICENSE_FILE} licence)
    string(FIND "${licence}" "Permission is hereby granted" at)
    string(SUBSTRING "${licence}" ${at} -1 licence)
    string(STRIP "${licence}" licence)
    check("paragraph STREQUAL licence" "the copyright file's licence text is not LICENSE's")
endif()

# The changelog names this very version of the package.
set(changelog ${root}/usr/share/doc/orbelain/changelog.Debian.gz)
if(EXISTS ${changelog})
    execute_process(COMMAND gzip -dc ${changelog} OUTPUT_FILE ${WORK}/changelog RESULT_VARIABLE rc)
    check("rc EQUAL 0" "changelog.Debian.gz does not decompress")
    execute_process(COMMAND dpkg-parsechangelog -l ${WORK}/changelog -S Version
        RESULT_VARIABLE rc OUTPUT_VARIABLE logged OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err)
    check("rc EQUAL 0" "dpkg-parsechangelog cannot read the changelog: ${err}")
    check("logged STREQUAL ctl_Version" "the changelog's version '${logged}' is not the package's '${ctl_Version}'")
    # Its entry is dated the day of the release the metainfo and the manual page name.
    execute_process(COMMAND dpkg-parsechangelog -l ${WORK}/changelog -S Timestamp
        OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND date -u -d @${stamp} +%F
        OUTPUT_VARIABLE logged_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    check("logged_date STREQUAL RELEASE_DATE" "the changelog is dated '${logged_date}', the release ${RELEASE_DATE}")
    # Built for the release it runs on, which lintian reads in the .changes.
    execute_process(COMMAND dpkg-parsechangelog -l ${WORK}/changelog -S Distribution
        OUTPUT_VARIABLE distribution OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    check("distribution STREQUAL \"bookworm\"" "the changelog is for '${distribution}', not bookworm")
endif()

# lintian, as strict as it goes: no error and no warning. Its whole report is shown.
execute_process(COMMAND lintian -EvIL +pedantic --color never ${debs}
    RESULT_VARIABLE rc OUTPUT_VARIABLE lintian_out ERROR_VARIABLE lintian_err)
message(STATUS "lintian -EvIL +pedantic:\n${lintian_out}${lintian_err}")
check("rc EQUAL 0 AND NOT lintian_out MATCHES \"(^|\\n)[EW]: \"" "lintian reports errors or warnings: see above")

# What apt installs with the package, on this machine and on one without a
# Japanese font.
execute_process(COMMAND python3 ${INSTALL_PROBE} ${debs} ${FONT_DEPENDS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE msg ERROR_VARIABLE msg)
message(STATUS "apt-get install -s --no-install-recommends:\n${msg}")
check("rc EQUAL 0" "apt would not install a Japanese font with the package: see above")

# Nothing outside /usr, and nothing left from the build.
file(GLOB top RELATIVE ${root} ${root}/*)
check("top STREQUAL \"usr\"" "the package installs outside /usr: ${top}")

finish("the Debian package")
