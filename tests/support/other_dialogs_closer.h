#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace divez::test {

// While it lives, dialogs a screen opens over itself (a picker, a question)
// are closed as a user would who only wanted to look at the screen; those
// `keep` names (if given) are left to end by themselves.
class OtherDialogsCloser {
public:
    explicit OtherDialogsCloser(QWidget* screen, bool (*keep)(QWidget*) = nullptr) : screen_(screen)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, keep] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == screen_ || !modal->isVisible() || (keep && keep(modal)))
                return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }
    OtherDialogsCloser(const OtherDialogsCloser&) = delete;
    OtherDialogsCloser& operator=(const OtherDialogsCloser&) = delete;

private:
    QPointer<QWidget> screen_;
    QTimer timer_;
};

}  // namespace divez::test
