# The one warning list of the project. Every target calls veltrana_set_warnings() on itself,
# so a new target cannot silently build with a weaker set.
function(veltrana_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic
        -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Woverloaded-virtual -Wconversion -Wsign-conversion
        -Wnull-dereference -Wdouble-promotion -Wformat=2
        -Wimplicit-fallthrough -Wmisleading-indentation
        # GCC's own; clang (the fuzz preset) would warn about each as unknown.
        "$<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond;-Wduplicated-branches;-Wlogical-op;-Wuseless-cast>")
    if(VELTRANA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
