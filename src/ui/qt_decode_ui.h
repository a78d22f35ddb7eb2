#pragma once
// The main window's side of DecodeUi: the decode job's file dialog, options dialog, messages and
// button caption, carried from the decode thread to the UI thread, and its pictures handed to the
// region preview over the list and to the progress window (both take them from any thread without
// waiting for the UI thread, and show only the newest). The notes the job gives before its last
// message (an earlier sound companion renamed) go into that message, and "Finished." offers to
// play the new file as the fan will show it.
#include "decode/decode_ui.h"
#include "session/port_gate.h"
#include "ui/dialog_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace talveros {

namespace ui {
class DecodeProgressWindow;
class RegionPreview;
} // namespace ui

class QtDecodeUi final : public QObject, public DecodeUi {
    Q_OBJECT
public:
    // `preview` and `progress` must outlive every call of the job (the session is closed first).
    QtDecodeUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate,
               ui::RegionPreview& preview, ui::DecodeProgressWindow& progress);

    // The file dialog; nullopt on the UI thread, which never waits. Several files chosen are for the
    // window's queue (severalVideosChosen): the job then ends as if none was chosen.
    std::optional<std::filesystem::path> chooseSourceFile() override;
    void editDecodeOptions(DecodeOptions& options) override;
    void setDecodeButtonCaption(std::string_view caption) override;
    // Waits on the decode thread until dismissed. The job's closing message after binReady() (only a
    // finished job tells of its file) names the file and has two more buttons: one asks for the new
    // file in the fan-view player (previewOnFanRequested), one to send it (uploadRequested).
    void message(std::string_view text) override;
    cv::Size previewCanvasSize() override;
    void showPreview(const cv::Mat& canvas) override;
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override;
    // Handed to the preview's fan view, which draws off the UI thread.
    void previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) override;
    void showFanView(const cv::Mat& frame, const Region& region) override;
    void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) override;
    // Said in a box the job does not wait for: the .BIN is made anyway.
    void audioCompanionMissing(std::string_view reason) override;
    // Kept for the job's next message ("Finished."), which then says it on lines of its own.
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override;
    // Kept for the job's next message, as the note above.
    void videoHasNoSound() override;
    void binReady(const std::filesystem::path& bin, std::uint8_t deviceType) override;

    // UI thread, when a job starts choosing its region: its first canvas announces itself again, and
    // nothing a previous job left for its last message is kept.
    void rearmPreview();

    // The file dialog, opening in the folder videos were last chosen from.
    static FileQuestion fileQuestion();
    // The note shown when the sound companion could not be made.
    static QString audioMissingText(const QString& reason);
    // The captions of the "Finished." box's buttons beside OK.
    static QString previewOnFanAction();
    static QString uploadAction();
    // The line of the "Finished." box that names the file made (a local path).
    static QString madeText(const QString& bin);

signals:
    // Delivered on the UI thread.
    void captionChanged(const QString& caption);
    // The job's first canvas since rearmPreview() has reached the preview.
    void previewStarted();
    // The user asked to see the finished job's file (a local path) as a fan of `deviceType` shows it.
    void previewOnFanRequested(const QString& bin, int deviceType);
    // The user asked to send the finished job's file (a local path) to the fan.
    void uploadRequested(const QString& bin);
    // The file dialog chose several videos (local paths): they go to the window's queue.
    void severalVideosChosen(const QStringList& videos);

private:
    struct ReadyBin {
        QString path;
        std::uint8_t deviceType;
    };

    QPointer<QWidget> window_;
    DialogService& dialogs_;
    std::shared_ptr<PortGate> gate_;
    ui::RegionPreview& preview_;
    ui::DecodeProgressWindow& progress_;
    std::atomic<bool> previewAnnounced_{false};

    std::mutex pendingMutex_; // guards what waits for the job's last message
    QStringList notes_;
    std::optional<ReadyBin> readyBin_;
};

} // namespace talveros
