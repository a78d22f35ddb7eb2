#pragma once
// "Compose from pictures...": one dialog that makes a fan video from pictures and a line of text, as
// `talveros-cli compose` does and with the same composer and compose job. At the left the layers: the
// pictures (added, removed, reordered; each turning, breathing in size, fitted or filling the
// circle, or all of them one after another as a slideshow with cross-fades), a text line (font,
// size, colour, outline, round the ring, scrolling across or fixed), then the length, a sound, the
// colour mode and the file to write (beside the first picture unless the user says where). At the
// right the live "On the fan" view plays the video as the fan of the type in force will show it.
// A composition the composer refuses shows its reason under the layers and Compose stays disabled.
//
// Compose has the session make the video on a worker of its own (HostSession::startCompose): the
// dialog shows its progress, Stop ends it (nothing is written, earlier files stay), and once the
// file is in place a box says so and offers to upload it. Closing the dialog leaves a compose running;
// closing the window ends it.
#include "compose/composition.h"
#include "session/compose_request.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace talveros {
class DialogService;
class HostSession;
} // namespace talveros

namespace talveros::ui {

class ComposeLiveView;

class ComposeDialog final : public QDialog {
    Q_OBJECT
public:
    // `session` and `dialogs` outlive the dialog (the window's).
    ComposeDialog(HostSession& session, DialogService& dialogs, QWidget* parent);
    ~ComposeDialog() override;

    // Starts over with these pictures: one is a picture layer, several a slideshow; the file to write
    // goes beside the first. While a compose runs the form is kept and the pictures are added.
    void startWith(const std::vector<std::filesystem::path>& pictures);
    void addPictures(const std::vector<std::filesystem::path>& pictures);

    // What the form asks for now (the fan type is the session's when the compose starts), and why
    // it cannot be made (the composer's refusal, or the output's), empty when it can.
    ComposeRequest request() const;
    QString refusal() const;
    bool composing() const { return reports_ != nullptr; }

    // The controls, for the keyboard and tests.
    QListWidget& pictureList() const { return *pictures_; }
    QCheckBox& slideshow() const { return *slideshow_; }
    QDoubleSpinBox& each() const { return *each_; }
    QDoubleSpinBox& fade() const { return *fade_; }
    QDoubleSpinBox& spin() const { return *spin_; }
    QCheckBox& pulse() const { return *pulse_; }
    QGroupBox& textGroup() const { return *textGroup_; }
    QLineEdit& text() const { return *text_; }
    QComboBox& fontFamily() const;
    QSpinBox& textSize() const { return *size_; }
    QComboBox& placement() const { return *placement_; }
    QDoubleSpinBox& seconds() const { return *seconds_; }
    QLineEdit& output() const { return *output_; }
    QComboBox& mode() const { return *mode_; }
    QLabel& reasonLabel() const { return *reason_; }
    QProgressBar& progress() const { return *progress_; }
    QPushButton& composeButton() const { return *compose_; }
    QPushButton& closeButton() const { return *close_; }
    ComposeLiveView& liveView() const { return *live_; }

    // Starts the compose (as the Compose button); false when it cannot start now.
    bool compose();
    // Stops the running compose (as the Stop button).
    void stop();

    // The box a finished compose opens, and its button that uploads the file.
    static QString madeText(const ComposeEnd& end);
    static QString uploadAction();
    static QString windowTitleText();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Reports;

    // What a picture does: its own turning, breathing and fit (the slideshow's, for a slideshow).
    struct Motion {
        double spin = 0.0;
        bool pulse = false;
        double pulseScale = 1.2;
        double pulsePeriod = 2.0;
        compose::Fit fit = compose::Fit::Fit;
    };
    struct Picture {
        std::filesystem::path path;
        Motion motion;
    };

    void build();
    QWidget* buildPictures();
    QWidget* buildText();
    QWidget* buildVideo();
    // The motion controls edit the selected picture's motion, or the slideshow's.
    Motion* editedMotion();
    void showMotion();
    void storeMotion();
    void showPictureRows(int selected);
    void moveSelected(int by);
    void chooseColour();
    void chooseAudio();
    void chooseOutput();
    void choosePictures();
    void followDefaultOutput();
    // Something the composition depends on changed: the view is given the new composition soon (edits are
    // folded).
    void specChanged();
    void updateComposition();
    void onPrepared(std::uint64_t generation, const QString& refusal, const QString& description);
    void updateButtons();
    // Why the output or the sound cannot be used, empty when they can.
    QString fileRefusal() const;
    void onProgress(std::int64_t done, std::int64_t total);
    void onEnded(const ComposeEnd& end);
    QWidget* boxParent();

    HostSession& session_;
    DialogService& dialogs_;

    std::vector<Picture> rows_;
    Motion slideshowMotion_;
    QListWidget* pictures_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QCheckBox* slideshow_;
    QDoubleSpinBox* each_;
    QDoubleSpinBox* fade_;
    QGroupBox* motionGroup_;
    QDoubleSpinBox* spin_;
    QCheckBox* pulse_;
    QDoubleSpinBox* pulseScale_;
    QDoubleSpinBox* pulsePeriod_;
    QComboBox* fit_;

    QGroupBox* textGroup_;
    QLineEdit* text_;
    QFontComboBox* font_;
    QSpinBox* size_;
    QPushButton* colourButton_;
    QColor colour_{255, 255, 255};
    QDoubleSpinBox* outline_;
    QComboBox* placement_;
    QDoubleSpinBox* scrollSpeed_;
    QSpinBox* atX_;
    QSpinBox* atY_;
    QDoubleSpinBox* textSpin_;

    QDoubleSpinBox* seconds_;
    QLineEdit* audio_;
    QComboBox* mode_;
    QLineEdit* output_;
    bool outputChosen_ = false; // the user said where: the first picture no longer decides

    ComposeLiveView* live_;
    QLabel* description_;
    QLabel* reason_;
    QProgressBar* progress_;
    QPushButton* compose_;
    QPushButton* close_;
    QTimer* compositionTimer_;
    QTimer* deviceTimer_;

    std::uint64_t generation_ = 0; // the composition shown last, and what it was made of
    ComposeRequest shown_;
    std::uint64_t shownType_ = 0;      // the type in force when it was (+1; 0 before the first)
    bool prepared_ = false;            // the view has prepared the composition of generation_
    QString composerRefusal_;          // its refusal
    std::shared_ptr<Reports> reports_; // while a compose runs
};

} // namespace talveros::ui
