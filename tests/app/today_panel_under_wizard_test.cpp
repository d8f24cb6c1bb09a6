// The main window's 今日のシフト状況 while the setup wizard is up over a new
// file: none of the last file's bars stay up, nor is anything said to be a
// last read, and a read of the new file that fails meanwhile (another
// program holding it) says the day was not read rather than keeping the
// last file's day.
#include "app/app_driver.h"

#include "chart/today_panel.h"
#include "data/database.h"
#include "shell/main_window_state.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TodayPanelUnderWizardTest, ShowsNothingOfTheLastFileWhileTheWizardIsUp)
{
    test::AppDriver app(test::WorkplaceKind::File);
    auto* panel = app.window().findChild<TodayPanel*>();
    ASSERT_TRUE(panel);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    app.workplace().Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + today +
                        u"'; INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + today +
                        u"', 1, 0, NULL, '09:00', '17:00'), ('"_s + today + u"', 1, 0, NULL, '10:00', '18:00');"_s);
    panel->Redraw(app.window().State().session);
    ASSERT_EQ(panel->Bars().size(), 2);

    const QString made = app.OutputPath(u"new.qrd"_s);
    app.QueueFile(made);
    bool wizardShown = false;
    QList<TodayBar> under;
    QString saidUnder;
    QList<TodayBar> again;
    QString saidHeld;
    const bool opened = app.WhenModal(
        [&] { QTest::keyClick(&app.window(), Qt::Key_N, Qt::ControlModifier); },
        [&](QWidget* wizard) {
            wizardShown = wizard->objectName() == u"frmWiz"_s;
            under = panel->Bars();
            saidUnder = panel->ReadTrouble();
            // A redraw the window asks for meanwhile, while another program
            // holds the new file: its day is said not to be read.
            SetBusyBudgetMs(300);
            sqlite3* holder = nullptr;
            int rc = sqlite3_open_v2(made.toUtf8().constData(), &holder, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(holder, 5000);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(holder, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr);
            EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(holder);
            panel->Redraw(app.window().State().session);
            again = panel->Bars();
            saidHeld = panel->ReadTrouble();
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            SetBusyBudgetMs(0);
            // An employee registered through the wizard, so no ledger is
            // asked for once it closes.
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(made.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            sqlite3_busy_timeout(other, 5000);
            EXPECT_EQ(sqlite3_exec(other, "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0)", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(other);
            sqlite3_close(other);
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(app.window().State().session.DatabasePath, made);
    EXPECT_TRUE(under.isEmpty()) << under.size();
    EXPECT_FALSE(saidUnder.contains(u"表示は"_s)) << saidUnder.toStdString();
    EXPECT_TRUE(again.isEmpty()) << again.size();
    EXPECT_TRUE(saidHeld.contains(u"シフトがないという意味ではありません"_s)) << saidHeld.toStdString();
}

}  // namespace
}  // namespace divez
