#include "ui/decode_queue_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace talveros::ui {
namespace {

enum Column { videoColumn, stateColumn, progressColumn };

QString localText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString oneLine(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).simplified();
}

} // namespace

// From the batch's threads to the view's: each report goes as a queued call, dropped once the view
// has gone.
class DecodeQueueView::Reports final : public DecodeBatchObserver {
public:
    explicit Reports(DecodeQueueView& view) : view_(&view) {}

    void fileProgress(std::size_t index, std::int64_t done, std::int64_t expected) override {
        post([index, done, expected](DecodeQueueView& view) { view.onProgress(index, done, expected); });
    }
    void fileEnded(std::size_t index, const DecodeBatchFile& file) override {
        post([index, file](DecodeQueueView& view) { view.onFileEnded(index, file); });
    }
    void batchEnded(std::vector<DecodeBatchFile> files) {
        post([files = std::move(files)](DecodeQueueView& view) mutable {
            view.onBatchEnded(std::move(files));
        });
    }

private:
    template <typename Call> void post(Call call) {
        QPointer<DecodeQueueView> view = view_;
        QMetaObject::invokeMethod(
            view_.data(),
            [view, call = std::move(call)]() mutable {
                if (view) {
                    call(*view);
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<DecodeQueueView> view_;
};

DecodeQueueView::DecodeQueueView(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), table_(new QTableWidget(0, 3, this)),
      summary_(new QLabel(this)), stopButton_(new QPushButton(tr("Stop"), this)) {
    setAutoFillBackground(true);
    table_->setHorizontalHeaderLabels({tr("Video"), tr("State"), tr("Progress")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->horizontalHeader()->setSectionResizeMode(videoColumn, QHeaderView::Stretch);
    // A long reason is cut in its cell; the whole of it is the cell's tool tip and in the closing box.
    table_->horizontalHeader()->setSectionResizeMode(stateColumn, QHeaderView::Fixed);
    table_->setColumnWidth(stateColumn, 180);
    table_->horizontalHeader()->setSectionResizeMode(progressColumn, QHeaderView::Fixed);
    table_->setColumnWidth(progressColumn, 110);
    title_->setWordWrap(true);
    stopButton_->setAutoDefault(false);
    connect(stopButton_, &QPushButton::clicked, this, &DecodeQueueView::stop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(stopButton_);
    layout->addLayout(bottom);
    hide();
}

DecodeQueueView::~DecodeQueueView() {
    abandon();
}

void DecodeQueueView::placeOver(const QWidget* list) {
    setGeometry(list->geometry());
}

void DecodeQueueView::run(std::unique_ptr<DecodeBatch> batch,
                          const std::vector<std::filesystem::path>& sources) {
    abandon();
    table_->setRowCount(static_cast<int>(sources.size()));
    bars_.clear();
    endedCount_ = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(localText(sources[i].filename()));
        name->setToolTip(localText(sources[i]));
        table_->setItem(row, videoColumn, name);
        table_->setItem(row, stateColumn, new QTableWidgetItem(tr("Waiting")));
        auto* bar = new QProgressBar(table_);
        bar->setRange(0, 100);
        bar->setValue(0);
        table_->setCellWidget(row, progressColumn, bar);
        bars_.push_back(bar);
    }
    title_->setText(tr("Decoding %1 videos, each named after its file and cut with the default circle.")
                        .arg(sources.size()));
    stopButton_->setEnabled(true);
    updateSummary();
    show();
    raise();

    batch_ = std::move(batch);
    reports_ = std::make_unique<Reports>(*this);
    thread_ = std::thread([batch = batch_.get(), reports = reports_.get()] {
        std::vector<DecodeBatchFile> files = batch->run(*reports);
        reports->batchEnded(std::move(files));
    });
}

void DecodeQueueView::stop() {
    if (batch_) {
        batch_->stop();
        stopButton_->setEnabled(false);
        summary_->setText(tr("Stopping..."));
    }
}

void DecodeQueueView::abandon() {
    if (batch_) {
        batch_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    batch_.reset();
    reports_.reset();
}

int DecodeQueueView::rowCount() const {
    return table_->rowCount();
}

QString DecodeQueueView::stateText(int row) const {
    const QTableWidgetItem* item = table_->item(row, stateColumn);
    return item != nullptr ? item->text() : QString();
}

int DecodeQueueView::progressPercent(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < bars_.size()
               ? bars_[static_cast<std::size_t>(row)]->value()
               : 0;
}

QString DecodeQueueView::endText(const DecodeBatchFile& file) {
    using End = DecodeBatchFile::End;
    switch (file.end) {
    case End::Finished:
        return tr("Made");
    case End::Refused:
        return tr("Skipped: %1").arg(oneLine(file.message));
    case End::Failed:
        return tr("Failed: %1").arg(oneLine(file.message));
    case End::Cancelled:
        return tr("Stopped");
    case End::NotStarted:
        return tr("Not started");
    }
    return {};
}

void DecodeQueueView::onProgress(std::size_t index, std::int64_t done, std::int64_t expected) {
    if (index >= bars_.size()) {
        return;
    }
    const int row = static_cast<int>(index);
    table_->item(row, stateColumn)->setText(tr("Decoding"));
    if (expected > 0) {
        bars_[index]->setRange(0, 100);
        bars_[index]->setValue(static_cast<int>(std::min<std::int64_t>(100, done * 100 / expected)));
    } else {
        bars_[index]->setRange(0, 0); // no length known: a busy bar
    }
}

void DecodeQueueView::onFileEnded(std::size_t index, const DecodeBatchFile& file) {
    if (index >= bars_.size()) {
        return;
    }
    const int row = static_cast<int>(index);
    table_->item(row, stateColumn)->setText(endText(file));
    table_->item(row, stateColumn)->setToolTip(oneLine(file.message));
    bars_[index]->setRange(0, 100);
    if (file.end == DecodeBatchFile::End::Finished) {
        bars_[index]->setValue(100);
    }
    ++endedCount_;
    updateSummary();
}

void DecodeQueueView::onBatchEnded(std::vector<DecodeBatchFile> files) {
    abandon();
    hide();
    emit ended(files);
}

void DecodeQueueView::updateSummary() {
    summary_->setText(tr("%1 of %2 ended").arg(endedCount_).arg(table_->rowCount()));
}

} // namespace talveros::ui
