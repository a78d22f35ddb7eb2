# talveros_warnings: the warning flags every target of ours links to.
add_library(talveros_warnings INTERFACE)
target_compile_options(talveros_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TALVEROS_WERROR)
    target_compile_options(talveros_warnings INTERFACE -Werror)
endif()
