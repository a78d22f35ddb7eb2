#include "ui/main_window.h"

#include "host/host_texts.h"
#include "host/remote_commands.h"
#include "i18n/translated_text.h"
#include "ui/about_dialog.h"
#include "ui/app_resources.h"
#include "ui/button_tips.h"
#include "ui/close_question.h"
#include "ui/compose_dialog.h"
#include "ui/control_id.h"
#include "ui/decode_progress_window.h"
#include "ui/decode_queue_view.h"
#include "ui/dialog_service.h"
#include "ui/dialog_units.h"
#include "ui/dropped_files.h"
#include "ui/fan_text.h"
#include "ui/fan_view_player.h"
#include "ui/framed_group_box.h"
#include "ui/main_window_layout.h"
#include "ui/name_filters.h"
#include "ui/qt_decode_ui.h"
#include "ui/qt_host_ui.h"
#include "ui/qt_session_events.h"
#include "ui/qt_text.h"
#include "ui/qt_upload_ui.h"
#include "ui/recent_folders.h"
#include "ui/region_preview.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"
#include "ui/upload_end_box.h"
#include "ui/video_list_view.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

#include <algorithm>

namespace talveros {
namespace {

const ControlPlace& place(ControlId id) {
    for (const auto& control : mainWindowControls) {
        if (control.id == id) {
            return control;
        }
    }
    return mainWindowControls.front();
}

// .BIN files first: they are what a user previews.
constexpr std::string_view previewFileFilter =
    TALVEROS_TEXT("talveros", "Fan videos(*.BIN)|*.BIN|All files(*.*)|*.*|");

const CommandPlace* commandPlace(char letter) {
    for (const auto& command : commandButtons) {
        if (command.letter == letter) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace

MainWindow::MainWindow(MainWindowOptions options, WindowParts& parts, DialogService& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs), regionPreview_(new ui::RegionPreview(this)),
      decodeProgress_(new ui::DecodeProgressWindow(this)), decodeQueue_(new ui::DecodeQueueView(this)),
      background_(backgroundPicture()) {
    parts.build(*this, dialogs, *regionPreview_, *decodeProgress_, std::move(options.settings),
                std::move(options.session));
    hostUi_ = &parts.hostUi();
    uploadUi_ = &parts.uploadUi();
    decodeUi_ = &parts.decodeUi();
    events_ = &parts.events();
    session_ = &parts.session();
    setWindowTitle(i18n::translatedText(main_window::caption));
    setWindowIcon(appIcon());
    setFont(dialogFont());
    setAcceptDrops(true);
    buildControls();
    connectPorts();
    buildCloseQuestions();
    fitToScreen();
    session_->setDeviceType(options.deviceType);
    session_->start();
}

// The session and the adapters belong to the owner and outlive the window: the children go the
// ordinary way, after the session has stopped every worker.
MainWindow::~MainWindow() {
    shutDown();
}

QPushButton* MainWindow::addButton(ControlId id, const QString& caption, QRect where) {
    auto* button = newFittedPushButton(caption, *this);
    setControlId(*button, id);
    button->setGeometry(where);
    button->setAutoDefault(false);
    button->setToolTip(buttonToolTip(id));
    setCaptionSet(*button, buttonCaptions(id));
    buttons_[id] = button;
    return button;
}

void MainWindow::buildControls() {
    const DialogUnits units(font());
    // The design's size is the default; the window may be resized and maximised (the list takes the
    // room) and made smaller down to a size where every control still has its place.
    resize(units.size(main_window::widthUnits, main_window::heightUnits));
    setMinimumSize(units.size(main_window::minimumWidthUnits, main_window::minimumHeightUnits));
    const auto rectOf = [&](ControlId id) {
        const ControlPlace& control = place(id);
        return units.rect(control.x, control.y, control.width, control.height);
    };
    const auto addCommand = [&](char letter) {
        for (const RemoteCommand& command : remoteCommands()) {
            if (command.letter != letter) {
                continue;
            }
            const CommandPlace* at = commandPlace(letter);
            QPushButton* button = addButton(at->id, i18n::translatedText(command.caption),
                                            units.rect(at->x, at->y, at->width, at->height));
            connect(button, &QPushButton::clicked, this, [this, &command] {
                if (command.asksFirst()) {
                    askFirst(command);
                } else {
                    session_->sendCommand(command);
                }
            });
        }
    };
    const auto addWindowButton = [&](ControlId id) {
        return addButton(id, i18n::translatedText(place(id).caption), rectOf(id));
    };

    // Created in reading order, which is also the tab order.
    for (const char letter : {'h', 'd', 'c', 'e', 'g'}) {
        addCommand(letter);
    }
    statusLine_ = new QLabel(this);
    setControlId(*statusLine_, ControlId::statusLine);
    statusLine_->setGeometry(rectOf(ControlId::statusLine));
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(addWindowButton(ControlId::connectButton), &QPushButton::clicked, this,
            [this] { session_->onConnectButton(); });
    connect(addWindowButton(ControlId::disconnectButton), &QPushButton::clicked, this, [this] {
        session_->onDisconnectButton();
        showLink(); // not connected from now on: the caption says so at once
    });

    videoList_ = new VideoListView(session_->videoList(), this);
    setControlId(*videoList_, ControlId::videoList);
    videoList_->setGeometry(rectOf(ControlId::videoList));
    connect(videoList_, &VideoListView::cellClicked, this, &MainWindow::onListClick);

    addCommand('p');
    addCommand('q');
    connect(addWindowButton(ControlId::decodeButton), &QPushButton::clicked, this,
            [this] { session_->pressDecodeButton(); });
    connect(addWindowButton(ControlId::uploadButton), &QPushButton::clicked, this,
            [this] { session_->pressUploadButton(); });
    addCommand('a');
    connect(addWindowButton(ControlId::wifiButton), &QPushButton::clicked, this,
            [this] { session_->requestWifiSettings(); });
    for (const char letter : {'m', 'l', 'k', 'j'}) {
        addCommand(letter);
    }

    playTimeGroup_ = newFramedGroupBox(i18n::translatedText(place(ControlId::playTimeGroup).caption), *this);
    setControlId(*playTimeGroup_, ControlId::playTimeGroup);
    playTimeGroup_->setGeometry(rectOf(ControlId::playTimeGroup));
    playTimeLabel_ = new QLabel(i18n::translatedText(place(ControlId::playTimeLabel).caption), this);
    setControlId(*playTimeLabel_, ControlId::playTimeLabel);
    playTimeEdit_ = new QLineEdit(this);
    setControlId(*playTimeEdit_, ControlId::playTimeEdit);
    playTimeEdit_->setAcceptDrops(false); // a file dropped there is for the window
    playTimeEdit_->setGeometry(rectOf(ControlId::playTimeEdit));
    connect(playTimeEdit_, &QLineEdit::textChanged, this, &MainWindow::onPlayTimeChanged);
    connect(addWindowButton(ControlId::applyButton), &QPushButton::clicked, this, &MainWindow::onApply);

    layOutControls();

    // Over the list, at its size: the canvas the job draws is as large as the list.
    regionPreview_->hide();
    regionPreview_->placeOver(videoList_);
    decodeProgress_->placeOver(videoList_);
    decodeQueue_->placeOver(videoList_);
    // A hidden widget hears of its size only when shown; the job draws its first canvas before that.
    QResizeEvent placed(regionPreview_->size(), QSize());
    QCoreApplication::sendEvent(regionPreview_, &placed);

    windowMenu_ = new QMenu(this);
    connect(windowMenu_->addAction(i18n::translatedText(ui_text::aboutMenuEntry)), &QAction::triggered, this,
            &MainWindow::showAbout);
    connect(windowMenu_->addAction(tr("Compose from pictures...")), &QAction::triggered, this,
            [this] { openCompose({}); });
    connect(windowMenu_->addAction(tr("Preview on fan...")), &QAction::triggered, this,
            &MainWindow::choosePreviewOnFan);
    // The keys of a window menu, for a window system that has no menu of the application's own:
    // Alt+Space opens it at the window's corner, Shift+F10 (like the Menu key) at the focused control.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this), &QShortcut::activated, this,
            [this] { windowMenu_->popup(mapToGlobal(QPoint(0, 0))); });
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated, this,
            &MainWindow::popUpMenuAtFocus);
}

void MainWindow::layOutControls() {
    const DialogUnits units(font());
    const QSize client = size();
    for (const auto& [id, button] : buttons_) {
        button->setGeometry(controlPlace(id, units, client));
    }
    statusLine_->setGeometry(controlPlace(ControlId::statusLine, units, client));
    videoList_->setGeometry(controlPlace(ControlId::videoList, units, client));
    playTimeGroup_->setGeometry(controlPlace(ControlId::playTimeGroup, units, client));
    playTimeEdit_->setGeometry(controlPlace(ControlId::playTimeEdit, units, client));
    // A sans wider than the one the window was drawn for would cut the caption's last letters: it
    // may then reach as far as the edit beside it.
    QRect labelPlace = controlPlace(ControlId::playTimeLabel, units, client);
    const int captionWidth = playTimeLabel_->fontMetrics().horizontalAdvance(playTimeLabel_->text());
    if (captionWidth > labelPlace.width()) {
        labelPlace.setWidth(std::min(captionWidth, playTimeEdit_->geometry().left() - labelPlace.left() - 1));
    }
    playTimeLabel_->setGeometry(labelPlace);
    // The queue lies over the list at its size (the region preview follows the list by itself).
    decodeQueue_->placeOver(videoList_);
}

QRect MainWindow::fittedGeometry(QSize design, QRect available, QMargins frame) {
    const QSize room = available.size().shrunkBy(frame);
    const QSize client = openingSize(design, QSize(), room);
    const QSize outer = client.grownBy(frame);
    // Centred in the available area; a window as large as the area starts at its top left.
    const QPoint outerTopLeft =
        available.topLeft() + QPoint(std::max(0, (available.width() - outer.width()) / 2),
                                     std::max(0, (available.height() - outer.height()) / 2));
    return {outerTopLeft + QPoint(frame.left(), frame.top()), client};
}

void MainWindow::fitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Before the window manager has framed the window its frame is not known: a title bar of two
    // lines of the window's font and a thin border are kept free.
    QMargins frame(4, 2 * fontMetrics().height(), 4, 4);
    if (const QRect outer = frameGeometry(); outer.size() != size()) {
        frame = QMargins(geometry().left() - outer.left(), geometry().top() - outer.top(),
                         outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
    }
    const DialogUnits units(font());
    const QRect fitted = fittedGeometry(units.size(main_window::widthUnits, main_window::heightUnits),
                                        screen->availableGeometry(), frame);
    // The window's smallest size gives way to a screen smaller still.
    setMinimumSize(minimumSize().boundedTo(fitted.size()));
    resize(fitted.size());
    move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (videoList_ != nullptr) {
        layOutControls();
    }
}

void MainWindow::connectPorts() {
    connect(events_, &QtSessionEvents::linkEvent, this, &MainWindow::showLink);
    connect(events_, &QtSessionEvents::listReport, this, &MainWindow::showLink);
    connect(uploadUi_, &QtUploadUi::storyChanged, this, [this](const QString& story) {
        uploadStory_ = story;
        showStatusLine();
    });
    // A child of the window: the end of every batch and the link-loss notice meanwhile.
    new UploadEndBox(*this, dialogs_, *session_, *hostUi_, *uploadUi_, *events_);
    // While a decode writes its file the status line says how far it is, as its progress window
    // does (which the user may have closed or moved away).
    decodeProgress_->setProgressListener([this](const QString& progress) {
        decodeStatus_ = progress.isEmpty() ? QString() : tr("Decoding: %1").arg(progress);
        showStatusLine();
    });
    regionPreview_->setCancel([this] {
        if (!closed_ && session_->decodeState() == DecodeState::selectingRegion) {
            session_->stopDecode(); // the job ends as cancelled, before any file is written
        }
    });
    decodeQueue_->setStopQuestion([this](const QString& question, std::function<void(bool)> answer) {
        dialogs_.askBetween(this, question, tr("Stop all"), tr("Keep decoding"), std::move(answer));
    });
    connect(uploadUi_, &QtUploadUi::captionChanged, this,
            [this](const QString& caption) { onCaption(ControlId::uploadButton, caption); });
    connect(decodeUi_, &QtDecodeUi::captionChanged, this,
            [this](const QString& caption) { onCaption(ControlId::decodeButton, caption); });
    connect(events_, &QtSessionEvents::decodeState, this, &MainWindow::onDecodeState);
    connect(events_, &QtSessionEvents::workerFinished, this, [this](SessionWorker worker) {
        if (worker == SessionWorker::decode || worker == SessionWorker::decodeBatch) {
            followEndingDecodeJob();
        }
    });
    connect(decodeUi_, &QtDecodeUi::previewStarted, this, [this] {
        // A canvas still on its way when the region was confirmed shows nothing.
        if (closed_ || session_->decodeState() != DecodeState::selectingRegion) {
            return;
        }
        regionPreview_->show();
        regionPreview_->raise();
    });
    connect(decodeUi_, &QtDecodeUi::severalVideosChosen, this, [this](const QStringList& videos) {
        std::vector<std::filesystem::path> paths;
        for (const QString& video : videos) {
            paths.emplace_back(QFile::encodeName(video).toStdString());
        }
        // The job that asked is ending as if none was chosen; it may not have gone idle yet.
        session_->stopDecode();
        startDecodeQueue(std::move(paths));
    });
    connect(decodeQueue_, &ui::DecodeQueueView::ended, this, &MainWindow::onQueueEnded);
    connect(decodeUi_, &QtDecodeUi::previewOnFanRequested, this, [this](const QString& bin, int deviceType) {
        previewOnFan(bin, static_cast<std::uint8_t>(deviceType));
    });
    connect(decodeUi_, &QtDecodeUi::uploadRequested, this, [this](const QString& bin) {
        if (!closed_) {
            session_->uploadFiles({QFile::encodeName(bin).toStdString()});
        }
    });
}

// What was already on its way to the window when it closed is dropped: its other windows are gone.
void MainWindow::onCaption(ControlId controlId, const QString& caption) {
    if (closed_) {
        return;
    }
    if (const auto button = buttons_.find(controlId); button != buttons_.end()) {
        button->second->setText(caption);
    }
}

void MainWindow::showStatusLine() {
    // An upload's story holds the row while it runs, then a decode's progress; the fan's state
    // comes back after them.
    if (!closed_) {
        statusLine_->setText(!uploadStory_.isEmpty()    ? uploadStory_
                             : !decodeStatus_.isEmpty() ? decodeStatus_
                                                        : deviceStatus_);
    }
}

void MainWindow::showLink() {
    if (closed_) {
        return;
    }
    const HostState& state = session_->state();
    onCaption(ControlId::connectButton,
              translatedCaption(state.connected ? ui_text::captionConnected : ui_text::captionUnconnected));
    deviceStatus_ = translatedStatusLine(state.statusLine());
    showStatusLine();
}

void MainWindow::onDecodeState(DecodeState state) {
    if (closed_) {
        return;
    }
    if (state == DecodeState::selectingRegion) {
        // A job starts choosing its region: the preview appears with its first canvas.
        regionPreview_->clear();
        decodeUi_->rearmPreview();
    } else {
        regionPreview_->hide();
    }
    if (state == DecodeState::idle) {
        decodeProgress_->reset();
        followEndingDecodeJob();
    }
}

void MainWindow::followEndingDecodeJob() {
    // A press stops a job that runs, or starts one when the session would take it.
    const bool pressable =
        !closed_ && (session_->decodeState() != DecodeState::idle || session_->canDecode());
    buttons_.at(ControlId::decodeButton)->setEnabled(pressable && !queueAsking_);
}

void MainWindow::onPlayTimeChanged(const QString& text) {
    if (playTimeTooLong(text.toStdString())) {
        playTimeEdit_->clear();
        hostUi_->message(text::playTimeRange);
    }
}

void MainWindow::onApply() {
    const PlayTimeResult result = session_->applyPlayTime(playTimeEdit_->text().toStdString());
    if (result != PlayTimeResult::notSent) {
        playTimeEdit_->clear();
    }
}

void MainWindow::askFirst(const RemoteCommand& command) {
    // Without a connection nothing could be erased: the send says so at once.
    if (!session_->state().connected.load()) {
        session_->sendCommand(command);
        return;
    }
    QPointer<MainWindow> self(this);
    dialogs_.askToConfirm(this, i18n::translatedText(command.question), i18n::translatedText(command.confirm),
                          [self, &command](bool confirmed) {
                              if (self && !self->closed_ && confirmed) {
                                  self->session_->sendCommand(command);
                              }
                          });
}

namespace {

const QString askBeforeDeleteKey = QStringLiteral("questions/askBeforeDelete");

} // namespace

QString MainWindow::deleteQuestion(const QString& name) {
    return tr("Delete %1 from the fan's card?\n\nIt cannot be undone.").arg(name);
}

QString MainWindow::deleteConfirm() {
    return tr("Delete");
}

QString MainWindow::doNotAskAgain() {
    return tr("Do not ask again");
}

void MainWindow::onListClick(int row, int column) {
    const VideoList& list = session_->videoList();
    const bool deletes = column == column::remove && list.onClick(row, column, session_->state().connected);
    if (!deletes || !QSettings().value(askBeforeDeleteKey, true).toBool()) {
        session_->onListClick(row, column);
        return;
    }
    const auto rows = list.snapshot().rows;
    if (row >= static_cast<int>(rows.size())) {
        return; // the row went since the click was checked
    }
    // The fan's own bytes (CP936): the row of that name is the one deleted.
    const std::string name = rows[static_cast<std::size_t>(row)].cells[column::name];
    QPointer<MainWindow> self(this);
    dialogs_.askToConfirmWithOptOut(this, deleteQuestion(fanText(name)), deleteConfirm(), doNotAskAgain(),
                                    [self, row, name](bool confirmed, bool optedOut) {
                                        if (!self || self->closed_ || !confirmed) {
                                            return;
                                        }
                                        if (optedOut) {
                                            QSettings().setValue(askBeforeDeleteKey, false);
                                        }
                                        // The list may have changed while the question was open: the video
                                        // named goes, wherever it is now, and nothing when it has gone.
                                        const auto rows = self->session_->videoList().snapshot().rows;
                                        const auto named = [&](int at) {
                                            return at >= 0 && at < static_cast<int>(rows.size()) &&
                                                   rows[static_cast<std::size_t>(at)].cells[column::name] ==
                                                       name;
                                        };
                                        int at = named(row) ? row : -1;
                                        for (int i = 0; i < static_cast<int>(rows.size()) && at < 0; ++i) {
                                            at = named(i) ? i : -1;
                                        }
                                        if (at >= 0) {
                                            self->session_->onListClick(at, column::remove);
                                        }
                                    });
}

void MainWindow::showAbout() {
    if (closed_) {
        return;
    }
    auto* about = new AboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

FileQuestion MainWindow::previewFileQuestion() {
    return FileQuestion{tr("Please select the file to be previewed"), qtNameFilters(previewFileFilter), false,
                        recent_folders::folder(recent_folders::Kind::binFiles)};
}

void MainWindow::choosePreviewOnFan() {
    if (closed_) {
        return;
    }
    QPointer<MainWindow> self(this);
    recent_folders::chooseFiles(dialogs_, this, recent_folders::Kind::binFiles, previewFileQuestion(),
                                [self](std::optional<QStringList> files) {
                                    if (!self || !files || files->isEmpty()) {
                                        return;
                                    }
                                    self->previewOnFan(files->front(), self->session_->device().type);
                                });
}

ui::FanViewPlayer* MainWindow::fanViewPlayer() const {
    return fanPlayer_;
}

void MainWindow::previewOnFan(const QString& bin, std::uint8_t deviceType) {
    if (closed_) {
        return;
    }
    if (!fanPlayer_) {
        fanPlayer_ = new ui::FanViewPlayer(this);
    }
    QString error;
    if (!fanPlayer_->open(std::filesystem::path(QFile::encodeName(bin).toStdString()), deviceType, error)) {
        fanPlayer_->hide();
        dialogs_.showMessage(this, error, {});
        return;
    }
    fanPlayer_->show();
    fanPlayer_->raise();
    fanPlayer_->activateWindow();
    fanPlayer_->play();
}

ui::ComposeDialog* MainWindow::composeDialog() const {
    return composeDialog_;
}

void MainWindow::openCompose(const std::vector<std::filesystem::path>& pictures) {
    if (closed_) {
        return;
    }
    if (!composeDialog_) {
        composeDialog_ = new ui::ComposeDialog(*session_, dialogs_, this);
    }
    // The menu opens the form as it was left; pictures dropped start it over, or join an open one.
    if (!pictures.empty()) {
        if (composeDialog_->isVisible()) {
            composeDialog_->addPictures(pictures);
        } else {
            composeDialog_->startWith(pictures);
        }
    }
    composeDialog_->show();
    composeDialog_->raise();
    composeDialog_->activateWindow();
}

bool MainWindow::dropWanted(const DroppedFiles& dropped) const {
    if (closed_) {
        return false;
    }
    switch (dropped.action) {
    case DroppedFiles::Action::upload:
        return session_->canUpload();
    case DroppedFiles::Action::decode:
        return session_->canDecode() && !queueAsking_;
    case DroppedFiles::Action::compose:
        return true;
    case DroppedFiles::Action::none:
        break;
    }
    return false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && dropWanted(classifyDrop(event->mimeData()->urls()))) {
        event->acceptProposedAction();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && dropWanted(classifyDrop(event->mimeData()->urls()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    DroppedFiles dropped =
        event->mimeData()->hasUrls() ? classifyDrop(event->mimeData()->urls()) : DroppedFiles();
    if (!dropWanted(dropped)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (dropped.action == DroppedFiles::Action::upload) {
        session_->uploadFiles(std::move(dropped.files));
    } else if (dropped.action == DroppedFiles::Action::compose) {
        openCompose({dropped.files.begin(), dropped.files.end()});
    } else if (dropped.files.size() == 1) {
        session_->decodeFile(std::filesystem::path(dropped.files.front()));
    } else {
        startDecodeQueue({dropped.files.begin(), dropped.files.end()});
    }
}

void MainWindow::startDecodeQueue(std::vector<std::filesystem::path> videos) {
    // The single job that opened the file dialog may still be on its way out: it is idle already.
    if (closed_ || videos.empty() || queueAsking_ || session_->decodeBatchRunning() ||
        session_->decodeState() != DecodeState::idle) {
        return;
    }
    queueAsking_ = true;
    followEndingDecodeJob();
    DecodeOptions options;
    options.setFileName(tr("Names come from the files").toStdString());
    options.setNameFromFiles(true);
    QPointer<MainWindow> self(this);
    dialogs_.editDecodeOptions(this, options, [self, videos = std::move(videos)](DecodeOptions edited) {
        if (!self || self->closed_) {
            return;
        }
        self->queueAsking_ = false;
        if (const auto mode = edited.colourMode()) {
            DecodeBatchRequest request;
            request.sources = videos;
            request.mode = *mode;
            self->decodeQueue_->run(*self->session_, std::move(request));
        }
        self->followEndingDecodeJob();
    });
}

void MainWindow::onQueueEnded(const std::vector<DecodeBatchFile>& files) {
    followEndingDecodeJob();
    if (closed_) {
        return;
    }
    std::vector<std::string> made;
    QStringList madeLines;
    QStringList otherLines;
    for (const DecodeBatchFile& file : files) {
        const QString source = QFile::decodeName(QByteArray::fromStdString(file.source.filename().string()));
        if (file.end == DecodeBatchFile::End::Finished) {
            made.push_back(file.bin.string());
            madeLines << QStringLiteral("  ") +
                             QFile::decodeName(QByteArray::fromStdString(file.bin.filename().string()));
        } else {
            otherLines << QStringLiteral("  %1: %2").arg(source, ui::DecodeQueueView::endText(file));
        }
    }
    QString text = tr("%1 of %2 videos decoded.").arg(made.size()).arg(files.size());
    if (!madeLines.isEmpty()) {
        text +=
            QStringLiteral("\n\n") + tr("Made:") + QStringLiteral("\n") + madeLines.join(QLatin1Char('\n'));
    }
    if (!otherLines.isEmpty()) {
        text += QStringLiteral("\n\n") + tr("Not made:") + QStringLiteral("\n") +
                otherLines.join(QLatin1Char('\n'));
    }
    if (made.empty()) {
        dialogs_.showMessage(this, text, {});
        return;
    }
    QPointer<MainWindow> self(this);
    dialogs_.offerAction(this, text, queueUploadAction(),
                         [self, made = std::move(made)](bool upload) mutable {
                             if (self && !self->closed_ && upload) {
                                 self->session_->uploadFiles(std::move(made));
                             }
                         });
}

QString MainWindow::queueUploadAction() {
    return tr("Upload them");
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull()) {
        painter.fillRect(rect(), palette().window());
    } else {
        painter.drawTiledPixmap(rect(), background_);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && key == Qt::Key_Enter);
    // A key never ends the program: a stray Enter or Escape would drop a running upload. Enter
    // presses the focused button, applies the play time typed in its field, and is ignored
    // elsewhere; Escape only cancels the region preview. The close box, Alt+F4 and the window menu still
    // close.
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else if (focusWidget() == playTimeEdit_) {
            onApply();
        }
        return;
    }
    if (plain && key == Qt::Key_Escape) {
        // Over the region preview Escape is its Cancel.
        if (regionPreview_->isVisible()) {
            regionPreview_->cancel();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::reject() {}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        popUpMenuAtFocus();
    } else {
        windowMenu_->popup(event->globalPos());
    }
}

void MainWindow::popUpMenuAtFocus() {
    const QWidget* focus = focusWidget();
    const QWidget& at = focus != nullptr ? *focus : *this;
    windowMenu_->popup(at.mapToGlobal(at.rect().center()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !closed_ && quitQuestion_->holdBack()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainWindow::closeAsUser() {
    if (closed_ || !quitQuestion_->holdBack()) {
        close();
    }
}

void MainWindow::buildCloseQuestions() {
    const auto decoding = [this] { return session_->decodeState() == DecodeState::decoding; };
    const auto decodingAny = [this, decoding] { return decoding() || session_->decodeBatchRunning(); };
    quitQuestion_ = std::make_unique<ui::CloseQuestion>(
        *this, dialogs_,
        [this, decodingAny] {
            return ui::quitQuestion(session_->state().upload.sendingFiles, decodingAny(),
                                    session_->composeRunning());
        },
        [this] { close(); });
    stopDecodingQuestion_ = std::make_unique<ui::CloseQuestion>(
        *decodeProgress_, dialogs_,
        [decoding] { return decoding() ? std::optional(ui::stopDecodingQuestion()) : std::nullopt; },
        [this, decoding] {
            if (decoding()) {
                session_->pressDecodeButton(); // as "Stop decoding" on the decode button
            }
        });
    decodeProgress_->setUserCloseCheck([this] { return !stopDecodingQuestion_->holdBack(); });
}

void MainWindow::shutDown() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // First the session: it releases every worker waiting on a box or a dialog, stops the queue's
    // jobs (their temporaries go) and joins them all, so nothing is left that could wait on the
    // window or draw in it. Then the windows that were open for them.
    session_->close();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            child->hide();
            if (child != decodeProgress_ && child != windowMenu_) {
                child->deleteLater();
            }
        }
    }
    emit windowClosed();
}

} // namespace talveros
