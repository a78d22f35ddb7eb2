#include "ui/about_dialog.h"

#include "i18n/translated_text.h"
#include "ui/app_resources.h"
#include "ui/control_id.h"
#include "ui/qt_text.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace talveros {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    const DialogUnits units =
        setUpTemplateDialog(*this, 9, i18n::translatedText(ui_text::aboutCaption), 170, 62);

    // The icon's box is the usual 21 x 20 units of an about box; the picture is square inside it.
    auto* icon = new QLabel(this);
    setControlId(*icon, -1);
    const QRect box = units.rect(14, 14, 21, 20);
    const int side = std::min(box.width(), box.height());
    icon->setGeometry(box.x(), box.y(), side, side);
    icon->setPixmap(appIcon().pixmap(side, side));

    addStaticText(*this, units, -1, {42, 14, 114, 8}, i18n::translatedText(ui_text::aboutVersion));
    auto* ok = addPushButton(*this, units, 1, {113, 41, 50, 14}, i18n::translatedText(ui_text::aboutOk));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace talveros
