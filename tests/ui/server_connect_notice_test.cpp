// While a user's action waits for a server connection to be made anew (the
// program cut the old one for silence, and the server takes no new one
// either), a box over the window says what it waits for, with the wait
// cursor; both go once the try has ended.
#include "ui/server_connect_notice.h"

#include "data/database.h"
#include "data/query_rows.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The parent of the connection's own server process: the one that takes
// new connections.
qint64 ConnectingServerProcessOf(const QSqlDatabase& db)
{
    QFile stat(u"/proc/%1/stat"_s.arg(test::BackendPid(db)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString line = QString::fromLatin1(stat.readAll());
    const QStringList after = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
    return after.size() > 1 ? after.at(1).toLongLong() : 0;
}

QProgressDialog* ShownConnectNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(ServerConnectNoticeTest, AWaitForANewConnectionIsShownOverTheWindowUntilItEnds)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1000);
    test::TempWorkplace wp(true, QString(), test::WorkplaceKind::Server);
    ShowServerConnectWaits();
    QWidget window;
    auto* box = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const qint64 main = ConnectingServerProcessOf(wp.db());
    ASSERT_GT(main, 1);
    QString shown;
    bool waitCursor = false;
    {
        test::StoppedServerProcess mainStopped(main);
        test::StoppedServerProcess ownStopped(test::BackendPid(wp.db()));
        ASSERT_TRUE(mainStopped.stopped() && ownStopped.stopped());
        // The read the program cuts for silence, as the user is told.
        ASSERT_FALSE((QueryRows<int>(wp.db(), u"SELECT 1"_s, {}, [](const QSqlQuery&) { return 1; }).ok));
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QProgressDialog* notice = ShownConnectNotice(); notice && shown.isEmpty()) {
                shown = notice->labelText();
                waitCursor = QApplication::overrideCursor() &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            }
        });
        look.start(20);
        QTest::keyClick(box, Qt::Key_7);
        look.stop();
    }
    EXPECT_EQ(shown, u"データベースサーバーに接続しています…"_s);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(ShownConnectNotice(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetServerConnectNotice({});
    SetServerAnswerLimitMs(0);
}

}  // namespace
}  // namespace divez
