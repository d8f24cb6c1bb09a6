// The shift summary is in the main window's screen table (no placeholder),
// and on the sample workplace it summarises the sample's shifts.
#include "shell/main_window.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

// Goes by the screen table's factory rather than the screen's class, so a form left out of the
// table fails at the null check on the factory.
TEST(ShiftPaySummaryReach, OpensFromTheMainWindowsTableOnTheSample)
{
    // Stored settings are wiped before the window is built, so what an earlier run saved cannot
    // change this start.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    test::TempWorkplace wp(true);
    // Messages are answered with Ok in code, so no box waits for a click; the handler set before
    // is kept for the end.
    const MessageHandler previous =
        SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Ok; });
    MainWindow window({wp.path()});
    const ScreenFactory* factory = window.Screens().Find(QStringLiteral("frmShiftF"));
    ASSERT_NE(factory, nullptr);
    // The month is taken from the sample itself. The bound passes over rows under key dates such
    // as 1999-01-01 (basic shifts) and 2000-01-01 (weekday templates), which are no worked days.
    const QDate first = wp.Scalar(QStringLiteral("SELECT MIN(日付) FROM シフト表 WHERE 日付 > '2001-01-01'")).toDate();
    ASSERT_TRUE(first.isValid());
    SessionState session;
    // The period is the whole month of that shift: 2024-02-10 would give 2024-02-01 to 2024-02-29,
    // as a month is added and one day taken off.
    session.Period = {QDate(first.year(), first.month(), 1), QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1)};
    ScreenContext context;
    context.form = QStringLiteral("frmShiftF");
    context.db = wp.db();
    // The context holds only a pointer, so the session is declared before the screen and outlives
    // it.
    context.session = &session;
    context.rights = EditRights::Full();
    std::unique_ptr<QDialog> screen((*factory)(context, {}));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("frmShiftF"));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("シフト勤務集計表"));
    screen->show();
    auto* details = screen->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    ASSERT_NE(details, nullptr);
    EXPECT_GT(details->model()->rowCount(), 0);
    // The figures are stored once the grids have shown them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&wp] { return wp.Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料支払予定")).toInt() > 0; }));
    const QString dir = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!dir.isEmpty())
        screen->grab().save(dir + QStringLiteral("/shift_pay_summary_sample.png"));
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez
