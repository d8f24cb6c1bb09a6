// Looking is not writing: stepping through a screen of the fully linked
// program (days, weeks, months, employees, views) and closing it leaves the
// workplace file as it was, as the other two programs see it.
#include "app/app_driver.h"
#include "support/command_forms.h"
#include "support/modal_closer.h"

#include "shifts/daily_shift_schedule.h"
#include "shifts/weekday_template_screen.h"
#include "stampora/time_card_window.h"
#include "support/key_typing.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>

#include <gtest/gtest.h>

namespace divez {
namespace {

// A digest of every table's rows, to name the tables a step changed when
// the file's change counter says it did.
class TableDigests {
public:
    // Qt keeps database connections in one table for the whole process and addDatabase replaces an
    // entry of the same name, so a fresh UUID in the name keeps this connection apart from the
    // program's own and from those of other instances.
    explicit TableDigests(const QString& path)
        : connection_(QStringLiteral("digests-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        // A constructor cannot use gtest's ASSERT macros, which return a value-less result; a
        // failed open is therefore recorded as a failure and construction goes on.
        EXPECT_TRUE(db.open());
    }
    // The handle is fetched by name, closed and dropped within one statement, because
    // removeDatabase expects that no QSqlDatabase copy of the connection is still alive. The
    // argument false keeps the lookup from opening a closed connection.
    ~TableDigests()
    {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }

    // Reads every table in full and returns one SHA-256 digest per table name. Rows are hashed in
    // the order SQLite returns them and values as text, so a null and an empty text count as the
    // same here; the file's change counter, not this digest, decides whether something was
    // written.
    QHash<QString, QByteArray> Take() const
    {
        QHash<QString, QByteArray> digests;
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        QStringList tables;
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (q.next())
                tables << q.value(0).toString();
        }
        for (const QString& table : tables) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QSqlQuery q(db);
            // The table name is put in double quotes, SQLite's quoting for identifiers, because a
            // name cannot be bound as a query parameter.
            q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    hash.addData(r.value(i).toString().toUtf8());
                    // The byte after each value marks where it ends. Without it a row holding "ab"
                    // and "c" would hash the same as one holding "a" and "bc".
                    hash.addData(QByteArrayView("\x1f", 1));
                }
                // A different byte closes each row, so values cannot move from one row to the next
                // without changing the digest.
                hash.addData(QByteArrayView("\x1e", 1));
            }
            digests.insert(table, hash.result());
        }
        return digests;
    }

    // Compares over the union of both key sets, so a table that was created or dropped in between
    // is reported too: value() gives an empty array for the missing name, which never equals a
    // digest of 32 bytes. A table without rows still has a full digest, that of no data.
    static QStringList Differing(const QHash<QString, QByteArray>& a, const QHash<QString, QByteArray>& b)
    {
        QSet<QString> names;
        for (auto it = a.begin(); it != a.end(); ++it)
            names.insert(it.key());
        for (auto it = b.begin(); it != b.end(); ++it)
            names.insert(it.key());
        QStringList differing;
        for (const QString& n : names) {
            if (a.value(n) != b.value(n))
                differing << n;
        }
        // QSet has no fixed order, so the names are sorted to give the same failure text for the
        // same change.
        differing.sort();
        return differing;
    }

private:
    // The connection's name is kept instead of a QSqlDatabase handle, as a member handle would
    // still be alive when the destructor removes the connection.
    QString connection_;
};

// Forms that may write on opening, each for a reason of its own; opened
// again at once they write nothing, since they write only what differs.
const QHash<QString, QString>& FormsThatMayWriteOnOpening()
{
    // Built on the first call and shared afterwards. The test asks just whether a form is a key;
    // the text beside it tells the reader why the form is listed.
    static const QHash<QString, QString> forms{
        // The shift export counts a shift stored without a duty as duty 0
        // and stores it so (the sample has such shifts).
        {QStringLiteral("DialogExportB"), QStringLiteral("blank duties of シフト表 filled once")},
        // The hours summaries keep their sums in the scratch table 給料支払予定
        // that their print and export read; each summary has other rows.
        {QStringLiteral("DialogSyuukei"), QStringLiteral("scratch table")},
        {QStringLiteral("frmCalendarD2"), QStringLiteral("scratch table")},
        {QStringLiteral("frmShiftF"), QStringLiteral("scratch table")},
    };
    return forms;
}

// Opens `form` through the window's opener and closes every modal window
// that shows meanwhile, questions answered No.
void OpenAndClose(test::AppDriver& app, const QString& form)
{
    test::CloseModalsWhile([&] { app.window().Open(form, {}, &app.window()); });
}

// Watches the file from another connection for the whole of one program run:
// `Unchanged` runs a step and says which tables it changed, if it wrote.
class WriteWatch {
public:
    explicit WriteWatch(test::AppDriver& app)
    {
        // The start is over: the backup copy is taken and the window is
        // active again.
        app.window().WaitForBackup();
        // Events still queued from the start are handled here, before the first version and
        // digests are taken, so that their effects are not blamed on the first step.
        QCoreApplication::processEvents();
        watch_ = std::make_unique<test::FileChangeWatch>(app.workplace().path());
        digests_ = std::make_unique<TableDigests>(app.workplace().path());
    }

    // Empty when `step` left the file as it was; else what it changed.
    QString Unchanged(const std::function<void()>& step)
    {
        // Version and digests are both taken before the step, as the old contents cannot be read
        // back later. Each call takes its own starting point, so a write found in one step is not
        // reported again in the next.
        const int before = watch_->Version();
        const auto tables = digests_->Take();
        step();
        // Work the step left in the event queue, such as a deferred save, runs before the version
        // is read again and so still counts as the step's.
        QCoreApplication::processEvents();
        // The version alone gives the verdict. When it has not moved, the second pass over all the
        // tables is skipped.
        if (watch_->Version() == before)
            return {};
        const QStringList changed = TableDigests::Differing(tables, digests_->Take());
        // The version can move while no digest differs, for example when a row with duty 3 is
        // updated to duty 3 again. That is still a write, so the text says so and is never empty
        // on this path.
        return QStringLiteral("written: ") +
               (changed.isEmpty() ? QStringLiteral("(rows rewritten as they were)") : changed.join(QLatin1Char(',')));
    }

private:
    std::unique_ptr<test::FileChangeWatch> watch_;
    std::unique_ptr<TableDigests> digests_;
};

// Opens each form twice in one program run. The first opening may write if the form is listed in
// FormsThatMayWriteOnOpening; the second may not for any form, which shows that the listed ones
// settle after one opening.
TEST(NavigationWritesTest, OpeningAndClosingEveryFormWritesNothing)
{
    test::AppDriver app;
    WriteWatch watch(app);
    QStringList forms = app.window().Screens().Forms();
    // Sorting gives a repeatable sequence. The order matters because several forms fill the same
    // scratch table with rows of their own, so what a form finds there depends on the form opened
    // before it.
    forms.sort();
    // Guards against a pass that proves nothing: with an empty or much shortened list the loop
    // would find no writes simply because it opened few forms.
    ASSERT_GT(forms.size(), 80);
    for (const QString& form : forms) {
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        const QString first = watch.Unchanged([&] { OpenAndClose(app, form); });
        // The result of the first opening is judged after the step, so listed forms are still
        // opened and closed here; that leaves their rows in place for the second opening.
        if (!FormsThatMayWriteOnOpening().contains(form)) {
            EXPECT_TRUE(first.isEmpty()) << form.toStdString() << " " << first.toStdString();
        }
        // Opened again as it was left, no form writes.
        EXPECT_EQ(watch.Unchanged([&] { OpenAndClose(app, form); }), QString()) << form.toStdString();
        // A modal window left open would keep input from every later form, so the test stops at
        // the form that caused it instead of reporting a row of failures that follow from it.
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// ---- stepping through the screens ------------------------------------------

using test::Click;
using test::Find;

// Looks the button up once by object name and clicks it `times` times, so the button has to
// outlive its own clicks. As in the helpers below, a failed ASSERT leaves just this function; the
// caller goes on with its next step.
void ClickTimes(QWidget* screen, const char* button, int times)
{
    auto* b = Find<QPushButton>(screen, QString::fromLatin1(button));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < times; ++i)
        Click(b);
}

// Steps a date box with the arrow keys in its `section` (0 the first). A
// day or a month at its end does not wrap round, so from there the steps go
// the other way: the box's date comes from today's (the 31st on some days).
void StepDate(QWidget* screen, const char* picker, int section, Qt::Key key, int times)
{
    // `section` is a position in the box's display format, not a fixed part of the date. The
    // function therefore asks the box which part stands there before it decides whether a step is
    // possible.
    auto* box = Find<QDateEdit>(screen, QString::fromLatin1(picker));
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    box->setCurrentSectionIndex(section);
    const QDate before = box->date();
    const QDateTimeEdit::Section part = box->sectionAt(section);
    // Example: on 31 January a day step with Key_Up starts at day 31 of 31, so atTop holds and the
    // key becomes Key_Down; two steps then end on 29 January. For the year section neither flag is
    // set and the key stays as given.
    const bool atTop = (part == QDateTimeEdit::DaySection && before.day() == before.daysInMonth()) ||
                       (part == QDateTimeEdit::MonthSection && before.month() == 12);
    const bool atBottom = (part == QDateTimeEdit::DaySection && before.day() == 1) ||
                          (part == QDateTimeEdit::MonthSection && before.month() == 1);
    if (key == Qt::Key_Up && atTop)
        key = Qt::Key_Down;
    else if (key == Qt::Key_Down && atBottom)
        key = Qt::Key_Up;
    // Just the starting point needs the check above. From 30 January three Key_Up presses reach
    // the 31st and stay there, which still differs from the date before.
    for (int i = 0; i < times; ++i)
        QTest::keyClick(box, key);
    // Leaving the box with Tab ends the edit, and the spin box emits editingFinished when it loses
    // the focus, so a screen that waits for this signal also takes over the new date.
    QTest::keyClick(box, Qt::Key_Tab);
    // Without this check a box that ignored the keys would let the case pass although no period
    // was ever stepped.
    EXPECT_NE(box->date(), before) << picker;
}

// Moves through a grid's rows with the keyboard and scrolls it.
void WalkGrid(QTableView* grid, int rows)
{
    // Takes any QTableView, including a QTableWidget, which derives from it. `rows` may exceed the
    // rows present, since an arrow key at the last or first row leaves the current cell where it
    // is.
    ASSERT_NE(grid, nullptr);
    grid->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_PageUp);
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(grid, Qt::Key_Up);
}

// Clicks every visible scroll bar of the screen on its track, one page on
// and one back, as a user pages through a grid or a chart.
void ScrollAll(QWidget* screen)
{
    for (QScrollBar* bar : screen->findChildren<QScrollBar*>()) {
        // findChildren goes through all descendants, which include windows of their own such as a
        // combo box's popup list; the window() test leaves those out. Hidden bars and bars with an
        // empty range cannot move and would fail the check below.
        if (!bar->isVisible() || bar->maximum() == bar->minimum() || bar->window() != screen)
            continue;
        const bool across = bar->orientation() == Qt::Horizontal;
        const int length = across ? bar->width() : bar->height();
        // Turns a distance along the track into a point in the middle of the bar's thickness, so
        // the same code serves both orientations. A horizontal bar 300 wide and 16 high gives
        // (240, 8) near the end and (60, 8) near the start.
        const auto at = [&](int along) {
            return across ? QPoint(along, bar->height() / 2) : QPoint(bar->width() / 2, along);
        };
        // Towards the side it can still go (a bar may be mirrored), and back.
        const int before = bar->value();
        // One fifth in from each end aims at the track, clear of the arrow buttons at the ends,
        // where a click would move by a single step instead of a page.
        const QPoint nearEnd = at(length - length / 5);
        const QPoint nearStart = at(length / 5);
        QTest::mouseClick(bar, Qt::LeftButton, {}, nearEnd);
        // The value tells whether the first click moved the bar. If the slider already stood on
        // that side, the click changed nothing and the other side is tried.
        const bool towardsEnd = bar->value() != before;
        if (!towardsEnd)
            QTest::mouseClick(bar, Qt::LeftButton, {}, nearStart);
        // One of the two clicks must have moved a bar that has a range; otherwise nothing was
        // scrolled and the case would prove less than it says.
        EXPECT_NE(bar->value(), before) << bar->objectName().toStdString();
        // Clicks the side opposite to the one that worked. The value reached is not compared with
        // the first one, as a page back may end elsewhere when the range is short.
        QTest::mouseClick(bar, Qt::LeftButton, {}, towardsEnd ? nearStart : nearEnd);
    }
}

// Chooses an employee in a name box by typing the name and leaving the box.
void ChooseName(QWidget* screen, const char* box, const QString& name)
{
    auto* names = Find<QComboBox>(screen, QString::fromLatin1(box));
    ASSERT_NE(names, nullptr);
    test::TypeInto(names, name);
    // Tab goes to the widget that holds the focus, as a real key press would, and makes the box
    // take the typed name as its choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Checked after the box is left, so a name the box dropped, replaced or completed to another
    // person's fails here.
    EXPECT_EQ(names->currentText(), name) << box;
}

// Clicks the first cell of a calendar grid that shows a day of the month.
void ClickADay(QWidget* screen)
{
    // Searches row by row from the top left. Cells may have no item, and the emptiness test must
    // come before at(0), which needs at least one character. Texts that begin with something other
    // than a digit, such as headings, are passed over.
    auto* grid = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
    ASSERT_NE(grid, nullptr);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            const QString text = item ? item->text().trimmed() : QString();
            if (!text.isEmpty() && text.at(0).isDigit()) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
                // Returns straight after the click: the click may open an editor and the grid may
                // be refilled afterwards, so neither `item` nor the loop can be relied on any
                // longer.
                return;
            }
        }
    }
    ADD_FAILURE() << "no day in the calendar";
}

// The book's and the reservation calendar's steps: months on and back,
// the week view, then more months and back.
void StepMonthsAndWeeks(test::AppDriver&, QWidget* screen)
{
    // Two clicks one way and two back return to the period shown at the start. Between the two
    // clicks on Command7 it is three and four, so periods on both sides of the start are visited
    // and the screen closes one step away from it.
    ClickTimes(screen, "Command2", 2);
    ClickTimes(screen, "Command1", 2);
    ClickTimes(screen, "Command7", 1);
    ClickTimes(screen, "Command2", 3);
    ClickTimes(screen, "Command1", 4);
    ClickTimes(screen, "Command7", 1);
}

// An entry dialog of the book or the reservation calendar: its period
// stepped and its list walked, nothing entered.
void StepEntryPeriod(QWidget* entries, const char* name)
{
    // EXPECT lets the steps run even under another object name, so a wrong dialog shows up both
    // here and in the controls that are missing from it.
    EXPECT_EQ(entries->objectName(), QString::fromLatin1(name));
    StepDate(entries, "DTPicker1", 1, Qt::Key_Down, 2);
    StepDate(entries, "DTPicker2", 1, Qt::Key_Down, 1);
    WalkGrid(Find<QTableView>(entries, QStringLiteral("DataGrid1")), 3);
}

// One row of the tables below: `open` makes the screen appear, and `steps` gets the screen and
// runs while it is modal. RunCases checks the file around the two together, so opening and closing
// are watched as well as the steps.
struct NavigationCase {
    const char* name;
    // The click or key on the main window that opens the screen.
    std::function<void(test::AppDriver&)> open;
    // Compared with startsWith, because one control can open a screen in several layouts:
    // "frmShiftB" accepts frmShiftB1x, frmShiftB2z and frmShiftB3x.
    const char* window;  // object name of the screen (a prefix of it)
    std::function<void(test::AppDriver&, QWidget*)> steps;
    // Opened once before watching: the screen keeps a scratch table that a
    // screen before it in the table filled with other rows.
    bool scratch = false;
};

// Returns a function that runs later, when its case is reached. It captures the pointer and not a
// copy of the text, so `name` must be a string literal or live as long as the case; the same holds
// for MenuEntry.
std::function<void(test::AppDriver&)> MainControl(const char* name)
{
    return [name](test::AppDriver& app) { app.ClickMainControl(QString::fromLatin1(name)); };
}

// Opens the main window's menu that holds the entry `name` and clicks the entry.
std::function<void(test::AppDriver&)> MenuEntry(const char* name)
{
    return [name](test::AppDriver& app) {
        // The entry is looked up when the case runs, so its enabled state is the one after the
        // cases before it. A failed ASSERT returns from this function without opening anything,
        // and RunCases then also reports that no screen opened.
        QAction* action = app.window().Command(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        QMenu* menu = nullptr;
        // An action may sit in several widgets, for example a menu and a tool bar. The cast picks
        // out the menus; with more than one, the last is used.
        for (QObject* o : action->associatedObjects()) {
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
        }
        ASSERT_NE(menu, nullptr) << name;
        // The click needs the menu to hang directly in the menu bar, since actionGeometry gives an
        // empty rectangle for an action the bar does not hold. The check for a visible menu below
        // would then fail.
        QMenuBar* bar = app.window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible()) << name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
}

// Returns at most two names, lowest 氏名ID first, so the same people are used in every run. A null
// in 退職 drops the row as well, because comparing null with -1 is not true in SQL. Callers check
// the count before using at(0) and at(1).
QStringList TwoEmployees(const test::TempWorkplace& file)
{
    QStringList names;
    QSqlQuery q(file.db());
    q.exec(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1 ORDER BY 氏名ID LIMIT 2"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Runs each case on one program start, watching the file from the end of
// the start on: a screen opened, stepped through and closed leaves it as it
// was and shows no message.
void RunCases(test::AppDriver& app, const QList<NavigationCase>& cases)
{
    // Created here and not by the caller's first lines, so everything a test prepares beforehand,
    // such as a payroll run, belongs to the starting state.
    WriteWatch watch(app);
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&] {
            // The opener and the driver are passed together because a modal screen holds up the
            // code that opened it; the driver works on the screen while the opener has not yet
            // returned.
            const bool opened = app.WhenModal([&] { c.open(app); }, [&](QWidget* screen) {
                EXPECT_TRUE(screen->objectName().startsWith(QString::fromLatin1(c.window)))
                    << screen->objectName().toStdString();
                c.steps(app, screen);
            });
            // If no modal screen appeared, the steps never ran and the file would be unchanged for
            // the wrong reason.
            EXPECT_TRUE(opened) << c.name;
        };
        // The unwatched run fills the stored rows for this screen. The watched run then finds the
        // same rows and has nothing to change, while the first one may replace rows that another
        // summary left behind.
        if (c.scratch)
            run();
        EXPECT_EQ(watch.Unchanged(run), QString()) << c.name;
        // Messages are cleared once per case, below, so those shown during an unwatched first run
        // count here too.
        EXPECT_TRUE(app.MessageTexts().isEmpty())
            << c.name << ": " << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
        app.ClearMessages();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(NavigationWritesTest, SteppingThroughAScreenWritesNothing)
{
    test::AppDriver app;
    const QStringList staff = TwoEmployees(app.workplace());
    ASSERT_EQ(staff.size(), 2);
    // The lambdas hold `staff` by reference, which is valid because RunCases uses the list before
    // this test returns. All cases share one program run, so the order of the rows decides what
    // the scratch table holds when a case begins.
    const QList<NavigationCase> cases{
        {"daily schedule: days on and back, over days with and without shifts",
         [](test::AppDriver& app) { QTest::keyClick(&app.window(), Qt::Key_A, Qt::ControlModifier); },
         "frmShiftB",
         [](test::AppDriver&, QWidget* screen) {
             auto* s = qobject_cast<DailyShiftSchedule*>(screen);
             ASSERT_NE(s, nullptr);
             // The case needs a day with shifts to start from; the walk over the grid at the end
             // relies on rows being there.
             ASSERT_GT(s->model()->rowCount(), 0);
             const QDate today = s->ShownDate();
             ClickTimes(s, "Command2", 2);
             ClickTimes(s, "Command1", 4);
             // Two days on and four back leave the schedule two days before the day it opened on,
             // which proves that the clicks really changed the day.
             EXPECT_EQ(s->ShownDate(), today.addDays(-2));
             // On to the first day without shifts, and one back.
             auto* next = Find<QPushButton>(s, QStringLiteral("Command2"));
             // Starts two days before the opening day, so 62 clicks reach at most 60 days after
             // it. The bound ends the loop when every day has shifts, and the check below then
             // fails.
             for (int i = 0; i < 62 && s->model()->rowCount() > 0; ++i)
                 Click(next);
             ASSERT_EQ(s->model()->rowCount(), 0);
             // If the first empty day is the 20th, this click shows the 21st and the two clicks
             // back show the 19th. The loop passed the 19th because it had shifts, so rows are
             // expected again.
             Click(next);
             ClickTimes(s, "Command1", 2);
             ASSERT_GT(s->model()->rowCount(), 0);
             WalkGrid(s->grid(), 3);
             ScrollAll(s);
         }},
        {"employee schedule: period and employee", MainControl("Command9"), "frmShiftC",
         [&staff](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 2, Qt::Key_Down, 3);
             StepDate(screen, "DTPicker2", 2, Qt::Key_Up, 5);
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             // Clicked twice, so both changes of the view are watched and the box ends in the
             // state it was found in.
             Click(Find<QCheckBox>(screen, QStringLiteral("Check2")));
             Click(Find<QCheckBox>(screen, QStringLiteral("Check2")));
             ScrollAll(screen);
         }},
        {"shift calendar: months on and back, views", MainControl("Command15"), "frmCalendarA",
         [&staff](test::AppDriver&, QWidget* screen) {
             ClickTimes(screen, "Command2", 2);
             ClickTimes(screen, "Command1", 3);
             ClickTimes(screen, "Command2", 1);
             for (const char* option : {"Check1", "Check6", "Check3", "Check4"}) {
                 Click(Find<QCheckBox>(screen, QString::fromLatin1(option)));
                 Click(Find<QCheckBox>(screen, QString::fromLatin1(option)));
             }
             ChooseName(screen, "dbcName", staff.at(0));
             // The week view, weeks on and back, and the month again.
             test::ClickMenuBarEntry(screen, QStringLiteral("mnuWeek2"));
             // The same menu entry switches to the week view and back, so the title is what shows
             // which view the following clicks step through.
             EXPECT_EQ(screen->windowTitle(), QStringLiteral("今週のシフト勤務予定表"));
             ClickTimes(screen, "Command2", 3);
             ClickTimes(screen, "Command1", 5);
             test::ClickMenuBarEntry(screen, QStringLiteral("mnuWeek2"));
             EXPECT_EQ(screen->windowTitle(), QStringLiteral("今月のシフト勤務予定表"));
         }},
        {"shift calendar's hours summary, opened again", MainControl("Command15"), "frmCalendarA",
         [](test::AppDriver& app, QWidget* screen) {
             // A second modal window over the first: the calendar stays open beneath the summary,
             // and the inner result is checked on its own because the outer one says nothing about
             // it.
             const bool opened = app.WhenModal(
                 [&] { test::ClickMenuBarEntry(screen, QStringLiteral("mnuSyukei")); },
                 [](QWidget* summary) {
                     EXPECT_EQ(summary->objectName(), QStringLiteral("DialogSyuukei"));
                     auto* list = Find<QTableWidget>(summary, QStringLiteral("MSFlexGrid2"));
                     ASSERT_NE(list, nullptr);
                     // A summary without rows would have nothing to store, and an unchanged file
                     // would then say little.
                     EXPECT_GT(list->rowCount(), 0);
                     WalkGrid(list, 2);
                 });
             EXPECT_TRUE(opened);
         },
         true},
        {"shift calendar's day editor: days on and back", MainControl("Command15"), "frmCalendarA",
         [](test::AppDriver& app, QWidget* screen) {
             const bool opened = app.WhenModal([&] { ClickADay(screen); }, [](QWidget* editor) {
                 EXPECT_EQ(editor->objectName(), QStringLiteral("frmCalenSplashX"));
                 // Three clicks one way and five back end two days on the other side of the day
                 // clicked, so days before and after it are both loaded.
                 ClickTimes(editor, "Command3", 3);
                 ClickTimes(editor, "Command2", 5);
             });
             EXPECT_TRUE(opened);
         }},
        {"weekday table and its templates: weekdays on and back", MenuEntry("mnuCalenD2"), "frmCalendarD2",
         [](test::AppDriver& app, QWidget* table) {
             auto* weekdays = Find<QTableWidget>(table, QStringLiteral("MSFlexGrid1"));
             ASSERT_NE(weekdays, nullptr);
             const bool opened = app.WhenModal(
                 [&] {
                     QTest::mouseClick(weekdays->viewport(), Qt::LeftButton, {},
                                       weekdays->visualItemRect(weekdays->item(0, 1)).center());
                 },
                 [](QWidget* modal) {
                     auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
                     ASSERT_NE(s, nullptr);
                     // Eight steps are more than the seven weekdays, so the stepping passes the
                     // end of the week whichever weekday the screen opened on.
                     ClickTimes(s, "Command2", 8);
                     ClickTimes(s, "Command1", 3);
                     WalkGrid(s->grid(), 2);
                     ScrollAll(s);
                 });
             EXPECT_TRUE(opened);
         },
         true},
        {"schedule book: months, weeks and back", MenuEntry("mnuYotei"), "frmCalendarB", StepMonthsAndWeeks},
        {"schedule book's day status: days on and back", MenuEntry("mnuYotei"), "frmCalendarB",
         [](test::AppDriver& app, QWidget* screen) {
             const bool opened = app.WhenModal([&] { ClickTimes(screen, "Command8", 1); }, [](QWidget* status) {
                 EXPECT_EQ(status->objectName(), QStringLiteral("frmCalenSplashZ"));
                 ClickTimes(status, "Command3", 3);
                 ClickTimes(status, "Command2", 5);
             });
             EXPECT_TRUE(opened);
         }},
        {"schedule book's entry dialog: the period stepped", MenuEntry("mnuYotei"), "frmCalendarB",
         [](test::AppDriver& app, QWidget* screen) {
             const bool opened = app.WhenModal([&] { ClickADay(screen); },
                                               [](QWidget* entries) { StepEntryPeriod(entries, "DialogCalender1"); });
             EXPECT_TRUE(opened);
         }},
        {"reservation calendar's entry dialog: the period stepped", MenuEntry("mnuApoint"), "frmCalendarC",
         [](test::AppDriver& app, QWidget* screen) {
             const bool opened = app.WhenModal([&] { ClickTimes(screen, "Command9", 1); },
                                               [](QWidget* entries) { StepEntryPeriod(entries, "DialogCalender2"); });
             EXPECT_TRUE(opened);
         }},
        {"reservation calendar: months, weeks and back", MenuEntry("mnuApoint"), "frmCalendarC",
         StepMonthsAndWeeks},
        {"attendance book: days, months, employees, views", MainControl("Command1"), "frmInput",
         [&staff](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
             StepDate(screen, "DTPicker3", 2, Qt::Key_Up, 3);
             StepDate(screen, "DTPicker1", 2, Qt::Key_Down, 2);
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
             // Walked while Check1 is switched from its first state; the click after it switches
             // it back.
             WalkGrid(Find<QTableView>(screen, QStringLiteral("DataGrid1")), 4);
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
         }},
        {"work record: period, employee, refresh", MainControl("Command6"), "frmShiftA",
         [&staff](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 1);
             StepDate(screen, "DTPicker2", 2, Qt::Key_Up, 2);
             ChooseName(screen, "dbcName", staff.at(0));
             ClickTimes(screen, "Command1", 1);
             ChooseName(screen, "dbcName", staff.at(1));
             ClickTimes(screen, "Command1", 1);
             ScrollAll(screen);
         }},
        {"hours summary: refreshed and scrolled", MainControl("Label16"), "frmShiftF",
         [](test::AppDriver&, QWidget* screen) {
             ClickTimes(screen, "Command3", 2);
             ScrollAll(screen);
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
         },
         true},
        {"pay slips: period stepped", MainControl("Command2"), "DialogPrintAA",
         [](test::AppDriver&, QWidget* screen) {
             // Where section 1 is the month, a box at March goes to February and the later Key_Up
             // brings it back. A box at January goes up to February instead, and then on to March,
             // so the boxes need not end where they began.
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 1);
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
             StepDate(screen, "DTPicker1", 1, Qt::Key_Up, 1);
             StepDate(screen, "DTPicker2", 1, Qt::Key_Up, 1);
         }},
        {"pay slip of one employee: employees and periods", MainControl("Command10"), "DialogPrintB",
         [&staff](test::AppDriver&, QWidget* screen) {
             ChooseName(screen, "dbcName", staff.at(0));
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 1);
             // The period changes between the choices, so the second person is loaded over another
             // period than the first, and the first one again over a third.
             ChooseName(screen, "dbcName", staff.at(1));
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
             ChooseName(screen, "dbcName", staff.at(0));
         }},
        {"pay history: employees and periods", MenuEntry("mnuRireki"), "frmRireki1",
         [&staff](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 2);
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             WalkGrid(Find<QTableView>(screen, QStringLiteral("DataGrid1")), 3);
         }},
        {"bonus slip: employees", MenuEntry("mnuSyouyo"), "DialogPrintC",
         [&staff](test::AppDriver&, QWidget* screen) {
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 1);
         }},
        {"pay envelopes: employees and periods", MenuEntry("mnuFukuro"), "DialogPrintD",
         [&staff](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 1);
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
         }},
        {"ledger: rows walked, tabs and retired shown", MainControl("Command17"), "frmTekiyo",
         [](test::AppDriver&, QWidget* screen) {
             WalkGrid(Find<QTableView>(screen, QStringLiteral("DataGrid1")), 4);
             ScrollAll(screen);
             auto* tabs = Find<QTabWidget>(screen, QStringLiteral("SSTab1"));
             ASSERT_NE(tabs, nullptr);
             // Set directly and not by a click; showing the second page and the first again runs
             // whatever the pages load when they come to the front.
             tabs->setCurrentIndex(1);
             tabs->setCurrentIndex(0);
             Click(Find<QCheckBox>(screen, QStringLiteral("Check5")));
             Click(Find<QCheckBox>(screen, QStringLiteral("Check5")));
         }},
        {"shift list print: options changed, nothing printed", MenuEntry("mnuPrintShift"), "DialogPrintS1",
         [](test::AppDriver&, QWidget* screen) {
             ClickTimes(screen, "Command6", 1);
             ClickTimes(screen, "Command5", 1);
             // Find<QWidget> accepts any kind of control, so one loop can serve them all. Each is
             // clicked once and left changed, which means that closing the dialog with altered
             // options must not store them either.
             for (const char* option : {"Check1", "Check2", "Option2", "Option1"})
                 Click(Find<QWidget>(screen, QString::fromLatin1(option)));
             StepDate(screen, "DTPicker1", 2, Qt::Key_Up, 2);
         }},
        {"calendar print: options changed, nothing printed", MenuEntry("mnuPrintShiftC"), "DialogPrintS11",
         [](test::AppDriver&, QWidget* screen) {
             for (const char* option : {"Check1", "Check2", "Check3", "Check4"})
                 Click(Find<QWidget>(screen, QString::fromLatin1(option)));
             StepDate(screen, "DTPicker3", 1, Qt::Key_Down, 1);
         }},
        {"export: period changed, nothing saved", MenuEntry("mnuExport"), "DialogExportA",
         [](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 2);
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
         }},
        {"shift export: period changed, nothing saved", MenuEntry("mnuExp"), "DialogExportB",
         [](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 2);
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
             // This case is marked to run once unwatched for a different reason than the
             // summaries: the dialog may fill blank duties in シフト表 on its first opening, as
             // FormsThatMayWriteOnOpening says.
             Click(Find<QCheckBox>(screen, QStringLiteral("Check1")));
         },
         true},
        {"calendar export: period changed, nothing saved", MenuEntry("mnuExportG"), "DialogExportC",
         [](test::AppDriver&, QWidget* screen) {
             StepDate(screen, "DTPicker1", 1, Qt::Key_Down, 2);
             StepDate(screen, "DTPicker2", 1, Qt::Key_Down, 1);
         }},
    };
    RunCases(app, cases);
}

// The pay screens over a period that has a payroll run: the rows of the run
// are walked and shown, employees with a stored slip are chosen, and still
// nothing is written.
TEST(NavigationWritesTest, SteppingThroughThePayOfARunPeriodWritesNothing)
{
    test::AppDriver app;
    const QStringList staff = TwoEmployees(app.workplace());
    ASSERT_EQ(staff.size(), 2);
    const QDate from = test::AttendanceMonthStart();
    const QDate to = test::AttendanceMonthEnd();
    // The payroll run may ask before it stores anything. Yes is given wherever a message offers it
    // and Ok to the others, so the run goes through to the end.
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const bool ran = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker1")), from);
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker2")), to);
        Click(Find<QPushButton>(window, QStringLiteral("Command8")));
    });
    ASSERT_TRUE(ran);
    // The cases below walk from row to row and choose two people with a stored slip, so at least
    // two stored slips must exist before they start.
    ASSERT_GE(app.workplace().Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")).toInt(), 2);
    // The prepared answer and the run's messages are removed together. RunCases expects no message
    // at all, and one left over from the run would be charged to the first case.
    app.answer = nullptr;
    app.ClearMessages();

    // Holds the two dates by value, while the cases hold this function by reference; it has to be
    // declared before the list and outlive RunCases, as it does here.
    const auto period = [from, to](QWidget* screen) {
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), from);
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), to);
    };
    const QList<NavigationCase> cases{
        {"pay slips of the run: rows walked, one shown", MainControl("Command2"), "DialogPrintAA",
         [&period](test::AppDriver& app, QWidget* screen) {
             period(screen);
             auto* names = Find<QTableView>(screen, QStringLiteral("DataGrid3"));
             ASSERT_NE(names, nullptr);
             ASSERT_GE(names->model()->rowCount(), 2);
             for (const char* grid : {"DataGrid3", "DataGrid1", "DataGrid2"})
                 WalkGrid(Find<QTableView>(screen, QString::fromLatin1(grid)), 2);
             // The empty driver does nothing with the window. It is enough that the window came
             // up, since the case asks whether showing a slip writes.
             const bool shown = app.WhenModal(
                 [&] { test::ClickMenuBarEntry(screen, QStringLiteral("mnuPrintCrt")); }, [](QWidget*) {});
             EXPECT_TRUE(shown);
         }},
        {"pay slip of one employee: employees with a stored slip", MainControl("Command10"), "DialogPrintB",
         [&staff, &period](test::AppDriver&, QWidget* screen) {
             period(screen);
             // The first person is chosen again at the end, so a slip is also loaded a second time
             // after another person's was shown.
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
             ChooseName(screen, "dbcName", staff.at(0));
         }},
        {"pay history: the run's rows", MenuEntry("mnuRireki"), "frmRireki1",
         [&staff, &period](test::AppDriver&, QWidget* screen) {
             period(screen);
             auto* rows = Find<QTableView>(screen, QStringLiteral("DataGrid1"));
             ASSERT_NE(rows, nullptr);
             EXPECT_GE(rows->model()->rowCount(), 2);
             WalkGrid(rows, 3);
             ChooseName(screen, "dbcName", staff.at(1));
             // The view is the same object as before, but its rows are now those of the chosen
             // person, perhaps just one, so a single step is enough.
             WalkGrid(rows, 1);
         }},
        {"pay envelopes: employees of the run", MenuEntry("mnuFukuro"), "DialogPrintD",
         [&staff, &period](test::AppDriver&, QWidget* screen) {
             period(screen);
             ChooseName(screen, "dbcName", staff.at(0));
             ChooseName(screen, "dbcName", staff.at(1));
         }},
        {"attendance book of the run's month", MainControl("Command1"), "frmInput",
         [&staff, from, to](test::AppDriver&, QWidget* screen) {
             // The period of this screen is in DTPicker2 and DTPicker3, so the shared `period`
             // function, which fills DTPicker1 and DTPicker2, does not fit here.
             test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), from);
             test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker3")), to);
             auto* rows = Find<QTableView>(screen, QStringLiteral("DataGrid1"));
             ASSERT_NE(rows, nullptr);
             EXPECT_GT(rows->model()->rowCount(), 0);
             WalkGrid(rows, 5);
             ChooseName(screen, "dbcName", staff.at(1));
             WalkGrid(rows, 2);
         }},
    };
    RunCases(app, cases);
}

// The time card beside the main program: people chosen one after the other
// without a stamp, and the card closed, leave the file as it was.
TEST(NavigationWritesTest, ChoosingPeopleOnTheTimeCardWritesNothing)
{
    test::AppDriver app;
    const QStringList staff = TwoEmployees(app.workplace());
    ASSERT_EQ(staff.size(), 2);
    SettingsStore shared;
    // The card's constructor takes nothing but a clock, so the path of the workplace file is
    // handed over through the settings. Sync follows at once, so that the value is stored before
    // the card starts.
    ASSERT_TRUE(shared.Write(keys::cdbFileName, app.workplace().path()));
    shared.Sync();
    WriteWatch watch(app);
    const QString written = watch.Unchanged([&] {
        // The clock always gives nine o'clock today, so the result does not depend on the hour the
        // test runs. The card lives inside the step, so whatever it does while starting, closing
        // and being destroyed is watched too.
        TimeCardWindow card([] { return QDateTime(QDate::currentDate(), QTime(9, 0)); });
        card.show();
        card.StartUp();
        auto* box = Find<QComboBox>(&card, QStringLiteral("dbcName"));
        ASSERT_NE(box, nullptr);
        // The first person comes twice, so returning to someone already shown is covered as well
        // as changing to someone new.
        for (const QString& name : {staff.at(0), staff.at(1), staff.at(0)}) {
            box->setFocus(Qt::MouseFocusReason);
            // The text of the person before is selected and deleted first; otherwise the new name
            // would be added to it and match nobody.
            box->lineEdit()->selectAll();
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
            test::ComposeKeys(box->lineEdit(), name);
            QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
            EXPECT_EQ(box->currentText(), name);
        }
        // Clicked within the watched step, as a card that stored something on closing would
        // otherwise go unnoticed.
        Click(Find<QPushButton>(&card, QStringLiteral("Command4")));
    });
    EXPECT_EQ(written, QString());
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace divez
