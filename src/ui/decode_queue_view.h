#pragma once
// The window's queue of decodes: several videos with one set of options, each named after its file
// and cut with the default circle unless the user asks to choose the region of one. It lies over
// the video list while the queue runs, a row per video with its state, its progress and a button
// that asks for its region to be chosen, and a Stop button. The session runs the batch on a worker of
// its own (HostSession::startDecodeBatch, stopped and joined by its close()); the rows follow the
// batch's reports on the UI thread. While a video chooses its region, a
// region preview of the view's own lies over the rows (the others go on underneath) with a "Start
// decoding" button that confirms the circle. When the batch has ended it hides and says `ended`
// with every file's end, in the order given.
#include "session/decode_batch.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace talveros {
class HostSession;
}

namespace talveros::ui {

class RegionPreview;

class DecodeQueueView final : public QWidget {
    Q_OBJECT
public:
    explicit DecodeQueueView(QWidget* parent);
    ~DecodeQueueView() override;

    // Over `list`, at its size.
    void placeOver(const QWidget* list);
    // Has `session` run the batch of `request` and shows a row for each source until it ends; false
    // (nothing shown) when the session refuses it. The session must be closed before the view goes.
    bool run(HostSession& session, DecodeBatchRequest request);
    // While the session runs the batch (close() ends it).
    bool running() const;
    // Ends every job at its next frame; `ended` follows once they have.
    void stop();
    // The Stop button: with more than one video still to end it asks first (setStopQuestion), as a
    // slip of the mouse or the keyboard would end them all; with one, or without a way to ask, stops.
    void requestStop();
    // How the view asks before stopping several videos: `ask` shows `question` and calls its answer
    // with true to stop.
    void setStopQuestion(std::function<void(const QString& question, std::function<void(bool)> answer)> ask) {
        askBeforeStop_ = std::move(ask);
    }
    static QString stopAllQuestion(int videos);
    // The videos that have not ended yet.
    int unendedCount() const;

    // What the rows show, for the keyboard and tests.
    int rowCount() const;
    QString stateText(int row) const;
    int progressPercent(int row) const;
    QPushButton* stopButton() const { return stopButton_; }
    // The row's button that asks for its region to be chosen (enabled while the row may take it).
    QPushButton* chooseRegionButton(int row) const;
    static QString chooseRegionText();
    // Asks for the region of this row's video to be chosen; false when it may not be now.
    bool chooseRegion(int row);
    // The video choosing its region now, if any; its preview and the button that confirms it.
    std::optional<int> choosingRow() const;
    RegionPreview& regionPreview() const { return *preview_; }
    QPushButton* startDecodingButton() const { return startButton_; }
    // The title above the rows (it names the video choosing its region).
    QString titleText() const;

    // The texts of a file's end in its row.
    static QString endText(const DecodeBatchFile& file);

signals:
    void ended(const std::vector<talveros::DecodeBatchFile>& files);

private:
    class Reports;

    enum class RowState { waiting, decoding, waitsForRegion, choosingRegion, decodingChosenRegion, ended };

    void onProgress(std::size_t index, std::int64_t done, std::int64_t expected);
    void onFileEnded(std::size_t index, const DecodeBatchFile& file);
    void onBatchEnded(std::vector<DecodeBatchFile> files);
    // The rows of the sources, each waiting.
    void showRows(const std::vector<std::filesystem::path>& sources);
    void onChoosingRegion(std::size_t index);
    void onRegionEncoding(std::size_t index, const DeviceGeometry& geometry, std::uint8_t deviceType,
                          ColourMode mode);
    void confirmRegion();
    // The preview goes and the title is the queue's again; the end of a choice also forgets what
    // the preview holds (its job is ending).
    void hideRegionChoice();
    void endRegionChoice();
    void setRowState(std::size_t index, RowState state, const QString& text);
    void updateSummary();

    QLabel* title_;
    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* startButton_;
    QPushButton* stopButton_;
    RegionPreview* preview_;
    QString queueTitle_;
    std::vector<QString> names_;
    std::vector<RowState> rows_;
    std::vector<QPushButton*> chooseButtons_;
    std::optional<std::size_t> choosing_;
    std::vector<QProgressBar*> bars_;
    std::size_t endedCount_ = 0;
    std::function<void(const QString&, std::function<void(bool)>)> askBeforeStop_;
    std::shared_ptr<Reports> reports_; // shared with the session's worker while the batch runs
    HostSession* session_ = nullptr;   // while the batch runs
};

} // namespace talveros::ui
