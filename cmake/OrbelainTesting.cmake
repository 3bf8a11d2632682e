# orbelain_test_area(VAR): the area of the tests defined in the current folder, the first
# folder under tests/ (tests/fonts/fuzz is fonts), or ORBELAIN_TEST_AREA where a folder
# sets it.
function(orbelain_test_area var)
    if(ORBELAIN_TEST_AREA)
        set(${var} ${ORBELAIN_TEST_AREA} PARENT_SCOPE)
        return()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" area "${relative}")
    set(${var} ${area} PARENT_SCOPE)
endfunction()

# orbelain_add_test(NAME name SOURCES ... [LIBS ...] [ENVIRONMENT ...] [LABELS ...] [TIMEOUT s])
# A Qt Test program run by CTest on the offscreen platform.
function(orbelain_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} platform Qt6::Test orbelain_options)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # Two minutes unless a test says otherwise: the test stages' budgets are longer than
    # any test's timeout, so that a hanging test is reported by CTest, by name.
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;${T_ENVIRONMENT}")
    # Every test carries the label of its area, the folder under tests/ it lives in
    # (ctest -L view runs the view's tests), besides the labels it is given; tests added
    # with add_test take it from orbelain_test_area().
    orbelain_test_area(labels)
    list(APPEND labels ${T_LABELS})
    list(REMOVE_DUPLICATES labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
endfunction()

# orbelain_label_tests(test...): gives tests added with add_test the label of their area.
function(orbelain_label_tests)
    orbelain_test_area(area)
    set_property(TEST ${ARGN} APPEND PROPERTY LABELS ${area})
endfunction()
