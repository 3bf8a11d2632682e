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

set(CPACK_PACKAGE_NAME orbelain)
set(CPACK_PACKAGE_VENDOR "The Orbelain developers")
set(CPACK_PACKAGE_CONTACT "The Orbelain developers <orbelain@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "font specimen book builder (TrueType見本帳作成支援)")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORBELAIN_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The documents a Debian package carries: the manual page, the machine-readable
# copyright file and the package's changelog, compressed as Debian compresses them
# (gzip -9, without name or time stamp, so that a rebuild gives the same bytes).
find_program(ORBELAIN_GZIP gzip REQUIRED)
set(doc_dir ${PROJECT_BINARY_DIR}/doc)

# The licence paragraph of the copyright file is LICENSE's text from its permission
# notice on, in the control-file form: each line indented, an empty one as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" at)
if(at EQUAL -1)
    message(FATAL_ERROR "LICENSE has no MIT permission notice")
endif()
string(SUBSTRING "${licence}" ${at} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n" ";" licence_lines "${licence}")
set(ORBELAIN_LICENSE_PARAGRAPH "")
foreach(line IN LISTS licence_lines)
    if(line STREQUAL "")
        string(APPEND ORBELAIN_LICENSE_PARAGRAPH " .\n")
    else()
        string(APPEND ORBELAIN_LICENSE_PARAGRAPH " ${line}\n")
    endif()
endforeach()
string(STRIP "${ORBELAIN_LICENSE_PARAGRAPH}" ORBELAIN_LICENSE_PARAGRAPH)
set(ORBELAIN_LICENSE_PARAGRAPH " ${ORBELAIN_LICENSE_PARAGRAPH}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${doc_dir}/copyright @ONLY)

configure_file(${PROJECT_SOURCE_DIR}/resources/man/orbelain.1.in ${doc_dir}/orbelain.1 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${doc_dir}/changelog.Debian COPYONLY)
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
set(ORBELAIN_DEBIAN_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog CACHE INTERNAL "")

install(FILES ${doc_dir}/orbelain.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's documents folder is named after the package, not the project.
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
# lintian's reading of the one warning that does not fit a package built outside
# Debian, with the reason beside it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Orbelain builds a type specimen, the sample book, of the installed fonts:
for every family a heading line with its name and one sample line at each
chosen size (8, 12, 30 and 60 pt), set in the family itself. Font classes
(SYMBOL, ANSI, SHIFTJIS), writing direction, pitch, heading fonts and the
sample texts can be chosen. The book can be copied or saved as Rich Text
Format. The interface is Japanese.")
# Libraries the executable links come from dpkg-shlibdeps; the rest is loaded at
# run time and named here: the SQLite driver the help viewer reads its file with,
# Qt's Japanese translations, and the platform plugins that open a window. Without
# a Japanese face every menu and label is a row of boxes, so one is a dependency:
# a real package first, then the virtual one other Japanese Gothic faces provide.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(ORBELAIN_JAPANESE_FONT_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, qt6-qpa-plugins, ${ORBELAIN_JAPANESE_FONT_DEPENDS}")

# A source package holds the sources only, under orbelain-<version>/ (the Debian
# package's /usr prefix is CPack's default for that generator alone). The patterns
# are regular expressions that the generated configuration quotes once more, so
# they avoid backslashes.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "__pycache__")

include(CPack)
