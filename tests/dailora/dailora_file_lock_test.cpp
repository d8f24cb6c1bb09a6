// Today's viewer on a workplace file another program holds beyond the busy
// wait (a long write): the window goes on meanwhile, the day last read
// stays up and the status line says it is the last read and since when
// (another day is said not to be read); once the file is free the next
// read shows the day again.
#include "dailora/dailora_window.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(DailoraFileLockTest, AReadWhileAnotherProgramHoldsTheFileKeepsTheDayAndSaysSo)
{
    QStringList shown;
    const MessageHandler previous = SetMessageHandler([&shown](QWidget*, const MessageRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    SetBusyBudgetMs(400);
    {
        test::FileWorkplace wp(true, u"viewer-held"_s);
        const QString day = ToStoredDate(QDate::currentDate());
        wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + day +
               u"'; INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (9401, '"_s + day +
               u"', 1, 1, '甲', '09:00', '17:00');"_s);
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::cdbFileName, wp.path()));
        store.Sync();
        auto window = std::make_unique<DailoraWindow>();
        window->SetClock([] { return QTime(10, 0); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
        ASSERT_EQ(window->RowCount(), 1);
        auto* status = window->findChild<QLabel*>(u"Label10"_s);
        ASSERT_TRUE(status);
        const QString company = status->text();

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(wp.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
        int beats = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&beats] { ++beats; });
        beat.start(20);
        // Today read again (↑): the day last read stays, said so.
        QTest::mouseClick(window->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
        beat.stop();
        EXPECT_GE(beats, 8);
        EXPECT_TRUE(status->text().startsWith(u"表示は前回読み込んだ内容です（"_s)) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(u" 時点。"_s)) << status->text().toStdString();
        EXPECT_EQ(window->RowCount(), 1);
        // The next day (>): its caption is up, so today's bars go and the
        // day is said not to be read, never shown as a day without shifts.
        QTest::mouseClick(window->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
        EXPECT_EQ(window->ShownDate(), QDate::currentDate().addDays(1));
        EXPECT_EQ(window->RowCount(), 0);
        EXPECT_TRUE(status->text().startsWith(u"この日のシフトを読み込めませんでした（"_s)) << status->text().toStdString();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        // The control: the file free, the day is read and the shop named again.
        QTest::mouseClick(window->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
        EXPECT_EQ(window->RowCount(), 1);
        EXPECT_EQ(status->text(), company);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
        window.reset();
    }
    SetBusyBudgetMs(0);
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez
