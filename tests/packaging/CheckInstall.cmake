# cmake -DBUILD_DIR=... -DWORK=... -DAPP_ID=... -DVERSION=... -DRELEASE_DATE=... -DSIZES=...
#       -DBINDIR=... -DAPPDIR=... -DHELPDIR=... -DDATADIR=... -DMANDIR=...
#       [-DHELP_PROBE=installed-help.sh] [-DWINDOW_PROBE=installed-window.sh]
#       -P CheckInstall.cmake
# `cmake --install` into a prefix of its own, unlike the /usr of the package,
# gives the same working tree.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckHelpers.cmake)

file(REMOVE_RECURSE ${WORK})
set(PREFIX ${WORK}/opt/orbelain)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/CheckLayout.cmake)

# Everything went below the prefix.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
foreach(path IN LISTS installed)
    check("path MATCHES \"^opt/orbelain/\"" "installed outside the prefix: ${path}")
endforeach()

finish("the tree cmake --install makes")
