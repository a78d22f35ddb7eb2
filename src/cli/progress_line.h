#pragma once
// A progress line on a terminal, redrawn in place: the bar glyphs and the pacing shared by the
// long-running commands (upload, decode).
#include <chrono>
#include <iosfwd>
#include <string>

namespace talveros::cli {

// "[#####.....]" for `fraction` (clamped to 0..1) in `width` cells.
std::string progressBar(double fraction, int width);

// True when the command's progress should be drawn: not --quiet, and stderr is a terminal.
bool progressWanted(const std::ostream& err, bool quiet);

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(std::ostream& out) : out_(out) {}
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Draws `text` over the current line, at most ten times a second unless `force` (a start or an end).
    void draw(const std::string& text, bool force);
    // Ends the current line, if one is shown.
    void finish();
    bool open() const { return open_; }

private:
    std::ostream& out_;
    Clock::time_point drawn_{};
    bool open_ = false;
};

} // namespace talveros::cli
