// The main window's 今日のシフト状況 reads beside the window on a connection
// of its own: another shop's workplace renamed over the open file (a copy
// tool, a restore) is never what the panel shows as the open workplace's
// day, however its reads are made.
#include "app/app_driver.h"

#include "chart/today_panel.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <unistd.h>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TodayPanelReplacedFileTest, TheReplacingFilesDayIsNeverShownAsTheOpenOnes)
{
    test::AppDriver app(test::WorkplaceKind::File);
    auto* panel = app.window().findChild<TodayPanel*>();
    ASSERT_TRUE(panel);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString path = app.workplace().path();
    app.workplace().Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + today +
                        u"'; INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + today +
                        u"', 1, 0, NULL, '09:00', '17:00'), ('"_s + today + u"', 1, 0, NULL, '10:00', '18:00');"_s);
    panel->Redraw(app.window().State().session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Bars().size() == 2; }, 5000)) << panel->Bars().size();

    // The other shop: a copy with a day of five shifts, renamed over the file.
    const QString other = path + u".other"_s;
    ASSERT_TRUE(QFile::copy(path, other));
    {
        const QString connection = u"today-replaced-other"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
            db.setDatabaseName(other);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(q.exec(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + today +
                                   u"', 1, 0, NULL, '11:00', '12:00')"_s));
        }
        QSqlDatabase::removeDatabase(connection);
    }
    const QByteArray otherDigest = test::FileDigest(other);
    // The window's own notice of the replaced file is not what is driven here.
    QStringList shown;
    const MessageHandler previous = SetMessageHandler([&shown](QWidget*, const MessageRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    panel->Redraw(app.window().State().session);
    EXPECT_NE(panel->Bars().size(), 7);
    EXPECT_EQ(panel->Bars().size(), 2);
    EXPECT_EQ(test::FileDigest(path), otherDigest);
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez
