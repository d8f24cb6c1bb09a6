// The ledger on a workplace it cannot read (a file another program holds
// beyond the busy wait, a server that is down or silent): it says it could
// not read and why, shows no employee, offers nothing that writes and adds
// no blank employee; closing it changes nothing either. The file free again,
// the ledger shows the staff as usual.
#include "staff/employee_ledger.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "shown_ledger.h"
#include "support/stored_rows.h"
#include "support/fixture.h"
#include "support/other_program_lock.h"
#include "support/server_cluster.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ShownLedger;
using test::StoredEmployeeRows;
using test::TempWorkplace;


// What the user sees of a ledger whose read failed: one message naming the
// cause, no employee, no command that writes.
void ExpectToldAndNothingOffered(ShownLedger& l, StorageCause cause)
{
    // Told once the ledger is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l.host.messages.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    const QStringList said = l.host.Texts();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().startsWith(u"従業員台帳を読み込めませんでした。"_s)) << said.first().toStdString();
    if (cause != StorageCause::None)
        EXPECT_EQ(StorageCauseIn(said.first()), cause) << said.first().toStdString();
    else
        EXPECT_NE(StorageCauseIn(said.first()), StorageCause::None) << said.first().toStdString();
    EXPECT_EQ(l.screen.RowCount(), 0);
    EXPECT_EQ(l.screen.EditMode(), LedgerEditMode::Browse);
    EXPECT_TRUE(l.screen.findChild<QLineEdit*>(u"txtName"_s)->text().isEmpty());
    EXPECT_FALSE(l.screen.findChild<QTabWidget*>()->isEnabled());
    for (const QString& button : {u"cmdAdd"_s, u"cmdUpdate"_s, u"cmdDelete"_s, u"Command1"_s})
        EXPECT_FALSE(l.screen.findChild<QPushButton*>(button)->isEnabled()) << button.toStdString();
}

// Closed by Alt+F4: nothing to refuse, nothing more said.
void CloseUnread(ShownLedger& l)
{
    l.host.messages.clear();
    l.screen.close();
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
}

TEST(LedgerUnread, AFileHeldByAnotherProgramIsToldAndNothingIsAdded)
{
    test::FileWorkplace w(true, u"ledger-unread-file"_s);
    const QStringList before = StoredEmployeeRows(w);
    {
        test::OtherProgramsLock lock(w.path());
        ASSERT_TRUE(lock.Held());
        sqlite3_busy_timeout(NativeHandle(w.db()), 300);
        ShownLedger l(w);
        ExpectToldAndNothingOffered(l, StorageCause::Busy);
        // Asked anyway, the ledger adds nothing onto staff it has not seen.
        l.screen.AddEmployee();
        EXPECT_EQ(l.screen.RowCount(), 0);
        EXPECT_EQ(l.host.messages.size(), 1) << l.host.Texts().join(u'\n').toStdString();
        CloseUnread(l);
    }
    sqlite3_busy_timeout(NativeHandle(w.db()), BusyBudgetMs());
    EXPECT_EQ(StoredEmployeeRows(w), before);

    // The control: the file free, the staff are shown and offered.
    ShownLedger again(w);
    EXPECT_TRUE(again.host.Texts().isEmpty()) << again.host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(again.screen.RowCount(), before.size());
    EXPECT_TRUE(again.screen.findChild<QPushButton*>(u"cmdAdd"_s)->isEnabled());
    again.screen.close();
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerUnread, AServerThatIsDownIsToldAndNothingIsAdded)
{
    DIVEZ_REQUIRE_SERVER();
    TempWorkplace w(true, u"ledger-unread-down"_s, test::WorkplaceKind::Server);
    const QStringList before = StoredEmployeeRows(w);
    ASSERT_TRUE(test::StopServer());
    RenewLostServerConnections();
    {
        ShownLedger l(w);
        ExpectToldAndNothingOffered(l, StorageCause::None);
        CloseUnread(l);
    }
    ASSERT_TRUE(test::StartServer());
    RenewLostServerConnections();
    EnsureConnected(w.db()).Ignore();
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerUnread, ASilentServerIsToldAndNothingIsAdded)
{
    DIVEZ_REQUIRE_SERVER();
    TempWorkplace w(true, u"ledger-unread-silent"_s, test::WorkplaceKind::Server);
    const QStringList before = StoredEmployeeRows(w);
    SetServerAnswerLimitMs(1000);
    {
        test::StoppedServerProcess stopped(test::BackendPid(w.db()));
        ASSERT_TRUE(stopped.stopped());
        ShownLedger l(w);
        ExpectToldAndNothingOffered(l, StorageCause::ServerSilent);
        stopped.Resume();
        l.screen.close();
        EXPECT_FALSE(l.screen.isVisible());
    }
    SetServerAnswerLimitMs(0);
    RenewLostServerConnections();
    EnsureConnected(w.db()).Ignore();
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

}  // namespace
}  // namespace divez
