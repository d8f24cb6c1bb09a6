// While a user's action waits for a server connection to be made anew (the
// program cut the old one for silence, and the server takes no new one
// either), a box in the window says what it waits for, with the wait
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
#include <QLabel>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The notice's words while it is shown, empty otherwise.
QString ShownConnectNotice(const QWidget& window)
{
    const auto* notice = window.findChild<QWidget*>(u"ServerConnectNotice"_s);
    const auto* words = window.findChild<QLabel*>(u"ServerConnectNoticeText"_s);
    return notice && words && notice->isVisible() ? words->text() : QString();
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    const qint64 main = test::MainServerProcessOf(wp.db());
    ASSERT_GT(main, 1);
    QString shown;
    bool waitCursor = false;
    QWidget* activeDuring = nullptr;
    QWidget* focusDuring = nullptr;
    {
        test::StoppedServerProcess mainStopped(main);
        test::StoppedServerProcess ownStopped(test::BackendPid(wp.db()));
        ASSERT_TRUE(mainStopped.stopped() && ownStopped.stopped());
        // The read the program cuts for silence, as the user is told.
        ASSERT_FALSE((QueryRows<int>(wp.db(), u"SELECT 1"_s, {}, [](const QSqlQuery&) { return 1; }).ok));
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (const QString notice = ShownConnectNotice(window); !notice.isEmpty() && shown.isEmpty()) {
                shown = notice;
                activeDuring = QApplication::activeWindow();
                focusDuring = QApplication::focusWidget();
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
    // The window kept the activation and its field the focus.
    EXPECT_EQ(activeDuring, &window);
    EXPECT_EQ(focusDuring, box);
    EXPECT_EQ(ShownConnectNotice(window), QString());
    EXPECT_EQ(window.findChild<QWidget*>(u"ServerConnectNotice"_s), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetServerConnectNotice({});
    SetServerAnswerLimitMs(0);
}

}  // namespace
}  // namespace divez
