talveros_add_fuzzer(fuzz_decode SOURCES fuzz_decode.cpp LIBS talveros_frame CORPUS decode)
