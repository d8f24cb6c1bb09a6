/*
 * Drives the schedule book and the entry dialog much as a user would and checks the widgets, the
 * rows of 予定表 and the messages that result. One fixture gives both screens a context made of a
 * temporary database, a session, edit rights and an opener that notes the forms asked for. Its
 * message handler records each text and returns a preset answer, so a question does not stop the
 * run. Cases act through direct calls or through simulated clicks and keys, and process pending
 * events where a screen finishes its work later. The parameterised cases build on the same
 * fixture.
 */
#include "calendars/calendar_screens.h"
#include "calendars/schedule_book_calendar.h"
#include "calendars/schedule_entry_dialog.h"
#include "calendars/schedule_store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QTest>
#include <QCheckBox>
#include <QDir>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>

#include <memory>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

namespace divez {
namespace {

// The context points at the session and the opener of this object. Screens are locals of the test
// bodies, so they are destroyed before the members they use.
class ScheduleScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With base hour 0 a start after midnight gets no mark. A case that needs the mark sets
        // another hour before it builds its screen.
        session.BaseHour = 0;
        context.db = w.db();
        context.session = &session;
        context.rights = EditRights::Full();
        context.opener = &opener;
        // The handler reads the answer at the moment a message comes up, so a case can change it
        // between two steps.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    // The handler outlives the test unless it is put back, and its lambda holds a pointer to this
    // fixture.
    void TearDown() override { SetMessageHandler(previous); }

    // The condition goes into the SQL text as it stands, and the default "1 = 1" counts the whole
    // table.
    int Count(const QString& where = QStringLiteral("1 = 1")) const
    {
        return w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 予定表 WHERE ") + where).toInt();
    }

    test::TempWorkplace w;
    SessionState session;
    QStringList opened;
    // Notes the form's name and opens nothing, so a case can check the request without the other
    // screen.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest&, QWidget*) {
        opened << form;
        return 0;
    }};
    ScreenContext context;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    MessageHandler previous;
};

// A cell's text is the day number with its holiday, then one line for each entry. The entry
// without a start stands above the one at 10:00, although its ID is higher.
TEST_F(ScheduleScreensTest, MonthViewShowsTheEntriesOfTheMonth)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
                         "(1, '2024-05-03', '10:00', '11:00', '祭りの準備'),"
                         "(2, '2024-05-03', NULL, NULL, '誕生日　　山田'),"
                         "(3, '2024-06-01', '09:00', NULL, '来月')"));
    ScheduleBookCalendar book(context, QDate(2024, 5, 20), true, true);
    book.show();
    ASSERT_EQ(book.CurrentView(), ScheduleBookCalendar::View::Month);
    EXPECT_EQ(book.ShownMonth(), QDate(2024, 5, 1));
    EXPECT_EQ(book.Grid()->columnCount(), 7);
    // Three blank cells before Wednesday the 1st and 31 days make 34 cells, which need five rows
    // of seven.
    EXPECT_EQ(book.Grid()->rowCount(), 5);
    // 1 May 2024 is a Wednesday: the 3rd stands in row 0, column 5.
    EXPECT_EQ(book.CellText(0, 5), QStringLiteral("  3  憲法記念日\n 誕生日　　山田\n 10:00  祭りの準備"));
    EXPECT_EQ(book.DateOfCell(0, 5), QDate(2024, 5, 3));
    // Cells before the 1st belong to no day of the shown month and give an invalid date.
    EXPECT_FALSE(book.DateOfCell(0, 0).isValid());
    // The 20th is cell 3 + 19 = 22 counted from 0, and 22 = 3 * 7 + 1 gives row 3, column 1.
    EXPECT_EQ(book.Grid()->currentRow(), 3);  // the 20th, the selected day
    EXPECT_EQ(book.Grid()->currentColumn(), 1);
    EXPECT_EQ(book.windowTitle(), QStringLiteral("今月の予定表"));
}

TEST_F(ScheduleScreensTest, MonthStepsCrossTheYearEnd)
{
    ScheduleBookCalendar book(context, QDate(2024, 1, 15), true, true);
    book.show();
    book.StepBack();
    EXPECT_EQ(book.ShownMonth(), QDate(2023, 12, 1));
    // A step marks the first day of the new month; the 15th is not carried over.
    EXPECT_EQ(book.SelectedDate(), QDate(2023, 12, 1));
    book.StepForward();
    book.StepForward();
    EXPECT_EQ(book.ShownMonth(), QDate(2024, 2, 1));
}

// The same two buttons step by a month in the month view and by a week in the week view, so the
// case clicks them in both.
TEST_F(ScheduleScreensTest, ButtonsStepAMonthAndAWeekAndThePickerFollows)
{
    ScheduleBookCalendar book(context, QDate(2024, 12, 18), true, true);
    book.show();
    auto* picker = book.findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
    auto* back = book.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* forward = book.findChild<QPushButton*>(QStringLiteral("Command2"));
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(picker->date(), QDate(2025, 1, 1));
    EXPECT_EQ(book.SelectedDate(), QDate(2025, 1, 1));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(picker->date(), QDate(2024, 12, 1));
    EXPECT_EQ(book.SelectedDate(), QDate(2024, 12, 1));
    QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    ASSERT_EQ(book.CurrentView(), ScheduleBookCalendar::View::Week);
    // 1 December 2024 is a Sunday, so it is both the marked day and the first day of its week.
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 12, 1));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 11, 24));
    EXPECT_EQ(book.SelectedDate(), QDate(2024, 11, 24));
    // The picker stands on the first of the month even when the marked day is the 24th.
    EXPECT_EQ(picker->date(), QDate(2024, 11, 1));
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 12, 1));
    EXPECT_EQ(picker->date(), QDate(2024, 12, 1));
}

struct BookSizeCase {
    const char* label;
    QDate shown;
    int weekRows;
};
void PrintTo(const BookSizeCase& c, std::ostream* os) { *os << c.label; }

// The base fixture already derives from Test, so WithParamInterface adds just the parameter.
// TestWithParam would bring in a second Test base.
class ScheduleBookSizeTest : public ScheduleScreensTest, public ::testing::WithParamInterface<BookSizeCase> {};

// At its opening size the month shows every week row, and the check box of
// the band is not covered by another control.
TEST_P(ScheduleBookSizeTest, OpeningSizeShowsTheLastWeekRow)
{
    session.AxisChoice = QStringLiteral("午前５時");
    ScheduleBookCalendar book(context, GetParam().shown, true, true);
    book.show();
    QTableWidget* grid = book.Grid();
    ASSERT_EQ(grid->rowCount(), GetParam().weekRows);
    const int last = grid->rowCount() - 1;
    // The last row's top in the viewport plus its height is its lower edge. Beyond the viewport's
    // height, the row would be cut off or need scrolling.
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height());
    auto* check = book.findChild<QCheckBox*>(QStringLiteral("Check5"));
    ASSERT_TRUE(check->isVisible());
    // Geometry is relative to the parent, so rectangles can be compared between direct children of
    // the book but not with widgets nested deeper. Inside the loop, w is the widget and hides the
    // fixture's workplace.
    for (QWidget* w : book.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != check && w->isVisible()) {
            EXPECT_FALSE(w->geometry().intersects(check->geometry())) << w->objectName().toStdString();
        }
    }
}

// May 2024 needs five rows, while June begins on a Saturday: 6 blank cells + 30 days = 36, one
// more than five rows hold. The labels become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Months, ScheduleBookSizeTest,
                         ::testing::Values(BookSizeCase{"FiveWeeks", QDate(2024, 5, 14), 5},
                                           BookSizeCase{"SixWeeks", QDate(2024, 6, 14), 6}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScheduleScreensTest, MonthAfterTheWeekViewStartsAtItsFirstColumn)
{
    ScheduleBookCalendar book(context, QDate(2024, 5, 25), true, true);  // a Saturday: the last column
    // A width of 700 makes the grid wider than its viewport, so that it can scroll sideways at
    // all.
    book.resize(700, 700);
    book.show();
    QScrollBar* sideways = book.Grid()->horizontalScrollBar();
    // Without a scroll range the value would be 0 whatever the book did, and the checks would
    // prove nothing.
    ASSERT_GT(sideways->maximum(), 0);
    EXPECT_EQ(sideways->value(), 0);
    // The first click goes to the week view and the second back to the month, where the marked
    // Saturday in the last column must not pull the view to the right.
    QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    ASSERT_EQ(book.CurrentView(), ScheduleBookCalendar::View::Month);
    EXPECT_EQ(sideways->value(), 0);
}

TEST_F(ScheduleScreensTest, WeekViewStepSetsTheMonthOfTheWeek)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
                         "(1, '2024-12-31', '18:00', '20:00', '忘年会')"));
    ScheduleBookCalendar book(context, QDate(2024, 12, 30), true, true);
    book.show();
    book.SwitchView();
    ASSERT_EQ(book.CurrentView(), ScheduleBookCalendar::View::Week);
    EXPECT_EQ(book.windowTitle(), QStringLiteral("今週の予定表"));
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 12, 29));
    EXPECT_EQ(book.Grid()->rowCount(), 5);
    // The days fill the week grid row by row over columns 0 and 1. 31 December is day 2 counted
    // from Sunday the 29th, so it stands at row 1, column 0; 3 January is day 5, at row 2, column
    // 1. Row 4 holds the step cells, which have no date.
    EXPECT_TRUE(book.CellText(1, 0).endsWith(QStringLiteral("\n　18:00 - 20:00　忘年会")));
    EXPECT_EQ(book.CellText(4, 1), QStringLiteral("  翌週へ\n"));
    EXPECT_EQ(book.DateOfCell(2, 1), QDate(2025, 1, 3));
    EXPECT_FALSE(book.DateOfCell(4, 0).isValid());

    book.ClickCell(4, 1);  // 翌週へ
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2025, 1, 5));
    // The shown month follows the week's new first day, here across the year end.
    EXPECT_EQ(book.ShownMonth(), QDate(2025, 1, 1));
    EXPECT_EQ(book.SelectedDate(), QDate(2025, 1, 5));
    book.StepForward();  // stays in January
    EXPECT_EQ(book.ShownMonth(), QDate(2025, 1, 1));
    // Back in the month view the book shows January, to which the week steps led, and not
    // December, with which it was opened.
    book.SwitchView();
    EXPECT_EQ(book.ShownMonth(), QDate(2025, 1, 1));
}

TEST_F(ScheduleScreensTest, ShiftStatusIsAskedOfTheOpener)
{
    ScheduleBookCalendar book(context, QDate(2024, 5, 20), true, true);
    book.show();
    book.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    // Comparing the whole list also shows that the opener was asked once and for no other form.
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmCalenSplashZ")});
}

// Follows one entry from its blank start through accepted and refused edits to the close of the
// dialog, with the table checked along the way.
TEST_F(ScheduleScreensTest, EntryDialogAddsEditsAndSweepsBlankEntries)
{
    // With base hour 5 the start 01:30 is stored with the mark "e", while the end 02:30 is stored
    // without it.
    session.BaseHour = 5;
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    dialog.AddEntry();
    ASSERT_EQ(dialog.PeriodGrid()->rowCount(), 1);
    // A new entry is written to the table at once, with an empty start but a NULL content.
    EXPECT_EQ(Count(QStringLiteral("日付 = '2024-04-01' AND 開始時刻 = '' AND 内容 IS NULL")), 1);

    dialog.EditCell(0, ScheduleEntryDialog::kStartColumn, QStringLiteral("0130"));
    // Full-width digits are accepted, and three of them are read as one hour digit and two minute
    // digits: 02:30.
    dialog.EditCell(0, ScheduleEntryDialog::kEndColumn, QStringLiteral("２３０"));
    dialog.EditCell(0, ScheduleEntryDialog::kContentColumn, QStringLiteral("棚卸"));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 || ' ' || 終了時刻 || ' ' || 内容 FROM 予定表")).toString(),
              QStringLiteral("e01:30 02:30 棚卸"));
    EXPECT_EQ(dialog.PeriodGrid()->item(0, ScheduleEntryDialog::kStartColumn)->text(), QStringLiteral("e01:30"));

    // Minute 60 is no time. The edit is refused, and both the cell and the table keep 02:30.
    dialog.EditCell(0, ScheduleEntryDialog::kEndColumn, QStringLiteral("0960"));
    EXPECT_EQ(messages.last(), QStringLiteral("時刻に誤りがあります。\n終了時刻は「02:30」のままです。"));
    EXPECT_EQ(dialog.PeriodGrid()->item(0, ScheduleEntryDialog::kEndColumn)->text(), QStringLiteral("02:30"));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 終了時刻 FROM 予定表")).toString(), QStringLiteral("02:30"));

    // Clearing the content would delete the entry, so the dialog asks first; after No the cell
    // shows its old text again.
    answer = QMessageBox::No;
    dialog.EditCell(0, ScheduleEntryDialog::kContentColumn, QString());
    EXPECT_EQ(messages.last(), QStringLiteral("「内容」のない予定は削除されます。よろしいですか？"));
    EXPECT_EQ(dialog.PeriodGrid()->item(0, ScheduleEntryDialog::kContentColumn)->text(), QStringLiteral("棚卸"));

    answer = QMessageBox::Yes;
    dialog.AddEntry();  // left blank: swept when the dialog closes
    EXPECT_EQ(Count(), 2);
    // Closing removes the entry without content and leaves 棚卸, so the count falls from 2 to 1.
    dialog.reject();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ScheduleScreensTest, NewEntryOpensItsDateForAChange)
{
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 2), true, false);
    dialog.show();
    // Adding an entry opens an editor on its date cell, which is why a QDateEdit can be found
    // right afterwards.
    dialog.AddEntry();
    auto* editor = dialog.findChild<QDateEdit*>(QStringLiteral("DTPicker5"));
    ASSERT_TRUE(editor);
    // A new entry takes the first day of the period as its date.
    EXPECT_EQ(editor->date(), QDate(2024, 4, 1));
    editor->setDate(QDate(2024, 4, 2));
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets work that the dialog has put off until the event loop run before the table is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("日付 = '2024-04-02'")), 1);
}

// Enter in the new entry's date goes on to 開始時刻: the time typed next is
// the start time, not a change of the date's year.
TEST_F(ScheduleScreensTest, EnterInTheNewDateGoesOnToTheStartTime)
{
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 2), true, false);
    dialog.show();
    // QApplication::focusWidget() returns a widget of the active window, so the dialog has to be
    // active before the focus can be checked.
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* editor = dialog.findChild<QDateEdit*>(QStringLiteral("DTPicker5"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.PeriodGrid()->currentColumn(), ScheduleEntryDialog::kStartColumn);
    EXPECT_EQ(QApplication::focusWidget(), dialog.PeriodGrid());
    // The focus is asked for again at each key: the first digit goes to the grid, and once that
    // opens a cell editor, the following ones must go to the editor.
    for (const QChar ch : QStringLiteral("2530"))
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The session's base hour is 0 here, so "2530" becomes 01:30 without the mark, and the date is
    // unchanged.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 日付 || ' ' || 開始時刻 FROM 予定表")).toString(),
              QStringLiteral("2024-04-01 01:30"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    dialog.reject();
}

TEST_F(ScheduleScreensTest, EntryDialogMovesAnEntryAndWidensThePeriod)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (7, '2024-04-01', '09:00', '会議')"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    // The date is typed with slashes but stored with hyphens, the form that the SQL conditions in
    // these cases compare with.
    dialog.EditCell(0, ScheduleEntryDialog::kDateColumn, QStringLiteral("2024/04/03"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 日付 FROM 予定表 WHERE ID = 7")).toString(), QStringLiteral("2024-04-03"));
    // The period's end moves to the entry's new day, so the entry stays in the list instead of
    // dropping out of view.
    EXPECT_EQ(dialog.To(), QDate(2024, 4, 3));
    EXPECT_EQ(dialog.PeriodGrid()->rowCount(), 1);
}

// A time cell typed over with a text that is no time and left with a click
// on another row's cell is refused: the message names the cell and the
// time it keeps, and the entry keeps it.
TEST_F(ScheduleScreensTest, ATimeCellOfNoTimeLeftByAClickKeepsItsTime)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
                         "(4, '2024-04-01', '09:30', '10:00', '会議'), (5, '2024-04-01', '13:00', '14:00', '打合せ')"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // This case depends on real focus changes, because leaving the editor is what submits the
    // text, so it waits until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTableWidget* grid = dialog.PeriodGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    // Clicks the centre of a cell in viewport coordinates, then processes events so that the
    // editor left behind has been dealt with before the checks.
    auto clickOn = [grid](int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
        QCoreApplication::processEvents();
    };
    clickOn(0, ScheduleEntryDialog::kStartColumn);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Makes sure that F2 opened a line editor, since the typing below would otherwise go to some
    // other widget.
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2026/12/3x4"));
    clickOn(1, ScheduleEntryDialog::kContentColumn);
    // The whole list is compared, so a refusal reported twice would fail as well.
    EXPECT_EQ(messages, QStringList{QStringLiteral("時刻に誤りがあります。\n開始時刻は「09:30」のままです。")});
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 FROM 予定表 WHERE ID = 4")).toString(), QStringLiteral("09:30"));
    EXPECT_EQ(grid->item(0, ScheduleEntryDialog::kStartColumn)->text(), QStringLiteral("09:30"));
    dialog.reject();
}

// A date that moves its entry out of the period reloads the rows; a time
// typed at once into the next cell is not cut short by that reload (its
// first digit stored as a time), but stored whole once it is left.
TEST_F(ScheduleScreensTest, ATimeTypedWhileAMovedEntryReloadsIsStoredWhole)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
                         "(4, '2024-04-01', '09:30', '10:00', '会議')"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTableWidget* grid = dialog.PeriodGrid();
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentCell(0, ScheduleEntryDialog::kDateColumn);
    grid->edit(grid->currentIndex());
    auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("DTPicker5"));
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2024, 4, 3));
    // Straight on into the start: the typing begins before the reload runs.
    grid->setCurrentCell(0, ScheduleEntryDialog::kStartColumn);
    // Moving to the start cell leaves the date editor and submits 3 April, which lies outside the
    // one-day period and so calls for a reload.
    grid->edit(grid->currentIndex());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // One digit goes in before events are processed and the rest after, so the reload falls due in
    // the middle of the typing. The same editor must still be there to take "200".
    QTest::keyClick(edit, '1');
    QCoreApplication::processEvents();
    QTest::keyClicks(edit, QStringLiteral("200"));
    // Tab leaves the cell and submits the complete text "1200", stored as 12:00. Two rounds of
    // events follow, so that work queued during the first is also done.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 日付 || ' ' || 開始時刻 FROM 予定表 WHERE ID = 4")).toString(),
              QStringLiteral("2024-04-03 12:00"));
    EXPECT_EQ(dialog.To(), QDate(2024, 4, 3));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    dialog.reject();
}

TEST_F(ScheduleScreensTest, DeleteAndDeleteAllAsk)
{
    // Two entries lie in April, the period shown, and the third lies in May to show what a delete
    // of everything must leave alone.
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES "
                         "(1, '2024-04-01', '09:00', '朝礼'), (2, '2024-04-02', NULL, 'x'), (3, '2024-05-01', NULL, 'y')"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 30), true, false);
    dialog.show();
    // The delete acts on the grid's current row, so a cell of the first entry is made current.
    dialog.PeriodGrid()->setCurrentCell(0, ScheduleEntryDialog::kContentColumn);
    answer = QMessageBox::No;
    dialog.DeleteCurrent();
    EXPECT_EQ(messages.last(), QStringLiteral("4 / 1 (月)　朝礼を削除します。よろしいですか？"));
    EXPECT_EQ(Count(), 3);
    answer = QMessageBox::Yes;
    // "All" means the entries of the shown period: the two in April go and the one in May stays,
    // which leaves 1.
    dialog.DeleteAll();
    EXPECT_EQ(messages.last(), QStringLiteral("表示中すべての予定を削除します。よろしいですか？"));
    EXPECT_EQ(Count(), 1);
    // With nothing left in the period, the dialog says so instead of asking.
    dialog.DeleteAll();
    EXPECT_EQ(messages.last(), QStringLiteral("この期間に該当する予定がありません。"));
}

TEST_F(ScheduleScreensTest, WithoutRightsNothingIsWritten)
{
    // The entry has an empty content, which the sweep on closing would remove if the dialog had
    // rights. A final count of 1 shows that it also holds back there.
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2024-04-01', '09:00', '')"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), false, false);
    dialog.show();
    for (const char* name : {"cmdAdd", "Command2", "cmdDelete", "Command1", "Command3"})
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    // The methods are called directly, past the disabled buttons, so each has to respect the
    // missing rights by itself.
    dialog.AddEntry();
    dialog.DeleteAll();
    dialog.AddBirthdays();
    dialog.EditCell(0, ScheduleEntryDialog::kStartColumn, QStringLiteral("1000"));
    dialog.SetWeeklyMode(true);
    // With rights, choosing a weekday without entries adds one, so this call too must leave the
    // table alone.
    dialog.PickWeekday(QStringLiteral("土曜日"));
    dialog.reject();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 FROM 予定表")).toString(), QStringLiteral("09:00"));
}

TEST_F(ScheduleScreensTest, WeeklyModeShowsAndAddsWeekdayEntries)
{
    // Weekly entries are kept under dates from 1 to 7 January 2000, one for each weekday. The 1st
    // was a Saturday and the 3rd a Monday.
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES "
                         "(1, '2000-01-03', '08:30', '朝礼'), (2, '2000-01-01', NULL, NULL)"));
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    // The weekly list opens on the weekday of the period's first day. 1 April 2024 is a Monday, so
    // it shows the entry of 3 January 2000.
    dialog.SetWeeklyMode(true);
    ASSERT_EQ(dialog.WeeklyEntries().size(), 1);
    EXPECT_EQ(dialog.WeeklyEntries().first().content, QStringLiteral("朝礼"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("Command6"))->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("月曜日"));

    dialog.PickWeekday(QStringLiteral("土曜日"));  // its blank entry goes, a new one comes
    ASSERT_EQ(dialog.WeeklyEntries().size(), 1);
    EXPECT_EQ(dialog.WeeklyEntries().first().start, QStringLiteral(""));
    EXPECT_FALSE(dialog.WeeklyEntries().first().content.has_value());
    EXPECT_EQ(Count(QStringLiteral("日付 = '2000-01-01'")), 1);
    EXPECT_EQ(dialog.WeeklyGrid()->currentColumn(), ScheduleEntryDialog::kStartColumn);
    // In weekly mode the same call and column constants work on the weekly list instead of the
    // period's.
    dialog.EditCell(0, ScheduleEntryDialog::kContentColumn, QStringLiteral("棚卸"));
    EXPECT_EQ(Count(QStringLiteral("日付 = '2000-01-01' AND 内容 = '棚卸'")), 1);
    dialog.SetWeeklyMode(false);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("Command6"))->isEnabled());
}

TEST_F(ScheduleScreensTest, BirthdaysAreAddedOnceAndSaySo)
{
    // The staff table is emptied first, so that one known birthday is the sole candidate.
    w.Run(QStringLiteral("DELETE FROM 従業員情報;"
                         "INSERT INTO 従業員情報 (氏名ID, 氏名, 生年月日, 退職) VALUES (1, '山田', '1990/12/25', 0)"));
    // The period crosses the year end. The birthday of 1990 must be matched by month and day, and
    // it falls inside once, on 25 December 2024.
    ScheduleEntryDialog dialog(context, QDate(2024, 12, 20), QDate(2025, 1, 10), true, false);
    dialog.show();
    dialog.AddBirthdays();
    EXPECT_EQ(messages.last(), QStringLiteral("期間中に該当する従業員の誕生日を追加しました。"));
    ASSERT_EQ(dialog.PeriodEntries().size(), 1);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->isEnabled());
    // The same period is set again before the second call, and the count of 1 shows that the
    // birthday is not entered twice.
    dialog.SetPeriod(QDate(2024, 12, 20), QDate(2025, 1, 10));
    dialog.AddBirthdays();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ScheduleScreensTest, RegisteredBookOpensOnTheAskedDayWithTheBookRights)
{
    ScreenTable table;
    RegisterCalendarScreens(table);
    ASSERT_TRUE(table.Contains(QStringLiteral("frmCalendarB")));
    ASSERT_TRUE(table.Contains(QStringLiteral("DialogCalender1")));
    // A book is editable when the user has edit rights or the session keeps the book editable
    // after logout, but a request for read-only overrides both. The last case shows this: full
    // rights and a setting of 1 still give a book that cannot be edited.
    struct Case {
        const char* name;
        EditRights rights;
        int stayEditable;
        bool askedReadOnly;
        bool editable;
    };
    const Case cases[] = {
        {"Administrator", EditRights::Full(), 0, false, true},
        {"LoggedOut", EditRights::ReadOnly(), 0, false, false},
        {"LoggedOutKeptEditable", EditRights::ReadOnly(), 1, false, true},
        {"AskedReadOnly", EditRights::Full(), 1, true, false},
    };
    for (const Case& c : cases) {
        // Rights and session are set before the factory runs, because the book is built from them.
        context.rights = c.rights;
        session.Logout.ScheduleBook = c.stayEditable;
        ScreenRequest request = DayScheduleRequest{QDate(2024, 5, 14)};
        if (c.askedReadOnly)
            request.WithRights(EditRights::ReadOnly());
        // The factory hands over a new dialog. The unique_ptr destroys it at the end of each pass,
        // before the next case changes the context.
        std::unique_ptr<QDialog> screen((*table.Find(QStringLiteral("frmCalendarB")))(context, request));
        auto* book = qobject_cast<ScheduleBookCalendar*>(screen.get());
        ASSERT_TRUE(book) << c.name;
        EXPECT_EQ(book->Editable(), c.editable) << c.name;
        EXPECT_EQ(book->SelectedDate(), QDate(2024, 5, 14)) << c.name;
        EXPECT_EQ(book->ShownMonth(), QDate(2024, 5, 1)) << c.name;
    }
}

// Saves pictures of the two screens to look at (DIVEZ_SCREEN_PREVIEW_DIR or a temp folder).
TEST_F(ScheduleScreensTest, ScreensRender)
{
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
                         "(1, '2024-05-03', '10:00', '11:00', '祭りの準備'),"
                         "(2, '2024-05-03', NULL, NULL, '誕生日　　山田'),"
                         "(3, '2024-05-14', '09:00', '09:30', '朝礼と連絡事項の確認'),"
                         "(4, '2000-01-03', '08:30', NULL, '朝礼')"));
    const QString folder =
        qEnvironmentVariable("DIVEZ_SCREEN_PREVIEW_DIR", QDir::tempPath() + QStringLiteral("/schedule-screens"));
    QDir().mkpath(folder);
    ScheduleBookCalendar book(context, QDate(2024, 5, 14), true, true);
    // A fixed size keeps the pictures comparable from one run to the next.
    book.resize(1100, 700);
    book.show();
    // What is checked is that each picture can be saved; how it looks is left to the person who
    // opens it.
    EXPECT_TRUE(book.grab().save(folder + QStringLiteral("/month.png")));
    book.SwitchView();
    EXPECT_TRUE(book.grab().save(folder + QStringLiteral("/week.png")));
    ScheduleEntryDialog dialog(context, QDate(2024, 5, 1), QDate(2024, 5, 31), true, true);
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/dialog.png")));
    // The last sample entry lies on Monday 3 January 2000, a weekly one. The period starts on 1
    // May 2024, a Wednesday, so the weekly list opens on a different weekday.
    dialog.SetWeeklyMode(true);
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/weekly.png")));
}


struct WeekdayCaptionCase {
    const char* name;
    QDate from;            // the period's first day
    const char16_t* text;  // the weekday caption above the weekly list
    bool sunday;           // dark red, else the window-text colour
};

class WeekdayCaptionTest : public ScheduleScreensTest, public ::testing::WithParamInterface<WeekdayCaptionCase> {};

// Ticking 一週間の予定 names the period's weekday above the weekly list;
// Sunday's name is dark red, RGB(192, 0, 0), the others in the text colour.
TEST_P(WeekdayCaptionTest, SundayIsDarkRed)
{
    const WeekdayCaptionCase& c = GetParam();
    ScheduleEntryDialog dialog(context, c.from, c.from, true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* weekly = dialog.findChild<QCheckBox*>(QStringLiteral("Check2"));
    // The click goes near the left edge, onto the box itself. A QCheckBox reacts on its box and
    // text but not on the empty space beside them, where the centre of a wide control may lie.
    QTest::mouseClick(weekly, Qt::LeftButton, {}, QPoint(8, weekly->height() / 2));
    ASSERT_TRUE(weekly->isChecked());
    auto* caption = dialog.findChild<QLabel*>(QStringLiteral("Label5"));
    ASSERT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QString::fromUtf16(c.text));
    const QColor expected = c.sunday ? QColor(192, 0, 0) : dialog.palette().color(QPalette::WindowText);
    // Checks the colour that the palette asks for. The pixels are examined below as well, because
    // a style sheet can paint something else than the palette says.
    EXPECT_EQ(caption->palette().color(caption->foregroundRole()), expected);
    // On screen: the darkest pixel of the caption is that colour, short only
    // of the softened edges of small strokes.
    const QImage shot = caption->grab().toImage();
    // Starts at white, the lightest colour, so that the first darker pixel replaces it. Edge
    // pixels are blends with the lighter background, which makes the darkest pixel the closest to
    // the pure text colour.
    QColor ink = Qt::white;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor p(shot.pixel(x, y));
            if (p.lightness() < ink.lightness())
                ink = p;
        }
    EXPECT_NEAR(ink.red(), expected.red(), 16) << ink.name().toStdString();
    EXPECT_NEAR(ink.green(), expected.green(), 16) << ink.name().toStdString();
    EXPECT_NEAR(ink.blue(), expected.blue(), 16) << ink.name().toStdString();
    // Dark red has green and blue both at 0, and a neutral text colour has them equal too. A
    // difference would mean a colour tint in the painted text.
    EXPECT_EQ(ink.green(), ink.blue()) << ink.name().toStdString();
}

// The three periods begin on Sunday 31 March, Monday 1 April and Saturday 6 April 2024, so the
// weekdays on both sides of Sunday are checked for the normal colour.
INSTANTIATE_TEST_SUITE_P(
    Weekdays, WeekdayCaptionTest,
    ::testing::Values(WeekdayCaptionCase{"Sunday", QDate(2024, 3, 31), u"日曜日", true},
                      WeekdayCaptionCase{"Monday", QDate(2024, 4, 1), u"月曜日", false},
                      WeekdayCaptionCase{"Saturday", QDate(2024, 4, 6), u"土曜日", false}),
    [](const auto& info) { return std::string(info.param.name); });


struct WeekdayBoxLeftCase {
    const char* name;
    const char16_t* typed;  // typed over the weekday box before it loses the focus ("" types nothing)
    bool byMouse;           // the focus leaves by a click into the period picker, else by Tab
};

// Each case leaves the weekday box in its own way and expects the same outcome: no weekly entry
// and no message.
class WeekdayBoxLeftTest : public ScheduleScreensTest, public ::testing::WithParamInterface<WeekdayBoxLeftCase> {};

// Leaving the weekday box stores nothing: a weekly entry is added only by
// 予定の追加 or by picking an empty weekday from the list.
TEST_P(WeekdayBoxLeftTest, LeavingTheBoxAddsNoEntry)
{
    const WeekdayBoxLeftCase& c = GetParam();
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* weekly = dialog.findChild<QCheckBox*>(QStringLiteral("Check2"));
    QTest::mouseClick(weekly, Qt::LeftButton, {}, QPoint(8, weekly->height() / 2));
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("Combo2"));
    ASSERT_TRUE(box->isVisible());
    box->setFocus(Qt::MouseFocusReason);
    const QString typed = QString::fromUtf16(c.typed);
    if (!typed.isEmpty()) {
        // Ctrl+A selects the shown weekday, so the typed text replaces it instead of being added
        // to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        test::TypeKeys(box, typed);
    }
    if (c.byMouse) {
        auto* from = dialog.findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
        QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(10, from->height() / 2));
    } else {
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QCoreApplication::processEvents();
    // If the focus had stayed in the box, nothing would have been left and the two checks below
    // would pass for the wrong reason.
    EXPECT_NE(QApplication::focusWidget(), box);
    // Weekly entries have dates up to 7 January 2000, so this condition covers all seven weekdays.
    EXPECT_EQ(Count(QStringLiteral("日付 <= '2000-01-07'")), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("|")).toStdString();
}

// 土曜日 has no entry here, so taking the typed text for a choice would add one. あした is no weekday
// and must be dropped without a message.
INSTANTIATE_TEST_SUITE_P(
    Leaving, WeekdayBoxLeftTest,
    ::testing::Values(WeekdayBoxLeftCase{"TabAsShown", u"", false}, WeekdayBoxLeftCase{"ClickAsShown", u"", true},
                      WeekdayBoxLeftCase{"TabAfterAnotherWeekday", u"土曜日", false},
                      WeekdayBoxLeftCase{"ClickAfterAnotherWeekday", u"土曜日", true},
                      WeekdayBoxLeftCase{"TabAfterNoWeekday", u"あした", false}),
    [](const auto& info) { return std::string(info.param.name); });


// A weekday picked from the box's list is chosen: an empty one gets its new
// entry at once, and leaving the box afterwards adds no second one.
TEST_F(ScheduleScreensTest, WeekdayPickedFromTheListGetsOneNewEntry)
{
    ScheduleEntryDialog dialog(context, QDate(2024, 4, 1), QDate(2024, 4, 1), true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* weekly = dialog.findChild<QCheckBox*>(QStringLiteral("Check2"));
    QTest::mouseClick(weekly, Qt::LeftButton, {}, QPoint(8, weekly->height() / 2));
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("Combo2"));
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The row is looked up by its text, so the case does not depend on the order of the weekdays
    // in the list.
    const QModelIndex saturday = box->model()->index(box->findText(QStringLiteral("土曜日")), 0);
    ASSERT_TRUE(saturday.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(saturday).center());
    // Saturday entries are stored under 1 January 2000. The count is taken without processing
    // events first, so the entry must exist as soon as the click returns.
    EXPECT_EQ(Count(QStringLiteral("日付 = '2000-01-01'")), 1);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("土曜日"));
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // The count covers the whole weekly range, so a second entry under another weekday would show
    // up too.
    EXPECT_EQ(Count(QStringLiteral("日付 <= '2000-01-07'")), 1);
}


struct BookPickCase {
    const char* name;
    bool week;            // 表示切替 clicked first
    Qt::Key key;          // pressed on the month of the picker, then Enter
    QDate selected;       // the marked day afterwards
    QDate shownMonth;
    QDate weekFirst;      // week view: the shown week's first day
};

// Covers a month step made by keyboard in both views, where Enter must submit the picker's date
// without closing the window.
class ScheduleBookPickTest : public ScheduleScreensTest, public ::testing::WithParamInterface<BookPickCase> {};

// A month stepped in the picker with the keyboard and Enter: the book stays
// open; the month view shows the month, the week view the week of the
// picked day.
TEST_P(ScheduleBookPickTest, PickerMonthAndEnter)
{
    const BookPickCase& c = GetParam();
    ScheduleBookCalendar book(context, QDate(2024, 5, 14), true, true);
    book.show();
    QApplication::setActiveWindow(&book);
    if (c.week)
        QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    auto* picker = book.findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
    picker->setFocus(Qt::MouseFocusReason);
    // The arrow keys step the section that is current, so the month has to be chosen first.
    picker->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(picker, c.key);
    QTest::keyClick(picker, Qt::Key_Return);
    // In a QDialog, Enter can press a default button and so close the window; the book must still
    // be open here.
    EXPECT_TRUE(book.isVisible());
    EXPECT_EQ(book.SelectedDate(), c.selected);
    EXPECT_EQ(book.ShownMonth(), c.shownMonth);
    EXPECT_EQ(picker->date().month(), c.shownMonth.month());
    // The month cases carry an empty date in this field, which is not looked at.
    if (c.week) {
        EXPECT_EQ(book.FirstDayOfShownWeek(), c.weekFirst);
    }
}

// A month step lands on the first of the month: 14 May becomes 1 June. In the week view that is a
// Saturday, so the week shown begins on 26 May while the shown month is already June.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScheduleBookPickTest,
    ::testing::Values(BookPickCase{"MonthUp", false, Qt::Key_Up, QDate(2024, 6, 1), QDate(2024, 6, 1), QDate()},
                      BookPickCase{"MonthDown", false, Qt::Key_Down, QDate(2024, 4, 1), QDate(2024, 4, 1), QDate()},
                      BookPickCase{"WeekUp", true, Qt::Key_Up, QDate(2024, 6, 1), QDate(2024, 6, 1),
                                   QDate(2024, 5, 26)}),
    [](const auto& info) { return std::string(info.param.name); });

// The week's step cells, clicked: the week moves, its first day is marked and
// the month picker follows a new month.
TEST_F(ScheduleScreensTest, WeekStepCellsClickedMoveTheWeekAndThePicker)
{
    ScheduleBookCalendar book(context, QDate(2024, 5, 29), true, true);
    book.show();
    QApplication::setActiveWindow(&book);
    QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    ASSERT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 5, 26));
    QTableWidget* grid = book.Grid();
    auto* picker = book.findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
    // Sends a real mouse click to the cell's centre, so the step is reached through the grid's own
    // click handling and not by a direct call.
    auto click = [grid](int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    };
    click(4, 1);  // 翌週へ
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 6, 2));
    EXPECT_EQ(book.SelectedDate(), QDate(2024, 6, 2));
    EXPECT_EQ(picker->date().month(), 6);
    click(4, 0);  // 前週へ
    EXPECT_EQ(book.FirstDayOfShownWeek(), QDate(2024, 5, 26));
    // Going forward and back does not restore the 29th: each step marks the first day of the week
    // it reaches.
    EXPECT_EQ(book.SelectedDate(), QDate(2024, 5, 26));
    EXPECT_EQ(picker->date().month(), 5);
}

}  // namespace
}  // namespace divez
