#pragma once
// The user, played in code: a DialogService that records every box and dialog the window opens and lets
// the test answer each one when it likes (or at once, when told to), in any order. Runs on the UI
// thread like the real one.
#include "ui/dialog_service.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talveros::test {

class DialogServiceDouble final : public DialogService {
public:
    struct Message {
        QString text;
        std::function<void()> done; // OK
        QString action;             // the second button's caption; empty for a plain box
        std::function<void()> act;  // that button
        bool actionHidden = false;  // a held action not shown now (offerHeldAction)
        // The buttons after the second, of a box with several (offerActions), by caption.
        std::vector<std::pair<QString, std::function<void()>>> moreActions;
    };
    struct OptOutQuestion {
        QString text;
        QString confirm;
        QString optOut;
        std::function<void(bool, bool)> done; // confirmed, ticked
    };
    struct WifiRequest {
        std::string currentPassword;
        std::function<void(std::optional<WifiSettings>)> done;
    };
    struct FileRequest {
        FileQuestion question;
        std::function<void(std::optional<QStringList>)> done;
    };
    struct OptionsRequest {
        DecodeOptions options;
        std::function<void(DecodeOptions)> done;
    };

    // Every message ever shown, in order, answered or not.
    QStringList shownMessages;
    // The ones not answered yet, oldest first.
    std::deque<Message> openMessages;
    std::deque<WifiRequest> wifiRequests;
    std::deque<FileRequest> fileRequests;
    std::deque<OptionsRequest> optionsRequests;
    std::deque<OptOutQuestion> optOutQuestions;

    // Answer every message as soon as it is shown.
    bool dismissAtOnce = false;

    void showMessage(QWidget*, const QString& text, std::function<void()> done) override {
        shownMessages.append(text);
        if (dismissAtOnce) {
            done();
        } else {
            openMessages.push_back({text, std::move(done), {}, {}, false, {}});
        }
    }
    // Boxes closed by the window itself, not by the user.
    QStringList withdrawnMessages;
    void withdrawMessage(QWidget*, const QString& text) override {
        for (auto it = openMessages.begin(); it != openMessages.end();) {
            if (it->text == text && !it->act) {
                auto done = std::move(it->done);
                it = openMessages.erase(it);
                withdrawnMessages.append(text);
                done();
            } else {
                ++it;
            }
        }
    }
    void offerAction(QWidget*, const QString& text, const QString& action,
                     std::function<void(bool)> done) override {
        shownMessages.append(text);
        if (dismissAtOnce) {
            done(false);
        } else {
            openMessages.push_back(
                {text, [done] { done(false); }, action, [done] { done(true); }, false, {}});
        }
    }
    void offerHeldAction(QWidget*, const QString& text, const QString& action, bool shown,
                         std::function<void(bool)> done) override {
        shownMessages.append(text);
        if (dismissAtOnce) {
            done(false);
        } else {
            openMessages.push_back(
                {text, [done] { done(false); }, action, [done] { done(true); }, !shown, {}});
        }
    }
    void showHeldAction(QWidget*, const QString& text, bool shown) override {
        for (auto& message : openMessages) {
            if (message.text == text && message.act) {
                message.actionHidden = !shown;
            }
        }
    }
    void offerActions(QWidget*, const QString& text, const QStringList& actions,
                      std::function<void(int)> done) override {
        shownMessages.append(text);
        if (dismissAtOnce || actions.isEmpty()) {
            done(-1);
            return;
        }
        Message message{text, [done] { done(-1); }, actions.front(), [done] { done(0); }, false, {}};
        for (int i = 1; i < actions.size(); ++i) {
            message.moreActions.emplace_back(actions[i], [done, i] { done(i); });
        }
        openMessages.push_back(std::move(message));
    }
    void askToConfirmWithOptOut(QWidget*, const QString& text, const QString& confirm, const QString& optOut,
                                std::function<void(bool, bool)> done) override {
        optOutQuestions.push_back({text, confirm, optOut, std::move(done)});
    }
    void runWifiDialog(QWidget*, const std::string& currentPassword,
                       std::function<void(std::optional<WifiSettings>)> done) override {
        wifiRequests.push_back({currentPassword, std::move(done)});
    }
    void chooseFiles(QWidget*, const FileQuestion& question,
                     std::function<void(std::optional<QStringList>)> done) override {
        fileRequests.push_back({question, std::move(done)});
    }
    void editDecodeOptions(QWidget*, const DecodeOptions& options,
                           std::function<void(DecodeOptions)> done) override {
        optionsRequests.push_back({options, std::move(done)});
    }
    // A question is an open message too: act() gives its first answer, dismiss() its second (the
    // default). Its buttons are kept in `questionButtons`, by text.
    std::map<QString, std::pair<QString, QString>> questionButtons;
    void askBetween(QWidget*, const QString& text, const QString& act, const QString& keep,
                    std::function<void(bool)> done) override {
        questionButtons[text] = {act, keep};
        offerAction(nullptr, text, act, std::move(done));
    }

    // Dismisses the open message with this text (the oldest, when several); false when none is open.
    bool dismiss(const QString& text) {
        for (auto it = openMessages.begin(); it != openMessages.end(); ++it) {
            if (it->text == text) {
                auto done = std::move(it->done);
                openMessages.erase(it);
                done();
                return true;
            }
        }
        return false;
    }
    // Presses the second button of the open box with this text; false when there is none (or it is
    // a held action not shown now).
    bool act(const QString& text) {
        for (auto it = openMessages.begin(); it != openMessages.end(); ++it) {
            if (it->text == text && it->act && !it->actionHidden) {
                auto act = std::move(it->act);
                openMessages.erase(it);
                act();
                return true;
            }
        }
        return false;
    }
    // Presses the button `action` of the open box with this text (the second or a later one); false
    // when there is none.
    bool act(const QString& text, const QString& action) {
        for (auto it = openMessages.begin(); it != openMessages.end(); ++it) {
            if (it->text != text) {
                continue;
            }
            std::function<void()> press;
            if (it->action == action) {
                press = std::move(it->act);
            }
            for (auto& [caption, more] : it->moreActions) {
                if (!press && caption == action) {
                    press = std::move(more);
                }
            }
            if (press) {
                openMessages.erase(it);
                press();
                return true;
            }
        }
        return false;
    }
    // The captions of the open box's buttons after OK, in order.
    QStringList actionsOf(const QString& text) const {
        QStringList captions;
        if (const Message* message = openMessage(text)) {
            if (!message->action.isEmpty()) {
                captions << message->action;
            }
            for (const auto& more : message->moreActions) {
                captions << more.first;
            }
        }
        return captions;
    }
    // The open box with this text, or nullptr.
    const Message* openMessage(const QString& text) const {
        for (const auto& message : openMessages) {
            if (message.text == text) {
                return &message;
            }
        }
        return nullptr;
    }
    void dismissAll() {
        while (!openMessages.empty()) {
            auto done = std::move(openMessages.front().done);
            openMessages.pop_front();
            done();
        }
    }
    bool wasShown(const QString& text) const { return shownMessages.contains(text); }
};

} // namespace talveros::test
