#pragma once
// The main window's side of UploadUi: the upload button's caption, the batch's messages and its file
// dialog, carried from the upload thread to the UI thread. Each file's progress shows in the video
// list itself; the batch's story (file k of n, bytes, time left) is told through storyChanged, and
// the box that ends the batch is shown by whoever setEndBox names.
#include "session/port_gate.h"
#include "ui/dialog_service.h"
#include "upload/upload_ports.h"
#include "upload/upload_story.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace talveros {

class QtUploadUi final : public QObject, public UploadUi {
    Q_OBJECT
public:
    QtUploadUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate);

    void setUploadCaption(std::string_view caption) override;
    // Waits on a worker, returns at once on the UI thread (see QtHostUi::message).
    void message(std::string_view text) override;
    // A box of its own that the upload does not wait for.
    void warning(std::string_view text) override;
    // The multiple-selection file dialog; nullopt on the UI thread, which never waits.
    std::optional<std::vector<std::string>> chooseFiles() override;
    // The batch's story: kept here from the upload thread, told on the UI thread.
    void batchStarted(const std::vector<std::string>& files) override;
    void fileStarted(std::size_t index) override;
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override;
    // Through the end box when one is set (waiting on a worker as message() does), else message().
    void batchEnded(const UploadBatchOutcome& outcome, std::string_view text) override;

    // Shows the box that ends a batch whose files had started to go, on the UI thread: `text` is
    // the batch's message for how it ended; `dismissed` is called once the user has closed it. Set
    // before the session starts.
    using EndBox = std::function<void(const UploadBatchOutcome& outcome, const QString& text,
                                      std::function<void()> dismissed)>;
    void setEndBox(EndBox box) { endBox_ = std::move(box); }

    // How often the story is told while a batch runs.
    static constexpr std::chrono::milliseconds storyInterval{250};

    // The dialog the batch asks with, opening in the folder .BIN files were last chosen from.
    static FileQuestion fileQuestion();

signals:
    void captionChanged(const QString& caption);
    // Delivered on the UI thread: a batch's files start to go (before its first storyChanged).
    void batchStarting();
    // The batch's story, on the UI thread while it runs; empty once it has ended.
    void storyChanged(const QString& text);

private:
    void tellStory();
    void endStory();

    QPointer<QWidget> window_;
    DialogService& dialogs_;
    std::shared_ptr<PortGate> gate_;
    EndBox endBox_;
    QTimer storyTimer_; // UI thread

    std::mutex storyMutex_; // the story is written on the upload thread, read on the UI thread
    UploadStory story_;
    bool storyRunning_ = false;
};

} // namespace talveros
