# talveros_warnings: the warning flags every target of ours links to.
add_library(talveros_warnings INTERFACE)
target_compile_options(talveros_warnings INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12's optimiser warns about its own inlined libstdc++ code in correct programs: "text" +
# std::string, a string or vector grown from a short one, draw -Wrestrict, -Wstringop-overflow,
# -Wstringop-overread and -Warray-bounds about copies of 2^63 bytes or at offset -1 (GCC bug 105329
# and its kin). They come only with optimisation, from any line that builds a string that way, so
# with GCC 12 the optimised builds leave these out rather than have such lines written around the
# compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(libstdcxx_false_alarms -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
    target_compile_options(talveros_warnings INTERFACE "$<$<NOT:$<CONFIG:Debug>>:${libstdcxx_false_alarms}>")
endif()
if(TALVEROS_WERROR)
    target_compile_options(talveros_warnings INTERFACE -Werror)
endif()
