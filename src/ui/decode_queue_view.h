#pragma once
// The window's queue of decodes: several videos with one set of options, each named after its file
// and cut with the default circle. It lies over the video list while the queue runs, a row per video
// with its state and progress and a Stop button, and runs the batch on a thread of its own; the
// rows follow the batch's reports on the UI thread. When the batch has ended it hides and says
// `ended` with every file's end, in the order given.
#include "session/decode_batch.h"

#include <QWidget>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace talveros::ui {

class DecodeQueueView final : public QWidget {
    Q_OBJECT
public:
    explicit DecodeQueueView(QWidget* parent);
    ~DecodeQueueView() override;

    // Over `list`, at its size.
    void placeOver(const QWidget* list);
    // Shows a row for each source and runs `batch` (made for these sources) until it ends.
    void run(std::unique_ptr<DecodeBatch> batch, const std::vector<std::filesystem::path>& sources);
    bool running() const { return batch_ != nullptr; }
    // Ends every job at its next frame; `ended` follows once they have.
    void stop();
    // Stops the batch and waits for its thread; `ended` does not follow. For the window's close.
    void abandon();

    // What the rows show, for the keyboard and tests.
    int rowCount() const;
    QString stateText(int row) const;
    int progressPercent(int row) const;
    QPushButton* stopButton() const { return stopButton_; }

    // The texts of a file's end in its row.
    static QString endText(const DecodeBatchFile& file);

signals:
    void ended(const std::vector<talveros::DecodeBatchFile>& files);

private:
    class Reports;

    void onProgress(std::size_t index, std::int64_t done, std::int64_t expected);
    void onFileEnded(std::size_t index, const DecodeBatchFile& file);
    void onBatchEnded(std::vector<DecodeBatchFile> files);
    void updateSummary();

    QLabel* title_;
    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* stopButton_;
    std::vector<QProgressBar*> bars_;
    std::size_t endedCount_ = 0;
    std::unique_ptr<Reports> reports_;
    std::unique_ptr<DecodeBatch> batch_;
    std::thread thread_;
};

} // namespace talveros::ui
