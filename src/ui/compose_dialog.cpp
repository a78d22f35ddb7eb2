#include "ui/compose_dialog.h"

#include "decode/decode_options.h"
#include "session/host_session.h"
#include "ui/compose_live_view.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"
#include "ui/recent_folders.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace talveros::ui {
namespace {

using compose::Layer;

// Edits are folded: the view prepares the composition once the user pauses this long.
constexpr int specPauseMs = 120;
// How often the dialog looks whether the fan put another type in force.
constexpr int deviceCheckMs = 500;

QString localText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::filesystem::path localPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QDoubleSpinBox* newNumber(QWidget* parent, double low, double high, double step, int decimals, double value,
                          const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

QSpinBox* newWhole(QWidget* parent, int low, int high, int value, const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

enum PlacementIndex { ringIndex, scrollIndex, fixedIndex };

} // namespace

// From the session's compose worker to the dialog's thread: the progress folded to the newest (the
// job reports every frame, far faster than a bar can show), the end as it came. Dropped once the
// dialog has gone.
class ComposeDialog::Reports final : public ComposeObserver, public std::enable_shared_from_this<Reports> {
public:
    explicit Reports(ComposeDialog& dialog) : dialog_(&dialog) {}

    void composeProgress(std::int64_t done, std::int64_t total) override {
        done_.store(done);
        total_.store(total);
        if (!posted_.exchange(true)) {
            post([self = shared_from_this()](ComposeDialog& dialog) {
                self->posted_.store(false);
                dialog.onProgress(self->done_.load(), self->total_.load());
            });
        }
    }
    void composeEnded(const ComposeEnd& end) override {
        post([end](ComposeDialog& dialog) { dialog.onEnded(end); });
    }

private:
    template <typename Call> void post(Call call) {
        QPointer<ComposeDialog> dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog_.data(),
            [dialog, call = std::move(call)]() mutable {
                if (dialog) {
                    call(*dialog);
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<ComposeDialog> dialog_;
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> total_{0};
    std::atomic<bool> posted_{false};
};

ComposeDialog::ComposeDialog(HostSession& session, DialogService& dialogs, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      session_(session), dialogs_(dialogs), compositionTimer_(new QTimer(this)),
      deviceTimer_(new QTimer(this)) {
    setWindowTitle(windowTitleText());
    compositionTimer_->setSingleShot(true);
    compositionTimer_->setInterval(specPauseMs);
    connect(compositionTimer_, &QTimer::timeout, this, &ComposeDialog::updateComposition);
    deviceTimer_->setInterval(deviceCheckMs);
    connect(deviceTimer_, &QTimer::timeout, this, [this] {
        if (session_.device().type + 1u != shownType_) {
            specChanged();
        }
    });
    build();
    showPictureRows(-1);
    specChanged();
}

ComposeDialog::~ComposeDialog() = default;

QComboBox& ComposeDialog::fontFamily() const {
    return *font_;
}

QString ComposeDialog::windowTitleText() {
    return tr("Compose from pictures");
}

QString ComposeDialog::uploadAction() {
    return tr("Upload");
}

QString ComposeDialog::madeText(const ComposeEnd& end) {
    QString text = tr("Made %1: %2 frames (%3 s) for fan type %4.")
                       .arg(localText(end.bin.filename()))
                       .arg(end.frames)
                       .arg(static_cast<double>(end.frames) / compose::composeFramesPerSecond)
                       .arg(end.deviceType);
    if (end.job.earlierAudioKeptAs) {
        text += QStringLiteral("\n\n") +
                tr("The earlier sound beside it was made for other pictures: it is now %1, so that no upload "
                   "sends it with the new video.")
                    .arg(localText(end.job.earlierAudioKeptAs->filename()));
    }
    return text;
}

void ComposeDialog::build() {
    auto* left = new QVBoxLayout;
    left->addWidget(buildPictures());
    left->addWidget(buildText());
    left->addWidget(buildVideo());
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(description_);
    reason_ = new QLabel(this);
    reason_->setWordWrap(true);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette warning = reason_->palette();
    warning.setColor(QPalette::WindowText, QColor(190, 0, 0));
    reason_->setPalette(warning);
    left->addWidget(reason_);
    // Room for a few lines of either, so the form does not jump as they come and go.
    description_->setMinimumHeight(4 * description_->fontMetrics().lineSpacing());
    left->addStretch(1);

    live_ = new ComposeLiveView(
        [this](const ComposeLiveView::Prepared& prepared) {
            QStringList lines;
            for (const auto& line : prepared.description) {
                lines << fromUtf8(line);
            }
            if (prepared.refusal.empty()) {
                lines << tr("%1 frames, %2 s at 12 frames a second.")
                             .arg(prepared.frames)
                             .arg(static_cast<double>(prepared.frames) / compose::composeFramesPerSecond);
            }
            onPrepared(prepared.generation, fromUtf8(prepared.refusal), lines.join(QLatin1Char('\n')));
        },
        this);
    live_->setMinimumSize(320, 360);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(live_, 2);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setVisible(false);
    compose_ = new QPushButton(tr("Compose"), this);
    close_ = new QPushButton(tr("Close"), this);
    connect(compose_, &QPushButton::clicked, this, [this] { compose(); });
    connect(close_, &QPushButton::clicked, this, [this] {
        if (composing()) {
            stop();
        } else {
            hide();
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addStretch(0);
    buttons->addWidget(compose_);
    buttons->addWidget(close_);

    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(buttons);
    // Enter in a field only ends its edit: a stray one must not start writing a file.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

QWidget* ComposeDialog::buildPictures() {
    auto* group = new QGroupBox(tr("Pictures"), this);
    auto* grid = new QGridLayout(group);
    pictures_ = new QListWidget(group);
    pictures_->setMinimumHeight(90);
    grid->addWidget(pictures_, 0, 0, 4, 1);
    auto* add = new QPushButton(tr("Add..."), group);
    remove_ = new QPushButton(tr("Remove"), group);
    up_ = new QPushButton(tr("Up"), group);
    down_ = new QPushButton(tr("Down"), group);
    grid->addWidget(add, 0, 1);
    grid->addWidget(remove_, 1, 1);
    grid->addWidget(up_, 2, 1);
    grid->addWidget(down_, 3, 1);
    connect(add, &QPushButton::clicked, this, &ComposeDialog::choosePictures);
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int row = pictures_->currentRow();
        if (row < 0 || row >= static_cast<int>(rows_.size())) {
            return;
        }
        rows_.erase(rows_.begin() + row);
        showPictureRows(std::min(row, static_cast<int>(rows_.size()) - 1));
        followDefaultOutput();
        specChanged();
    });
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(pictures_, &QListWidget::currentRowChanged, this, [this] {
        showMotion();
        updateButtons();
    });

    slideshow_ = new QCheckBox(tr("One after another (a slideshow)"), group);
    each_ = newNumber(group, 0.1, 600.0, 0.5, 2, 2.0, tr(" s each"));
    fade_ = newNumber(group, 0.0, 600.0, 0.25, 2, 0.5, tr(" s fade"));
    auto* slides = new QHBoxLayout;
    slides->addWidget(slideshow_);
    slides->addWidget(each_);
    slides->addWidget(fade_);
    grid->addLayout(slides, 4, 0, 1, 2);
    connect(slideshow_, &QCheckBox::toggled, this, [this] {
        showMotion();
        specChanged();
    });
    connect(each_, &QDoubleSpinBox::valueChanged, this, &ComposeDialog::specChanged);
    connect(fade_, &QDoubleSpinBox::valueChanged, this, &ComposeDialog::specChanged);

    motionGroup_ = new QGroupBox(group);
    auto* motion = new QGridLayout(motionGroup_);
    spin_ = newNumber(motionGroup_, -10.0, 10.0, 0.05, 3, 0.0, tr(" turns a second"));
    spin_->setToolTip(tr("Positive turns clockwise as the fan shows it, negative anticlockwise."));
    pulse_ = new QCheckBox(tr("Pulse up to"), motionGroup_);
    pulseScale_ = newNumber(motionGroup_, 0.1, 4.0, 0.05, 2, 1.2, tr(" times the size"));
    pulsePeriod_ = newNumber(motionGroup_, 0.1, 600.0, 0.5, 2, 2.0, tr(" s a breath"));
    fit_ = new QComboBox(motionGroup_);
    fit_->addItem(tr("Fit: the whole picture in the circle"));
    fit_->addItem(tr("Fill: the circle covered, the rest cut"));
    motion->addWidget(new QLabel(tr("Spin:"), motionGroup_), 0, 0);
    motion->addWidget(spin_, 0, 1, 1, 2);
    motion->addWidget(pulse_, 1, 0);
    motion->addWidget(pulseScale_, 1, 1);
    motion->addWidget(pulsePeriod_, 1, 2);
    motion->addWidget(fit_, 2, 0, 1, 3);
    grid->addWidget(motionGroup_, 5, 0, 1, 2);
    for (QDoubleSpinBox* box : {spin_, pulseScale_, pulsePeriod_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &ComposeDialog::storeMotion);
    }
    connect(pulse_, &QCheckBox::toggled, this, &ComposeDialog::storeMotion);
    connect(fit_, &QComboBox::currentIndexChanged, this, &ComposeDialog::storeMotion);
    return group;
}

QWidget* ComposeDialog::buildText() {
    textGroup_ = new QGroupBox(tr("Text"), this);
    textGroup_->setCheckable(true);
    textGroup_->setChecked(false);
    auto* grid = new QGridLayout(textGroup_);
    text_ = new QLineEdit(textGroup_);
    text_->setPlaceholderText(tr("A line of text"));
    font_ = new QFontComboBox(textGroup_);
    font_->setEditable(true);
    // What is typed is the family asked for: completing "Sans" to one of Qt's own aliases ("Sans
    // Serif") would ask fontconfig for a family it does not have.
    font_->setCompleter(nullptr);
    font_->setCurrentText(QStringLiteral("Sans"));
    size_ = newWhole(textGroup_, 0, 4096, 0, tr(" px"));
    size_->setSpecialValueText(tr("Size: auto"));
    colourButton_ = new QPushButton(tr("Colour..."), textGroup_);
    outline_ = newNumber(textGroup_, 0.0, 256.0, 1.0, 1, 0.0, tr(" px outline"));
    placement_ = new QComboBox(textGroup_);
    placement_->insertItem(ringIndex, tr("Round the ring"));
    placement_->insertItem(scrollIndex, tr("Scrolling across"));
    placement_->insertItem(fixedIndex, tr("Fixed at"));
    scrollSpeed_ = newNumber(textGroup_, -2000.0, 2000.0, 10.0, 1, 60.0, tr(" px a second"));
    scrollSpeed_->setToolTip(tr("Positive scrolls to the left, negative to the right."));
    atX_ = newWhole(textGroup_, -4096, 4096, 0, QString());
    atX_->setPrefix(tr("x "));
    atY_ = newWhole(textGroup_, -4096, 4096, 0, QString());
    atY_->setPrefix(tr("y "));
    textSpin_ = newNumber(textGroup_, -10.0, 10.0, 0.025, 3, 0.0, tr(" turns a second"));
    grid->addWidget(text_, 0, 0, 1, 3);
    grid->addWidget(font_, 1, 0);
    grid->addWidget(size_, 1, 1);
    grid->addWidget(colourButton_, 1, 2);
    grid->addWidget(placement_, 2, 0);
    grid->addWidget(scrollSpeed_, 2, 1, 1, 2);
    grid->addWidget(atX_, 2, 1);
    grid->addWidget(atY_, 2, 2);
    grid->addWidget(outline_, 3, 0);
    grid->addWidget(new QLabel(tr("Spin:"), textGroup_), 3, 1, Qt::AlignRight);
    grid->addWidget(textSpin_, 3, 2);
    const auto showPlacement = [this] {
        const int at = placement_->currentIndex();
        scrollSpeed_->setVisible(at == scrollIndex);
        atX_->setVisible(at == fixedIndex);
        atY_->setVisible(at == fixedIndex);
    };
    showPlacement();
    connect(placement_, &QComboBox::currentIndexChanged, this, [this, showPlacement] {
        showPlacement();
        specChanged();
    });
    connect(textGroup_, &QGroupBox::toggled, this, &ComposeDialog::specChanged);
    connect(text_, &QLineEdit::textChanged, this, &ComposeDialog::specChanged);
    connect(font_, &QComboBox::currentTextChanged, this, &ComposeDialog::specChanged);
    connect(size_, &QSpinBox::valueChanged, this, &ComposeDialog::specChanged);
    connect(atX_, &QSpinBox::valueChanged, this, &ComposeDialog::specChanged);
    connect(atY_, &QSpinBox::valueChanged, this, &ComposeDialog::specChanged);
    for (QDoubleSpinBox* box : {outline_, scrollSpeed_, textSpin_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &ComposeDialog::specChanged);
    }
    connect(colourButton_, &QPushButton::clicked, this, &ComposeDialog::chooseColour);
    return textGroup_;
}

QWidget* ComposeDialog::buildVideo() {
    auto* group = new QGroupBox(tr("Video"), this);
    auto* form = new QFormLayout(group);
    seconds_ = newNumber(group, 0.0, 3600.0, 0.5, 2, 0.0, tr(" s"));
    seconds_->setSpecialValueText(tr("Auto: the slides once round, else 10 s"));
    form->addRow(tr("Length:"), seconds_);
    connect(seconds_, &QDoubleSpinBox::valueChanged, this, &ComposeDialog::specChanged);

    audio_ = new QLineEdit(group);
    audio_->setPlaceholderText(tr("No sound"));
    auto* audioBrowse = new QPushButton(tr("..."), group);
    auto* audioRow = new QHBoxLayout;
    audioRow->addWidget(audio_, 1);
    audioRow->addWidget(audioBrowse);
    form->addRow(tr("Sound:"), audioRow);
    connect(audioBrowse, &QPushButton::clicked, this, &ComposeDialog::chooseAudio);
    connect(audio_, &QLineEdit::textChanged, this, &ComposeDialog::updateButtons);

    mode_ = new QComboBox(group);
    mode_->addItem(fromUtf8(ui_text::modeColorful), static_cast<int>(ColourMode::Colorful));
    mode_->addItem(fromUtf8(ui_text::modeCommon), static_cast<int>(ColourMode::Common));
    mode_->addItem(fromUtf8(ui_text::modeHighlight), static_cast<int>(ColourMode::Highlight));
    form->addRow(tr("Mode:"), mode_);
    connect(mode_, &QComboBox::currentIndexChanged, this, &ComposeDialog::specChanged);

    output_ = new QLineEdit(group);
    auto* outputBrowse = new QPushButton(tr("..."), group);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(output_, 1);
    outputRow->addWidget(outputBrowse);
    form->addRow(tr("Write to:"), outputRow);
    connect(outputBrowse, &QPushButton::clicked, this, &ComposeDialog::chooseOutput);
    connect(output_, &QLineEdit::textEdited, this, [this] { outputChosen_ = true; });
    connect(output_, &QLineEdit::textChanged, this, &ComposeDialog::updateButtons);
    return group;
}

void ComposeDialog::startWith(const std::vector<std::filesystem::path>& pictures) {
    if (composing()) {
        addPictures(pictures);
        return;
    }
    rows_.clear();
    outputChosen_ = false;
    output_->clear();
    slideshowMotion_ = Motion();
    slideshow_->setChecked(pictures.size() > 1);
    addPictures(pictures);
}

void ComposeDialog::addPictures(const std::vector<std::filesystem::path>& pictures) {
    for (const auto& path : pictures) {
        rows_.push_back(Picture{path, Motion()});
    }
    showPictureRows(rows_.empty() ? -1 : static_cast<int>(rows_.size()) - 1);
    followDefaultOutput();
    specChanged();
}

void ComposeDialog::showPictureRows(int selected) {
    const QSignalBlocker quiet(pictures_);
    pictures_->clear();
    for (const auto& row : rows_) {
        auto* item = new QListWidgetItem(localText(row.path.filename()), pictures_);
        item->setToolTip(localText(row.path));
    }
    pictures_->setCurrentRow(selected);
    showMotion();
    updateButtons();
}

void ComposeDialog::moveSelected(int by) {
    const int row = pictures_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= static_cast<int>(rows_.size())) {
        return;
    }
    std::swap(rows_[static_cast<std::size_t>(row)], rows_[static_cast<std::size_t>(to)]);
    showPictureRows(to);
    followDefaultOutput();
    specChanged();
}

ComposeDialog::Motion* ComposeDialog::editedMotion() {
    if (slideshow_->isChecked()) {
        return &slideshowMotion_;
    }
    const int row = pictures_->currentRow();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)].motion
                                                            : nullptr;
}

void ComposeDialog::showMotion() {
    const Motion* motion = editedMotion();
    const QListWidgetItem* item = pictures_->currentItem();
    motionGroup_->setTitle(slideshow_->isChecked() ? tr("The slideshow")
                           : item != nullptr       ? item->text()
                                                   : tr("The selected picture"));
    motionGroup_->setEnabled(motion != nullptr && !rows_.empty());
    each_->setEnabled(slideshow_->isChecked());
    fade_->setEnabled(slideshow_->isChecked());
    const Motion shown = motion != nullptr ? *motion : Motion();
    const QSignalBlocker a(spin_), b(pulse_), c(pulseScale_), d(pulsePeriod_), e(fit_);
    spin_->setValue(shown.spin);
    pulse_->setChecked(shown.pulse);
    pulseScale_->setValue(shown.pulseScale);
    pulsePeriod_->setValue(shown.pulsePeriod);
    pulseScale_->setEnabled(shown.pulse);
    pulsePeriod_->setEnabled(shown.pulse);
    fit_->setCurrentIndex(shown.fit == compose::Fit::Fit ? 0 : 1);
}

void ComposeDialog::storeMotion() {
    Motion* motion = editedMotion();
    if (motion == nullptr) {
        return;
    }
    motion->spin = spin_->value();
    motion->pulse = pulse_->isChecked();
    motion->pulseScale = pulseScale_->value();
    motion->pulsePeriod = pulsePeriod_->value();
    motion->fit = fit_->currentIndex() == 0 ? compose::Fit::Fit : compose::Fit::Fill;
    pulseScale_->setEnabled(motion->pulse);
    pulsePeriod_->setEnabled(motion->pulse);
    specChanged();
}

void ComposeDialog::followDefaultOutput() {
    if (outputChosen_ || rows_.empty()) {
        return;
    }
    // Beside the first picture, named after it.
    const QFileInfo first(localText(rows_.front().path));
    output_->setText(QDir(first.absolutePath()).filePath(first.completeBaseName() + QStringLiteral(".BIN")));
}

void ComposeDialog::choosePictures() {
    QStringList patterns;
    for (const char* extension : {"png", "jpg", "jpeg", "bmp", "webp", "tif", "tiff"}) {
        patterns << QStringLiteral("*.") + QLatin1String(extension);
    }
    const FileQuestion question{
        tr("Please select the pictures"),
        {tr("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")},
        true,
        {}};
    QPointer<ComposeDialog> self(this);
    dialogs_.chooseFiles(this, question, [self](std::optional<QStringList> files) {
        if (!self || !files) {
            return;
        }
        std::vector<std::filesystem::path> paths;
        for (const QString& file : *files) {
            paths.push_back(localPath(file));
        }
        self->addPictures(paths);
    });
}

void ComposeDialog::chooseAudio() {
    const FileQuestion question{tr("Please select the sound"),
                                {tr("Sound (*.mp3 *.wav *.ogg *.m4a *.aac *.flac)"), tr("All files (*)")},
                                false,
                                {}};
    QPointer<ComposeDialog> self(this);
    dialogs_.chooseFiles(this, question, [self](std::optional<QStringList> files) {
        if (self && files && !files->isEmpty()) {
            self->audio_->setText(files->front());
        }
    });
}

void ComposeDialog::chooseOutput() {
    auto* chooser =
        new QFileDialog(this, tr("Where to write the video"), output_->text(), tr("Fan videos (*.BIN)"));
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setDefaultSuffix(QStringLiteral("BIN"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString& file) {
        outputChosen_ = true;
        output_->setText(file);
    });
    chooser->open();
}

void ComposeDialog::chooseColour() {
    auto* chooser = new QColorDialog(colour_, this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
        colour_ = colour;
        colourButton_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        specChanged();
    });
    chooser->open();
}

ComposeRequest ComposeDialog::request() const {
    ComposeRequest request;
    const auto motionOf = [](Layer& layer, const Motion& motion) {
        layer.spin = motion.spin;
        if (motion.pulse) {
            layer.pulse = compose::Pulse{motion.pulseScale, motion.pulsePeriod};
        }
        layer.fit = motion.fit;
    };
    if (slideshow_->isChecked() && !rows_.empty()) {
        Layer& layer = request.composition.layers.emplace_back();
        layer.kind = Layer::Kind::Slideshow;
        for (const auto& row : rows_) {
            layer.pictures.push_back(row.path);
        }
        layer.each = each_->value();
        layer.fade = fade_->value();
        motionOf(layer, slideshowMotion_);
    } else {
        for (const auto& row : rows_) {
            Layer& layer = request.composition.layers.emplace_back();
            layer.kind = Layer::Kind::Picture;
            layer.pictures.push_back(row.path);
            motionOf(layer, row.motion);
        }
    }
    if (textGroup_->isChecked()) {
        Layer& layer = request.composition.layers.emplace_back();
        layer.kind = Layer::Kind::Text;
        layer.text = toUtf8(text_->text());
        layer.style.font = toUtf8(font_->currentText().trimmed());
        layer.sizeGiven = size_->value() > 0;
        if (layer.sizeGiven) {
            layer.style.sizePx = size_->value();
        }
        layer.style.rgb =
            cv::Vec3b(static_cast<std::uint8_t>(colour_.red()), static_cast<std::uint8_t>(colour_.green()),
                      static_cast<std::uint8_t>(colour_.blue()));
        layer.style.outlinePx = outline_->value();
        switch (placement_->currentIndex()) {
        case ringIndex:
            layer.placement = compose::Placement::Ring;
            break;
        case scrollIndex:
            layer.placement = compose::Placement::Scroll;
            layer.scrollSpeed = scrollSpeed_->value();
            break;
        default:
            layer.placement = compose::Placement::At;
            layer.at = {static_cast<double>(atX_->value()), static_cast<double>(atY_->value())};
            break;
        }
        layer.spin = textSpin_->value();
    }
    if (seconds_->value() > 0.0) {
        request.composition.seconds = seconds_->value();
    }
    request.mode = static_cast<ColourMode>(mode_->currentData().toInt());
    if (!audio_->text().trimmed().isEmpty()) {
        request.audio = localPath(audio_->text().trimmed());
    }
    const QString output = output_->text().trimmed();
    if (!output.isEmpty()) {
        request.output = localPath(QFileInfo(output).absoluteFilePath());
    }
    return request;
}

void ComposeDialog::specChanged() {
    prepared_ = false;
    updateButtons();
    compositionTimer_->start();
}

void ComposeDialog::updateComposition() {
    if (!isVisible()) {
        return; // shown again, it starts over
    }
    const DeviceSnapshot device = session_.device();
    shownType_ = device.type + 1u;
    const ComposeRequest now = request();
    if (now.composition.layers.empty()) {
        live_->clear();
        generation_ = 0;
        prepared_ = true;
        composerRefusal_ = tr("Add a picture, or tick Text and type one.");
        description_->clear();
        updateButtons();
        return;
    }
    generation_ = live_->show(now.composition, device.geometry, device.type, now.mode);
    shown_ = now;
}

void ComposeDialog::onPrepared(std::uint64_t generation, const QString& refusal, const QString& description) {
    if (generation != generation_ || compositionTimer_->isActive()) {
        return; // the form has changed since
    }
    prepared_ = true;
    composerRefusal_ = refusal;
    description_->setText(refusal.isEmpty() ? description : QString());
    updateButtons();
}

QString ComposeDialog::fileRefusal() const {
    const QString output = output_->text().trimmed();
    if (output.isEmpty()) {
        return tr("Say where to write the video: a .BIN file.");
    }
    const QFileInfo file(output);
    if (file.suffix().compare(QStringLiteral("BIN"), Qt::CaseInsensitive) != 0) {
        return tr("The file to write is a .BIN file (the fan plays .BIN files), not %1.")
            .arg(file.fileName());
    }
    if (const auto refusal = DecodeOptions::checkName(toUtf8(file.completeBaseName()))) {
        return fromUtf8(*refusal);
    }
    if (!file.absoluteDir().exists()) {
        return tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(file.absolutePath()));
    }
    if (file.isDir()) {
        return tr("%1 is a folder.").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    }
    const QString audio = audio_->text().trimmed();
    if (!audio.isEmpty() && !QFileInfo(audio).isFile()) {
        return tr("Cannot read the sound %1: no such file.").arg(QDir::toNativeSeparators(audio));
    }
    return {};
}

QString ComposeDialog::refusal() const {
    if (!prepared_) {
        return {};
    }
    return composerRefusal_.isEmpty() ? fileRefusal() : composerRefusal_;
}

void ComposeDialog::updateButtons() {
    const int row = pictures_->currentRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < static_cast<int>(rows_.size()));
    const QString why = refusal();
    reason_->setText(why);
    reason_->setVisible(!why.isEmpty());
    compose_->setEnabled(prepared_ && why.isEmpty() && !composing() && !session_.closed() &&
                         !session_.composeRunning());
    close_->setText(composing() ? tr("Stop") : tr("Close"));
}

bool ComposeDialog::compose() {
    if (!compose_->isEnabled()) {
        return false;
    }
    // What the view shows and the composer took, to the file and with the sound asked for now.
    ComposeRequest made = request();
    made.composition = shown_.composition;
    made.mode = shown_.mode;
    auto reports = std::make_shared<Reports>(*this);
    if (!session_.startCompose(std::move(made), reports)) {
        return false;
    }
    reports_ = std::move(reports);
    progress_->setValue(0);
    progress_->setVisible(true);
    updateButtons();
    return true;
}

void ComposeDialog::stop() {
    if (composing()) {
        session_.stopCompose();
    }
}

void ComposeDialog::onProgress(std::int64_t done, std::int64_t total) {
    if (composing() && total > 0) {
        progress_->setValue(static_cast<int>(done * 100 / total));
    }
}

QWidget* ComposeDialog::boxParent() {
    return isVisible() || parentWidget() == nullptr ? this : parentWidget();
}

void ComposeDialog::onEnded(const ComposeEnd& end) {
    reports_.reset();
    progress_->setVisible(false);
    updateButtons();
    if (session_.closed()) {
        return; // the window is closing: nobody to tell
    }
    if (end.finished()) {
        description_->setText(madeText(end));
        const QString bin = localText(end.bin);
        recent_folders::rememberFolderOf(recent_folders::Kind::binFiles, bin);
        QPointer<ComposeDialog> self(this);
        dialogs_.offerAction(boxParent(), madeText(end), uploadAction(), [self, bin](bool upload) {
            if (self && upload && !self->session_.closed()) {
                self->session_.uploadFiles({QFile::encodeName(bin).toStdString()});
            }
        });
        return;
    }
    if (end.refusal.empty() && end.job.end == compose::ComposeJobResult::End::Stopped) {
        description_->setText(
            tr("Stopped: nothing was written; the files that were there before are as they were."));
        return;
    }
    const QString why = fromUtf8(end.refusal.empty() ? end.job.error : end.refusal);
    dialogs_.showMessage(boxParent(), tr("%1 was not made: %2").arg(localText(end.bin.filename()), why), {});
}

void ComposeDialog::showEvent(QShowEvent* event) {
    deviceTimer_->start();
    QDialog::showEvent(event);
    specChanged();
}

void ComposeDialog::hideEvent(QHideEvent* event) {
    // Nothing plays where nobody looks. A compose goes on without the dialog; its end box opens over
    // the window.
    deviceTimer_->stop();
    compositionTimer_->stop();
    live_->clear();
    prepared_ = false;
    QDialog::hideEvent(event);
}

} // namespace talveros::ui
