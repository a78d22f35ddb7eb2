# Sanitizer and fuzzer flags are applied to the whole build, so every library a test links is
# instrumented the same way.
if(TALVEROS_SANITIZE OR TALVEROS_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # GCC 12 reports copies of an optional<std::filesystem::path> as "maybe uninitialized" once the
    # sanitizers' instrumentation is inlined; the dev build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    else()
        add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt)
    endif()
endif()

if(TALVEROS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TALVEROS_FUZZ needs clang (libFuzzer)")
    endif()
    # Everything is built with coverage feedback; only the fuzz targets link libFuzzer's main. The
    # ordinary programs and tests of the same tree run with the coverage counters unread.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# What the tests of a sanitized build run with: leaks of Qt's and the system's libraries suppressed
# (tests/lsan.supp says why for each), a use of a returned function's stack caught, and undefined
# behaviour shown with its stack. Child processes the tests start inherit it.
set(TALVEROS_SANITIZER_TEST_ENV "")
if(TALVEROS_SANITIZE OR TALVEROS_FUZZ)
    set(TALVEROS_SANITIZER_TEST_ENV
        "ASAN_OPTIONS=detect_stack_use_after_return=1:detect_leaks=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
