#pragma once
// A fan on a card in a temporary folder, with its log captured, for driving the handlers directly.
#include "protocol/frame_codec.h"
#include "sim/fan_connection.h"
#include "temp_dir.h"

#include <fstream>
#include <mutex>

namespace talveros::sim::test {

namespace fs = std::filesystem;

using talveros::test::readFileText;
using talveros::test::writeFile;

inline std::vector<std::string> entries(const fs::path& folder) {
    return talveros::test::sortedNames(folder);
}

struct Fan {
    talveros::test::TempDir root;
    fs::path folder = root.path() / "card";
    std::optional<SdCard> card;
    std::optional<FanDevice> device;
    std::vector<std::string> log;

    explicit Fan(FanConfig config = {}, std::vector<std::string> files = {}) {
        fs::create_directory(folder);
        for (const auto& name : files) {
            writeFile(folder / name, "video");
        }
        card.emplace(folder);
        device.emplace(*card, std::move(config), [this](std::string_view line) { log.emplace_back(line); });
    }

    std::vector<std::string> listed() const { return device->report().names; }
};

inline Bytes join(std::initializer_list<ByteView> parts) {
    Bytes out;
    for (const auto part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

} // namespace talveros::sim::test
