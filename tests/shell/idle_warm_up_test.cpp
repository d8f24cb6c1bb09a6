// The screens' first-time costs taken once the start has painted: nothing of
// it before the first paint, the printers read beside the window, and a
// screen opened while they are read still gets the printer the check gives.
#include "shell/idle_warm_up.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"
#include "workplace/settings.h"
#include "support/fixture.h"
#include "support/loop_until.h"
#include "support/messages_kept.h"
#include "support/other_program_lock.h"
#include "data/database.h"
#include "shifts/day_shift_store.h"
#include "calendars/calendar_store.h"
#include "calendars/shift_calendar.h"
#include "core/printing/printer_catalog.h"
#include "ui/employee_name_box.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

namespace divez {
namespace {

using test::TurnLoopUntil;

void ClearStoredSettings()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
}

TEST(IdleWarmUp, PiecesRunOnlyOnceStartedEachInATurnOfItsOwn)
{
    IdleWarmUp warmUp;
    QStringList ran;
    warmUp.Add([&ran] { ran << QStringLiteral("first"); });
    warmUp.Add([&ran] { ran << QStringLiteral("second"); });
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(warmUp.Started());
    EXPECT_TRUE(ran.isEmpty());

    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.PiecesRun() >= 1; }));
    // The second waits for a turn of the loop after the first.
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    warmUp.Start(0);
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 2);
}

// The pieces a screen opened at once after the start would wait for run
// first, in the order they were added, whenever they were added.
TEST(IdleWarmUp, PiecesAddedFirstRunBeforeTheOthers)
{
    IdleWarmUp warmUp;
    QStringList ran;
    warmUp.Add([&ran] { ran << QStringLiteral("fonts"); });
    warmUp.Add([&ran] { ran << QStringLiteral("controls"); });
    warmUp.AddFirst(QStringLiteral("month 1"), [&ran] { ran << QStringLiteral("month 1"); });
    warmUp.AddFirst(QStringLiteral("month 2"), [&ran] { ran << QStringLiteral("month 2"); });
    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("month 1"), QStringLiteral("month 2"), QStringLiteral("fonts"),
                                QStringLiteral("controls")}));
}

// The main window's own pieces: this month's shifts are read at the first
// idle moment, before the screens' fonts and controls are warmed.
TEST(WorkplaceWarmUp, ThisMonthIsReadAtTheFirstIdleMoment)
{
    ClearStoredSettings();
    test::FileWorkplace wp(true);
    SessionState session;
    IdleWarmUp warmUp;
    SystemPrinterCatalog printers;
    AddScreenWarmUps(warmUp, printers);
    AddWorkplaceWarmUps(warmUp, [&wp] { return wp.db(); }, &session);
    warmUp.Start(0);
    // Three pieces of two weeks each hold the month and the day before it.
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.PiecesRun() >= 3; }));
    const int taken = CalendarShiftsTakenFromReadAhead();
    {
        ScreenContext context;
        context.db = wp.db();
        context.session = &session;
        ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
        calendar.show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
}

// The workplace's pieces ask nothing of a workplace not open (none yet, or
// one closed meanwhile) and say nothing, whatever the tax table's folder holds.
TEST(WorkplaceWarmUp, AClosedWorkplaceIsAskedNothingAndNothingIsSaid)
{
    test::MessagesKept messages;
    IdleWarmUp warmUp;
    int asked = 0;
    AddWorkplaceWarmUps(warmUp, [&asked] {
        ++asked;
        return QSqlDatabase();
    });
    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    // Once by each piece that reads the file, and by the one that lets go of
    // the pages read.
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A file another program holds is not waited for at idle: the pieces end at
// once, the connection keeps its own wait for the screens, and nothing is said.
TEST(WorkplaceWarmUp, AFileAnotherProgramHoldsIsNotWaitedFor)
{
    test::TempWorkplace wp;
    test::MessagesKept messages;
    test::OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    IdleWarmUp warmUp;
    AddWorkplaceWarmUps(warmUp, [&wp] { return wp.db(); });
    QElapsedTimer clock;
    clock.start();
    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(FileBusyWaitMs(wp.db()), BusyBudgetMs());
    EXPECT_TRUE(messages.texts.isEmpty());
}

// The month calendar's name box lists the ledger's active staff: warmed at
// idle, the calendar opened after finds their names measured; opened without
// the warm-up (staff no box listed before), it measures them itself.
TEST(WorkplaceWarmUp, TheCalendarsNameBoxFindsTheStaffsNamesMeasured)
{
    test::TempWorkplace wp(true);
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    static int run = 0;
    const auto renameStaff = [&wp](const QString& mark) {
        wp.Run(QStringLiteral("UPDATE 従業員情報 SET 氏名 = 氏名 || '%1'").arg(mark));
    };
    const auto measuresOfAnOpening = [&context] {
        ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
        calendar.show();
        QCoreApplication::processEvents();
        const auto* box = calendar.findChild<EmployeeNameBox*>(QStringLiteral("dbcName"));
        return box ? box->NameMeasures() : -1;
    };
    ++run;
    // A first opening: whatever an empty box measures is kept from here on.
    (void)measuresOfAnOpening();
    renameStaff(QStringLiteral("・甲%1").arg(run));
    EXPECT_GE(measuresOfAnOpening(), 1);

    renameStaff(QStringLiteral("・乙%1").arg(run));
    IdleWarmUp warmUp;
    AddWorkplaceWarmUps(warmUp, [&wp] { return wp.db(); });
    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    EXPECT_EQ(measuresOfAnOpening(), 0);
}

// A copy of the sample with no stored settings, and the context a month
// calendar opens in on it.
struct CalendarOnSample {
    CalendarOnSample()
    {
        context.db = wp.db();
        context.session = &session;
    }
    bool cleared = (ClearStoredSettings(), true);
    test::FileWorkplace wp{true};
    SessionState session;
    ScreenContext context;
};

// The month calendar opened after the warm-up lists this month as it would
// read it itself, without reading it; a shift written after the warm-up is
// in it all the same.
TEST(WorkplaceWarmUp, TheCalendarsFirstMonthIsReadAtIdle)
{
    CalendarOnSample sample;
    test::FileWorkplace& wp = sample.wp;
    ScreenContext& context = sample.context;
    const int employee = test::FirstActiveEmployee(wp, QStringLiteral("氏名ID")).toInt();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const auto addShift = [&](int id, const QString& start) {
        wp.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                              "SELECT %1, '%2', 0, 氏名ID, 氏名, '%3', '23:50' FROM 従業員情報 WHERE 氏名ID = %4")
                   .arg(id)
                   .arg(today, start)
                   .arg(employee));
    };
    addShift(900001, QStringLiteral("05:10"));
    const auto cellsOfAnOpening = [&context] {
        ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
        calendar.show();
        QCoreApplication::processEvents();
        QStringList cells;
        for (int row = 0; row < calendar.RowCount(); ++row)
            for (int column = 0; column < 7; ++column)
                cells << calendar.CellText(row, column);
        return cells;
    };
    const auto warmUp = [&] {
        IdleWarmUp pieces;
        AddWorkplaceWarmUps(pieces, [&wp] { return wp.db(); }, context.session);
        pieces.Start(0);
        return TurnLoopUntil([&] { return pieces.Done(); });
    };

    ASSERT_TRUE(warmUp());
    int taken = CalendarShiftsTakenFromReadAhead();
    const QStringList warmed = cellsOfAnOpening();
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
    EXPECT_EQ(warmed, cellsOfAnOpening());
    EXPECT_TRUE(warmed.join(u'\n').contains(QStringLiteral("05:10")));

    ASSERT_TRUE(warmUp());
    addShift(900002, QStringLiteral("04:20"));
    taken = CalendarShiftsTakenFromReadAhead();
    const QStringList written = cellsOfAnOpening();
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken);
    EXPECT_TRUE(written.join(u'\n').contains(QStringLiteral("04:20")));
    EXPECT_EQ(written, cellsOfAnOpening());
}

// The pages the warm-up's reads brought into the window's page cache are let
// go of at its end, and what they found is still kept: the calendar opened
// next takes its month without reading it.
TEST(WorkplaceWarmUp, ThePagesItReadAreLetGoOfAndTheMonthKept)
{
    CalendarOnSample sample;
    test::FileWorkplace& wp = sample.wp;
    SessionState& session = sample.session;
    ScreenContext& context = sample.context;
    sqlite3* handle = NativeHandle(wp.db());
    ASSERT_NE(handle, nullptr);
    const auto cacheBytes = [handle] {
        int used = 0;
        int highest = 0;
        return sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK ? used : -1;
    };
    QSqlQuery everyShift(wp.db());
    ASSERT_TRUE(everyShift.exec(QStringLiteral("SELECT count(*), max(氏名) FROM シフト表")) && everyShift.next());
    everyShift.finish();
    const int filled = cacheBytes();
    ASSERT_GT(filled, 0);

    IdleWarmUp pieces;
    AddWorkplaceWarmUps(pieces, [&wp] { return wp.db(); }, &session);
    pieces.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return pieces.Done(); }));
    EXPECT_LT(cacheBytes(), filled);
    const int taken = CalendarShiftsTakenFromReadAhead();
    {
        ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
        calendar.show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
}

// The stored options that change which rows the calendar's month reads (the
// dates by the base hour read the day before the month too; the nicknames
// read no stored names): the month read at idle is the one the calendar
// reads, and its first opening takes it, under each of them.
TEST(WorkplaceWarmUp, TheMonthReadAtIdleFollowsTheStoredOptions)
{
    struct Case {
        const char* what;
        bool midnightDates;
        bool nicknames;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"dates by the base hour", true, false},
                          Case{"nicknames", false, true}}) {
        SCOPED_TRACE(c.what);
        ClearStoredSettings();
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::CalenCheck5, c.midnightDates ? CheckBox::Ticked : CheckBox::Clear));
        ASSERT_TRUE(store.Write(keys::CalenNickName, c.nicknames ? OnOff::On : OnOff::Off));
        test::FileWorkplace wp(true);
        SessionState session;
        session.BaseHour = 5;
        session.AxisChoice = AxisChoiceForBaseHour(5);
        ScreenContext context;
        context.db = wp.db();
        context.session = &session;
        IdleWarmUp pieces;
        AddWorkplaceWarmUps(pieces, [&wp] { return wp.db(); }, &session);
        pieces.Start(0);
        ASSERT_TRUE(TurnLoopUntil([&] { return pieces.Done(); }));
        const int taken = CalendarShiftsTakenFromReadAhead();
        {
            ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
            calendar.show();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
    }
    ClearStoredSettings();
}

// Built and given its file, the window has asked for no printer and warmed
// nothing; its first paint begins the warm-up, which ends with the printers
// read and the check given their listing.
TEST(ScreenWarmUp, NothingOfItRunsBeforeTheFirstPaint)
{
    ClearStoredSettings();
    test::TempWorkplace wp(true);
    test::MessagesKept messages;
    MainWindow window({wp.path()}, nullptr, MainWindow::StartOrder::WindowFirst);
    MainWindowState& state = window.State();
    ASSERT_TRUE(state.warmUp);
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(state.warmUp->Started());
    EXPECT_EQ(state.warmUp->PiecesRun(), 0);
    EXPECT_FALSE(state.printers.ReadAheadStarted());

    window.show();
    ASSERT_TRUE(TurnLoopUntil([&] { return state.warmUp->Started(); }));
    const int windowsAtFirstPaint = int(QGuiApplication::allWindows().size());
    QWidget* const focusAtFirstPaint = QApplication::focusWidget();
    ASSERT_TRUE(TurnLoopUntil([&] { return state.warmUp->Done(); }));
    EXPECT_TRUE(state.printers.ReadAheadStarted());
    // Every control it built was drawn unseen and is gone again.
    EXPECT_EQ(int(QGuiApplication::allWindows().size()), windowsAtFirstPaint);
    EXPECT_EQ(QApplication::focusWidget(), focusAtFirstPaint);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top == &window || !top->isVisible()) << top->metaObject()->className();
    window.WaitForBackup();

    QString seen;
    window.Screens().Add(QStringLiteral("Probe"), [&seen](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        seen = c.printer ? c.printer->deviceName : QString();
        return nullptr;
    });
    window.Open(QStringLiteral("Probe"), {}, &window);
    EXPECT_EQ(seen, FallbackPrinterName(state.printers));
    // The listing served the check once; the dialogs ask the system again.
    EXPECT_FALSE(state.printers.TakeReadAhead().has_value());
}

struct ReadAheadCase {
    const char* name;
    const char* stored;  // the printer in the settings; empty: none stored
};

void PrintTo(const ReadAheadCase& c, std::ostream* os) { *os << c.name; }

class PrinterReadAheadTest : public ::testing::TestWithParam<ReadAheadCase> {};

// A screen opened while the printers are still being read beside the window
// gets what the check gives without the read: the stored printer, kept
// whether or not it is installed, else the fallback of the installed ones.
TEST_P(PrinterReadAheadTest, ScreenOpenedDuringTheReadGetsTheCheckedPrinter)
{
    const QString stored = QString::fromUtf8(GetParam().stored);
    ClearStoredSettings();
    if (!stored.isEmpty()) {
        ASSERT_TRUE(SettingsStore().Write(keys::PrinterName, stored));
    }
    test::TempWorkplace wp(true);
    test::MessagesKept messages;
    MainWindow window({wp.path()});
    MainWindowState& state = window.State();
    QString seen;
    window.Screens().Add(QStringLiteral("Probe"), [&seen](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        seen = c.printer ? c.printer->deviceName : QString();
        return nullptr;
    });
    state.printers.ReadAhead();
    window.Open(QStringLiteral("Probe"), {}, &window);
    const QString expected = stored.isEmpty() ? FallbackPrinterName(state.printers) : stored;
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(state.session.PrinterDeviceName, expected);
    EXPECT_TRUE(state.printerChecked);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterReadAheadTest,
                         ::testing::Values(ReadAheadCase{"NoneStored", ""},
                                           ReadAheadCase{"StoredAndGone", "外したプリンター"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
