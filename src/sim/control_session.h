#pragma once
// The fan's side of one control connection after its greeting: host frames in, reports out.
#include "protocol/control_frame_reader.h"
#include "sim/fan_device.h"
#include "sim/session_output.h"

#include <string>

namespace talveros::sim {

class ControlSession {
public:
    ControlSession(FanDevice& device, std::string who);

    // The first list report, sent as soon as the greeting is in. A deaf fan (fault) then reads
    // nothing more: stopReading is set.
    SessionOutput onGreeting();
    // Whatever the host sent after the greeting, in any pieces.
    SessionOutput onControlBytes(ByteView bytes);
    // The periodic list report (two at once with the coalesce fault).
    SessionOutput onReportTimer();

private:
    SessionOutput reports(int count) const;

    FanDevice& device_;
    std::string who_;
    ControlFrameReader reader_;
};

} // namespace talveros::sim
