# Failure recording for the packaging checks: each records a failure in `errors`
# and goes on, so that one run names every problem.

set(errors "")

# check("<if() condition>" "message"). The condition names variables; values
# with quotes in them belong in check_has.
macro(check condition message)
    cmake_language(EVAL CODE "if(${condition})\nset(check_ok 1)\nelse()\nset(check_ok 0)\nendif()")
    if(NOT check_ok)
        list(APPEND errors "${message}")
        message("FAIL: ${message}")
    endif()
endmacro()

# check_has(text piece message): text holds the literal piece.
macro(check_has text piece message)
    string(FIND "${text}" "${piece}" at)
    if(at EQUAL -1)
        list(APPEND errors "${message}")
        message("FAIL: ${message}")
    endif()
endmacro()

# finish(what): fails the script when anything failed.
macro(finish what)
    if(errors)
        list(LENGTH errors n)
        message(FATAL_ERROR "${n} problem(s) in ${what}")
    endif()
    message(STATUS "${what}: OK")
endmacro()
