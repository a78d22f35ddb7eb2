#include "sim/fan_device.h"

#include "protocol/text_codec.h"
#include "protocol/wifi_settings.h"

#include <fstream>
#include <utility>

namespace talveros::sim {
namespace {

constexpr std::uint8_t brightnessLow = 2;
constexpr int minPictureSeconds = 5;
constexpr int maxPictureSeconds = 30;

Bytes withLetter(std::uint8_t letter, ByteView data) {
    Bytes payload{letter};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

std::string printable(std::uint8_t letter) {
    if (letter >= 0x21 && letter < 0x7f) {
        return std::string("'") + static_cast<char>(letter) + "'";
    }
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[letter >> 4] + digits[letter & 15];
}

} // namespace

std::string loggable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return out;
}

FanDevice::FanDevice(SdCard& card, FanConfig config, LogSink log)
    : card_(card), config_(std::move(config)), log_(std::move(log)) {}

void FanDevice::log(std::string_view line) const {
    if (log_) {
        log_(line);
    }
}

std::vector<CardEntry> FanDevice::listedVideos() const {
    auto videos = card_.videos();
    // Letter, name records, status block: all of it has to fit in one control frame.
    std::size_t payload = 1 + statusBlockSize;
    std::size_t fitting = 0;
    for (const auto& video : videos) {
        const std::size_t record = 1 + std::min<std::size_t>(video.listedName.size(), 127);
        if (fitting == maxListedVideos || payload + record > maxControlPayload) {
            break;
        }
        payload += record;
        ++fitting;
    }
    videos.resize(fitting);
    return videos;
}

std::uint8_t FanDevice::clampedPlaying(std::size_t count) const {
    if (count == 0) {
        return noPlayingIndex;
    }
    return static_cast<std::uint8_t>(std::min(playing_, count - 1));
}

ListReport FanDevice::report() const {
    const auto videos = listedVideos();
    ListReport report;
    for (const auto& video : videos) {
        report.names.push_back(video.listedName);
    }
    std::lock_guard lock(mutex_);
    report.playingIndex = clampedPlaying(videos.size());
    report.deviceType = config_.deviceType;
    report.audioVersion = config_.audio ? 1 : 0;
    report.sleeping = sleeping_ ? 1 : 0;
    report.brightness = brightness_;
    report.loopMode = listLoop_ ? 1 : 0;
    report.paused = paused_ ? 1 : 0;
    return report;
}

Bytes FanDevice::reportFrame() const {
    return *encodeControlFrame(withLetter(listReportLetter, encodeListReportData(report())));
}

std::string FanDevice::runLetter(std::uint8_t letter, std::size_t count) {
    const std::uint8_t playing = clampedPlaying(count);
    switch (letter) {
    case 'a':
        sleeping_ = !sleeping_;
        return sleeping_ ? "on/off: now sleeping" : "on/off: now awake";
    case 'c':
    case 'd':
        if (count == 0) {
            return letter == 'c' ? "next one: no videos" : "last one: no videos";
        }
        playing_ = letter == 'c' ? (playing + 1) % count : (playing + count - 1) % count;
        return (letter == 'c' ? "next one: playing row " : "last one: playing row ") +
               std::to_string(playing_);
    case 'e':
        paused_ = !paused_;
        return paused_ ? "play/pause: paused" : "play/pause: playing";
    case 'h':
        listLoop_ = true;
        return "list loop";
    case 'g':
        listLoop_ = false;
        return "single loop";
    case 'm':
        brightness_ = brightness_ > 0 ? static_cast<std::uint8_t>(brightness_ - 1) : 0;
        return "brightness+: " + std::to_string(brightness_);
    case 'l':
        brightness_ =
            brightness_ < brightnessLow ? static_cast<std::uint8_t>(brightness_ + 1) : brightnessLow;
        return "brightness-: " + std::to_string(brightness_);
    case 'p':
        return "CW adjust";
    case 'q':
        return "CCW adjust";
    case 'k':
        return "clear cache";
    case 'j':
        playing_ = 0;
        return "format disk: " + std::to_string(card_.format()) + " files deleted";
    default:
        return "unknown command, ignored";
    }
}

void FanDevice::addBeforeDelete() {
    {
        std::lock_guard lock(mutex_);
        if (config_.faults.addBeforeDelete.empty() || std::exchange(addedBeforeDelete_, true)) {
            return;
        }
    }
    const std::string name = config_.faults.addBeforeDelete + ".BIN";
    std::ofstream(card_.folder() / name, std::ios::binary) << "added by another client";
    log("another client added " + loggable(name) + " (add-before-delete)");
}

std::vector<Bytes> FanDevice::onCommand(const ControlFrame& frame, std::string_view who) {
    const std::uint8_t letter = frame.typeLetter;
    std::vector<Bytes> answers;
    std::string what;
    if (letter == wifiPasswordLetter) {
        std::lock_guard lock(mutex_);
        answers.push_back(*encodeControlFrame(
            withLetter(wifiPasswordLetter, encodeWifiPasswordReportData(config_.wifiPassword))));
        what = "Wi-Fi password request: answered";
    } else if (letter == wifiSettingsLetter) {
        const auto settings = parseWifiSettingsData(frame.data);
        if (!settings || settings->name.empty() || settings->password.size() > maxWifiPasswordBytes) {
            what = "Wi-Fi settings: malformed, ignored";
        } else {
            std::lock_guard lock(mutex_);
            config_.wifiName = settings->name;
            config_.wifiPassword = settings->password;
            what = "Wi-Fi settings: name " + loggable(cp936ToUtf8(settings->name)) + ", password changed";
        }
    } else if (letter == 'A' || letter == 'B' || letter == 'C') {
        if (frame.data.empty()) {
            what = "missing its number, ignored";
        } else if (letter == 'C') {
            const int seconds = frame.data[0];
            std::lock_guard lock(mutex_);
            if (seconds >= minPictureSeconds && seconds <= maxPictureSeconds) {
                pictureSeconds_ = seconds;
                what = "picture time " + std::to_string(seconds) + " s";
            } else {
                what = "picture time " + std::to_string(seconds) + " s refused (5-30)";
            }
        } else {
            if (letter == 'A') {
                addBeforeDelete();
            }
            const std::size_t row = frame.data[0];
            const std::size_t count = listedVideos().size();
            std::lock_guard lock(mutex_);
            if (row >= count) {
                what = "row " + std::to_string(row) + " does not exist, ignored";
            } else if (letter == 'B') {
                playing_ = row;
                paused_ = false;
                what = "play row " + std::to_string(row);
            } else {
                const std::string deleted = card_.deleteVideo(row);
                if (deleted.empty()) {
                    what = "delete row " + std::to_string(row) + ": still arriving, ignored";
                } else {
                    if (playing_ > row) {
                        --playing_;
                    }
                    what = "delete row " + std::to_string(row) + ": " + loggable(deleted);
                }
            }
        }
    } else {
        const std::size_t count = listedVideos().size();
        std::lock_guard lock(mutex_);
        what = runLetter(letter, count);
    }
    log(std::string(who) + " command " + printable(letter) + " " + what);
    return answers;
}

int FanDevice::pictureSeconds() const {
    std::lock_guard lock(mutex_);
    return pictureSeconds_;
}

std::string FanDevice::wifiName() const {
    std::lock_guard lock(mutex_);
    return config_.wifiName;
}

std::string FanDevice::wifiPassword() const {
    std::lock_guard lock(mutex_);
    return config_.wifiPassword;
}

} // namespace talveros::sim
