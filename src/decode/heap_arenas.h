#pragma once
// How many heaps the C library's allocator keeps for the program's threads.

namespace talveros {

// Every decode starts threads of its own (readers, encoders, the writer), and by default the C
// library gives threads up to eight heaps per processor. Pictures a finished job freed then sit in
// heaps the next job's threads do not use, so a batch of videos decoded one after another grows with
// every file (sixteen 1080p clips: 460 MB against 265 MB for one). Four heaps keep a long batch, and
// a window that decodes all day, at about what one decode takes, at no cost in speed. Call first
// thing in main, before any thread starts. A limit the user set (MALLOC_ARENA_MAX, or
// glibc.malloc.arena_max in GLIBC_TUNABLES) is left as it is.
void limitHeapArenas();

} // namespace talveros
