#pragma once
// "Preview on fan": plays a .BIN file at 12 frames per second as the fan shows it (each frame the
// round picture BinFile::renderRound draws, turned as the fan turns it), with play/pause, a frame
// slider and the frame number. Frames are drawn on a thread of its own, one ahead of the one shown,
// so the UI thread only paints.
#include "decode/bin_file.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class QSlider;
class QToolButton;

namespace talveros::ui {

class FanViewPlayer final : public QDialog {
    Q_OBJECT
public:
    static constexpr int framesPerSecond = 12;

    explicit FanViewPlayer(QWidget* parent = nullptr);
    ~FanViewPlayer() override; // stops and joins the drawing thread

    // Opens `path` as a file made for `deviceType` and shows its first frame, paused. False with
    // `error` set (a sentence for the user) for an unlisted type, a file that cannot be read, a size
    // that is not a whole number of frames of the type, or an empty file; the player is then empty.
    bool open(const std::filesystem::path& path, std::uint8_t deviceType, QString& error);
    using QDialog::open; // the window-modal show stays callable beside the file's open

    std::int64_t frameCount() const;
    // The frame shown (from 0, as `talveros-cli inspect --frame N` counts), -1 before the first.
    std::int64_t currentFrame() const { return shown_; }
    // That frame as drawn (renderRound's size, twice the pixels per line), before the view scales it.
    QImage currentImage() const { return image_; }
    bool isPlaying() const { return playing_; }

    void play();
    void pause();
    void togglePlaying();
    // Shows frame `index` as soon as it is drawn; playback, if on, goes on from there.
    void showFrame(std::int64_t index);

    // One frame as the player draws it: renderRound of the frame's polar image, as an RGB32 image.
    // Null with `error` set when the frame cannot be read.
    static QImage drawFrame(const BinFile& file, std::int64_t index, std::string& error);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Drawer;
    class RoundView;

    void frameDrawn(std::uint64_t generation, std::int64_t index, const QImage& image, const QString& error);
    void display(std::int64_t index, const QImage& image);
    void requestAhead();
    void scheduleTick();
    void tick();
    std::int64_t next(std::int64_t index) const;
    void updateControls();

    std::shared_ptr<const BinFile> file_;
    std::uint64_t generation_ = 0; // a new file makes every frame still being drawn stale
    std::int64_t shown_ = -1;
    QImage image_;
    std::int64_t awaited_ = -1;                            // shown as soon as it is drawn
    std::optional<std::pair<std::int64_t, QImage>> ahead_; // the frame after the shown one, drawn early
    bool playing_ = false;
    QElapsedTimer clock_;     // playback time since the clock was last set
    std::int64_t played_ = 0; // frames shown by playback since then: the next is due at (played_ + 1) / 12 s
    QTimer tick_;

    RoundView* view_;
    QToolButton* playButton_;
    QSlider* slider_;
    QLabel* frameLabel_;
    std::unique_ptr<Drawer> drawer_;
};

} // namespace talveros::ui
