#include "cli/fan_link.h"

#include "cli/stop_signals.h"
#include "host/host_texts.h"
#include "host/visible_text.h"
#include "protocol/text_codec.h"

#include <algorithm>
#include <cstdio>

namespace talveros::cli {
namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // U+0080 to U+009F (C2 80 to C2 9F) are escaped too: a terminal may take them as controls.
        if (c == '\xC2' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escaped;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string_view trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Pads to `width` characters (not bytes: the upload arrow is three bytes in UTF-8).
std::string padded(std::string_view text, std::size_t width) {
    std::size_t characters = 0;
    for (const char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    std::string out(text);
    if (characters < width) {
        out.append(width - characters, ' ');
    }
    return out;
}

} // namespace

RawDeviceView RawDeviceView::of(const HostSession& session) {
    const HostState& state = session.state();
    RawDeviceView raw;
    raw.statusLine = state.statusLine();
    raw.deviceType = session.device().type;
    auto snapshot = state.videoList.snapshot();
    raw.rows.reserve(snapshot.rows.size());
    for (auto& row : snapshot.rows) {
        raw.rows.push_back(std::move(row.cells));
    }
    return raw;
}

bool RawDeviceView::sameAs(const HostSession& session) const {
    const HostState& state = session.state();
    return deviceType == session.device().type && statusLine == state.statusLine() &&
           state.videoList.holdsCells(rows);
}

DeviceView DeviceView::of(const RawDeviceView& raw) {
    DeviceView view;
    view.statusLine = raw.statusLine;
    view.deviceType = raw.deviceType;
    view.rows.reserve(raw.rows.size());
    for (const auto& row : raw.rows) {
        auto& cells = view.rows.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = cp936ToUtf8(row[c]);
        }
    }
    return view;
}

std::string toJson(const DeviceView& view) {
    std::string out = "{\"statusLine\": " + jsonString(view.statusLine) +
                      ", \"deviceType\": " + std::to_string(view.deviceType) + ", \"rows\": [";
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        out += r == 0 ? "[" : ", [";
        for (std::size_t c = 0; c < view.rows[r].size(); ++c) {
            out += (c == 0 ? "" : ", ") + jsonString(view.rows[r][c]);
        }
        out += "]";
    }
    return out + "]}";
}

std::string toText(const DeviceView& view) {
    // Names come from the fan: escaped, so they cannot drive the terminal or add lines of their own.
    std::string out = visibleText(trimmed(view.statusLine));
    out += '\n';
    for (const auto& row : view.rows) {
        std::array<std::string, videoListColumns> cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = visibleText(trimmed(row[c]));
        }
        std::string line =
            padded(cells[column::number], 3) + padded(cells[column::state], 9) + cells[column::name];
        const std::string_view play = cells[column::play];
        const std::string_view remove = cells[column::remove];
        if (!play.empty() || !remove.empty()) {
            line += "  [" + std::string(play) + (play.empty() || remove.empty() ? "" : " ") +
                    std::string(remove) + "]";
        }
        out += std::string(trimmed(line)) + '\n';
    }
    return out;
}

namespace {

SessionOptions optionsFor(const CliContext& context) {
    SessionOptions options;
    options.wire = context.wire;
    return options;
}

} // namespace

FanLink::FanLink(CliContext& context)
    : ui(context.err), stop_(context.stop), workerUi_(ui),
      session(context.settings, SessionPorts{ui, workerUi_, workerUi_, gate_}, optionsFor(context)),
      state(session.state()) {
    session.addObserver(linkObserver_);
}

FanLink::~FanLink() {
    if (!stopped()) {
        session.waitUntilSent(waitLimit); // a command's last frame is not dropped by the close
    }
    session.close();
    session.removeObserver(linkObserver_);
}

bool FanLink::stopped() const {
    return stop_ != nullptr && stop_->signal() != 0;
}

template <typename Wait> bool FanLink::untilStopped(Wait wait) {
    constexpr std::chrono::milliseconds slice{50};
    const auto until = std::chrono::steady_clock::now() + waitLimit;
    while (!stopped()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (wait(std::min(left, slice))) {
            return true;
        }
    }
    return false;
}

bool FanLink::connect(Say say) {
    session.start();
    if (!untilStopped([&](auto limit) { return session.waitForConnection(limit); })) {
        if (!stopped() && say == Say::failures) {
            ui.message(text::notConnected);
        }
        return false;
    }
    return true;
}

bool FanLink::flushed() {
    // Not in slices: a frame the connection dropped would count as gone in the next one. The wait
    // ends within waitLimit all the same.
    if (!session.waitUntilSent(waitLimit)) {
        if (!stopped()) {
            ui.message(text::notConnected);
        }
        return false;
    }
    return true;
}

bool FanLink::awaitListReport(Say say) {
    if (!untilStopped([&](auto limit) { return session.waitForListReport(limit); })) {
        if (!stopped() && say == Say::failures) {
            ui.message(state.connected ? text::failedToGetConfig : text::notConnected);
        }
        return false;
    }
    return true;
}

bool DeviceCommand::reach(Wait wait) {
    return link.connect() && (wait == Wait::connection || link.awaitListReport());
}

int DeviceCommand::run(Wait wait, const std::function<int(FanLink&)>& step) {
    if (!reach(wait)) {
        return exit_code::unreachable;
    }
    const int status = step(link);
    if (status == exit_code::ok && !link.flushed()) {
        return exit_code::unreachable;
    }
    return status;
}

} // namespace talveros::cli
