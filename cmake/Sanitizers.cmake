# Sanitizer and fuzzer flags are applied to the whole build, so every library a test links is
# instrumented the same way.
if(TALVEROS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # GCC 12 reports copies of an optional<std::filesystem::path> as "maybe uninitialized" once the
    # sanitizers' instrumentation is inlined; the dev build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

if(TALVEROS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TALVEROS_FUZZ needs clang (libFuzzer)")
    endif()
    # Everything is built with coverage feedback; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
