#include "decode/processor_count.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

thread_local long processorCap = 0; // 0: no cap

} // namespace

#ifdef __GLIBC__
// The C library's own sysconf, which this definition hands every question on to.
extern "C" long __sysconf(int name) noexcept;

extern "C" long sysconf(int name) noexcept {
    const long answer = __sysconf(name);
    if (name == _SC_NPROCESSORS_ONLN && processorCap > 0 && answer > processorCap) {
        return processorCap;
    }
    return answer;
}
#endif

namespace talveros {

int allowedProcessors() {
    int count = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        count = CPU_COUNT(&allowed);
    }
#endif
    return std::max(count, 1);
}

ProcessorCountCap::ProcessorCountCap(int processors) : previous_(processorCap) {
    processorCap = std::max(processors, 1);
}

ProcessorCountCap::~ProcessorCountCap() {
    processorCap = previous_;
}

} // namespace talveros
