#include "ui/video_list_feed.h"

#include "ui/video_list_table_model.h"

namespace talveros {

VideoListFeed::VideoListFeed(VideoList& list, VideoListTableModel& model, QObject* parent)
    : QObject(parent), list_(list), model_(model), link_(std::make_shared<Link>()) {
    link_->feed = this;
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &VideoListFeed::refresh);
    subscription_ = list_.subscribe([link = link_](const ListChange&) {
        if (link->dirty.exchange(true)) {
            return; // a wake-up is on its way already
        }
        std::lock_guard lock(link->mutex);
        if (link->feed != nullptr) {
            // Queued even on the UI thread itself: a burst of changes there becomes one refresh too.
            QMetaObject::invokeMethod(link->feed, &VideoListFeed::onChanged, Qt::QueuedConnection);
        }
    });
    refresh();
}

VideoListFeed::~VideoListFeed() {
    {
        std::lock_guard lock(link_->mutex);
        link_->feed = nullptr;
    }
    list_.unsubscribe(subscription_);
}

void VideoListFeed::refreshNow() {
    frameTimer_.stop();
    refresh();
}

void VideoListFeed::onChanged() {
    if (frameTimer_.isActive()) {
        return;
    }
    const auto waited = std::chrono::milliseconds(sinceRefresh_.elapsed());
    if (waited >= frame) {
        refresh();
    } else {
        frameTimer_.start(frame - waited);
    }
}

void VideoListFeed::refresh() {
    // Cleared before the snapshot: a change made while it is taken posts a new wake-up.
    link_->dirty = false;
    model_.setSnapshot(list_.snapshot());
    sinceRefresh_.restart();
}

} // namespace talveros
