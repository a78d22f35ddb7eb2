#include "ui/fan_view_player.h"

#include "ui/qimage_from_mat.h"
#include "ui/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace talveros::ui {

// Draws the frames the player asks for on a thread of its own; a request replaces one not yet
// started, so dragging the slider never queues up frames nobody will see.
class FanViewPlayer::Drawer {
public:
    using Deliver =
        std::function<void(std::uint64_t generation, std::int64_t index, QImage image, QString error)>;

    explicit Drawer(Deliver deliver)
        : deliver_(std::move(deliver)), thread_([this](std::stop_token stop) { run(stop); }) {}

    void request(std::shared_ptr<const BinFile> file, std::uint64_t generation, std::int64_t index) {
        {
            const std::lock_guard lock(mutex_);
            wanted_ = Job{std::move(file), generation, index};
        }
        wake_.notify_one();
    }

private:
    struct Job {
        std::shared_ptr<const BinFile> file;
        std::uint64_t generation = 0;
        std::int64_t index = 0;
    };

    void run(std::stop_token stop) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait(lock, stop, [&] { return wanted_.has_value(); })) {
                    return;
                }
                job = std::move(*wanted_);
                wanted_.reset();
            }
            std::string error;
            QImage image = drawFrame(*job.file, job.index, error);
            deliver_(job.generation, job.index, std::move(image), fromUtf8(error));
        }
    }

    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Job> wanted_;
    std::jthread thread_; // last: started after, and stopped and joined before, what it uses
};

// The round picture, as large as the space allows, on black like the air around the fan.
class FanViewPlayer::RoundView final : public QWidget {
public:
    explicit RoundView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(240, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }
    QSize sizeHint() const override { return {512, 512}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (image_.isNull()) {
            return;
        }
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

FanViewPlayer::FanViewPlayer(QWidget* parent)
    : QDialog(parent), view_(new RoundView(this)), playButton_(new QToolButton(this)),
      slider_(new QSlider(Qt::Horizontal, this)), frameLabel_(new QLabel(this)) {
    setWindowTitle(tr("Preview on fan"));
    setSizeGripEnabled(true);

    playButton_->setAutoRaise(true);
    playButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(playButton_, &QToolButton::clicked, this, &FanViewPlayer::togglePlaying);
    slider_->setRange(0, 0);
    slider_->setPageStep(framesPerSecond);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { showFrame(value); });
    frameLabel_->setMinimumWidth(
        frameLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Frame 00000 / 00000  0:00:00.00")));
    frameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* controls = new QHBoxLayout;
    controls->addWidget(playButton_);
    controls->addWidget(slider_, 1);
    controls->addWidget(frameLabel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(controls);

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, this, &FanViewPlayer::togglePlaying);

    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &FanViewPlayer::tick);

    drawer_ = std::make_unique<Drawer>(
        [this](std::uint64_t generation, std::int64_t index, QImage image, QString error) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, index, image = std::move(image), error = std::move(error)] {
                    frameDrawn(generation, index, image, error);
                },
                Qt::QueuedConnection);
        });
    updateControls();
}

FanViewPlayer::~FanViewPlayer() {
    drawer_.reset(); // no frame is delivered to a player being destroyed
}

bool FanViewPlayer::open(const std::filesystem::path& path, std::uint8_t deviceType, QString& error) {
    pause();
    ++generation_;
    file_.reset();
    shown_ = awaited_ = -1;
    ahead_.reset();
    image_ = QImage();
    view_->setImage(image_);
    updateControls();

    std::string why;
    auto file = BinFile::open(path, deviceType, why);
    const QString name = fromUtf8(path.string());
    if (!file) {
        error = tr("Cannot preview %1: %2.").arg(name, fromUtf8(why));
        return false;
    }
    if (!file->wholeFrames()) {
        error = tr("%1 holds %2 bytes, not a whole number of frames of type %3 (%4 frames and %5 bytes "
                   "over): was it made for another type?")
                    .arg(name)
                    .arg(file->fileBytes())
                    .arg(deviceType)
                    .arg(file->frameCount())
                    .arg(file->trailingBytes());
        return false;
    }
    if (file->frameCount() == 0) {
        error = tr("%1 holds no frame.").arg(name);
        return false;
    }
    file_ = std::make_shared<const BinFile>(std::move(*file));
    setWindowTitle(tr("Preview on fan - %1").arg(fromUtf8(path.filename().string())));
    updateControls();
    showFrame(0);
    return true;
}

std::int64_t FanViewPlayer::frameCount() const {
    return file_ ? file_->frameCount() : 0;
}

void FanViewPlayer::play() {
    if (!file_ || playing_) {
        return;
    }
    playing_ = true;
    clock_.start();
    played_ = 0;
    if (awaited_ < 0) {
        requestAhead();
        scheduleTick();
    }
    updateControls();
}

void FanViewPlayer::pause() {
    playing_ = false;
    tick_.stop();
    ahead_.reset();
    updateControls();
}

void FanViewPlayer::togglePlaying() {
    if (playing_) {
        pause();
    } else {
        play();
    }
}

void FanViewPlayer::showFrame(std::int64_t index) {
    if (!file_ || index < 0 || index >= file_->frameCount() || index == awaited_) {
        return;
    }
    tick_.stop();
    ahead_.reset();
    if (index == shown_) {
        awaited_ = -1;
        if (playing_) {
            clock_.start();
            played_ = 0;
            requestAhead();
            scheduleTick();
        }
        return;
    }
    awaited_ = index;
    drawer_->request(file_, generation_, index);
}

QImage FanViewPlayer::drawFrame(const BinFile& file, std::int64_t index, std::string& error) {
    const auto polar = file.readPolarFrame(index, error);
    if (!polar) {
        return {};
    }
    return qimageFromMat(BinFile::renderRound(*polar));
}

void FanViewPlayer::hideEvent(QHideEvent* event) {
    pause();
    QDialog::hideEvent(event);
}

void FanViewPlayer::frameDrawn(std::uint64_t generation, std::int64_t index, const QImage& image,
                               const QString& error) {
    if (generation != generation_) {
        return;
    }
    if (image.isNull()) {
        pause();
        awaited_ = -1;
        frameLabel_->setText(error);
        return;
    }
    if (index == awaited_) {
        awaited_ = -1;
        display(index, image);
        if (playing_) {
            // Playback waited for this frame: the clock starts again from it.
            clock_.start();
            played_ = 0;
            requestAhead();
            scheduleTick();
        }
    } else if (playing_ && index == next(shown_)) {
        ahead_.emplace(index, image);
    }
}

void FanViewPlayer::display(std::int64_t index, const QImage& image) {
    shown_ = index;
    image_ = image;
    view_->setImage(image_);
    updateControls();
}

void FanViewPlayer::requestAhead() {
    if (file_ && awaited_ < 0) {
        drawer_->request(file_, generation_, next(shown_));
    }
}

void FanViewPlayer::scheduleTick() {
    const qint64 due = (played_ + 1) * 1000 / framesPerSecond;
    tick_.start(static_cast<int>(std::max<qint64>(0, due - clock_.elapsed())));
}

void FanViewPlayer::tick() {
    if (!playing_ || !file_) {
        return;
    }
    const std::int64_t wanted = next(shown_);
    if (ahead_ && ahead_->first == wanted) {
        auto [index, image] = std::move(*ahead_);
        ahead_.reset();
        ++played_;
        display(index, image);
        requestAhead();
        scheduleTick();
        return;
    }
    // Drawing is behind: show the frame as soon as it is there.
    awaited_ = wanted;
    drawer_->request(file_, generation_, wanted);
}

std::int64_t FanViewPlayer::next(std::int64_t index) const {
    const std::int64_t count = frameCount();
    return count > 0 ? (index + 1) % count : 0;
}

void FanViewPlayer::updateControls() {
    const std::int64_t count = frameCount();
    playButton_->setEnabled(count > 0);
    playButton_->setIcon(style()->standardIcon(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    playButton_->setText(playing_ ? tr("Pause") : tr("Play"));
    {
        const QSignalBlocker quiet(slider_);
        slider_->setEnabled(count > 0);
        slider_->setRange(0, static_cast<int>(std::max<std::int64_t>(count - 1, 0)));
        if (shown_ >= 0) {
            slider_->setValue(static_cast<int>(shown_));
        }
    }
    if (count == 0 || shown_ < 0) {
        frameLabel_->setText(count == 0 ? QString() : tr("Frame - / %1").arg(count));
        return;
    }
    const double seconds = static_cast<double>(shown_) / framesPerSecond;
    frameLabel_->setText(tr("Frame %1 / %2  %3:%4")
                             .arg(shown_ + 1)
                             .arg(count)
                             .arg(static_cast<int>(seconds) / 60)
                             .arg(std::fmod(seconds, 60.0), 5, 'f', 2, QLatin1Char('0')));
}

} // namespace talveros::ui
