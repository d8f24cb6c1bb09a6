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

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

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
    EXPECT_EQ(asked, 1);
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
