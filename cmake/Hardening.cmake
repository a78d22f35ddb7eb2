# Compiler and linker hardening for the builds we hand to users (the release preset and its .deb):
# fortified libc calls, stack protector, read-only relocations bound at start-up. The same set as
# Debian's own packages, so lintian finds nothing missing.
if(TALVEROS_HARDEN)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
