# Launcher link, help links, documentation and the Debian package.

# The install folders as the install script sees them: relative ones below the
# prefix, all of them below DESTDIR.
set(ORBELAIN_INSTALL_ROOT_CODE [[
    function(orbelain_install_path out dir)
        if(NOT IS_ABSOLUTE "${dir}")
            set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
        endif()
        set(${out} "$ENV{DESTDIR}${dir}" PARENT_SCOPE)
    endfunction()
]])

# The executable lives in ${ORBELAIN_INSTALL_APPDIR}, where the help path rule looks
# for its help file beside it; the bin folder gets a relative link, so that an installed
# tree can be moved (or unpacked into a scratch root) and still start.
set(ORBELAIN_LAUNCHER_NAME orbelain)
file(RELATIVE_PATH ORBELAIN_LAUNCHER_TARGET
    /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${ORBELAIN_INSTALL_APPDIR}/Orbelain)
install(CODE "
    ${ORBELAIN_INSTALL_ROOT_CODE}
    orbelain_install_path(bindir \"${CMAKE_INSTALL_BINDIR}\")
    set(link \"\${bindir}/${ORBELAIN_LAUNCHER_NAME}\")
    message(STATUS \"Installing: \${link} -> ${ORBELAIN_LAUNCHER_TARGET}\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    file(CHMOD \"\${bindir}\" DIRECTORY_PERMISSIONS ${ORBELAIN_DIRECTORY_PERMISSIONS})
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${ORBELAIN_LAUNCHER_TARGET}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
")

# The help data is installed in ${ORBELAIN_INSTALL_HELPDIR}; the executable's folder
# gets a relative link to each of its entries, whatever files the help consists of,
# so that the help file sits where the help path rule expects it and the files it
# refers to by name sit beside it.
file(RELATIVE_PATH ORBELAIN_HELP_LINK_PREFIX
    /prefix/${ORBELAIN_INSTALL_APPDIR}
    /prefix/${ORBELAIN_INSTALL_HELPDIR})
install(CODE "
    ${ORBELAIN_INSTALL_ROOT_CODE}
    orbelain_install_path(helpdir \"${ORBELAIN_INSTALL_HELPDIR}\")
    orbelain_install_path(appdir \"${ORBELAIN_INSTALL_APPDIR}\")
    file(GLOB entries LIST_DIRECTORIES true RELATIVE \"\${helpdir}\" \"\${helpdir}/*\")
    if(NOT entries)
        message(FATAL_ERROR \"no help data in \${helpdir}\")
    endif()
    foreach(entry IN LISTS entries)
        set(link \"\${appdir}/\${entry}\")
        set(target \"${ORBELAIN_HELP_LINK_PREFIX}/\${entry}\")
        message(STATUS \"Installing: \${link} -> \${target}\")
        file(REMOVE_RECURSE \"\${link}\")
        file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    endforeach()
")

# A stripped install (cpack strips) also drops the compiler's notes, as Debian's own
# packaging does: they say nothing at run time.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        ${ORBELAIN_INSTALL_ROOT_CODE}
        orbelain_install_path(appdir \"${ORBELAIN_INSTALL_APPDIR}\")
        execute_process(
            COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\${appdir}/Orbelain\"
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR \"${CMAKE_STRIP} failed on \${appdir}/Orbelain\")
        endif()
    endif()
")

# The package as debian/ describes it: its name, maintainer, section, priority,
# dependencies and description come from debian/control, its revision from the
# newest entry of debian/changelog, so that dpkg-buildpackage (debian/rules runs
# scripts/package.sh) and CPack describe one package.
set(ORBELAIN_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${ORBELAIN_DEBIAN_DIR}/control ${ORBELAIN_DEBIAN_DIR}/changelog)
file(READ ${ORBELAIN_DEBIAN_DIR}/control control)
if(control MATCHES ";")
    message(FATAL_ERROR "debian/control holds a semicolon, which CMake would read as a list")
endif()
string(FIND "${control}" "\n\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "debian/control has no binary package stanza")
endif()
string(SUBSTRING "${control}" 0 ${at} source_stanza)
string(SUBSTRING "${control}" ${at} -1 binary_stanza)
# A field's value as written, continuation lines included.
function(orbelain_control_field out stanza name)
    if(NOT stanza MATCHES "(^|\n)${name}:([^\n]*(\n[ \t][^\n]*)*)")
        message(FATAL_ERROR "debian/control has no ${name} field where CPack needs it")
    endif()
    string(STRIP "${CMAKE_MATCH_2}" value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
orbelain_control_field(CPACK_PACKAGE_NAME "${binary_stanza}" Package)
orbelain_control_field(CPACK_PACKAGE_CONTACT "${source_stanza}" Maintainer)
orbelain_control_field(CPACK_DEBIAN_PACKAGE_SECTION "${source_stanza}" Section)
orbelain_control_field(CPACK_DEBIAN_PACKAGE_PRIORITY "${source_stanza}" Priority)
orbelain_control_field(homepage "${source_stanza}" Homepage)
if(NOT homepage STREQUAL ORBELAIN_HOMEPAGE)
    message(FATAL_ERROR "debian/control's Homepage ${homepage} is not ${ORBELAIN_HOMEPAGE}")
endif()
# The first line is the synopsis; CPack indents the other lines itself and writes
# an empty one as " .", so they are given to it without.
orbelain_control_field(description "${binary_stanza}" Description)
string(FIND "${description}" "\n" at)
string(SUBSTRING "${description}" 0 ${at} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
string(SUBSTRING "${description}" ${at} -1 description)
string(REGEX REPLACE "\n [.](\n|$)" "\n\\1" description "${description}")
string(REPLACE "\n " "\n" description "${description}")
string(SUBSTRING "${description}" 1 -1 CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# Libraries the executable links come from dpkg-shlibdeps (CPack's own run of it
# stands for ${shlibs:Depends}); the rest is loaded at run time and named in
# debian/control, a Japanese face among them.
orbelain_control_field(depends "${binary_stanza}" Depends)
string(REGEX REPLACE "[ \t\n]+" " " depends "${depends}")
string(REPLACE "," ";" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
foreach(dependency IN LISTS depends)
    string(STRIP "${dependency}" dependency)
    if(dependency MATCHES "^\\$\\{")
        continue()
    endif()
    list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS "${dependency}")
    if(dependency MATCHES "^fonts-")
        set(ORBELAIN_JAPANESE_FONT_DEPENDS "${dependency}")
    endif()
endforeach()
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
if(NOT ORBELAIN_JAPANESE_FONT_DEPENDS)
    message(FATAL_ERROR "debian/control's Depends name no Japanese font")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The newest changelog entry gives the package's version, which must be this
# project's, and its Debian revision.
file(READ ${ORBELAIN_DEBIAN_DIR}/changelog changelog)
string(REGEX MATCH "^([a-z0-9.+-]+) [(]([0-9.]+)-([0-9]+)[)] [a-z-]+;" entry "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_NAME OR NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's newest entry is not of "
                        "${CPACK_PACKAGE_NAME} ${PROJECT_VERSION}-<revision>")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_3})

set(CPACK_PACKAGE_VENDOR "The Orbelain developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORBELAIN_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The documents a Debian package carries: the manual page, the machine-readable
# copyright file and the package's changelog, compressed as Debian compresses them
# (gzip -9, without name or time stamp, so that a rebuild gives the same bytes).
find_program(ORBELAIN_GZIP gzip REQUIRED)
set(doc_dir ${PROJECT_BINARY_DIR}/doc)

configure_file(${PROJECT_SOURCE_DIR}/resources/man/orbelain.1.in ${doc_dir}/orbelain.1 @ONLY)
configure_file(${ORBELAIN_DEBIAN_DIR}/changelog ${doc_dir}/changelog.Debian COPYONLY)
set(compressed "")
foreach(doc orbelain.1 changelog.Debian)
    add_custom_command(
        OUTPUT ${doc_dir}/${doc}.gz
        COMMAND ${ORBELAIN_GZIP} -9nkf ${doc_dir}/${doc}
        DEPENDS ${doc_dir}/${doc}
        COMMENT "Compressing ${doc}"
        VERBATIM)
    list(APPEND compressed ${doc_dir}/${doc}.gz)
endforeach()
add_custom_target(orbelain_docs ALL DEPENDS ${compressed})
set(ORBELAIN_MAN_PAGE ${doc_dir}/orbelain.1 CACHE INTERNAL "")
set(ORBELAIN_DEBIAN_CHANGELOG ${ORBELAIN_DEBIAN_DIR}/changelog CACHE INTERNAL "")

install(FILES ${doc_dir}/orbelain.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's documents folder is named after the package, not the project.
install(FILES ${ORBELAIN_DEBIAN_DIR}/copyright ${doc_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
# lintian's reading of the one warning that does not fit a package built outside
# Debian, with the reason beside it.
install(FILES ${ORBELAIN_DEBIAN_DIR}/${CPACK_PACKAGE_NAME}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A source package holds the sources only, under orbelain-<version>/ (the Debian
# package's /usr prefix is CPack's default for that generator alone). The patterns
# are regular expressions that the generated configuration quotes once more, so
# they avoid backslashes.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "__pycache__")

include(CPack)
