#include "sim/control_session.h"

namespace talveros::sim {

ControlSession::ControlSession(FanDevice& device, std::string who) : device_(device), who_(std::move(who)) {}

SessionOutput ControlSession::reports(int count) const {
    SessionOutput out;
    if (device_.faults().silent) {
        return out;
    }
    const Bytes frame = device_.reportFrame();
    out.frames.assign(static_cast<std::size_t>(count), frame);
    return out;
}

SessionOutput ControlSession::onGreeting() {
    SessionOutput out = onReportTimer();
    if (device_.faults().deaf) {
        device_.log(who_ + " deaf: reads nothing more on this connection");
        out.stopReading = true;
    }
    return out;
}

SessionOutput ControlSession::onReportTimer() {
    return reports(device_.faults().coalesce ? 2 : 1);
}

SessionOutput ControlSession::onControlBytes(ByteView bytes) {
    reader_.feed(bytes);
    SessionOutput out;
    while (auto frame = reader_.next()) {
        for (auto& answer : device_.onCommand(*frame, who_)) {
            if (!device_.faults().silent) {
                out.frames.push_back(std::move(answer));
            }
        }
    }
    return out;
}

} // namespace talveros::sim
