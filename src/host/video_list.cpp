#include "host/video_list.h"

#include "host/host_texts.h"

#include <algorithm>

namespace talveros {
namespace {

constexpr std::string_view blankState = "    ";
constexpr std::string_view blankAfterUpload = "         ";

// Whole percent and grey level of an upload. The fan's formulas divide by total/100 and total/111;
// below 111 bytes both use the plain ratio instead: total/111 would divide by zero, and total/100
// is 1 there, which would show the byte count as the percentage (105 bytes sent: "105%").
constexpr std::int64_t smallestRampTotal = 111;

int uploadPercent(std::int64_t uploaded, std::int64_t total) {
    if (total >= smallestRampTotal) {
        return static_cast<int>(uploaded / (total / 100));
    }
    return total > 0 ? static_cast<int>(uploaded * 100 / total) : 0;
}

std::uint8_t uploadGrey(std::int64_t uploaded, std::int64_t total) {
    const std::int64_t step =
        total >= smallestRampTotal ? uploaded / (total / 111) : (total > 0 ? uploaded * 111 / total : 0);
    return static_cast<std::uint8_t>(step + 144);
}

} // namespace

int VideoList::subscribe(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    auto next = std::make_shared<Listeners>(*listeners_);
    const int handle = nextHandle_++;
    next->emplace_back(handle, std::move(listener));
    listeners_ = std::move(next);
    return handle;
}

void VideoList::unsubscribe(int handle) {
    std::lock_guard lock(listenerMutex_);
    auto next = std::make_shared<Listeners>(*listeners_);
    std::erase_if(*next, [&](const auto& entry) { return entry.first == handle; });
    listeners_ = std::move(next);
}

void VideoList::notify(const Changes& changes) const {
    changeCount_ += changes.size();
    std::shared_ptr<const Listeners> listeners;
    {
        std::lock_guard lock(listenerMutex_);
        listeners = listeners_;
    }
    if (listeners->empty()) {
        return;
    }
    for (const auto& change : changes) {
        for (const auto& [handle, listener] : *listeners) {
            listener(change);
        }
    }
}

void VideoList::insertLocked(int from, int to, Changes& changes) {
    from = std::max(from, 0);
    if (from >= to || from > static_cast<int>(rows_.size())) {
        return;
    }
    rows_.insert(rows_.begin() + from, static_cast<std::size_t>(to - from), {});
    changes.push_back({ListChange::Kind::rowsInserted, from, to - from});
}

void VideoList::deleteLocked(int row, Changes& changes) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    rows_.erase(rows_.begin() + row);
    changes.push_back({ListChange::Kind::rowRemoved, row});
}

void VideoList::setCellLocked(int row, int column, std::string_view text, Changes& changes) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= videoListColumns) {
        return;
    }
    auto& cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (cell != text) {
        cell.assign(text);
        changes.push_back({ListChange::Kind::cellChanged, row, 1, column});
    }
}

void VideoList::setColourLocked(int row, RowColour colour, Changes& changes) {
    rowColours_[row] = colour;
    changes.push_back({ListChange::Kind::colourChanged, row});
}

void VideoList::setCellText(int row, int column, std::string_view text) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        setCellLocked(row, column, text, changes);
    }
    notify(changes);
}

void VideoList::setRowColour(int row, RowColour colour) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        setColourLocked(row, colour, changes);
    }
    notify(changes);
}

void VideoList::showStatusRow(std::string_view number, std::string_view text) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
            deleteLocked(row, changes);
        }
        insertLocked(0, 1, changes);
        setCellLocked(0, column::number, number, changes);
        setCellLocked(0, column::name, text, changes);
    }
    notify(changes);
}

void VideoList::writeVideoRow(int row, std::string_view name) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        if (row == static_cast<int>(rows_.size())) {
            insertLocked(row, row + 1, changes);
        }
        // Two digits up to 99; a hundredth video gets three.
        const std::string number = row + 1 < 10 ? "0" + std::to_string(row + 1) : std::to_string(row + 1);
        setCellLocked(row, column::state, blankState, changes);
        setCellLocked(row, column::number, number, changes);
        setCellLocked(row, column::name, name, changes);
    }
    notify(changes);
}

void VideoList::trimRows(int rows) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        for (int row = static_cast<int>(rows_.size()) - 1; row >= std::max(rows, 0); --row) {
            deleteLocked(row, changes);
        }
    }
    notify(changes);
}

void VideoList::markPlayingRow(std::uint8_t playingIndex) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        const int p = playingIndex;
        playingRow_ = p;
        if (p < 100) {
            if (p != uploadRow_) {
                setColourLocked(p, row_colour::playingGrey, changes);
            }
            if (p == hoverRow_) {
                setCellLocked(p, column::play, "", changes);
                setCellLocked(p, column::remove, "", changes);
                hoverRow_ = noHoverRow;
            }
            setCellLocked(p, column::state, text::playing, changes);
            if (previousPlayingRow_ != p) {
                setCellLocked(previousPlayingRow_, column::state, "", changes);
                if (previousPlayingRow_ != uploadRow_) {
                    setColourLocked(previousPlayingRow_, row_colour::white, changes);
                    setCellLocked(previousPlayingRow_, column::play, "", changes);
                    setCellLocked(previousPlayingRow_, column::remove, "", changes);
                }
            }
            previousPlayingRow_ = p;
        }
    }
    notify(changes);
}

void VideoList::onMouseMove(int row, bool onItem) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        if (onItem && row >= 0 && row < static_cast<int>(rows_.size())) {
            if (row != hoverRow_ && row != playingRow_ && row != uploadRow_) {
                setCellLocked(row, column::play, text::play, changes);
                setCellLocked(row, column::remove, text::remove, changes);
                setColourLocked(row, row_colour::hoverGrey, changes);
                setColourLocked(hoverRow_, row_colour::white, changes);
                setCellLocked(hoverRow_, column::play, "", changes);
                setCellLocked(hoverRow_, column::remove, "", changes);
                hoverRow_ = row;
            }
        } else {
            // Leaving the rows gives the hover row its plain look back, so no stale "Play" and
            // "Delete" stay behind (unless the row has meanwhile become the playing or upload row).
            const int row = hoverRow_;
            if (row != noHoverRow && row != uploadRow_ && row != playingRow_ && row != previousPlayingRow_) {
                setColourLocked(row, row_colour::white, changes);
                setCellLocked(row, column::play, "", changes);
                setCellLocked(row, column::remove, "", changes);
            }
            hoverRow_ = noHoverRow;
        }
    }
    notify(changes);
}

std::optional<Bytes> VideoList::onClick(int row, int column, bool connected) const {
    std::lock_guard lock(mutex_);
    // A click beside the rows (row -1) must not become a command for row 255.
    if (!connected || row < 0 || row >= static_cast<int>(rows_.size()) || row == previousPlayingRow_ ||
        row == uploadRow_) {
        return std::nullopt;
    }
    const auto index = static_cast<std::uint8_t>(row & 0xFF);
    if (column == column::play) {
        return Bytes{'B', index};
    }
    if (column == column::remove) {
        return Bytes{'A', index};
    }
    return std::nullopt;
}

void VideoList::uploadRowDisplay(int code, std::string_view label) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        uploadRowLocked(code, label, changes);
    }
    notify(changes);
}

void VideoList::uploadRowLocked(int code, std::string_view label, Changes& changes) {
    if (code >= 0 && code < 100) {
        // A list report marks the row again and again while the file arrives: it shows the progress
        // made so far (0% and the hover grey before the first byte), never falls back to zero.
        uploadRow_ = code;
        setColourLocked(code, row_colour::grey(uploadGrey(uploadedBytes_, uploadTotalBytes_)), changes);
        setCellLocked(code, column::state, label, changes);
        setCellLocked(code, column::play,
                      std::to_string(uploadPercent(uploadedBytes_, uploadTotalBytes_)) + "%", changes);
        setCellLocked(code, column::remove, std::to_string(uploadedBytes_ >> 20) + "M", changes);
    } else if (code == uploadRefreshCode) {
        setCellLocked(uploadRow_, column::remove, std::to_string(uploadedBytes_ >> 20) + "M", changes);
        const int percent = uploadPercent(uploadedBytes_, uploadTotalBytes_);
        if (percent != lastPercent_) {
            setColourLocked(uploadRow_, row_colour::grey(uploadGrey(uploadedBytes_, uploadTotalBytes_)),
                            changes);
        }
        lastPercent_ = percent;
        setCellLocked(uploadRow_, column::play, std::to_string(percent) + "%", changes);
    } else {
        setColourLocked(uploadRow_, row_colour::white, changes);
        setCellLocked(uploadRow_, column::state, blankAfterUpload, changes);
        setCellLocked(uploadRow_, column::play, " ", changes);
        setCellLocked(uploadRow_, column::remove, " ", changes);
        uploadRow_ = noUploadRow;
        uploadedBytes_ = 0;
    }
}

void VideoList::updateUploadProgress(std::int64_t uploadedBytes) {
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        uploadedBytes_ = uploadedBytes;
        uploadRowLocked(uploadRefreshCode, {}, changes);
    }
    notify(changes);
}

void VideoList::setUploadTotalBytes(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    // A new file starts: none of it has gone yet.
    uploadTotalBytes_ = bytes;
    uploadedBytes_ = 0;
}

void VideoList::setUploadedBytes(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    uploadedBytes_ = bytes;
}

int VideoList::rowCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

std::string VideoList::cellText(int row, int column) const {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= videoListColumns) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::optional<RowColour> VideoList::rowColour(int row) const {
    std::lock_guard lock(mutex_);
    const auto it = rowColours_.find(row);
    return it == rowColours_.end() ? std::nullopt : std::optional(it->second);
}

int VideoList::hoverRow() const {
    std::lock_guard lock(mutex_);
    return hoverRow_;
}

int VideoList::playingRow() const {
    std::lock_guard lock(mutex_);
    return playingRow_;
}

int VideoList::previousPlayingRow() const {
    std::lock_guard lock(mutex_);
    return previousPlayingRow_;
}

int VideoList::uploadRow() const {
    std::lock_guard lock(mutex_);
    return uploadRow_;
}

std::int64_t VideoList::uploadedBytes() const {
    std::lock_guard lock(mutex_);
    return uploadedBytes_;
}

std::int64_t VideoList::uploadTotalBytes() const {
    std::lock_guard lock(mutex_);
    return uploadTotalBytes_;
}

int VideoList::lastPercent() const {
    std::lock_guard lock(mutex_);
    return lastPercent_;
}

VideoListSnapshot VideoList::snapshot() const {
    std::lock_guard lock(mutex_);
    VideoListSnapshot snap;
    snap.rows.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto colour = rowColours_.find(static_cast<int>(i));
        snap.rows.push_back(
            {rows_[i], colour == rowColours_.end() ? std::nullopt : std::optional(colour->second)});
    }
    snap.hoverRow = hoverRow_;
    snap.playingRow = playingRow_;
    snap.previousPlayingRow = previousPlayingRow_;
    snap.uploadRow = uploadRow_;
    return snap;
}

bool VideoList::holdsCells(const std::vector<std::array<std::string, videoListColumns>>& cells) const {
    std::lock_guard lock(mutex_);
    return rows_ == cells;
}

} // namespace talveros
