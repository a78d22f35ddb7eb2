#pragma once
// Points the settings of the test program (the folders the file dialogs remember) at a fresh
// temporary folder for as long as this lives, so no test reads or writes the user's own. Create it
// before the first QSettings is made, in initTestCase() or as a member of the test class.
#include <QSettings>
#include <QTemporaryDir>

namespace talveros::test {

class TemporarySettings {
public:
    TemporarySettings() {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, dir_.path());
            QSettings::setPath(format, QSettings::SystemScope, dir_.path() + QStringLiteral("/system"));
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace talveros::test
