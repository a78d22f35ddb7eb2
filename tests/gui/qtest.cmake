# talveros_add_window_test(NAME SOURCES ... LIBS ... [TIMEOUT s]): one QTest program, registered with ctest
# under the gui label, run on Qt's offscreen platform (a test that needs a real X server starts its
# own Xvfb).
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

function(talveros_add_window_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets talveros_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                               ${PROJECT_SOURCE_DIR}/tests/e2e ${PROJECT_SOURCE_DIR}/tests/gui)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 180)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALVEROS_BIN_DIR=${PROJECT_BINARY_DIR}/bin;TALVEROS_SOURCE_DIR=${PROJECT_SOURCE_DIR};TALVEROS_ARTIFACT_DIR=${PROJECT_BINARY_DIR}/artifacts")
    # Tests that run the emulator or the program need them built first.
    add_dependencies(${name} talveros-sim)
endfunction()
