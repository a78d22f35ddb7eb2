#pragma once
// The main window on an emulated fan, for the window's tests: a fan whose card holds a few videos,
// and the window connected to it with the test's DialogService, found by its controls' ids.
#include "dialog_service_double.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/control_id.h"
#include "ui/main_window.h"
#include "ui/main_window_layout.h"
#include "ui/video_list_view.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace talveros::test {

inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An emulated fan whose card holds a few videos, one with a Chinese name; it reports every 50 ms.
struct Fan {
    TempDir dir;
    std::unique_ptr<SimProcess> sim;

    explicit Fan(std::vector<std::string> extra = {}) {
        const auto card = dir / "card";
        std::filesystem::create_directories(card);
        for (const char* name : {"Alpha.BIN", "Beta.BIN", "生日快乐.BIN"}) {
            std::ofstream(card / name, std::ios::binary) << std::string(4096, 'x');
        }
        std::vector<std::string> args{"--card", card.string(), "--report-interval", "50"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<SimProcess>(args);
    }
    int port() const { return sim->port(); }
    std::string log() const { return sim->stderrText(); }
    int count(const std::string& text) const {
        const std::string all = log();
        int found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        return found;
    }
};

struct Window {
    DialogServiceDouble dialogs;
    WindowParts parts; // outlives the window, as the application's does
    std::unique_ptr<MainWindow> dialog;

    explicit Window(int port, SessionOptions session = SessionOptions(),
                    std::chrono::milliseconds silenceLimit = HostSettings().silenceLimit) {
        MainWindowOptions options;
        options.session = std::move(session);
        options.settings.silenceLimit = silenceLimit;
        options.settings.deviceHost = "127.0.0.1";
        options.settings.controlPort = port;
        options.settings.uploadPort = port;
        options.deviceType = 0;
        dialog = std::make_unique<MainWindow>(std::move(options), parts, dialogs);
        dialog->show();
    }
    ~Window() {
        if (dialog) {
            dialog->close();
        }
    }

    template <class T = QPushButton> T* control(ControlId id) const { return findControl<T>(*dialog, id); }
    QPushButton* command(char letter) const {
        for (const auto& place : commandButtons) {
            if (place.letter == letter) {
                return control(place.id);
            }
        }
        return nullptr;
    }
    QString cell(int row, int column) const {
        return dialog->videoList().model()->index(row, column).data().toString();
    }
    int rows() const { return dialog->videoList().model()->rowCount(); }
    bool connected() const { return dialog->session().state().connected.load(); }
    bool listShown() const { return rows() == 3 && cell(2, 3) == QString::fromUtf8("生日快乐"); }
    // The region preview and the progress window go by their titles.
    QWidget* childTitled(const QString& title) const {
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->windowTitle() == title) {
                return child;
            }
        }
        return nullptr;
    }
    QString statusLine() const { return control<QLabel>(ControlId::statusLine)->text(); }
    QLineEdit* playTime() const { return control<QLineEdit>(ControlId::playTimeEdit); }

    // Closes the window and says how long it took.
    qint64 closeTimed() {
        QElapsedTimer timer;
        timer.start();
        dialog->close();
        return timer.elapsed();
    }
};

} // namespace talveros::test
