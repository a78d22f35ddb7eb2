#include "ui/decode_progress_window.h"

#include "decode/decode_texts.h"
#include "ui/fan_text.h"
#include "ui/qt_decode_ui.h"

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace talveros {

DecodeProgressWindow::DecodeProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), picture_(new QLabel(this)),
      bar_(new QProgressBar(this)), note_(new QLabel(this)) {
    setWindowTitle(visibleText(decode_text::progressWindowTitle));
    picture_->setFixedSize(QtDecodeUi::progressPictureWidth, QtDecodeUi::progressPictureHeight);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setStyleSheet(QStringLiteral("background: black"));
    bar_->setFormat(QStringLiteral("%v / %m"));
    note_->setWordWrap(true);
    note_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_);
    layout->addWidget(bar_);
    layout->addWidget(note_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DecodeProgressWindow::showProgress(const QImage& frame, qint64 framesDone, qint64 expectedTotal) {
    if (!frame.isNull()) {
        picture_->setPixmap(QPixmap::fromImage(frame));
    }
    // A video that does not say how long it is shows a busy bar with the count.
    const int total = static_cast<int>(std::min<qint64>(expectedTotal, INT_MAX));
    const int done = static_cast<int>(std::min<qint64>(framesDone, INT_MAX));
    bar_->setRange(0, std::max(total, done));
    bar_->setValue(done);
    if (!isVisible()) {
        show();
    }
}

void DecodeProgressWindow::showNote(const QString& note) {
    note_->setText(note);
    note_->show();
    if (!isVisible()) {
        show();
    }
}

void DecodeProgressWindow::finish() {
    hide();
    picture_->clear();
    bar_->reset();
    note_->clear();
    note_->hide();
}

} // namespace talveros
