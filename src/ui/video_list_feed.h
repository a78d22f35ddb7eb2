#pragma once
// Carries the changes of the core's VideoList to its table model on the UI thread, coalesced. The
// list reports each change on the thread that made it (the connection or upload thread, outside the
// list's lock); the feed only raises a flag there and posts at most one wake-up. The UI thread then
// takes one snapshot and hands it to the model, at most once per frame however fast the list changes.
#include "host/video_list.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace talveros {

class VideoListTableModel;

class VideoListFeed final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frame{16};

    // Subscribes to `list` and shows its current state at once. Both must outlive the feed.
    VideoListFeed(VideoList& list, VideoListTableModel& model, QObject* parent = nullptr);
    ~VideoListFeed() override;
    VideoListFeed(const VideoListFeed&) = delete;
    VideoListFeed& operator=(const VideoListFeed&) = delete;

    // Takes a snapshot now, whatever the frame pacing (a test, or before a grab of the window).
    void refreshNow();

private:
    // What the listener on a worker thread may touch: the flag, and the feed while it still lives.
    struct Link {
        std::mutex mutex;
        VideoListFeed* feed = nullptr;
        std::atomic<bool> dirty{false};
    };

    void onChanged(); // UI thread: a wake-up arrived
    void refresh();

    VideoList& list_;
    VideoListTableModel& model_;
    std::shared_ptr<Link> link_;
    int subscription_ = 0;
    QTimer frameTimer_;
    QElapsedTimer sinceRefresh_;
};

} // namespace talveros
