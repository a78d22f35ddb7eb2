#pragma once
// The about box the main window's system menu opens: the program's icon, name and version.
#include <QDialog>

namespace talveros {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace talveros
