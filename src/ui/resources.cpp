#include "ui/resources.h"

// The resources live in this static library: registering them by name keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void registerTalverosResources() {
    Q_INIT_RESOURCE(talveros);
}

namespace talveros::ui {
namespace {

void ensureRegistered() {
    static const bool registered = [] {
        registerTalverosResources();
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace

QIcon appIcon() {
    ensureRegistered();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/talveros-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/talveros-256.png"), QSize(256, 256));
    return icon;
}

QPixmap backgroundPicture() {
    ensureRegistered();
    return QPixmap(QStringLiteral(":/background.png"));
}

} // namespace talveros::ui
