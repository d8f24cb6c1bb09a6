// The schedule and reservation lists end a cell edit on the grid that holds
// it, whatever ends it: Enter, Tab, Escape, a click elsewhere, the date
// box's calendar, a box that takes the focus, or the window closed while
// the cell is open.
#include "calendars/reservation_entry_dialog.h"
#include "calendars/schedule_entry_dialog.h"
#include "calendars/calendar_screens.h"

#include "support/fixture.h"
#include "support/view_warnings.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Picks the dialog that Open builds. The tests treat the two alike: either grid is found under the
// name DataGrid1, and the column constants further down serve for both.
enum class Screen { Schedule, Reservation };

// One parameterised run: the test opens the cell in `column` of the first row and then calls `end`
// to finish the edit. `end` receives the live editor widget, which may be destroyed by what `end`
// does, so nothing uses that pointer after the call.
struct EndCase {
    const char* label;
    Screen screen;
    int column;
    std::function<void(QDialog&, QTableWidget&, QWidget* editor)> end;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label when a case
// fails. Without it the struct, which holds a std::function, would be shown as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

void ClickCell(QTableWidget& grid, int row, int column)
{
    const QModelIndex cell = grid.model()->index(row, column);
    // Scrolling has to come before visualRect, which gives the cell's place in the viewport as it
    // is scrolled at that moment. A cell out of view would otherwise be clicked at a point outside
    // the viewport.
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
}

// Clicks a button by its object name. A failed ASSERT in a helper returns from the helper alone,
// so the calling test runs on to its own checks after the failure is recorded.
void Press(QDialog& dialog, const char* button)
{
    auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens the date box's calendar and picks the next day in it.
void PickInCalendar(QWidget* editor)
{
    auto* date = qobject_cast<QDateEdit*>(editor);
    ASSERT_NE(date, nullptr);
    // Aims six pixels inside the right edge at half height, where a date box with a calendar popup
    // draws its drop-down arrow. A click further left would land in the date text and open
    // nothing.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    QCalendarWidget* calendar = date->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // The keys go to whatever widget inside the popup took the focus, not to the calendar widget
    // itself. Right moves one day on, from 2024-04-01 to 2024-04-02, and Return accepts the day
    // and closes the popup, which the last wait confirms.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
    QTest::keyClick(focus, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return !calendar->isVisible(); }));
}

class CalendarGridEditorTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override
    {
        session.BaseHour = 0;
        context.db = w.db();
        context.session = &session;
        context.rights = EditRights::Full();
        context.opener = &opener;
        // Real boxes that take the focus as a person's screen does, each
        // closed a moment later.
        previous = SetMessageHandler([](QWidget* parent, const MessageRequest& r) {
            QMessageBox box(QMessageBox::Information, u"divez"_s, r.text, QMessageBox::Ok, parent);
            // The timer has to be started before exec, which blocks in its own event loop until
            // the box is done. Naming the box as the timer's context object cancels the call
            // should the box be gone first.
            QTimer::singleShot(60, &box, [&box] { box.done(QMessageBox::Ok); });
            box.exec();
            // The box on screen has an OK button only, but the caller is told No whenever No was
            // among the choices it offered. A question such as the one before a delete is thus
            // declined, and a plain notice gets OK.
            return (r.buttons & QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        });
        // Each pass adds one schedule row on its own day and one reservation on 2024-04-01. day[9]
        // is the last digit of the date, so '1' gives a 12:00 start and '2' gives 12:30. Either
        // dialog then has a second row to click on.
        for (const char* day : {"2024-04-01", "2024-04-02"}) {
            w.Run(u"INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) VALUES ('%1', '09:00', '10:00', '棚卸')"_s
                      .arg(QLatin1String(day)));
            w.Run(u"INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名, 最大人数) VALUES ('2024-04-01', '%1', '13:00', '小林', '2')"_s
                      .arg(QLatin1String(day[9] == '1' ? "12:00" : "12:30")));
        }
    }
    // The message handler is shared by the whole program, so the earlier one is put back. The next
    // test would otherwise run with this fixture's boxes.
    void TearDown() override { SetMessageHandler(previous); }

    // Builds the dialog without showing it. The schedule covers 1 to 2 April and the reservations
    // 1 April only, so a reservation moved to the next day leaves the period shown. Both work on
    // the fixture's session, so the test destroys the dialog before the fixture ends.
    std::unique_ptr<QDialog> Open(Screen screen)
    {
        if (screen == Screen::Schedule)
            return std::make_unique<ScheduleEntryDialog>(context, QDate(2024, 4, 1), QDate(2024, 4, 2), true, false);
        return std::make_unique<ReservationEntryDialog>(w.db(), QDate(2024, 4, 1), true, &session, QColor());
    }

    // Declared first and so destroyed last, after the context that holds a database handle taken
    // from it.
    test::TempWorkplace w;
    SessionState session;
    FunctionOpener opener{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    ScreenContext context;
    MessageHandler previous;
};

TEST_P(CalendarGridEditorTest, AnEditEndsOnTheGridThatHoldsIt)
{
    std::unique_ptr<QDialog> dialog = Open(GetParam().screen);
    dialog->show();
    // QApplication::focusWidget reports a widget only in the active window. The steps below read
    // the focus to find the editor, so the dialog has to be active before the first click.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* grid = dialog->findChild<QTableWidget*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->rowCount(), 1);

    // Set up once the dialog is on screen, so that warnings from building and showing it are not
    // counted against the edit.
    test::ViewWarningWatch watch;
    ClickCell(*grid, 0, GetParam().column);
    // A click on the current cell opens it once the double-click time is
    // over; any other is opened with F2.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Focus still on the grid means that the click opened no editor, so F2 opens one. When the
    // click did open it, the focus is already in the editor and F2 is left out.
    if (QApplication::focusWidget() == grid)
        QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // An item view places its cell editors inside its viewport. This check makes sure that the
    // focus is in a cell and not in some other box of the dialog.
    ASSERT_TRUE(editor && grid->viewport()->isAncestorOf(editor))
        << (editor ? editor->metaObject()->className() : "no focus");
    // Leaves a text cell with a change not yet stored when the edit is ended. The cast gives null
    // for the date box, whose value is changed only by those `end` steps that do so.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        QTest::keyClicks(line, u"1"_s);
    GetParam().end(*dialog, *grid, editor);
    // The wait outlasts the 60 ms after which a message box closes itself. Hiding, destroying and
    // then flushing the deferred deletes comes before the check, because views release their
    // editors with deleteLater and a warning may come as late as that.
    QTest::qWait(150);
    dialog->hide();
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    EXPECT_TRUE(watch.Caught().isEmpty()) << watch.Joined().toStdString();
}

// A day picked in the date box's calendar outside the shown period moves
// the reservation there and widens the period to show it.
TEST_F(CalendarGridEditorTest, ADayPickedOutsideThePeriodWidensItWithoutAComplaint)
{
    auto dialog = std::make_unique<ReservationEntryDialog>(w.db(), QDate(2024, 4, 1), true, &session, QColor());
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* grid = dialog->findChild<QTableWidget*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    // Both reservations lie on 1 April, the only day in the period, so two ids are expected. The
    // first id is kept to find the same row again after its date has changed.
    const QList<qint64> before = dialog->ShownIds();
    ASSERT_EQ(before.size(), 2);

    test::ViewWarningWatch watch;
    ClickCell(*grid, 0, 1);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    if (QApplication::focusWidget() == grid)
        QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QDateEdit*>(editor));
    PickInCalendar(editor);
    // Waits for the end of the period, DTPicker2, to reach the picked day. The row is read only
    // after that and a further 50 ms, when the change has had time to be stored and the list to be
    // filled again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return dialog->findChild<QDateEdit*>(u"DTPicker2"_s)->date() == QDate(2024, 4, 2);
    }));
    QTest::qWait(50);
    EXPECT_EQ(w.Scalar(u"SELECT 日付 FROM 予約表 WHERE ID = %1"_s.arg(before.first())).toString(), u"2024-04-02"_s);
    // The moved row has to be listed still, and with the other reservation the count stays at two:
    // the period grew to 1 to 2 April and did not shift away from the first day.
    EXPECT_TRUE(dialog->ShownIds().contains(before.first()));
    EXPECT_EQ(dialog->ShownIds().size(), 2);
    dialog->hide();
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.Caught().isEmpty()) << watch.Joined().toStdString();
}

using End = std::function<void(QDialog&, QTableWidget&, QWidget*)>;
const End kEnter = [](QDialog&, QTableWidget&, QWidget* e) { QTest::keyClick(e, Qt::Key_Return); };
const End kTab = [](QDialog&, QTableWidget&, QWidget* e) { QTest::keyClick(e, Qt::Key_Tab); };
const End kEscape = [](QDialog&, QTableWidget&, QWidget* e) { QTest::keyClick(e, Qt::Key_Escape); };
// With two rows in the grid this clicks row 1, while the edit is open in row 0. Column 4 is the
// text column, so the click also leaves the edited column unless that is the one under test.
const End kOtherRow = [](QDialog&, QTableWidget& g, QWidget*) { ClickCell(g, g.rowCount() - 1, 4); };
const End kAdd = [](QDialog& d, QTableWidget&, QWidget*) { Press(d, "cmdAdd"); };
const End kDelete = [](QDialog& d, QTableWidget&, QWidget*) { Press(d, "cmdDelete"); };
const End kClose = [](QDialog& d, QTableWidget&, QWidget*) { d.close(); };
const End kCalendar = [](QDialog&, QTableWidget&, QWidget* e) { PickInCalendar(e); };
// The focus is looked up again after the calendar has closed, as the editor passed in need not
// hold it any more. Return is skipped when no widget has the focus.
const End kCalendarThenEnter = [](QDialog&, QTableWidget&, QWidget* e) {
    PickInCalendar(e);
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Return);
};
// Selecting everything first makes 9999 replace the time in the box; otherwise it would be added
// to the old digits. 99:99 is no clock time, so the Enter ends the edit on a value that cannot be
// stored.
const End kBadTimeEnter = [](QDialog&, QTableWidget&, QWidget* e) {
    if (auto* line = qobject_cast<QLineEdit*>(e)) {
        line->selectAll();
        QTest::keyClicks(line, u"9999"_s);
    }
    QTest::keyClick(e, Qt::Key_Return);
};
// The same bad time, left by a click on the last row, so the focus moves by the mouse while the
// value is being turned down.
const End kBadTimeClick = [](QDialog&, QTableWidget& g, QWidget* e) {
    if (auto* line = qobject_cast<QLineEdit*>(e)) {
        line->selectAll();
        QTest::keyClicks(line, u"9999"_s);
    }
    ClickCell(g, g.rowCount() - 1, 4);
};

// A year on with the arrow key (outside the period shown), then the key.
End StepYearThen(Qt::Key key)
{
    // Home puts the cursor in the first section of the date, so Up steps from 2024-04-01 to
    // 2025-04-01. The key is captured by value because the returned function is called long after
    // StepYearThen has ended.
    return [key](QDialog&, QTableWidget&, QWidget* e) {
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Up);
        QTest::keyClick(e, key);
    };
}

// Column numbers in DataGrid1, the same for both dialogs. kOtherRow, kBadTimeClick and the test of
// the widened period write the numbers 4 and 1 out, so a moved column has to be changed there as
// well.
constexpr int kDate = 1, kStart = 2, kText = 4;

// The cases are listed one by one and are not a full cross of screens, columns and endings. The
// label becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, CalendarGridEditorTest,
    ::testing::Values(
        EndCase{"ScheduleDateEnter", Screen::Schedule, kDate, kEnter},
        EndCase{"ScheduleDateTab", Screen::Schedule, kDate, kTab},
        EndCase{"ScheduleDateEscape", Screen::Schedule, kDate, kEscape},
        EndCase{"ScheduleDateOtherRow", Screen::Schedule, kDate, kOtherRow},
        EndCase{"ScheduleDateAdd", Screen::Schedule, kDate, kAdd},
        EndCase{"ScheduleDateDelete", Screen::Schedule, kDate, kDelete},
        EndCase{"ScheduleDateClose", Screen::Schedule, kDate, kClose},
        EndCase{"ScheduleDateCalendar", Screen::Schedule, kDate, kCalendar},
        EndCase{"ScheduleDateCalendarEnter", Screen::Schedule, kDate, kCalendarThenEnter},
        EndCase{"ScheduleDateStepEnter", Screen::Schedule, kDate, StepYearThen(Qt::Key_Return)},
        EndCase{"ScheduleDateStepTab", Screen::Schedule, kDate, StepYearThen(Qt::Key_Tab)},
        EndCase{"ScheduleStartEnter", Screen::Schedule, kStart, kEnter},
        EndCase{"ScheduleStartBadEnter", Screen::Schedule, kStart, kBadTimeEnter},
        EndCase{"ScheduleStartBadClick", Screen::Schedule, kStart, kBadTimeClick},
        EndCase{"ScheduleStartClose", Screen::Schedule, kStart, kClose},
        EndCase{"ScheduleTextDelete", Screen::Schedule, kText, kDelete},
        EndCase{"ScheduleTextTab", Screen::Schedule, kText, kTab},
        EndCase{"ReservationDateEnter", Screen::Reservation, kDate, kEnter},
        EndCase{"ReservationDateTab", Screen::Reservation, kDate, kTab},
        EndCase{"ReservationDateEscape", Screen::Reservation, kDate, kEscape},
        EndCase{"ReservationDateOtherRow", Screen::Reservation, kDate, kOtherRow},
        EndCase{"ReservationDateAdd", Screen::Reservation, kDate, kAdd},
        EndCase{"ReservationDateDelete", Screen::Reservation, kDate, kDelete},
        EndCase{"ReservationDateClose", Screen::Reservation, kDate, kClose},
        EndCase{"ReservationDateCalendar", Screen::Reservation, kDate, kCalendar},
        EndCase{"ReservationDateCalendarEnter", Screen::Reservation, kDate, kCalendarThenEnter},
        EndCase{"ReservationDateStepEnter", Screen::Reservation, kDate, StepYearThen(Qt::Key_Return)},
        EndCase{"ReservationDateStepTab", Screen::Reservation, kDate, StepYearThen(Qt::Key_Tab)},
        EndCase{"ReservationDateStepEscape", Screen::Reservation, kDate, StepYearThen(Qt::Key_Escape)},
        EndCase{"ReservationStartBadEnter", Screen::Reservation, kStart, kBadTimeEnter},
        EndCase{"ReservationStartBadClick", Screen::Reservation, kStart, kBadTimeClick},
        EndCase{"ReservationNameEnter", Screen::Reservation, kText, kEnter},
        EndCase{"ReservationNameDelete", Screen::Reservation, kText, kDelete},
        EndCase{"ReservationNameClose", Screen::Reservation, kText, kClose}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
