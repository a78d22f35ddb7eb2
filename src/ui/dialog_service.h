#pragma once
// The side of the window that asks the user and waits for the answer: message boxes, the Wi-Fi
// settings dialog, the file dialogs and the decode options dialog. Every call runs on the UI thread,
// shows its window without a nested event loop and returns at once; the answer comes later through
// `done`, exactly once, or never when the window goes away first. The adapters of the ports wait for
// these answers; tests put a double here that answers in code.
#include "decode/decode_options.h"
#include "i18n/translated_text.h"
#include "protocol/wifi_settings.h"
#include "ui/ui_texts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace talveros {

// An open-file dialog: its title, its filters as Qt writes them ("Text (*.txt)"), whether several
// files may be chosen, and the folder it opens in (empty: the dialog's own choice).
struct FileQuestion {
    QString title;
    QStringList filters;
    bool multiple = false;
    QString directory;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // A message box with an OK button over `parent`; `done` runs once it is dismissed.
    virtual void showMessage(QWidget* parent, const QString& text, std::function<void()> done) = 0;

    // Closes every box with this text that showMessage() opened over `parent` and that is still
    // open, as OK would (its `done` runs).
    virtual void withdrawMessage(QWidget* parent, const QString& text) = 0;

    // The same box with a second button, `action`, beside OK; `done` gets true when that button
    // closed it, false for OK, Escape or the close box.
    virtual void offerAction(QWidget* parent, const QString& text, const QString& action,
                             std::function<void(bool)> done) = 0;
    // The same box with several buttons beside OK, in this order; `done` gets the index of the one
    // that closed it, or -1 for OK, Escape or the close box.
    virtual void offerActions(QWidget* parent, const QString& text, const QStringList& actions,
                              std::function<void(int)> done) = 0;
    // A question as askToConfirm's with a check box `optOut` ("Do not ask again") under the text;
    // `done` gets whether `confirm` closed it and whether the box was ticked then (a cancel never
    // counts as ticked).
    virtual void askToConfirmWithOptOut(QWidget* parent, const QString& text, const QString& confirm,
                                        const QString& optOut, std::function<void(bool, bool)> done) = 0;

    // offerAction's box with its `action` button shown only while it can do something (`shown` at
    // first; showHeldAction changes it while the box is open). withdrawMessage leaves it open. A
    // service that cannot change an open box offers the action only when it is shown at first.
    virtual void offerHeldAction(QWidget* parent, const QString& text, const QString& action, bool shown,
                                 std::function<void(bool)> done) {
        if (shown) {
            offerAction(parent, text, action, std::move(done));
        } else {
            showMessage(parent, text, [done = std::move(done)] { done(false); });
        }
    }
    // Shows or hides the action button of the open boxes of offerHeldAction with this text.
    virtual void showHeldAction(QWidget* parent, const QString& text, bool shown) {
        static_cast<void>(parent);
        static_cast<void>(text);
        static_cast<void>(shown);
    }

    // A question before something that cannot be undone: `text` with a button `confirm` and a
    // "Cancel" button, which is the default and what Escape and the close box mean; `done` gets true
    // only when `confirm` closed it.
    void askToConfirm(QWidget* parent, const QString& text, const QString& confirm,
                      std::function<void(bool)> done) {
        askBetween(parent, text, confirm, i18n::translatedText(ui_text::questionCancel), std::move(done));
    }

    // The Wi-Fi settings dialog for a fan whose current password is `currentPassword` (CP936 bytes):
    // the new settings (CP936 bytes) after a successful Apply, nullopt when cancelled.
    virtual void runWifiDialog(QWidget* parent, const std::string& currentPassword,
                               std::function<void(std::optional<WifiSettings>)> done) = 0;

    // The chosen files (full local paths), or nullopt when none was confirmed.
    virtual void chooseFiles(QWidget* parent, const FileQuestion& question,
                             std::function<void(std::optional<QStringList>)> done) = 0;

    // The decode options dialog, started from `options`; `done` gets them as the dialog left them
    // (no colour mode when it was closed without one).
    virtual void editDecodeOptions(QWidget* parent, const DecodeOptions& options,
                                   std::function<void(DecodeOptions)> done) = 0;

    // A question with two answers: `text` with the buttons `act` and `keep`; `keep` is the default
    // and what Escape and the close box mean. `done` gets true only when `act` closed it.
    virtual void askBetween(QWidget* parent, const QString& text, const QString& act, const QString& keep,
                            std::function<void(bool)> done) = 0;
};

} // namespace talveros
