# Launcher link and the Debian package.

# The executable lives beside its help file in ${ORBELAIN_INSTALL_APPDIR}, where the
# help path rule finds it; the bin folder gets a relative link, so that an installed
# tree can be moved (or unpacked into a scratch root) and still start.
set(ORBELAIN_LAUNCHER_NAME orbelain)
file(RELATIVE_PATH ORBELAIN_LAUNCHER_TARGET
    /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${ORBELAIN_INSTALL_APPDIR}/Orbelain)
install(CODE "
    set(bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${bindir}\")
        set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
    endif()
    set(link \"\$ENV{DESTDIR}\${bindir}/${ORBELAIN_LAUNCHER_NAME}\")
    message(STATUS \"Installing: \${link} -> ${ORBELAIN_LAUNCHER_TARGET}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${bindir}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${ORBELAIN_LAUNCHER_TARGET}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbelain)
set(CPACK_PACKAGE_VENDOR "The Orbelain developers")
set(CPACK_PACKAGE_CONTACT "The Orbelain developers <orbelain@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "font specimen book builder (TrueType見本帳作成支援)")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORBELAIN_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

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
# Qt's Japanese translations, and the platform plugins that open a window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n, qt6-qpa-plugins")
# Japanese text needs a Japanese face to show in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-vlgothic | fonts-noto-cjk")

# A source package holds the sources only.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "__pycache__")

include(CPack)
