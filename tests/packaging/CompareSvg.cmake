# cmake -DSVG=... -DPNG=... -DSIZE=... -DWORK=... -P CompareSvg.cmake
# The scalable icon must look like the PNG sizes drawn from the same geometry:
# render it with librsvg (what desktops draw SVG icons with) and compare.
find_program(RSVG rsvg-convert)
find_program(COMPARE compare)
if(NOT RSVG OR NOT COMPARE)
    message(FATAL_ERROR "rsvg-convert (librsvg2-bin) and compare (imagemagick) are needed")
endif()
file(MAKE_DIRECTORY ${WORK})
set(rendered ${WORK}/svg-${SIZE}.png)
execute_process(COMMAND ${RSVG} -w ${SIZE} -h ${SIZE} ${SVG} -o ${rendered}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not render ${SVG}")
endif()
execute_process(COMMAND ${COMPARE} -metric RMSE ${rendered} ${PNG} null:
    ERROR_VARIABLE metric OUTPUT_QUIET)
if(NOT metric MATCHES "\\(([0-9.e+-]+)\\)")
    message(FATAL_ERROR "compare gave no distance: ${metric}")
endif()
set(distance ${CMAKE_MATCH_1})
message(STATUS "RMSE between the SVG and the ${SIZE} px PNG: ${distance}")
# Anti-aliasing differs a little between the two renderers (about 0.005); a
# different drawing differs by far more (without the "あ" about 0.16).
if(distance GREATER 0.02)
    message(FATAL_ERROR "the SVG does not match the PNG (RMSE ${distance})")
endif()
