#include "host/retry_pause.h"

#include <algorithm>

namespace talveros {

std::chrono::milliseconds RetryPause::next() {
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    const auto drawn = std::chrono::milliseconds(static_cast<long long>(nominal_.count() * jitter(random_)));
    nominal_ = std::min(nominal_ * 2, longest);
    return std::clamp(drawn, first, longest);
}

} // namespace talveros
