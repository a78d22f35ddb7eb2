#pragma once
// The video list as a model: six cells and a background colour per row, the hover, playing and upload
// rows, and every rule that changes them. The connection thread, the upload thread and the view's
// thread all use it, so every operation runs under one mutex; a view subscribes to the changes and
// only draws. Cell texts are CP936 bytes, as the fan sends them.
#include "protocol/bytes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// 0x00BBGGRR.
using RowColour = std::uint32_t;

namespace row_colour {
inline constexpr RowColour hoverGrey = 0x909090;
inline constexpr RowColour playingGrey = 0xC8C8C8;
inline constexpr RowColour white = 0xFFFFFF;
// A grey with all three channels at `level` (the upload ramp runs from 144 to 255).
constexpr RowColour grey(std::uint8_t level) {
    return level * 0x010101u;
}
} // namespace row_colour

// The values that mean "no row" for each index (each its own, all far above any row).
inline constexpr int noHoverRow = 5233;
inline constexpr int noUploadRow = 9999;
inline constexpr int initialPlayingRow = 3388;
inline constexpr int initialPreviousPlayingRow = 8833;
// The code of the upload-row entry point that asks for a progress refresh.
inline constexpr int uploadRefreshCode = 5555;

inline constexpr int videoListColumns = 6;
// Column 0 is hidden; 1 row state, 2 number, 3 name, 4 "Play" or percent, 5 "Delete" or megabytes.
namespace column {
inline constexpr int state = 1;
inline constexpr int number = 2;
inline constexpr int name = 3;
inline constexpr int play = 4;
inline constexpr int remove = 5;
} // namespace column

struct VideoRow {
    std::array<std::string, videoListColumns> cells;
    std::optional<RowColour> colour; // none: the view's default background
};

struct VideoListSnapshot {
    std::vector<VideoRow> rows;
    int hoverRow = noHoverRow;
    int playingRow = initialPlayingRow;
    int previousPlayingRow = initialPreviousPlayingRow;
    int uploadRow = noUploadRow;
};

// One change, reported after it was made (outside the lock, on the thread that made it).
struct ListChange {
    enum class Kind { rowsInserted, rowRemoved, cellChanged, colourChanged };
    Kind kind;
    int row;        // first row for rowsInserted
    int count = 1;  // rows inserted
    int column = 0; // cellChanged only
};

class VideoList {
public:
    using Listener = std::function<void(const ListChange&)>;

    VideoList() = default;
    VideoList(const VideoList&) = delete;
    VideoList& operator=(const VideoList&) = delete;

    // The listener is called for every change, on the thread that made it (the connection thread, the
    // upload thread or the UI thread), after the change and never under the list's lock; it may read
    // the list but must not subscribe or unsubscribe from inside the call. A Qt view sets a flag and
    // posts one coalesced update to its own thread, where it reads snapshot(). Returns a handle for
    // unsubscribe(), which a view calls before it goes away.
    int subscribe(Listener listener);
    void unsubscribe(int handle);

    // How many changes have been made so far: a view that polls (or coalesces notifications) repaints
    // when it has moved on. Safe from any thread.
    std::uint64_t changeCount() const { return changeCount_.load(); }

    // Cells. Writing a cell of a row that does not exist changes nothing.
    void setCellText(int row, int column, std::string_view text);
    // Stores the colour under the index even when no such row exists (yet): colours outlive rows,
    // so a row inserted later at that index shows it until its colour is set again.
    void setRowColour(int row, RowColour colour);

    // Deletes every row and leaves one empty row whose number and name cells say what is going on.
    void showStatusRow(std::string_view number, std::string_view text);

    // A list report's row r: appended when r is the row count, then its state cell blank, its
    // number (01, 02, ...) and its name written.
    void writeVideoRow(int row, std::string_view name);
    // Deletes rows from the last one down to `rows`, leaving that many.
    void trimRows(int rows);
    // The playing mark for a report's playing index (100 or more: none, only playingRow changes).
    void markPlayingRow(std::uint8_t playingIndex);

    // The mouse is over `row` (onItem) or over no row of the list.
    void onMouseMove(int row, bool onItem);
    // A click in a cell: the control payload to send ('B' play or 'A' delete, and the row), or
    // nothing. `connected` is the state of the control connection.
    std::optional<Bytes> onClick(int row, int column, bool connected) const;

    // The upload row, through one entry point: a code 0..99 marks that row with `label` and the
    // progress made so far (a list report marks it again each time),
    // uploadRefreshCode refreshes the progress cells, any other code ends the display.
    void uploadRowDisplay(int code, std::string_view label = {});
    void markUploadRow(int row, std::string_view label) { uploadRowDisplay(row, label); }
    void updateUploadProgress() { uploadRowDisplay(uploadRefreshCode); }
    void endUploadRow() { uploadRowDisplay(-1); }
    // Sets uploadedBytes and refreshes in one step, so a concurrent reset cannot slip in between.
    void updateUploadProgress(std::int64_t uploadedBytes);

    // A new file: its size, and nothing of it sent yet.
    void setUploadTotalBytes(std::int64_t bytes);
    void setUploadedBytes(std::int64_t bytes);

    int rowCount() const;
    std::string cellText(int row, int column) const;
    std::optional<RowColour> rowColour(int row) const;
    int hoverRow() const;
    int playingRow() const;
    int previousPlayingRow() const;
    int uploadRow() const;
    std::int64_t uploadedBytes() const;
    std::int64_t uploadTotalBytes() const;
    int lastPercent() const;
    VideoListSnapshot snapshot() const;
    // Whether the rows hold exactly these cells, compared in place: cheaper than a snapshot for a
    // view that keeps what it showed and only wants to know whether that is still what the list holds.
    bool holdsCells(const std::vector<std::array<std::string, videoListColumns>>& cells) const;

private:
    using Changes = std::vector<ListChange>;
    using Listeners = std::vector<std::pair<int, Listener>>;

    // The unlocked steps the public operations are made of; each records what it changed.
    void insertLocked(int from, int to, Changes& changes);
    void deleteLocked(int row, Changes& changes);
    void setCellLocked(int row, int column, std::string_view text, Changes& changes);
    void setColourLocked(int row, RowColour colour, Changes& changes);
    void uploadRowLocked(int code, std::string_view label, Changes& changes);
    void notify(const Changes& changes) const;

    mutable std::mutex mutex_;
    std::vector<std::array<std::string, videoListColumns>> rows_;
    std::map<int, RowColour> rowColours_;
    int hoverRow_ = noHoverRow;
    int playingRow_ = initialPlayingRow;
    int previousPlayingRow_ = initialPreviousPlayingRow;
    int uploadRow_ = noUploadRow;
    std::int64_t uploadedBytes_ = 0;
    std::int64_t uploadTotalBytes_ = 0;
    int lastPercent_ = 0;

    mutable std::atomic<std::uint64_t> changeCount_{0};
    mutable std::mutex listenerMutex_;
    std::shared_ptr<const Listeners> listeners_ = std::make_shared<Listeners>();
    int nextHandle_ = 1;
};

} // namespace talveros
