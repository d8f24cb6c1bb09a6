// A print to PDF proposes a file named after the screen and its period,
// beside the open file, and the run ends saying where the file was written.
#include "app/app_driver.h"

#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

struct PdfNameCase {
    const char* what;
    const char* opener;      // main window control, or "Toolbar1_<key>" for a toolbar button
    const char* periodFrom;  // the screen's period boxes ("" when it has none)
    const char* periodTo;
    const char* trigger;     // the print button(s), "|" between: the visible one is clicked
    const char* proposes;    // the proposed name; "<month>" stands for this month's period
};

class PdfNameTest : public ::testing::TestWithParam<PdfNameCase> {};

TEST_P(PdfNameTest, ProposesTheScreensNameAndPeriodAndSaysWhereItWrote)
{
    const PdfNameCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("chosen.pdf"));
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
        if (*c.periodFrom) {
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodFrom)), test::ThisMonthStart());
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodTo)), test::ThisMonthEnd());
        }
        QWidget* button = nullptr;
        for (const QString& name : QString::fromLatin1(c.trigger).split(QLatin1Char('|'))) {
            auto* candidate = screen->findChild<QPushButton*>(name);
            if (candidate && candidate->isVisible())
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << c.trigger;
        app.PrintThroughDialog([&] { test::Click(button); }, pdf);
    });
    ASSERT_TRUE(opened);

    QString proposed;
    for (const FileRequest& r : app.FileRequests()) {
        if (r.title == QStringLiteral("PDF ファイルに印刷"))
            proposed = r.folder;
    }
    ASSERT_FALSE(proposed.isEmpty());
    const QString month = test::ThisMonthStart().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
                          test::ThisMonthEnd().toString(QStringLiteral("yyyyMMdd"));
    const QString expected = QString::fromUtf8(c.proposes).replace(QStringLiteral("<month>"), month);
    EXPECT_EQ(QFileInfo(proposed).fileName(), expected);
    // Beside the open file, not in the program's working folder.
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(app.workplace().path()).absolutePath());

    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app.MessageTexts().contains(QStringLiteral("PDF ファイルを保存しました。\n") +
                                            QDir::toNativeSeparators(pdf)))
        << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PdfNameTest,
    ::testing::Values(
        PdfNameCase{"ShiftList", "Label14", "DTPicker1", "DTPicker2", "Command9", "シフト勤務予定表_<month>.pdf"},
        PdfNameCase{"ShiftCalendar", "Label19", "", "", "Command3|Command4", "シフトカレンダー_<month>.pdf"},
        PdfNameCase{"PlannedPay", "Label16", "DTPicker1", "DTPicker2", "Command1", "給料支払予定明細表_<month>.pdf"},
        PdfNameCase{"ScheduleBookMonth", "Toolbar1_予定表", "", "", "Command3", "今月の予定表.pdf"}),
    [](const ::testing::TestParamInfo<PdfNameCase>& info) { return std::string(info.param.what); });

// The pay run prints from its menu: its name and the run's period.
TEST(PdfNamePayRunTest, ProposesThePayRunAndItsPeriod)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("slips.pdf"));
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        test::Click(Find<QPushButton>(window, QStringLiteral("Command8")));
        app.PrintThroughDialog([&] { test::ClickMenuBarEntry(window, QStringLiteral("mnuPrint1")); }, pdf);
    });
    ASSERT_TRUE(opened);
    QString proposed;
    for (const FileRequest& r : app.FileRequests()) {
        if (r.title == QStringLiteral("PDF ファイルに印刷"))
            proposed = r.folder;
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              QStringLiteral("給料明細_") + test::ThisMonthStart().toString(QStringLiteral("yyyyMMdd")) +
                  QLatin1Char('-') + test::ThisMonthEnd().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".pdf"));
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

}  // namespace
}  // namespace divez
