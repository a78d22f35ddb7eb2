#include "sim/fan_connection.h"

#include <limits>

namespace talveros::sim {

FanConnection::FanConnection(FanDevice& device, int id, std::string peer)
    : device_(device), who_("[" + std::to_string(id) + "]"), peer_(std::move(peer)) {}

SessionOutput FanConnection::onBytes(ByteView bytes) {
    if (control_) {
        return control_->onControlBytes(bytes);
    }
    if (upload_) {
        return upload_->onUploadBytes(bytes);
    }
    if (refused_) {
        return {{}, true};
    }
    // The greeting may arrive in pieces; the bytes behind it belong to the session.
    const std::size_t wanted = controlGreetingSize - greeting_.size();
    const std::size_t taken = std::min(wanted, bytes.size());
    greeting_.insert(greeting_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    switch (classifyGreeting(greeting_)) {
    case GreetingKind::NeedMore:
        return {};
    case GreetingKind::Invalid:
        refused_ = true;
        device_.log(who_ + " connection from " + peer_ + " without a greeting, closed");
        return {{}, true};
    case GreetingKind::Control: {
        kind_ = Kind::Control;
        device_.log(who_ + " control connection from " + peer_);
        control_ = std::make_unique<ControlSession>(device_, who_);
        SessionOutput out = control_->onGreeting();
        if (!out.stopReading) {
            out.append(control_->onControlBytes(bytes.subspan(taken)));
        }
        return out;
    }
    case GreetingKind::Upload: {
        kind_ = Kind::Upload;
        device_.log(who_ + " upload connection from " + peer_);
        upload_ = std::make_unique<UploadSession>(device_, who_);
        // The upload greeting is shorter than the control greeting: hand back what was read beyond it.
        const auto extra = ByteView(greeting_).subspan(uploadGreetingSize);
        SessionOutput out = upload_->onUploadBytes(extra);
        if (!out.close) {
            out.append(upload_->onUploadBytes(bytes.subspan(taken)));
        }
        return out;
    }
    }
    return {};
}

SessionOutput FanConnection::onReportTimer() {
    return control_ ? control_->onReportTimer() : SessionOutput{};
}

void FanConnection::onClosed(bool orderly) {
    if (upload_) {
        upload_->onClosed(orderly);
    }
}

std::size_t FanConnection::readLimit() const {
    return upload_ ? upload_->readLimit() : std::numeric_limits<std::size_t>::max();
}

} // namespace talveros::sim
