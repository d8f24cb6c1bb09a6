#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace divez::test {

// Runs `action`, which may show modal windows and wait in their loops, and
// closes every modal window that shows meanwhile so that it returns: a
// message box is first handed to `box` and answered No, any other window
// first handed to `window` and then rejected or closed. Nothing is changed
// by the closing, since each window is cancelled.
inline void CloseModalsWhile(const std::function<void()>& action,
                             const std::function<void(QMessageBox*)>& box = {},
                             const std::function<void(QWidget*)>& window = {})
{
    QTimer closer;
    closer.setInterval(15);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* message = qobject_cast<QMessageBox*>(modal)) {
            if (box)
                box(message);
            message->done(QMessageBox::No);
            return;
        }
        if (window)
            window(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    closer.start();
    action();
    closer.stop();
}

}  // namespace divez::test
