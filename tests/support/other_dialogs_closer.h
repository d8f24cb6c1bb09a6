#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace divez::test {

// While it lives, dialogs a screen opens over itself (a picker, a question)
// are closed as a user would who only wanted to look at the screen.
class OtherDialogsCloser {
public:
    explicit OtherDialogsCloser(QWidget* screen) : screen_(screen)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == screen_ || !modal->isVisible())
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
