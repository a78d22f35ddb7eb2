# talveros_add_window_test(NAME SOURCES ... LIBS ... [TIMEOUT s]): one QTest program, registered with ctest
# under the gui label, run on Qt's offscreen platform with a screen of 1920 x 1200 (offscreen_screen.json:
# the platform's own 800 x 800 is smaller than the main window, which then opens smaller to fit; a
# test that needs a real X server starts its own Xvfb).
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

# Qt's and QTest's headers parsed once per test folder (QTest defines the folder's own paths, so a
# precompiled header serves one folder's programs).
function(talveros_qtest_pch_target out)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" id)
    set(pch talveros_qtest_pch_${id})
    if(NOT TARGET ${pch})
        add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/tests/pch_anchor.cpp)
        target_link_libraries(${pch} PRIVATE Qt6::Test Qt6::Widgets talveros_warnings)
        target_precompile_headers(${pch} PRIVATE <QtWidgets/QtWidgets> <QtTest/QtTest> <filesystem> <functional>
                                  <optional> <string> <vector>)
    endif()
    set(${out} ${pch} PARENT_SCOPE)
endfunction()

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
    talveros_qtest_pch_target(pch)
    target_precompile_headers(${name} REUSE_FROM ${pch})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/gui/offscreen_screen.json;TALVEROS_BIN_DIR=${PROJECT_BINARY_DIR}/bin;TALVEROS_SOURCE_DIR=${PROJECT_SOURCE_DIR};TALVEROS_ARTIFACT_DIR=${PROJECT_BINARY_DIR}/artifacts;${TALVEROS_SANITIZER_TEST_ENV}")
    # Tests that run the emulator or the program need them built first.
    add_dependencies(${name} talveros-sim)
endfunction()
