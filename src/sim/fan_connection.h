#pragma once
// One connection to the fan, before and after its greeting says what it is: a control connection
// or an upload connection. The TCP adapter feeds it every byte read and sends what it answers.
#include "sim/control_session.h"
#include "sim/upload_session.h"

#include <memory>
#include <string>

namespace talveros::sim {

class FanConnection {
public:
    enum class Kind { Unknown, Control, Upload };

    // `id` and `peer` only name the connection in the log.
    FanConnection(FanDevice& device, int id, std::string peer);

    SessionOutput onBytes(ByteView bytes);
    // Time for the next periodic list report (nothing unless this is a control connection).
    SessionOutput onReportTimer();
    // The host closed the connection (`orderly`), or it was reset, failed or is being shut down.
    void onClosed(bool orderly);

    Kind kind() const { return kind_; }
    // The most bytes to read next (UploadSession::readLimit); no limit for other connections.
    std::size_t readLimit() const;

private:
    FanDevice& device_;
    std::string who_;
    std::string peer_;
    Kind kind_ = Kind::Unknown;
    Bytes greeting_;
    bool refused_ = false;
    std::unique_ptr<ControlSession> control_;
    std::unique_ptr<UploadSession> upload_;
};

} // namespace talveros::sim
