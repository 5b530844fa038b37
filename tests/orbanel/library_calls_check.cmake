# Every library call of the application goes through HeadCall, which shows the wait cursor while
# the call blocks the user-interface thread: a PTZ_ function called directly anywhere in the
# application's sources fails this check.
#   cmake -DSOURCE_DIR=<repository>/orbanel -P library_calls_check.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(direct "")
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    string(REGEX MATCHALL "PTZ_[A-Z][A-Za-z]+ *\\(" calls "${text}")
    if(calls)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        list(REMOVE_DUPLICATES calls)
        list(JOIN calls " " calls)
        list(APPEND direct "${name}: ${calls}")
    endif()
endforeach()
if(direct)
    list(JOIN direct "\n  " report)
    message(FATAL_ERROR "library called without HeadCall:\n  ${report}")
endif()
