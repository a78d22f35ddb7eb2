#include "ui/decode_queue_view.h"

#include "decode/decode_texts.h"
#include "i18n/translated_text.h"
#include "session/host_session.h"
#include "ui/qt_text.h"
#include "ui/region_preview.h"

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
#include <mutex>

namespace talveros::ui {
namespace {

enum Column { videoColumn, stateColumn, progressColumn, regionColumn };

constexpr std::size_t noFile = static_cast<std::size_t>(-1);

QString localText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// A job's message in the user's language, on one line.
QString oneLine(const std::string& text) {
    return i18n::translatedText(text).simplified();
}

} // namespace

// From the batch's threads to the view's: each report goes as a queued call, dropped once the view
// has gone. The preview of a video choosing its region takes its canvases and gives its mouse events
// straight on the job's thread, once the view has made it ready for that video (cleared, showing,
// with the fan view's encoding): before that the job draws nothing, so its circle is fitted to the
// canvas it will keep. Once the view goes (detach()) the preview is not touched again.
class DecodeQueueView::Reports final : public DecodeBatchObserver {
public:
    Reports(DecodeQueueView& view, RegionPreview& preview) : view_(&view), preview_(&preview) {}

    // UI thread: the preview is ready for this file, or (noFile) for none.
    void previewReadyFor(std::size_t index) { readyFor_.store(index); }
    // UI thread, as the view goes.
    void detach() {
        std::lock_guard lock(previewMutex_);
        preview_ = nullptr;
    }

    void fileChoosingRegion(std::size_t index) override {
        post([index](DecodeQueueView& view) { view.onChoosingRegion(index); });
    }
    void regionPreviewEncoding(std::size_t index, const DeviceGeometry& geometry, std::uint8_t deviceType,
                               ColourMode mode) override {
        post([index, geometry, deviceType, mode](DecodeQueueView& view) {
            view.onRegionEncoding(index, geometry, deviceType, mode);
        });
    }
    cv::Size regionCanvasSize(std::size_t index) override {
        std::lock_guard lock(previewMutex_);
        return ready(index) ? preview_->canvasSize() : cv::Size();
    }
    void showRegionPreview(std::size_t index, const cv::Mat& canvas) override {
        std::lock_guard lock(previewMutex_);
        if (ready(index)) {
            preview_->showCanvas(canvas);
        }
    }
    std::vector<PreviewMouseEvent> takeRegionMouseEvents(std::size_t index) override {
        std::lock_guard lock(previewMutex_);
        return ready(index) ? preview_->takePreviewMouseEvents() : std::vector<PreviewMouseEvent>{};
    }
    void showRegionFanView(std::size_t index, const cv::Mat& frame, const Region& region) override {
        std::lock_guard lock(previewMutex_);
        if (ready(index)) {
            preview_->showFanView(frame, region);
        }
    }

    void fileProgress(std::size_t index, std::int64_t done, std::int64_t expected) override {
        post([index, done, expected](DecodeQueueView& view) { view.onProgress(index, done, expected); });
    }
    void fileEnded(std::size_t index, const DecodeBatchFile& file) override {
        post([index, file](DecodeQueueView& view) { view.onFileEnded(index, file); });
    }
    void batchEnded(const std::vector<DecodeBatchFile>& files) override {
        post([files](DecodeQueueView& view) mutable { view.onBatchEnded(std::move(files)); });
    }

private:
    // Under previewMutex_.
    bool ready(std::size_t index) const { return preview_ != nullptr && readyFor_.load() == index; }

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
    std::mutex previewMutex_;
    RegionPreview* preview_;
    std::atomic<std::size_t> readyFor_{noFile};
};

DecodeQueueView::DecodeQueueView(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), table_(new QTableWidget(0, 4, this)),
      summary_(new QLabel(this)),
      startButton_(new QPushButton(i18n::translatedText(decode_text::buttonSelectingRegion), this)),
      stopButton_(new QPushButton(tr("Stop"), this)), preview_(new RegionPreview(this)) {
    setAutoFillBackground(true);
    table_->setHorizontalHeaderLabels({tr("Video"), tr("State"), tr("Progress"), tr("Region")});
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
    // As wide as the rows' buttons: a column sized to its contents does not count cell widgets.
    table_->horizontalHeader()->setSectionResizeMode(regionColumn, QHeaderView::Fixed);
    table_->setColumnWidth(regionColumn, QPushButton(chooseRegionText()).sizeHint().width() + 4);
    title_->setWordWrap(true);
    // Two lines whatever it says: a title that grows or shrinks would resize the rows' area, and the
    // region preview over it, while a video chooses its circle there.
    title_->setFixedHeight(2 * title_->fontMetrics().lineSpacing() + 2);
    stopButton_->setAutoDefault(false);
    startButton_->setAutoDefault(false);
    startButton_->setToolTip(tr("Decode this video with the circle chosen"));
    connect(stopButton_, &QPushButton::clicked, this, &DecodeQueueView::requestStop);
    // The view itself takes the focus a hidden "Start decoding" gives up (hideRegionChoice).
    setFocusPolicy(Qt::ClickFocus);
    connect(startButton_, &QPushButton::clicked, this, &DecodeQueueView::confirmRegion);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(startButton_);
    bottom->addWidget(stopButton_);
    layout->addLayout(bottom);
    // Kept in the row while hidden, so Stop does not move when the preview comes and goes.
    QSizePolicy keepsRoom = startButton_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    startButton_->setSizePolicy(keepsRoom);
    startButton_->hide();
    // Over the rows, at their size; shown while a video chooses its region.
    preview_->hide();
    preview_->placeOver(table_);
    hide();
}

DecodeQueueView::~DecodeQueueView() {
    if (reports_) {
        reports_->detach();
    }
    if (session_ != nullptr) {
        session_->stopDecodeBatch();
    }
}

void DecodeQueueView::placeOver(const QWidget* list) {
    setGeometry(list->geometry());
}

bool DecodeQueueView::run(HostSession& session, DecodeBatchRequest request) {
    if (session_ != nullptr) {
        return false; // the rows still show a batch, whose end is on its way
    }
    const std::vector<std::filesystem::path> sources = request.sources;
    auto reports = std::make_shared<Reports>(*this, *preview_);
    if (!session.startDecodeBatch(std::move(request), reports)) {
        return false;
    }
    // The batch's first reports are queued calls: they find the rows made here.
    if (reports_) {
        reports_->detach();
    }
    reports_ = std::move(reports);
    session_ = &session;
    showRows(sources);
    return true;
}

void DecodeQueueView::showRows(const std::vector<std::filesystem::path>& sources) {
    endRegionChoice();
    table_->setRowCount(static_cast<int>(sources.size()));
    bars_.clear();
    names_.clear();
    rows_.assign(sources.size(), RowState::waiting);
    chooseButtons_.clear();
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
        names_.push_back(localText(sources[i].filename()));
        auto* choose = new QPushButton(chooseRegionText(), table_);
        choose->setAutoDefault(false);
        choose->setToolTip(
            tr("Choose the circle of %1 in a preview instead of the default one").arg(names_.back()));
        connect(choose, &QPushButton::clicked, this, [this, row] { chooseRegion(row); });
        table_->setCellWidget(row, regionColumn, choose);
        chooseButtons_.push_back(choose);
    }
    queueTitle_ = tr("Decoding %1 videos, each named after its file and cut with the default circle unless "
                     "you choose its region.")
                      .arg(sources.size());
    title_->setText(queueTitle_);
    stopButton_->setEnabled(true);
    updateSummary();
    show();
    raise();
}

bool DecodeQueueView::running() const {
    return session_ != nullptr && session_->decodeBatchRunning();
}

void DecodeQueueView::stop() {
    if (session_ != nullptr) {
        session_->stopDecodeBatch();
        endRegionChoice();
        for (QPushButton* choose : chooseButtons_) {
            choose->setEnabled(false);
        }
        stopButton_->setEnabled(false);
        summary_->setText(tr("Stopping..."));
    }
}

int DecodeQueueView::unendedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](RowState state) { return state != RowState::ended; }));
}

QString DecodeQueueView::stopAllQuestion(int videos) {
    return tr("Stop all %1 videos?").arg(videos);
}

void DecodeQueueView::requestStop() {
    const int unended = unendedCount();
    if (!running() || unended <= 1 || !askBeforeStop_) {
        stop();
        return;
    }
    QPointer<DecodeQueueView> self(this);
    askBeforeStop_(stopAllQuestion(unended), [self](bool stopAll) {
        if (self && stopAll) {
            self->stop();
        }
    });
}

QString DecodeQueueView::chooseRegionText() {
    return tr("Choose region\u2026");
}

QPushButton* DecodeQueueView::chooseRegionButton(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < chooseButtons_.size()
               ? chooseButtons_[static_cast<std::size_t>(row)]
               : nullptr;
}

bool DecodeQueueView::chooseRegion(int row) {
    if (session_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(row);
    if (!session_->chooseBatchRegion(index)) {
        return false;
    }
    // A decoding row starts again from its first frame once its region is chosen.
    setRowState(index, RowState::waitsForRegion, tr("Waits for its region"));
    bars_[index]->setRange(0, 100);
    bars_[index]->setValue(0);
    return true;
}

std::optional<int> DecodeQueueView::choosingRow() const {
    return choosing_ ? std::optional<int>(static_cast<int>(*choosing_)) : std::nullopt;
}

QString DecodeQueueView::titleText() const {
    return title_->text();
}

void DecodeQueueView::onChoosingRegion(std::size_t index) {
    if (session_ == nullptr || index >= rows_.size()) {
        return;
    }
    setRowState(index, RowState::choosingRegion, tr("Choosing its region"));
    choosing_ = index;
    reports_->previewReadyFor(noFile);
    preview_->clear();
    preview_->show();
    preview_->raise();
    title_->setText(tr("Choose the region of %1; the other videos go on underneath.").arg(names_[index]));
    startButton_->show();
}

void DecodeQueueView::onRegionEncoding(std::size_t index, const DeviceGeometry& geometry,
                                       std::uint8_t deviceType, ColourMode mode) {
    if (choosing_ != index || !reports_) {
        return;
    }
    // The fan view's panel is in place before the first canvas, so the canvas keeps its size.
    preview_->setFanViewEncoding(geometry, deviceType, mode);
    reports_->previewReadyFor(index);
}

void DecodeQueueView::confirmRegion() {
    if (!choosing_ || session_ == nullptr) {
        return;
    }
    const std::size_t index = *choosing_;
    if (session_->confirmBatchRegion()) {
        setRowState(index, RowState::decodingChosenRegion, tr("Decoding"));
    }
    // The job still takes the mouse events given before the press, as a single decode does; the
    // next video to choose gets a cleared preview before it draws (onChoosingRegion comes first).
    hideRegionChoice();
}

void DecodeQueueView::hideRegionChoice() {
    // A hidden button hands the focus to the next one, Stop, where Enter or Space would end every
    // video: the view keeps it instead.
    if (startButton_->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    choosing_.reset();
    preview_->hide();
    startButton_->hide();
    title_->setText(queueTitle_);
}

void DecodeQueueView::endRegionChoice() {
    if (reports_) {
        reports_->previewReadyFor(noFile);
    }
    hideRegionChoice();
    preview_->clear();
}

void DecodeQueueView::setRowState(std::size_t index, RowState state, const QString& text) {
    rows_[index] = state;
    table_->item(static_cast<int>(index), stateColumn)->setText(text);
    // A row may take a choice while it waits or decodes with the default circle.
    chooseButtons_[index]->setEnabled(session_ != nullptr &&
                                      (state == RowState::waiting || state == RowState::decoding));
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
    switch (rows_[index]) {
    case RowState::waiting:
        setRowState(index, RowState::decoding, tr("Decoding"));
        break;
    case RowState::decoding:
    case RowState::decodingChosenRegion:
        break;
    case RowState::waitsForRegion:
    case RowState::choosingRegion:
    case RowState::ended:
        return; // frames of the job stopped for the choice, still on their way
    }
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
    if (choosing_ == index) {
        endRegionChoice(); // failed to open, or stopped
    }
    setRowState(index, RowState::ended, endText(file));
    const int row = static_cast<int>(index);
    table_->item(row, stateColumn)->setToolTip(oneLine(file.message));
    bars_[index]->setRange(0, 100);
    if (file.end == DecodeBatchFile::End::Finished) {
        bars_[index]->setValue(100);
    }
    ++endedCount_;
    updateSummary();
}

void DecodeQueueView::onBatchEnded(std::vector<DecodeBatchFile> files) {
    session_ = nullptr;
    endRegionChoice();
    hide();
    emit ended(files);
}

void DecodeQueueView::updateSummary() {
    summary_->setText(tr("%1 of %2 ended").arg(endedCount_).arg(table_->rowCount()));
}

} // namespace talveros::ui
