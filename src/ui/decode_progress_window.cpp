#include "ui/decode_progress_window.h"

#include "decode/decode_texts.h"
#include "i18n/translated_text.h"
#include "ui/qimage_from_mat.h"
#include "ui/qt_text.h"
#include "ui/repaint_pacer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace talveros::ui {
namespace {

constexpr int barSteps = 1000;
constexpr auto copyInterval = std::chrono::milliseconds(8); // faster than any screen redraws
constexpr double rateAfterSeconds = 1.0; // the first second's rate says little about the rest

QString duration(double seconds) {
    const auto total = static_cast<long long>(std::ceil(seconds));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (total < 60) {
        return QCoreApplication::translate("talveros::ui::DecodeProgressWindow", "%1 s").arg(s);
    }
    if (h == 0) {
        return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

// The latest kept frame, fitted into the space the window gives it, on black.
class DecodeProgressWindow::FrameView final : public QWidget {
public:
    FrameView(QWidget* parent, std::atomic<int>& width, std::atomic<int>& height)
        : QWidget(parent), width_(width), height_(height) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(160, 90);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setFrame(const QImage& frame) {
        frame_ = frame;
        update();
    }
    QSize sizeHint() const override { return {640, 360}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const qreal ratio = devicePixelRatioF();
        width_ = std::max(1, static_cast<int>(std::ceil(width() * ratio)));
        height_ = std::max(1, static_cast<int>(std::ceil(height() * ratio)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (frame_.isNull()) {
            return;
        }
        const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
    }

private:
    QImage frame_;
    std::atomic<int>& width_;
    std::atomic<int>& height_;
};

DecodeProgressWindow::DecodeProgressWindow(QWidget* parent)
    // A dialog-typed window: with a parent, X11 window managers keep it above its owner (a plain
    // Qt::Window gets no WM_TRANSIENT_FOR and falls behind the main window at its first click).
    : QWidget(parent, Qt::Dialog), view_(new FrameView(this, viewWidth_, viewHeight_)),
      bar_(new QProgressBar(this)), label_(new QLabel(this)),
      pacer_(new RepaintPacer(this, [this] { takeLatest(); })) {
    setWindowTitle(i18n::translatedText(decode_text::progressWindowTitle));
    // Both paint their own background, so a change of either repaints only itself, not the window.
    bar_->setAutoFillBackground(true);
    label_->setAutoFillBackground(true);
    bar_->setTextVisible(false);
    bar_->setRange(0, barSteps);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(bar_);
    layout->addWidget(label_);
    label_->clear();
}

void DecodeProgressWindow::showProgress(const cv::Mat& keptFrame, std::int64_t framesDone,
                                        std::int64_t expectedTotal) {
    const auto now = std::chrono::steady_clock::now();
    bool copyWanted = false;
    {
        const std::lock_guard lock(mutex_);
        copyWanted = now - lastCopy_ >= copyInterval;
        if (copyWanted) {
            lastCopy_ = now;
        }
    }
    // Copied outside the lock, so the UI thread never waits for a copy; a frame larger than the view
    // is shrunk to the size it is shown at first.
    QImage copy;
    if (copyWanted) {
        const cv::Size view(viewWidth_.load(), viewHeight_.load());
        if (keptFrame.cols > view.width || keptFrame.rows > view.height) {
            const double scale = std::min(static_cast<double>(view.width) / keptFrame.cols,
                                          static_cast<double>(view.height) / keptFrame.rows);
            cv::Mat fitted;
            cv::resize(keptFrame, fitted,
                       cv::Size(std::max(1, static_cast<int>(std::lround(keptFrame.cols * scale))),
                                std::max(1, static_cast<int>(std::lround(keptFrame.rows * scale)))),
                       0, 0, cv::INTER_AREA);
            copy = qimageFromMat(fitted);
        } else {
            copy = qimageFromMat(keptFrame);
        }
    }
    {
        const std::lock_guard lock(mutex_);
        pending_ = true;
        if (!copy.isNull()) {
            pendingFrame_ = std::move(copy);
        }
        pendingDone_ = framesDone;
        pendingExpected_ = expectedTotal;
    }
    pacer_->request();
}

void DecodeProgressWindow::reset() {
    {
        const std::lock_guard lock(mutex_);
        pending_ = false;
        pendingFrame_ = QImage();
        pendingDone_ = pendingExpected_ = 0;
        lastCopy_ = {};
    }
    if (isVisible() && QRect(pos(), size()) != placedAt_) {
        userPlaced_ = true;
    }
    hide();
    frame_ = QImage();
    done_ = expected_ = 0;
    firstDone_ = -1;
    sinceFirst_.invalidate();
    dismissed_ = false;
    view_->setFrame(frame_);
    bar_->setRange(0, barSteps);
    bar_->setValue(0);
    label_->clear();
    if (listener_) {
        listener_(QString());
    }
}

QString DecodeProgressWindow::progressText() const {
    return label_->text();
}

QString DecodeProgressWindow::describe(std::int64_t done, std::int64_t expected, double framesPerSecond) {
    if (expected <= 0) {
        return QCoreApplication::translate("talveros::ui::DecodeProgressWindow",
                                           "%1 frames (the video does not say how many are to come)")
            .arg(done);
    }
    const std::int64_t shownDone = std::min(done, expected);
    QString text = QCoreApplication::translate("talveros::ui::DecodeProgressWindow", "%1 of %2 frames, %3%")
                       .arg(shownDone)
                       .arg(expected)
                       .arg(static_cast<int>(shownDone * 100 / expected));
    if (framesPerSecond > 0 && done < expected) {
        text += QCoreApplication::translate("talveros::ui::DecodeProgressWindow", ", about %1 left")
                    .arg(duration(static_cast<double>(expected - done) / framesPerSecond));
    }
    return text;
}

void DecodeProgressWindow::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && mayClose_ && !mayClose_()) {
        event->ignore();
        return;
    }
    // Closing only hides the window for the rest of this job; decoding goes on.
    dismissed_ = true;
    event->accept();
}

void DecodeProgressWindow::place() {
    if (area_) {
        resize(area_->size().expandedTo(minimumSizeHint()));
        move(area_->mapToGlobal(QPoint(0, 0)));
    } else if (parentWidget() != nullptr) {
        resize(sizeHint());
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    placedAt_ = QRect(pos(), size());
}

void DecodeProgressWindow::takeLatest() {
    {
        const std::lock_guard lock(mutex_);
        if (!pending_) {
            return;
        }
        pending_ = false;
        if (!pendingFrame_.isNull()) {
            frame_ = std::move(pendingFrame_);
            pendingFrame_ = QImage();
        }
        done_ = pendingDone_;
        expected_ = pendingExpected_;
    }
    if (firstDone_ < 0) {
        firstDone_ = done_;
        sinceFirst_.start();
    }
    // The rate counts the frames since the first one this window saw, over the time since.
    const double elapsed = static_cast<double>(sinceFirst_.elapsed()) / 1000.0;
    const double rate = elapsed >= rateAfterSeconds ? static_cast<double>(done_ - firstDone_) / elapsed : 0.0;
    if (expected_ > 0) {
        bar_->setRange(0, barSteps);
        bar_->setValue(static_cast<int>(std::min(done_, expected_) * barSteps / expected_));
    } else {
        bar_->setRange(0, 0); // a busy bar: the end is unknown
    }
    label_->setText(describe(done_, expected_, rate));
    if (listener_) {
        listener_(label_->text());
    }
    view_->setFrame(frame_);
    if (!dismissed_ && !isVisible()) {
        if (!userPlaced_) {
            place();
        }
        show();
    }
}

} // namespace talveros::ui
