# talveros_version: the generated header talveros_version.h (talveros::versionText()) for every
# program that shows its version. The header is refreshed at each build, not only at configure time,
# so a program never shows the commit of an earlier build.
set(TALVEROS_VERSION_HEADER ${PROJECT_BINARY_DIR}/generated/talveros_version.h)
add_custom_target(talveros_version_header
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/talveros_version.h.in -DOUTPUT=${TALVEROS_VERSION_HEADER}
            -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersionHeader.cmake
    BYPRODUCTS ${TALVEROS_VERSION_HEADER}
    VERBATIM)

add_library(talveros_version INTERFACE)
target_include_directories(talveros_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
add_dependencies(talveros_version talveros_version_header)
