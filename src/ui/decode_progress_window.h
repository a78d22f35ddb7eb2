#pragma once
// The window a decode job shows while it writes frames: the newest kept frame, how many frames are
// written of how many expected, and a note when the sound companion could not be made.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace talveros {

class DecodeProgressWindow final : public QWidget {
    Q_OBJECT
public:
    explicit DecodeProgressWindow(QWidget* parent = nullptr);

    void showProgress(const QImage& frame, qint64 framesDone, qint64 expectedTotal);
    void showNote(const QString& note);
    // The job has ended: hidden, and cleared for the next one.
    void finish();

private:
    QLabel* picture_;
    QProgressBar* bar_;
    QLabel* note_;
};

} // namespace talveros
