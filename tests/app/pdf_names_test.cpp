// A print to PDF proposes a file named after the screen and its period,
// beside the open file, and the run ends saying where the file was written.
#include "app/app_driver.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::Find;

// One row drives one pass of PdfNameTest: the opener brings up the screen, `first` and the period
// boxes set it up, the trigger starts the print, and `proposes` is compared with the file name the
// program offered.
struct PdfNameCase {
    const char* what;
    const char* opener;      // main window control, or "Toolbar1_<key>" for a toolbar button
    // An empty value here skips both boxes, so a row that fills this one must name periodTo as
    // well.
    const char* periodFrom;  // the screen's period boxes ("" when it has none)
    const char* periodTo;
    // If several of the listed buttons are visible, the last one in the list is clicked.
    const char* trigger;     // the print button(s), "|" between: the visible one is clicked
    const char* proposes;    // the proposed name; "<month>" stands for this month's period,
                             // "<week>" for the seven days of the shown week (today among them)
    const char* first = "";  // a button clicked before printing (the view switch)
};

// True when `name` is `head` + "_yyyyMMdd-yyyyMMdd.pdf" over seven days that
// hold today.
bool NamesThisWeek(const QString& name, const QString& head)
{
    // The two eight-digit groups are tied to the end of the name, so everything before the last
    // underscore falls into the first group, which must equal `head` exactly.
    static const QRegularExpression form(QStringLiteral("^(.*)_(\\d{8})-(\\d{8})\\.pdf$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch() || m.captured(1) != head)
        return false;
    // Eight digits can fit the pattern and still be no date, as with a month of 13. fromString
    // then gives an invalid QDate, and daysTo returns 0 when either end is invalid, so the test
    // for 6 fails.
    const QDate from = QDate::fromString(m.captured(2), QStringLiteral("yyyyMMdd"));
    const QDate to = QDate::fromString(m.captured(3), QStringLiteral("yyyyMMdd"));
    const QDate today = QDate::currentDate();
    // daysTo counts the steps between the dates, not the days covered: from the 3rd to the 9th is
    // 6, which is seven days with both ends included.
    return from.isValid() && from.daysTo(to) == 6 && from <= today && today <= to;
}

// Chooses the way in by the prefix of `opener`: a toolbar button, a menu command, or else a
// control on the main window itself. The ASSERTs leave just this function, so the caller has to
// check for itself that a screen came up.
void OpenFromMainWindow(test::AppDriver& app, const QString& opener)
{
    if (opener.startsWith(QStringLiteral("Toolbar1_"))) {
        // The action's object name includes the "Toolbar1_" prefix, so `opener` is looked up
        // whole.
        auto* action = app.window().findChild<QAction*>(opener);
        ASSERT_NE(action, nullptr) << opener.toStdString();
        // widgetForAction returns the button the toolbar made for this action, so the click lands
        // on a real widget instead of triggering the action directly. It returns null for an
        // action that is not on that bar.
        test::Click(app.window().findChild<QToolBar*>()->widgetForAction(action));
    } else if (opener.startsWith(QStringLiteral("mnu"))) {
        // A command of the main window's menus.
        auto* action = app.window().findChild<QAction*>(opener);
        ASSERT_NE(action, nullptr) << opener.toStdString();
        action->trigger();
    } else {
        app.ClickMainControl(opener);
    }
}

// Looks through the file requests the driver has recorded and returns the path from the last one
// with the PDF printer's title, or an empty string if there was none. Call it after the print has
// run.
QString ProposedPdf(const test::AppDriver& app)
{
    QString proposed;
    for (const FileRequest& r : app.FileRequests()) {
        // Other file dialogs are passed over by their title. For this request `folder` carries the
        // whole proposed path, file name included, which is why callers take it apart with
        // QFileInfo.
        if (r.title == QStringLiteral("PDF ファイルに印刷"))
            proposed = r.folder;
    }
    return proposed;
}

// Builds the complete message text. Callers count it in a string list, which compares whole
// entries, so a message with extra words around the path would not be counted.
QString SavedMessage(const QString& pdf)
{
    return QStringLiteral("PDF ファイルを保存しました。\n") + QDir::toNativeSeparators(pdf);
}

class PdfNameTest : public ::testing::TestWithParam<PdfNameCase> {};

TEST_P(PdfNameTest, ProposesTheScreensNameAndPeriodAndSaysWhereItWrote)
{
    // The proposal and the written file are checked apart: the name comes from the recorded
    // request, while the file itself goes to a path the test picked.
    const PdfNameCase& c = GetParam();
    test::AppDriver app;
    // Says Yes wherever Yes is offered and OK otherwise. It is set before the screen opens so that
    // questions asked on the way are answered too.
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    // This name differs from every proposal in the table, so a file found here was written to the
    // chosen path and not to the proposed one.
    const QString pdf = app.OutputPath(QStringLiteral("chosen.pdf"));
    const QString opener = QString::fromUtf8(c.opener);
    auto open = [&] { OpenFromMainWindow(app, opener); };
    const bool opened = app.WhenModal(open, [&](QWidget* screen) {
        // The view switch has to come before the print, since the week rows expect the period of
        // the view that is showing.
        if (*c.first)
            test::Click(Find<QPushButton>(screen, QString::fromLatin1(c.first)));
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
        // Leaves just this lambda when no listed button is visible; the test body carries on after
        // WhenModal.
        ASSERT_NE(button, nullptr) << c.trigger;
        app.PrintThroughDialog([&] { test::Click(button); }, pdf);
    });
    ASSERT_TRUE(opened);

    const QString proposed = ProposedPdf(app);
    // Stops here if no PDF file request was recorded, so the checks below do not run on an empty
    // path.
    ASSERT_FALSE(proposed.isEmpty());
    const QString month = test::ThisMonthStart().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
                          test::ThisMonthEnd().toString(QStringLiteral("yyyyMMdd"));
    // "予定表_<month>.pdf" becomes 予定表_ followed by the first and last day of this month as
    // yyyyMMdd-yyyyMMdd. Week rows hold no "<month>" and pass through unchanged.
    const QString expected = QString::fromUtf8(c.proposes).replace(QStringLiteral("<month>"), month);
    if (expected.endsWith(QStringLiteral("_<week>.pdf"))) {
        // The part before the first underscore is the head, so "予定表_<week>.pdf" gives 予定表; a
        // screen name with an underscore of its own would be cut short. The week is checked by its
        // shape, because the weekday it starts on is not fixed here.
        EXPECT_TRUE(NamesThisWeek(QFileInfo(proposed).fileName(), expected.section(QLatin1Char('_'), 0, 0)))
            << QFileInfo(proposed).fileName().toStdString();
    } else {
        EXPECT_EQ(QFileInfo(proposed).fileName(), expected);
    }
    // Beside the open file, not in the program's working folder.
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(app.workplace().path()).absolutePath());

    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // Exactly one: a missing message and a repeated one both fail.
    EXPECT_EQ(app.MessageTexts().count(SavedMessage(pdf)), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// Rows with empty period boxes still expect this month or week, so they rely on the period the
// screen shows when it opens. The month and week rows of one screen differ in Command7, clicked
// first. `what` becomes the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Screens, PdfNameTest,
    ::testing::Values(
        PdfNameCase{"ShiftList", "Label14", "DTPicker1", "DTPicker2", "Command9", "シフト勤務予定表_<month>.pdf"},
        PdfNameCase{"ShiftCalendar", "Label19", "", "", "Command3|Command4", "シフトカレンダー_<month>.pdf"},
        PdfNameCase{"PlannedPay", "Label16", "DTPicker1", "DTPicker2", "Command1", "給料支払予定明細表_<month>.pdf"},
        PdfNameCase{"ScheduleBookMonth", "Toolbar1_予定表", "", "", "Command3", "予定表_<month>.pdf"},
        PdfNameCase{"ScheduleBookWeek", "Toolbar1_予定表", "", "", "Command3", "予定表_<week>.pdf", "Command7"},
        PdfNameCase{"ReservationMonth", "mnuApoint", "", "", "Command3", "予約表_<month>.pdf"},
        PdfNameCase{"ReservationWeek", "mnuApoint", "", "", "Command3", "予約表_<week>.pdf", "Command7"}),
    [](const ::testing::TestParamInfo<PdfNameCase>& info) { return std::string(info.param.what); });

// The pay run prints from its menu: its name and the run's period.
TEST(PdfNamePayRunTest, ProposesThePayRunAndItsPeriod)
{
    // Kept out of the table above because this print starts from a menu bar entry, while
    // PdfNameTest clicks a QPushButton.
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("slips.pdf"));
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        // Runs the pay for the dates just typed, so it must follow both of them and come before
        // the print.
        test::Click(Find<QPushButton>(window, QStringLiteral("Command8")));
        app.PrintThroughDialog([&] { test::ClickMenuBarEntry(window, QStringLiteral("mnuPrint1")); }, pdf);
    });
    ASSERT_TRUE(opened);
    const QString proposed = ProposedPdf(app);
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              QStringLiteral("給料明細_") + test::ThisMonthStart().toString(QStringLiteral("yyyyMMdd")) +
                  QLatin1Char('-') + test::ThisMonthEnd().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".pdf"));
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// The pay screens and the weekday templates print as a run (several slips,
// copies or envelopes in one file); when the run has ended and all of it was
// written, one message says where the file is.
struct SavedCase {
    const char* what;
    // Opens the screen and prints through the print dialog into `pdf`.
    std::function<void(test::AppDriver& app, const QString& pdf)> print;
    // Looked for in the text extracted from the PDF, so a file that exists but holds the wrong
    // print, or a blank page, fails.
    const char* shows;  // words the PDF holds
};

// The pay run of this month, stored; then `drive` on its window.
void InThePayRun(test::AppDriver& app, const std::function<void(QWidget* window)>& drive)
{
    // `drive` is called while the pay run's window is still open, after the period is typed and
    // Command8 has run, so it can use that window's own menu.
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        test::Click(Find<QPushButton>(window, QStringLiteral("Command8")));
        drive(window);
    });
    // A failure here ends just this helper. The caller goes on, and PdfSavedTest then stops at its
    // check that the file exists.
    ASSERT_TRUE(opened);
}

void PrintFromPayRunMenu(test::AppDriver& app, const QString& pdf, const QString& entry)
{
    InThePayRun(app, [&](QWidget* window) {
        app.PrintThroughDialog([&] { test::ClickMenuBarEntry(window, entry); }, pdf);
    });
}

// A slip screen of the main window's pay menu: the period, an employee's
// name typed into the name box, then its print button.
void PrintSlipScreen(test::AppDriver& app, const QString& pdf, const QString& command, bool period)
{
    auto* action = app.window().findChild<QAction*>(command);
    ASSERT_NE(action, nullptr);
    const bool opened = app.WhenModal([&] { action->trigger(); }, [&](QWidget* screen) {
        // The bonus slip row passes false, and the date boxes are then left alone.
        if (period) {
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        }
        // A whole name typed through the input method, then Tab.
        auto* names = Find<QComboBox>(screen, QStringLiteral("dbcName"));
        ASSERT_NE(names, nullptr);
        names->setFocus(Qt::MouseFocusReason);
        test::TypeInto(names, QStringLiteral("山田　太郎"));
        QTest::keyClick(names, Qt::Key_Tab);
        // The name contains a full-width space. Checking the box after Tab has moved the focus
        // away makes sure the entry was kept as typed before anything is printed for it.
        ASSERT_EQ(names->currentText(), QStringLiteral("山田　太郎"));
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command3"))); }, pdf);
    });
    ASSERT_TRUE(opened);
}

void PrintEnvelopes(test::AppDriver& app, const QString& pdf)
{
    auto* action = app.window().findChild<QAction*>(QStringLiteral("mnuFukuro"));
    ASSERT_NE(action, nullptr);
    const bool opened = app.WhenModal([&] { action->trigger(); }, [&](QWidget* screen) {
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command3"))); }, pdf);
    });
    ASSERT_TRUE(opened);
}

void PrintPayHistory(test::AppDriver& app, const QString& pdf)
{
    // The empty callback leaves the window without printing, so the saved message counted later
    // comes from the history print alone.
    InThePayRun(app, [](QWidget*) {});  // stores this month's pay
    auto* action = app.window().findChild<QAction*>(QStringLiteral("mnuRireki"));
    ASSERT_NE(action, nullptr);
    const bool opened = app.WhenModal([&] { action->trigger(); }, [&](QWidget* screen) {
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        auto* bar = Find<QToolBar>(screen, QStringLiteral("Toolbar1"));
        ASSERT_NE(bar, nullptr);
        auto* print = screen->findChild<QAction*>(QStringLiteral("印刷"));
        ASSERT_NE(print, nullptr);
        // As on the main window, the click goes to the button the toolbar made for the action.
        app.PrintThroughDialog([&] { test::Click(bar->widgetForAction(print)); }, pdf);
    });
    ASSERT_TRUE(opened);
}

void PrintWeekdayTemplates(test::AppDriver& app, const QString& pdf)
{
    auto* menu = app.window().findChild<QAction*>(QStringLiteral("mnuCalenD2"));
    ASSERT_NE(menu, nullptr);
    const bool opened = app.WhenModal([&] { menu->trigger(); }, [&](QWidget* table) {
        auto* weekdays = Find<QTableWidget>(table, QStringLiteral("MSFlexGrid1"));
        ASSERT_NE(weekdays, nullptr);
        // A second modal inside the first: clicking a cell of the weekday table opens the editor,
        // and the print is made from there while the table stays open beneath it.
        const bool editor = app.WhenModal(
            [&] {
                // visualItemRect is given in viewport coordinates, so the click is sent to the
                // viewport and not to the table widget. The cell at 0, 0 must hold an item for
                // this to work.
                QTest::mouseClick(weekdays->viewport(), Qt::LeftButton, {},
                                  weekdays->visualItemRect(weekdays->item(0, 0)).center());
            },
            [&](QWidget* screen) {
                // Yes to landscape and to all weekdays.
                app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command4"))); },
                                       pdf);
            });
        EXPECT_TRUE(editor);
    });
    ASSERT_TRUE(opened);
}

class PdfSavedTest : public ::testing::TestWithParam<SavedCase> {};

TEST_P(PdfSavedTest, TheRunEndsSayingWhereTheFileIs)
{
    const SavedCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("run.pdf"));
    // The helpers return nothing, and an ASSERT inside one does not end this test, so the outcome
    // is judged from the file and the messages below.
    c.print(app, pdf);
    const std::string shown = app.MessageTexts().join(QStringLiteral("\n---\n")).toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << shown;
    EXPECT_GE(test::PdfPages(pdf), 1);
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.shows))) << c.shows << "\n" << text.left(600).toStdString();
    // Once for the whole run, not once a slip or copy.
    EXPECT_EQ(app.MessageTexts().count(SavedMessage(pdf)), 1) << shown;
}

// PrintEnvelopes, PrintPayHistory and PrintWeekdayTemplates already have the signature `print`
// needs and are passed as they are; the lambdas fix the extra argument of the shared helpers, such
// as the menu entry.
INSTANTIATE_TEST_SUITE_P(
    Runs, PdfSavedTest,
    ::testing::Values(
        SavedCase{"PayRunSlips", [](test::AppDriver& app, const QString& pdf) { PrintFromPayRunMenu(app, pdf, QStringLiteral("mnuPrint1")); }, "給料"},
        SavedCase{"PayRunOneSlip", [](test::AppDriver& app, const QString& pdf) { PrintFromPayRunMenu(app, pdf, QStringLiteral("mnuPrint3")); }, "給料"},
        SavedCase{"PayRunList", [](test::AppDriver& app, const QString& pdf) { PrintFromPayRunMenu(app, pdf, QStringLiteral("mnePrint2")); }, "合計"},
        SavedCase{"PaySlip", [](test::AppDriver& app, const QString& pdf) { PrintSlipScreen(app, pdf, QStringLiteral("mnuPrintB"), true); }, "給料"},
        SavedCase{"BonusSlip", [](test::AppDriver& app, const QString& pdf) { PrintSlipScreen(app, pdf, QStringLiteral("mnuSyouyo"), false); }, "賞与"},
        SavedCase{"Envelopes", PrintEnvelopes, "カフェ・サンプル"},
        SavedCase{"PayHistory", PrintPayHistory, "合計"},
        SavedCase{"WeekdayTemplates", PrintWeekdayTemplates, "曜日"}),
    [](const ::testing::TestParamInfo<SavedCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
