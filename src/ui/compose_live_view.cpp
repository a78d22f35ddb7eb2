#include "ui/compose_live_view.h"

#include "compose/composer.h"
#include "decode/frame_encoder.h"
#include "ui/fan_view_preview.h"
#include "ui/repaint_pacer.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <exception>

namespace talveros::ui {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frameTime = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(1.0 / compose::composeFramesPerSecond));
constexpr int margin = 8;

} // namespace

ComposeLiveView::ComposeLiveView(std::function<void(const Prepared&)> prepared, QWidget* parent)
    : QWidget(parent), prepared_(std::move(prepared)),
      pacer_(new RepaintPacer(this, [this] { takePicture(); })), thread_([this] { run(); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(title());
    setMinimumSize(240, 260);
}

ComposeLiveView::~ComposeLiveView() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

QString ComposeLiveView::title() {
    return tr("On the fan");
}

std::uint64_t ComposeLiveView::show(const compose::Composition& composition, const DeviceGeometry& geometry,
                                    std::uint8_t deviceType, ColourMode mode) {
    ++generation_;
    shownType_ = deviceType;
    shownPixels_ = geometry.pixelsPerLine;
    {
        const std::lock_guard lock(mutex_);
        request_ = Request{generation_, composition, geometry, deviceType, mode};
    }
    wake_.notify_one();
    return generation_;
}

void ComposeLiveView::clear() {
    ++generation_;
    shownType_.reset();
    {
        const std::lock_guard lock(mutex_);
        request_.reset();
        clearing_ = true;
        latest_ = QImage();
        latestFrame_ = -1;
        latestGeneration_ = 0;
    }
    wake_.notify_one();
    shown_ = QImage();
    shownFrame_ = -1;
    update();
}

std::chrono::microseconds ComposeLiveView::meanFrameTime() const {
    const std::lock_guard lock(mutex_);
    return framesTimed_ > 0 ? totalTime_ / framesTimed_ : std::chrono::microseconds(0);
}

std::chrono::microseconds ComposeLiveView::longestFrameTime() const {
    const std::lock_guard lock(mutex_);
    return longestTime_;
}

void ComposeLiveView::run() {
    std::optional<compose::Composer> composer;
    std::optional<FrameEncoder> encoder;
    std::uint64_t generation = 0;
    Clock::time_point start;
    std::int64_t next = 0; // the next frame to draw, counted from `start`
    cv::Mat frame;
    for (;;) {
        std::optional<Request> request;
        {
            std::unique_lock lock(mutex_);
            const auto woken = [this] { return stopping_ || request_ || clearing_; };
            if (composer) {
                wake_.wait_until(lock, start + next * frameTime, woken);
            } else {
                wake_.wait(lock, woken);
            }
            if (stopping_) {
                return;
            }
            if (std::exchange(clearing_, false)) {
                composer.reset();
                encoder.reset();
                frame.release();
            }
            request = std::exchange(request_, std::nullopt);
        }
        if (request) {
            composer.reset();
            encoder.reset();
            Prepared prepared;
            prepared.generation = request->generation;
            composer = compose::Composer::prepare(request->composition, request->geometry.pixelsPerLine,
                                                  prepared.refusal);
            if (composer) {
                try {
                    encoder.emplace(request->geometry, request->deviceType, request->mode,
                                    composer->region());
                } catch (const std::exception& e) {
                    prepared.refusal = e.what(); // a geometry no listed type has
                    composer.reset();
                }
            }
            if (composer) {
                prepared.frames = composer->frameCount();
                prepared.description = composer->description();
            } else {
                // Nothing of the composition before stays on show.
                const std::lock_guard lock(mutex_);
                latest_ = QImage();
                latestFrame_ = -1;
                latestGeneration_ = request->generation;
            }
            generation = request->generation;
            start = Clock::now();
            next = 0;
            QMetaObject::invokeMethod(
                this,
                [this, prepared] {
                    if (prepared.generation == generation_) {
                        prepared_(prepared);
                    }
                },
                Qt::QueuedConnection);
            pacer_->request();
            continue;
        }
        if (!composer) {
            continue;
        }
        // The frame due now: a drawing that fell behind skips frames, as a player would.
        const auto began = Clock::now();
        const std::int64_t index = std::max<std::int64_t>(next, (began - start) / frameTime);
        const std::int64_t shown = index % composer->frameCount();
        QImage image = drawFrame(*composer, *encoder, shown, frame);
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
        next = index + 1;
        {
            const std::lock_guard lock(mutex_);
            ++framesTimed_;
            totalTime_ += took;
            longestTime_ = std::max(longestTime_, took);
            latest_ = std::move(image);
            latestFrame_ = shown;
            latestGeneration_ = generation;
        }
        pacer_->request();
    }
}

QImage ComposeLiveView::drawFrame(const compose::Composer& composer, const FrameEncoder& encoder,
                                  std::int64_t index, cv::Mat& scratch) {
    composer.drawFrame(index, scratch);
    std::string error;
    return FanViewPreview::draw(encoder, scratch, error);
}

void ComposeLiveView::takePicture() {
    {
        const std::lock_guard lock(mutex_);
        if (latestGeneration_ != generation_) {
            return; // drawn for a composition that has been replaced since
        }
        shown_ = latest_;
        shownFrame_ = latestFrame_;
    }
    update();
}

void ComposeLiveView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Black like the fan's own background: black is "LEDs off".
    painter.fillRect(event->rect(), Qt::black);
    const int lineHeight = painter.fontMetrics().height();
    const QRect titleRoom = rect().adjusted(margin, margin, -margin, 0);
    painter.setPen(Qt::white);
    painter.drawText(titleRoom, Qt::AlignHCenter | Qt::AlignTop, title());
    painter.setPen(QColor(160, 160, 160));
    if (shownType_) {
        painter.drawText(titleRoom.translated(0, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         tr("Type %1, %2 pixels a blade").arg(*shownType_).arg(shownPixels_));
    }
    if (shownFrame_ >= 0) {
        painter.drawText(
            titleRoom.translated(0, 2 * lineHeight), Qt::AlignHCenter | Qt::AlignTop,
            tr("%1 s").arg(static_cast<double>(shownFrame_) / compose::composeFramesPerSecond, 0, 'f', 1));
    }
    const QRect room = rect().adjusted(margin, 3 * lineHeight + 2 * margin, -margin, -margin);
    const int side = std::min(room.width(), room.height());
    if (side <= 0) {
        return;
    }
    const QRect target(room.left() + (room.width() - side) / 2, room.top() + (room.height() - side) / 2, side,
                       side);
    if (!shown_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shown_);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(target).adjusted(-1.5, -1.5, 1.5, 1.5));
}

} // namespace talveros::ui
