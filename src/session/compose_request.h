#pragma once
// A composed video the session makes on a worker of its own (HostSession::startCompose): what to
// draw, where to write it and in which colour mode, and how it ended. The fan type is the one in
// force when the worker starts, as for a decode.
#include "compose/compose_job.h"
#include "compose/composition.h"
#include "decode/level_curve.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace talveros {

struct ComposeRequest {
    compose::Composition composition;
    std::filesystem::path output; // OUT.BIN; OUT.mp3 beside it when there is a sound
    ColourMode mode = ColourMode::Colorful;
    std::optional<std::filesystem::path> audio;
};

struct ComposeEnd {
    // Why the composition could not be made when the worker prepared it (a picture gone since, a text
    // that no longer fits the type in force); nothing was written then. Empty otherwise.
    std::string refusal;
    compose::ComposeJobResult job; // how the job ended, when it ran
    std::filesystem::path bin;
    std::uint8_t deviceType = 0;
    std::int64_t frames = 0; // the video's frames (all of them written when finished())
    bool finished() const { return refusal.empty() && job.end == compose::ComposeJobResult::End::Finished; }
};

// Hears a compose from the worker's thread; it must return quickly.
class ComposeObserver {
public:
    virtual ~ComposeObserver() = default;
    virtual void composeProgress(std::int64_t done, std::int64_t total) = 0;
    // The last call, once the outputs are in place or gone.
    virtual void composeEnded(const ComposeEnd& end) = 0;
};

} // namespace talveros
