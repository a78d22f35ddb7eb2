# cmake -DSOURCE_DIR=... -DVERSION=... -DTEMPLATE=... -DOUTPUT=... -P WriteVersionHeader.cmake
# Writes the version header from the project's version and the source tree's commit. It runs at every
# build and rewrites the header only when one of them changed, so a new commit recompiles just the
# few files that show the version.
set(TALVEROS_VERSION_NUMBER ${VERSION})
set(TALVEROS_VERSION_COMMIT "")

find_package(Git QUIET)
if(GIT_FOUND)
    # Only the project's own checkout counts, not a repository the sources were unpacked into.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(result EQUAL 0)
        file(REAL_PATH "${top}" top)
    endif()
    if(result EQUAL 0 AND top STREQUAL source)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=7 HEAD
                        OUTPUT_VARIABLE commit RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
        if(result EQUAL 0)
            # status, unlike describe --dirty, never fails on an index another build holds locked.
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                            OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(NOT changes STREQUAL "")
                string(APPEND commit "-dirty")
            endif()
            set(TALVEROS_VERSION_COMMIT ${commit})
        endif()
    endif()
endif()

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
