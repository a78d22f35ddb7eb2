#pragma once
// The fan's state and what it does with the host's commands, shared by all of its connections.
// No socket in here: the sessions hand it decoded frames and send what it answers.
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "sim/fault_options.h"
#include "sim/sd_card.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace talveros::sim {

// One line of the emulator's log (stderr in the program).
using LogSink = std::function<void(std::string_view line)>;

// `text` with control characters shown as '?', so no name from the host can forge or break a log line.
std::string loggable(std::string_view text);

struct FanConfig {
    std::uint8_t deviceType = 0;
    bool audio = false;                    // plays sound: audio byte 1, upload replies carry bit 7
    std::string wifiName = "TALVEROS-SIM"; // CP936 bytes
    std::string wifiPassword;              // CP936 bytes; empty: the fan's default password
    Faults faults;
};

inline constexpr std::size_t maxListedVideos = 100; // the host can mark rows 0 to 99 only

class FanDevice {
public:
    FanDevice(SdCard& card, FanConfig config, LogSink log = {});

    // The list report for the state of this moment: the card's videos (at most 100, and no more
    // than fit in one frame) and the status block.
    ListReport report() const;
    // The same as a whole control frame.
    Bytes reportFrame() const;

    // Carries out one control frame from the host; `who` prefixes the log line. Returns the frames
    // the fan answers with (only the Wi-Fi password request has an answer).
    std::vector<Bytes> onCommand(const ControlFrame& frame, std::string_view who);

    SdCard& card() { return card_; }
    const Faults& faults() const { return config_.faults; }
    bool audio() const { return config_.audio; }
    void log(std::string_view line) const;

    // What the list report does not show.
    int pictureSeconds() const;
    std::string wifiName() const;
    std::string wifiPassword() const;

private:
    std::vector<CardEntry> listedVideos() const;
    std::uint8_t clampedPlaying(std::size_t count) const;
    std::string runLetter(std::uint8_t letter, std::size_t count);
    void addBeforeDelete();

    SdCard& card_;
    FanConfig config_;
    LogSink log_;

    mutable std::mutex mutex_;
    std::size_t playing_ = 0;
    bool sleeping_ = false;
    std::uint8_t brightness_ = 0;
    bool listLoop_ = true;
    bool paused_ = false;
    int pictureSeconds_ = 10;
    bool addedBeforeDelete_ = false; // the add-before-delete fault has had its one go
};

} // namespace talveros::sim
