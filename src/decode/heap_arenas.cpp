#include "decode/heap_arenas.h"

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace talveros {

void limitHeapArenas() {
#ifdef __GLIBC__
    constexpr int arenas = 4;
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr) {
        return;
    }
    if (const char* tunables = std::getenv("GLIBC_TUNABLES");
        tunables != nullptr && std::strstr(tunables, "glibc.malloc.arena_max") != nullptr) {
        return;
    }
    ::mallopt(M_ARENA_MAX, arenas);
#endif
}

} // namespace talveros
