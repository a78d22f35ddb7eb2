#pragma once
// The program's main window: the status line, the video list, the remote-control buttons, the
// picture play-time group, Connect and Disconnect, Decode and Upload, over the tiled background
// picture. It owns the HostSession (the state, the connection and every worker) and the adapters
// through which the workers reach the user, and routes each control to the session. Files dropped
// on it are uploaded (.BIN), decoded (a video) or composed (pictures); its context menu and a
// finished decode open the fan-view player, and its menu the compose dialog. It opens at the design's
// size, or smaller to fit the screen, and may be resized and maximised: the list takes the room
// (main_window_layout.h). Closing it (close box, Alt+F4, the window manager; never a key such as Enter
// or Escape) closes the session first, which releases and joins every worker, then the widgets.
#include "session/host_session.h"
#include "ui/control_id.h"
#include "ui/dialog_service.h"
#include "ui/window_parts.h"

#include <QDialog>
#include <QMargins>
#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QGroupBox;

namespace talveros {

namespace ui {
class CloseQuestion;
class ComposeDialog;
class DecodeProgressWindow;
class DecodeQueueView;
class FanViewPlayer;
class RegionPreview;
} // namespace ui

struct DroppedFiles;
struct RemoteCommand;

class DialogService;
class QtDecodeUi;
class QtHostUi;
class QtSessionEvents;
class QtUploadUi;
class VideoListView;

struct MainWindowOptions {
    HostSettings settings = HostSettings::fromEnvironment();
    std::uint8_t deviceType = 0; // a listed type, chosen before the window opens
    SessionOptions session;
};

class MainWindow final : public QDialog {
    Q_OBJECT
public:
    // Builds the window and `parts` (which must outlive the window) and starts the session (the
    // connection thread starts connecting at once). `dialogs` shows the boxes and dialogs and must
    // outlive the window too.
    MainWindow(MainWindowOptions options, WindowParts& parts, DialogService& dialogs,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    HostSession& session() { return *session_; }
    VideoListView& videoList() { return *videoList_; }
    // The decode job's region preview (over the list) and its progress window.
    ui::RegionPreview& regionPreview() { return *regionPreview_; }
    ui::DecodeProgressWindow& decodeProgressWindow() { return *decodeProgress_; }
    // The queue of several videos decoded with one set of options (over the list while it runs).
    ui::DecodeQueueView& decodeQueue() { return *decodeQueue_; }
    // Several videos chosen or dropped: the options dialog once (the mode; names come from the
    // files), then the queue, each video with the default circle. Nothing while a decode runs.
    void startDecodeQueue(std::vector<std::filesystem::path> videos);
    // The button of the queue's closing box that uploads the files it made.
    static QString queueUploadAction();
    // The context menu of the window (its about entry); public so the keyboard and tests reach it.
    QMenu& windowMenu() { return *windowMenu_; }
    // Opens the about box (window-modal, no nested loop).
    void showAbout();

    // Plays `bin` (a local path) in the fan-view player as a fan of `deviceType` shows it: the player
    // opens (or comes to the front) and starts playing; a file it cannot play is said in a message.
    void previewOnFan(const QString& bin, std::uint8_t deviceType);
    // The context menu's "Preview on fan...": asks for a .BIN file and previews it for the fan model
    // in force.
    void choosePreviewOnFan();
    // The player once it has been opened (nullptr before).
    ui::FanViewPlayer* fanViewPlayer() const;
    // The file dialog of "Preview on fan...".
    static FileQuestion previewFileQuestion();

    // Where the window opens for a screen whose available area is `available`, with a window frame
    // of `frame` around it: its client area at the design's size `design`, or as much of it as fits,
    // centred. The client rectangle.
    static QRect fittedGeometry(QSize design, QRect available, QMargins frame);

    // The question before a video is deleted from the card (its name), its button and its check box.
    static QString deleteQuestion(const QString& name);
    static QString deleteConfirm();
    static QString doNotAskAgain();

    // "Compose from pictures..." in the menu (no pictures: the dialog as it was left) or pictures
    // dropped (the dialog starts over with them, or adds them when it is open): the compose dialog
    // opens or comes to the front.
    void openCompose(const std::vector<std::filesystem::path>& pictures);
    // The compose dialog once it has been opened (nullptr before).
    ui::ComposeDialog* composeDialog() const;

    // Closing is done: the session is closed and every child window is gone.
    bool closed() const { return closed_; }
    // The user's close (the close box, the window manager's, as a spontaneous close event is): while
    // files are being uploaded or a video decoded it asks first whether to stop and quit. close()
    // from the program ends at once.
    void closeAsUser();

signals:
    // After the session has closed and the window is hidden; the program ends here.
    void windowClosed();

public slots:
    // Escape leaves the window open: only a close request ends it.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    // Places every control for the window's size (main_window_layout.h).
    void layOutControls();
    // The opening size and place: the design's size, within the screen's available area.
    void fitToScreen();
    QPushButton* addButton(ControlId id, const QString& caption, QRect place);
    void connectPorts();
    void onCaption(ControlId controlId, const QString& caption);
    // The connect button's caption and the status line, as the session has them now.
    void showLink();
    void onDecodeState(DecodeState state);
    // The host's status text, an upload's story while a batch runs, or the decode's progress while
    // a decode writes its file.
    void showStatusLine();
    // The decode button stays disabled from a job's end until its thread is gone (its last message
    // dismissed), since no new job can start before: it never looks pressed without effect.
    void followEndingDecodeJob();
    // Whether a drop of these files would start something now.
    bool dropWanted(const DroppedFiles& dropped) const;
    // The queue's closing box: what was made and what was not, with an offer to upload what was made.
    void onQueueEnded(const std::vector<DecodeBatchFile>& files);
    // A command that asks first ("Format Disk" erases every file on the card): sent only once the
    // user confirms its question.
    void askFirst(const RemoteCommand& command);
    // A click in the list: "Delete" asks first (unless the user said not to ask again), then deletes
    // the video of that name.
    void onListClick(int row, int column);
    void onPlayTimeChanged(const QString& text);
    void popUpMenuAtFocus();
    void onApply();
    void shutDown();
    void buildCloseQuestions();

    DialogService& dialogs_;
    // The decode job draws into these from its thread, so they exist before the session is built,
    // and go only after the window has closed the session.
    ui::RegionPreview* regionPreview_;
    ui::DecodeProgressWindow* decodeProgress_;
    ui::DecodeQueueView* decodeQueue_;
    bool queueAsking_ = false; // its options dialog is open
    // Parts of the owner's WindowParts, which outlives the window.
    QtHostUi* hostUi_;
    QtUploadUi* uploadUi_;
    QtDecodeUi* decodeUi_;
    QtSessionEvents* events_;
    HostSession* session_;

    QPixmap background_;
    QLabel* statusLine_ = nullptr;
    // The status row shows the fan's state, and an upload's story while a batch runs.
    QString deviceStatus_;
    QString uploadStory_;
    QString decodeStatus_;
    VideoListView* videoList_ = nullptr;
    std::map<ControlId, QPushButton*> buttons_;
    QGroupBox* playTimeGroup_ = nullptr;
    QLineEdit* playTimeEdit_ = nullptr;
    QLabel* playTimeLabel_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QPointer<ui::FanViewPlayer> fanPlayer_;
    QPointer<ui::ComposeDialog> composeDialog_;
    std::unique_ptr<ui::CloseQuestion> quitQuestion_;
    std::unique_ptr<ui::CloseQuestion> stopDecodingQuestion_; // the progress window's close
    bool closed_ = false;
};

} // namespace talveros
