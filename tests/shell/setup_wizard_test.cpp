/*
 * Drives the setup wizard against a temporary workplace database and reads back its label texts,
 * visited marks and tooltips. The fixture hands the wizard a callback in place of real screens: a
 * click on a step reaches it with a form name, the test may insert rows there, and the wizard's
 * counts are then compared. Tests that change the session do so before making the wizard. One test
 * walks the steps up to the completion text; the others cover the hints for too few employees,
 * long and short file names, and the locked notice.
 */
#include "shell/setup_wizard.h"
#include "support/fixture.h"

#include "ui/elided_text.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace divez {
namespace {

class SetupWizardTest : public ::testing::Test {
protected:
    SetupWizardTest()
    {
        session.DatabasePath = wp.path();
        session.CompanyName = QStringLiteral("テスト商店");
    }
    // The callback holds the fixture's this pointer, so a wizard must not outlive the fixture;
    // each test keeps its wizard in a local. onOpen is looked up at every call, so a test may set
    // it after making the wizard.
    std::unique_ptr<SetupWizard> Make()
    {
        return std::make_unique<SetupWizard>(wp.db(), session, 12000, [this](const QString& form) {
            opened.append(form);
            if (onOpen)
                onOpen(form);
        });
    }
    void AddEmployee(int id, int retired)
    {
        // The first arg fills both %1 places and the second fills %2: AddEmployee(2, -1) inserts
        // 2, '社員2', -1.
        wp.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '社員%1', %2)").arg(id).arg(retired));
    }

    test::TempWorkplace wp{false};
    SessionState session;
    QStringList opened;
    std::function<void(const QString&)> onOpen;
};

TEST_F(SetupWizardTest, NewFileWithoutEmployeesShowsTheHints)
{
    AddEmployee(1, 0);
    AddEmployee(2, -1);
    auto wizard = Make();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("セットアップ　ウイザード"));
    // The file's name, whole or (in a deep folder) whole in the tooltip.
    const QString fileTip = wizard->findChild<QLabel*>(QStringLiteral("Label1"))->toolTip();
    EXPECT_EQ(fileTip.isEmpty() ? wizard->LineText(QStringLiteral("Label1")) : QStringLiteral("ファイル名　：") + fileTip,
              QStringLiteral("ファイル名　：") + wp.path());
    // Two rows were added, but the one with 退職 -1 is left out, so the count is 1 and the notice
    // about needing two employees follows it.
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label10")),
              QStringLiteral("従業員台帳登録件数　：　　1 件　　＊従業員台帳は、退職者を除く２名以上の従業員の登録が必要です。"));
    const QString hint = QStringLiteral("従業員台帳に退職者を除く２名以上の従業員の登録が必要です。従業員台帳に登録してください。");
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label14")), hint);
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label11")), hint);
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label12")), QStringLiteral("勤務担当登録件数　：　　0 件"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label13")), QStringLiteral("基本シフト登録件数　：　　0 件"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label3")),
              QStringLiteral("テスト商店　　基準時刻 : 既定　0-24ﾜｲﾄﾞ　　勤務時間の計算単位: １５分"));
    EXPECT_TRUE(wizard->IsVisited(QStringLiteral("Label4")));
    EXPECT_FALSE(wizard->IsVisited(QStringLiteral("Label5")));

    // Too few employees: the weekday and schedule items open nothing.
    wizard->ClickStep(QStringLiteral("Label8"));
    wizard->ClickStep(QStringLiteral("Label9"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(wizard->IsVisited(QStringLiteral("Label8")));
    EXPECT_FALSE(wizard->IsVisited(QStringLiteral("Label9")));
}

TEST_F(SetupWizardTest, LongFileNameIsCutInItsMiddleAndShownWholeInItsTooltip)
{
    // However deep the folder, the line stays inside the wizard and shows
    // both the start of the folder and the file's own name.
    session.DatabasePath = QDir::tempPath() + QStringLiteral("/a_rather_long_folder_name_for_the_shop/and_another_one_"
                                                              "below_it/descriptive_name_of_our_workplace_for_2026.qrd");
    // No file is made at this path; the database still comes from wp.
    auto wizard = Make();
    wizard->show();
    // Waiting until the window is exposed lets the layout give the line its real width before its
    // text is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    auto* line = wizard->findChild<ElidedLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(line, nullptr);
    const QString lead = QStringLiteral("ファイル名　：");
    const QString shown = line->text();
    EXPECT_TRUE(shown.startsWith(lead + QDir::tempPath().left(4))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("2026.qrd"))) << shown.toStdString();
    // U+2026 is the ellipsis character; it has nothing to do with the 2026 in the file name.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), lead.size() + session.DatabasePath.size());
    // What shows fits the line: nothing more is cut off at its end.
    EXPECT_FALSE(line->IsCut());
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
    EXPECT_LE(line->geometry().right(), wizard->width());
    QHelpEvent help(QEvent::ToolTip, line->rect().center(), line->mapToGlobal(line->rect().center()));
    QApplication::sendEvent(line, &help);
    EXPECT_EQ(QToolTip::text(), session.DatabasePath);
    // The tooltip is shared by the whole application, so it is hidden before later tests run.
    QToolTip::hideText();
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        wizard->grab().save(out + QStringLiteral("/setup_wizard_long_file_name.png"));
}

TEST_F(SetupWizardTest, ShortFileNameIsShownWholeWithoutATooltip)
{
    session.DatabasePath = QStringLiteral("/tmp/shop.qrd");
    auto wizard = Make();
    wizard->show();
    auto* line = wizard->findChild<ElidedLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("ファイル名　：/tmp/shop.qrd"));
    EXPECT_TRUE(line->toolTip().isEmpty());
}

TEST_F(SetupWizardTest, StepsOpenTheirScreensAndFollowTheCounts)
{
    auto wizard = Make();
    // Each branch plays the user's entry in that screen. The rows are in before the callback
    // returns, so the counts checked right after ClickStep have to include them.
    onOpen = [this](const QString& form) {
        if (form == u"frmTekiyo") {
            AddEmployee(1, 0);
            AddEmployee(2, 0);
        } else if (form == u"frmKubun") {
            // Label6 is clicked twice, so this runs twice; OR IGNORE keeps an existing ID 1 from
            // failing the second run.
            wp.Run(QStringLiteral("INSERT OR IGNORE INTO 担当 (担当ID, 担当) VALUES (1, 'ホール')"));
        } else if (form == u"frmShiftE") {
            wp.Run(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 出勤時刻, 退勤時刻) VALUES ('1999-01-01', 0, '09:00', '17:00')"));
        } else if (form == u"frmCalendarD2") {
            // Three rows go in but Label14 must then show 2, so one of them must stay uncounted,
            // as must the 1999-01-01 row from the step before.
            wp.Run(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 出勤時刻, 退勤時刻) VALUES ('2000-01-03', 0, '09:00', '17:00'), "
                                  "('2000-01-07', 0, '10:00', '18:00'), ('2000-01-08', 0, '10:00', '18:00')"));
        }
    };
    wizard->ClickStep(QStringLiteral("Label5"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label10")), QStringLiteral("従業員台帳登録件数　：　　2 件"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label14")), QStringLiteral("曜日別シフト登録件数　：　　0 件"));
    EXPECT_TRUE(wizard->LineText(QStringLiteral("Label11")).isEmpty());
    EXPECT_TRUE(wizard->IsVisited(QStringLiteral("Label5")));

    wizard->ClickStep(QStringLiteral("Label6"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label12")), QStringLiteral("勤務担当登録件数　：　　1 件"));
    wizard->ClickStep(QStringLiteral("Label7"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label13")), QStringLiteral("基本シフト登録件数　：　　1 件"));
    wizard->ClickStep(QStringLiteral("Label8"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label14")), QStringLiteral("曜日別シフト登録件数　：　　2 件"));
    // The callback has no branch for this step's form, so the click is only recorded in opened.
    wizard->ClickStep(QStringLiteral("Label2"));

    wizard->ClickStep(QStringLiteral("Label9"));
    EXPECT_EQ(wizard->LineText(QStringLiteral("Label11")), QStringLiteral("概ね初期設定は完了しました。"));
    EXPECT_TRUE(wizard->IsVisited(QStringLiteral("Label9")));
    // Another step afterwards clears the completion text.
    wizard->ClickStep(QStringLiteral("Label6"));
    EXPECT_TRUE(wizard->LineText(QStringLiteral("Label11")).isEmpty());

    // Comparing the lists checks order and repeats too: frmKubun is there twice for the two Label6
    // clicks.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmTekiyo"), QStringLiteral("frmKubun"), QStringLiteral("frmShiftE"),
                                   QStringLiteral("frmCalendarD2"), QStringLiteral("DialogSetting"),
                                   QStringLiteral("frmShiftB2z"), QStringLiteral("frmKubun")}));
    for (const char* item : {"Label5", "Label2", "Label6", "Label7", "Label8", "Label9"})
        EXPECT_TRUE(wizard->IsVisited(QString::fromLatin1(item))) << item;
}

TEST_F(SetupWizardTest, LockedWindowSaysTheScreensAreReadOnly)
{
    {
        auto wizard = Make();
        EXPECT_FALSE(wizard->findChild<QLabel*>(QStringLiteral("lblLocked")));
    }
    // No password is checked here. The first wizard, made without a hash, is already gone; the
    // second must have the label because the hash is set before it is made.
    session.Login.AdminPasswordHash = QStringLiteral("$argon2id$x");
    auto wizard = Make();
    EXPECT_TRUE(wizard->findChild<QLabel*>(QStringLiteral("lblLocked")));
    wizard->grab().save(QStringLiteral("/tmp/divez_setup_wizard.png"));
}

}  // namespace
}  // namespace divez
