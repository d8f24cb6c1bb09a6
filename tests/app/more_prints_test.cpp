// More print commands to the PDF printer in the linked program, each from
// where a person starts it: the attendance books of every employee, the
// work-record table, the planned-pay list and the schedule book's month.
// The PDFs are read back.
#include "app/app_driver.h"
#include "printing/print_job.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;


struct PrintCommand {
    const char* what;
    const char* opener;      // main window control, or "Toolbar1_<key>" for a toolbar button
    const char* form;        // the screen it opens (prefix: the width picks a layout)
    const char* periodFrom;  // the screen's period boxes ("" when it has none)
    const char* periodTo;
    const char* trigger;     // a push button, or "menu:<entry>" on the screen's menu bar
    const char* shows;       // what the PDF shows, "|" between
    int minimumPages;
    bool attendanceMonth;  // the period is the sample's attendance month (else this month)
};

class PrintCommandTest : public ::testing::TestWithParam<PrintCommand> {};

TEST_P(PrintCommandTest, PrintsToAPdf)
{
    const PrintCommand& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("print.pdf"));
    const QString opener = QString::fromUtf8(c.opener);
    auto open = [&] {
        if (opener.startsWith(QStringLiteral("Toolbar1_"))) {
            auto* action = app.window().findChild<QAction*>(opener);
            ASSERT_NE(action, nullptr) << c.opener;
            test::Click(app.window().findChild<QToolBar*>()->widgetForAction(action));
        } else {
            app.ClickMainControl(opener);
        }
    };
    const bool opened = app.WhenModal(open, [&](QWidget* screen) {
        EXPECT_TRUE(screen->objectName().startsWith(QString::fromLatin1(c.form))) << screen->objectName().toStdString();
        if (*c.periodFrom) {
            const QDate from = c.attendanceMonth ? test::AttendanceMonthStart() : test::ThisMonthStart();
            const QDate to = c.attendanceMonth ? test::AttendanceMonthEnd() : test::ThisMonthEnd();
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodFrom)), from);
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodTo)), to);
        }
        const QString trigger = QString::fromLatin1(c.trigger);
        if (trigger.startsWith(QStringLiteral("menu:"))) {
            app.PrintThroughDialog([&] { test::ClickMenuBarEntry(screen, trigger.mid(5)); }, pdf);
        } else {
            auto* button = Find<QPushButton>(screen, trigger);
            ASSERT_NE(button, nullptr);
            app.PrintThroughDialog([&] { test::Click(button); }, pdf);
        }
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(app.MessageTexts().count(PdfWrittenMessage(pdf)), 1)
        << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(test::PdfPages(pdf), c.minimumPages);
    const QString text = test::PdfText(pdf);
    for (const QString& shown : QString::fromUtf8(c.shows).split(QLatin1Char('|')))
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.left(800).toStdString();
    for (const test::ShownMessage& m : app.Messages())
        EXPECT_FALSE(test::LooksEnglish(m.text)) << m.text.toStdString();
}

// A print whose period holds nothing to print puts out no page: it says
// so, and neither tells of a PDF that was never written nor leaves one.
// Yesterday every employee of the sample clocked exactly as planned, so the
// work-record table of that day, of the rows an hour or more off the plan,
// lists nothing.
TEST(NothingToPrintTest, TheWorkRecordTableOfADayAsPlannedSaysNothingWasPrinted)
{
    test::AppDriver app;
    const QString pdf = app.OutputPath(QStringLiteral("print.pdf"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command6")); }, [&](QWidget* screen) {
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), yesterday);
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), yesterday);
        auto* threshold = Find<QComboBox>(screen, QStringLiteral("Combo2"));
        test::ChooseWithKeys(threshold, 3);
        ASSERT_EQ(threshold->currentText(), QStringLiteral("１時間"));
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command3"))); }, pdf);
    });
    ASSERT_TRUE(opened);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    const QStringList told = app.MessageTexts();
    EXPECT_TRUE(told.contains(QStringLiteral("印刷するページがありませんでした。何も印刷されていません。")))
        << told.join(QLatin1Char('\n')).toStdString();
    for (const QString& m : told)
        EXPECT_FALSE(m.startsWith(QStringLiteral("PDF ファイルを保存しました。"))) << m.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintCommandTest,
    ::testing::Values(
        PrintCommand{"AttendanceBooks", "Command1", "frmInput", "DTPicker2", "DTPicker3", "menu:mnuPrint",
                     "佐藤|鈴木|田中", 3, true},
        PrintCommand{"WorkRecordTable", "Command6", "frmShiftA", "DTPicker1", "DTPicker2", "Command3", "勤務実績表", 1, false},
        PrintCommand{"PlannedPay", "Label16", "frmShiftF", "DTPicker1", "DTPicker2", "Command1", "給料支払予定明細表", 1, false},
        PrintCommand{"ScheduleBookMonth", "Toolbar1_予定表", "frmCalendarB", "", "", "Command3", "食品衛生講習", 1, false}),
    [](const ::testing::TestParamInfo<PrintCommand>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
