# cmake -DBUILD_DIR=... -DWORK=... -DSOURCE_DIR=... -DNAME=... -DVERSION=...
#       -P CheckSource.cmake
# The source package: made without CPack's complaints, every file under
# NAME-VERSION/, holding the sources and nothing of Git or of a build.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckHelpers.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackSourceConfig.cmake -B ${WORK}
    WORKING_DIRECTORY ${BUILD_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack of the sources failed:\n${out}${err}")
endif()
# CPack reports a bad pattern of its configuration and goes on.
check("err STREQUAL \"\"" "cpack of the sources complains:\n${err}")
check("NOT out MATCHES \"CMake (Warning|Error)|Invalid escape\"" "cpack of the sources complains:\n${out}")

file(GLOB tarballs ${WORK}/*.tar.xz)
list(LENGTH tarballs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one source package in ${WORK}, found ${count}")
endif()
execute_process(COMMAND tar -tJf ${tarballs} RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
check("rc EQUAL 0" "tar cannot list ${tarballs}")
string(REPLACE "\n" ";" entries "${listing}")
list(REMOVE_ITEM entries "")
set(top "${NAME}-${VERSION}/")
foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${top}" at)
    check("at EQUAL 0" "source package entry outside ${top}: ${entry}")
    check("NOT entry MATCHES \"/[.]git/|/build[^/]*/|/usr/\"" "source package holds ${entry}")
endforeach()

# Every tracked file is there, under the same name.
execute_process(COMMAND git -C ${SOURCE_DIR} ls-files
    RESULT_VARIABLE rc OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE)
if(rc EQUAL 0)
    string(REPLACE "\n" ";" tracked "${tracked}")
    foreach(file IN LISTS tracked)
        check("\"${top}${file}\" IN_LIST entries" "the source package lacks ${file}")
    endforeach()
endif()

finish("the source package")
