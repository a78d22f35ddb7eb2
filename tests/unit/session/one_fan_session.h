#pragma once
// A HostSession over an in-memory fan that takes one connection (after it the fan is away), with
// quiet job ports and the test's own observer, closed before its parts go.
#include "link_fakes.h"
#include "session/host_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace talveros::test {

// The job's side: no file chosen unless the session is given one, a fixed name and mode, a preview
// nobody looks at, and the messages kept.
class QuietJobUi final : public DecodeUi, public UploadUi {
public:
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::optional<std::filesystem::path> chooseSourceFile() override { return std::nullopt; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName("clip");
        options.chooseMode(ColourMode::Colorful);
    }
    void message(std::string_view text) override {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(text);
    }
    cv::Size previewCanvasSize() override { return {160, 120}; }
    void showPreview(const cv::Mat&) override {}
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }
    void showProgress(const cv::Mat&, std::int64_t, std::int64_t) override {}
    void audioCompanionMissing(std::string_view) override {}
    void setUploadCaption(std::string_view) override {}
    std::optional<std::vector<std::string>> chooseFiles() override { return std::nullopt; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

template <typename Observer> struct OneFanSession {
    explicit OneFanSession(SessionOptions options = SessionOptions())
        : session(settings(), ports(), withFan(std::move(options))) {
        session.addObserver(observer);
    }
    ~OneFanSession() {
        session.close();
        session.removeObserver(observer);
    }
    OneFanSession(const OneFanSession&) = delete;
    OneFanSession& operator=(const OneFanSession&) = delete;

    static HostSettings settings() {
        HostSettings s;
        s.deviceHost = "127.0.0.1";
        return s;
    }
    SessionPorts ports() { return SessionPorts{hostUi, jobUi, jobUi, gate}; }
    SessionOptions withFan(SessionOptions options) {
        options.connector = connectOnce(fan);
        options.decodeAudio = false;
        return options;
    }
    void connect() {
        session.start();
        ASSERT_TRUE(session.waitForConnection(std::chrono::seconds(20)));
    }

    std::shared_ptr<MemoryStream> fan = std::make_shared<MemoryStream>();
    RecordingUi hostUi;
    QuietJobUi jobUi;
    PortGate gate;
    Observer observer;
    HostSession session;
};

} // namespace talveros::test
