#include "ui/app_resources.h"

// A resource file compiled into a static library registers itself only when something refers to its
// initialiser, which Q_INIT_RESOURCE does; it must be called outside any namespace.
static void registerTalverosResources() {
    Q_INIT_RESOURCE(talveros);
}

namespace talveros {
namespace {

void ensureResources() {
    static const bool registered = (registerTalverosResources(), true);
    (void)registered;
}

} // namespace

QIcon appIcon() {
    ensureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/talveros-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/talveros-256.png"), QSize(256, 256));
    return icon;
}

QPixmap backgroundPicture() {
    ensureResources();
    return QPixmap(QStringLiteral(":/background.png"));
}

} // namespace talveros
