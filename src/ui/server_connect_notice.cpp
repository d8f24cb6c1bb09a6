#include "ui/server_connect_notice.h"

#include "data/database.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

namespace divez {

void ShowServerConnectWaits()
{
    SetServerConnectNotice([](const QString& text) {
        static QPointer<QProgressDialog> box;
        static bool cursorSet = false;
        if (box)
            delete box.data();
        if (cursorSet) {
            QApplication::restoreOverrideCursor();
            cursorSet = false;
        }
        if (text.isEmpty())
            return;
        // No cancel button: the user's input waits for the look, which
        // ends by itself within the connect limit.
        box = new QProgressDialog(text, QString(), 0, 0, QApplication::activeWindow());
        box->setObjectName(QStringLiteral("ServerConnectNotice"));
        box->setWindowTitle(QApplication::applicationDisplayName());
        box->setWindowModality(Qt::NonModal);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setMinimumDuration(0);
        box->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
    });
}

}  // namespace divez
