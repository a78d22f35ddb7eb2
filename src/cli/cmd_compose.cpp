// talveros-cli compose: a video for the fan drawn from pictures and text (a turning logo, a ring of
// words, a slideshow), straight into OUT.BIN, with OUT.mp3 from a sound file.
#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"

#include "compose/compose_job.h"
#include "compose/composer.h"
#include "decode/decode_options.h"
#include "decode/device_geometry.h"

#include <opencv2/core/utils/logger.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>

namespace talveros::cli {
namespace {

using compose::Layer;

double numberOf(const std::string& option, const std::string& text, const std::string& what) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        throw UsageError(option + " takes " + what + ", not \"" + text + "\"");
    }
    return value;
}

std::pair<double, double> pairOf(const std::string& option, const std::string& text,
                                 const std::string& what) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        throw UsageError(option + " takes " + what + ", not \"" + text + "\"");
    }
    return {numberOf(option, text.substr(0, comma), what), numberOf(option, text.substr(comma + 1), what)};
}

// "ff8000", "#ff8000" or "255,128,0".
cv::Vec3b colourOf(const std::string& text) {
    const std::string what = "a colour: RRGGBB in hexadecimal (ff8000) or R,G,B from 0 to 255 (255,128,0)";
    if (text.find(',') != std::string::npos) {
        cv::Vec3b rgb;
        std::size_t from = 0;
        for (int c = 0; c < 3; ++c) {
            const auto comma = text.find(',', from);
            if ((c < 2) != (comma != std::string::npos)) {
                throw UsageError("--color takes " + what + ", not \"" + text + "\"");
            }
            const auto part = parseInteger(text.substr(from, comma - from), 0, 255);
            if (!part) {
                throw UsageError("--color takes " + what + ", not \"" + text + "\"");
            }
            rgb[c] = static_cast<std::uint8_t>(*part);
            from = comma + 1;
        }
        return rgb;
    }
    const std::string hex = text.starts_with('#') ? text.substr(1) : text;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.size() != 6 || error != std::errc() || stop != hex.data() + hex.size()) {
        throw UsageError("--color takes " + what + ", not \"" + text + "\"");
    }
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

const char* kindName(Layer::Kind kind) {
    switch (kind) {
    case Layer::Kind::Picture:
        return "--picture";
    case Layer::Kind::Text:
        return "--text";
    case Layer::Kind::Slideshow:
        return "--slideshow";
    }
    return "";
}

// The command line's layers, each with the options after it, and OUT.BIN.
struct Command {
    std::string output;
    compose::Composition composition;
};

Command layersOf(const ParsedOptions& options) {
    Command command;
    Layer* layer = nullptr;
    bool takingSlides = false;
    std::set<std::string> given; // the options the current layer has had
    const std::set<std::string> ownOptions = {"--type", "--mode", "--seconds", "--audio", "--quiet"};
    for (const auto& argument : options.inOrder()) {
        const std::string& name = argument.name;
        const std::string& value = argument.value;
        if (name.empty()) {
            if (takingSlides) {
                layer->pictures.emplace_back(value);
            } else if (command.output.empty() && !layer) {
                command.output = value;
            } else {
                throw UsageError("\"" + value +
                                 "\" is not an option's value (only --slideshow takes several)");
            }
            continue;
        }
        takingSlides = false;
        if (ownOptions.contains(name)) {
            continue;
        }
        if (name == "--picture" || name == "--text" || name == "--slideshow") {
            Layer& added = command.composition.layers.emplace_back();
            added.kind = name == "--picture"
                             ? Layer::Kind::Picture
                             : (name == "--text" ? Layer::Kind::Text : Layer::Kind::Slideshow);
            if (added.kind == Layer::Kind::Text) {
                added.text = value;
            } else {
                added.pictures.emplace_back(value);
            }
            takingSlides = added.kind == Layer::Kind::Slideshow;
            layer = &added;
            given.clear();
            continue;
        }
        if (!layer) {
            throw UsageError(name +
                             " changes the layer before it: give it after --picture, --text or --slideshow");
        }
        const auto only = [&](std::initializer_list<Layer::Kind> kinds) {
            if (std::find(kinds.begin(), kinds.end(), layer->kind) == kinds.end()) {
                throw UsageError(name + " does not go with " + kindName(layer->kind));
            }
        };
        const auto once = [&](const std::string& group, const std::string& shown) {
            if (!given.insert(group).second) {
                throw UsageError(shown + " given twice for one " + kindName(layer->kind) + " layer");
            }
        };
        if (name == "--spin") {
            once(name, name);
            layer->spin = numberOf(name, value, "turns a second (negative: anticlockwise)");
        } else if (name == "--pulse") {
            once(name, name);
            const auto [scale, period] =
                pairOf(name, value, "SCALE,PERIOD (1.2,2: up to 1.2 times the size every 2 s)");
            layer->pulse = compose::Pulse{scale, period};
        } else if (name == "--fit" || name == "--fill") {
            only({Layer::Kind::Picture, Layer::Kind::Slideshow});
            once("fit", "--fit or --fill");
            layer->fit = name == "--fit" ? compose::Fit::Fit : compose::Fit::Fill;
        } else if (name == "--each" || name == "--fade") {
            only({Layer::Kind::Slideshow});
            once(name, name);
            (name == "--each" ? layer->each : layer->fade) = numberOf(name, value, "a number of seconds");
        } else {
            only({Layer::Kind::Text});
            if (name == "--font") {
                once(name, name);
                layer->style.font = value;
            } else if (name == "--size") {
                once(name, name);
                layer->style.sizePx = numberOf(name, value, "a size in pixels");
                layer->sizeGiven = true;
            } else if (name == "--color") {
                once(name, name);
                layer->style.rgb = colourOf(value);
            } else if (name == "--outline") {
                once(name, name);
                layer->style.outlinePx = numberOf(name, value, "a width in pixels");
            } else {
                once("placement", "--ring, --scroll or --at");
                if (name == "--ring") {
                    layer->placement = compose::Placement::Ring;
                } else if (name == "--scroll") {
                    layer->placement = compose::Placement::Scroll;
                    layer->scrollSpeed = numberOf(name, value, "a speed in pixels a second");
                } else {
                    const auto [x, y] =
                        pairOf(name, value, "X,Y: pixels right of and below the fan's centre");
                    layer->placement = compose::Placement::At;
                    layer->at = {x, y};
                }
            }
        }
    }
    return command;
}

std::string fileRefusal(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return "cannot read " + path.string() + ": no such file";
    }
    return std::filesystem::is_regular_file(status) ? std::string()
                                                    : "cannot read " + path.string() + ": not a file";
}

} // namespace

int runCompose(CliContext& context, const ParsedOptions& options) {
    Command command = layersOf(options);
    if (command.output.empty()) {
        throw UsageError("missing OUT.BIN, the file to write");
    }
    const std::uint8_t type = listedTypeOption(options);
    const std::string modeText = requiredOption(options, "--mode");
    const auto mode = parseColourMode(modeText);
    if (!mode) {
        throw UsageError("--mode is colorful, common or highlight, not \"" + modeText + "\"");
    }
    if (const auto seconds = options.value("--seconds")) {
        command.composition.seconds = numberOf("--seconds", *seconds, "a length in seconds");
    }
    const std::filesystem::path output(command.output);
    std::string extension = output.extension().string();
    for (auto& c : extension) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (extension != ".BIN") {
        throw UsageError("OUT.BIN is the .BIN file to write (the fan plays .BIN files), not \"" +
                         command.output + "\"");
    }
    if (const auto refusal = DecodeOptions::checkName(output.stem().string())) {
        throw UsageError(std::string(*refusal));
    }

    const auto refuse = [&](const std::string& why) {
        context.err << "talveros-cli compose: " << why << '\n';
        return exit_code::usage;
    };
    std::optional<std::filesystem::path> audio;
    if (const auto given = options.value("--audio")) {
        if (const std::string refusal = fileRefusal(*given); !refusal.empty()) {
            return refuse(refusal);
        }
        audio = *given;
    }
    const auto geometry = *geometryForType(type);
    std::string why;
    const auto logLevel = cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const auto composer = compose::Composer::prepare(command.composition, geometry.pixelsPerLine, why);
    cv::utils::logging::setLogLevel(logLevel);
    if (!composer) {
        return refuse(why);
    }

    const bool bar = progressWanted(context.err, options.has("--quiet"));
    ProgressLine line(context.err);
    std::atomic<int> stoppedBy{0};
    compose::ComposeJobSettings settings;
    settings.output = output;
    settings.deviceType = type;
    settings.mode = *mode;
    settings.audio = audio;
    settings.keepGoing = [&] { return stoppedBy.load() == 0; };
    settings.progress = [&](std::int64_t done, std::int64_t total) {
        if (!bar) {
            return;
        }
        char text[120];
        std::snprintf(text, sizeof text, "%s %lld/%lld frames %3d%%",
                      progressBar(static_cast<double>(done) / static_cast<double>(total), 30).c_str(),
                      static_cast<long long>(done), static_cast<long long>(total),
                      static_cast<int>(done * 100 / total));
        line.draw(text, done <= 1 || done == total);
    };
    compose::ComposeJobResult result;
    {
        // Ctrl-C, SIGTERM and a hang-up cancel alike: ffmpeg stopped, the temporaries removed, earlier
        // files kept; the exit status says which came (128 + its number).
        StopSignals::Handler interrupts(context.stop, [&](int signal) {
            int none = 0;
            stoppedBy.compare_exchange_strong(none, signal);
        });
        result = compose::runComposeJob(*composer, settings);
    }
    line.finish();
    using End = compose::ComposeJobResult::End;
    switch (result.end) {
    case End::Finished:
        break;
    case End::Stopped:
        context.err << "talveros-cli compose: cancelled; " << command.output << " was not written\n";
        return 128 + stoppedBy.load();
    case End::OutputFailed:
    case End::AudioFailed:
    case End::EncodeFailed:
        context.err << "talveros-cli compose: " << result.error << '\n';
        return exit_code::unreachable;
    }
    context.out << "wrote " << command.output << ": " << composer->frameCount() << " frames of type "
                << int(type) << " (" << composer->seconds() << " s at 12 frames a second, "
                << geometry.frameBytes << " bytes each)";
    if (audio) {
        context.out << " and " << compose::audioCompanionOf(output).string() << " from " << audio->string();
    }
    context.out << '\n';
    for (const auto& layer : composer->description()) {
        context.out << "  " << layer << '\n';
    }
    if (result.earlierAudioKeptAs) {
        context.err << "note: the earlier " << compose::audioCompanionOf(output).string()
                    << " was made for other pictures: it is now " << result.earlierAudioKeptAs->string()
                    << ", so that no upload sends it with the new " << output.filename().string() << '\n';
    }
    return exit_code::ok;
}

} // namespace talveros::cli
