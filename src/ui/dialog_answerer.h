#pragma once
// The Answerer of the real program: Qt message boxes with an OK button, the Wi-Fi settings dialog,
// non-native open-file dialogs and the decode options dialog, each opened window-modal with open()
// over the main window and answered through its finished signal.
#include "ui/answerer.h"

namespace talveros::ui {

class DialogAnswerer final : public Answerer {
public:
    // The title of every message box.
    static constexpr const char* messageTitle = "TALVEROS";

    void showMessage(QWidget* parent, const QString& text, std::function<void()> done) override;
    void runWifiDialog(QWidget* parent, const std::string& currentPassword,
                       std::function<void(std::optional<WifiSettings>)> done) override;
    void chooseFiles(QWidget* parent, const FileQuestion& question,
                     std::function<void(std::optional<QStringList>)> done) override;
    void editDecodeOptions(QWidget* parent, const DecodeOptions& options,
                           std::function<void(DecodeOptions)> done) override;
};

} // namespace talveros::ui
