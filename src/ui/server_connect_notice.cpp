#include "ui/server_connect_notice.h"

#include "data/database.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace divez {

void ShowServerConnectWaits()
{
    SetServerConnectNotice([](const QString& text) {
        static QPointer<QFrame> box;
        static bool cursorSet = false;
        if (box)
            delete box.data();
        if (cursorSet) {
            QApplication::restoreOverrideCursor();
            cursorSet = false;
        }
        if (text.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
        // Drawn inside the window, not as a window of its own: the window
        // keeps the activation and its field the focus (a window that took
        // them would make the focused field hand in its text as the focus
        // leaves). The user's input waits for the try, which ends by itself
        // within the connect limit: nothing to press.
        QWidget* window = QApplication::activeWindow();
        if (!window)
            return;
        box = new QFrame(window);
        box->setObjectName(QStringLiteral("ServerConnectNotice"));
        box->setFrameStyle(QFrame::Panel | QFrame::Raised);
        box->setLineWidth(2);
        box->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(box);
        auto* words = new QLabel(text, box);
        words->setObjectName(QStringLiteral("ServerConnectNoticeText"));
        layout->addWidget(words);
        auto* running = new QProgressBar(box);
        running->setRange(0, 0);
        running->setTextVisible(false);
        running->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(running);
        box->adjustSize();
        box->move((window->width() - box->width()) / 2, (window->height() - box->height()) / 2);
        box->raise();
        box->show();
    });
}

}  // namespace divez
