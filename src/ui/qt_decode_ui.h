#pragma once
// The main window's side of DecodeUi: the decode job's file dialog, options dialog, messages and
// button caption, and its pictures (the region preview and the progress frames), carried from the
// decode thread to the UI thread. Pictures are copied on the decode thread and coalesced: only the
// newest one waits for the UI thread, so a slow screen never holds the job. Mouse events over the
// preview travel the other way, queued until the job takes them.
#include "decode/decode_ui.h"
#include "session/port_gate.h"
#include "ui/answerer.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

namespace talveros {

class QtDecodeUi final : public QObject, public DecodeUi {
    Q_OBJECT
public:
    // The largest progress picture sent to the UI thread.
    static constexpr int progressPictureWidth = 320;
    static constexpr int progressPictureHeight = 240;

    QtDecodeUi(QWidget& window, Answerer& answerer, std::shared_ptr<PortGate> gate);

    // The file dialog; nullopt on the UI thread, which never waits.
    std::optional<std::filesystem::path> chooseSourceFile() override;
    void editDecodeOptions(DecodeOptions& options) override;
    void setDecodeButtonCaption(std::string_view caption) override;
    void message(std::string_view text) override;
    cv::Size previewCanvasSize() override;
    void showPreview(const cv::Mat& canvas) override;
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override;
    void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) override;
    // Shown beside the progress; the job goes on without waiting for the user.
    void audioCompanionMissing(std::string_view reason) override;

    // UI thread: the size of the area the preview covers (the video list).
    void setPreviewCanvasSize(QSize size);
    // UI thread: a mouse event over the preview, for the job's next look.
    void addPreviewMouseEvent(const PreviewMouseEvent& event);

    static FileQuestion fileQuestion();

signals:
    // All delivered on the UI thread.
    void captionChanged(const QString& caption);
    void previewReady(const QImage& canvas);
    void progressReady(const QImage& frame, qint64 framesDone, qint64 expectedTotal);
    void audioMissing(const QString& reason);

private:
    struct Progress {
        QImage frame;
        std::int64_t done = 0;
        std::int64_t total = 0;
    };

    void deliverPreview();
    void deliverProgress();

    QPointer<QWidget> window_;
    Answerer& answerer_;
    std::shared_ptr<PortGate> gate_;

    std::atomic<int> canvasWidth_{0};
    std::atomic<int> canvasHeight_{0};

    std::mutex pictureMutex_;
    QImage preview_; // the newest preview not yet delivered
    bool previewPosted_ = false;
    Progress progress_; // likewise
    bool progressPosted_ = false;

    std::mutex mouseMutex_;
    std::vector<PreviewMouseEvent> mouseEvents_;
};

} // namespace talveros
