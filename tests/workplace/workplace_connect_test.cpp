/*
 * Follows a workplace file from its path to a usable connection. The first tests call the loading
 * and upgrade functions directly on a temporary workplace; the fixture tests then run
 * ConnectWorkplace, which combines them with the file lock and the backup and names the step that
 * failed in its ConnectOutcome. The connection name and the lock belong to the fixture and are
 * given back through DisconnectWorkplace in TearDown. The last tests connect to damaged or
 * incomplete files and compare an existing backup byte for byte before and after.
 */
#include "workplace/workplace_connect.h"

#include "workplace/workplace_file.h"
#include "support/fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez {
namespace {

QStringList Columns(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// ---- Active employees ------------------------------------------------------

TEST(ActiveEmployeesTest, LoadsTheEmployedInIdOrderWithNullsAsEmpty)
{
    test::TempWorkplace w;
    // Of the five rows, ID 0 is the reserved one and ID 2 has left, with -1 counting as true just
    // as 1 would. That leaves 1, 3 and 4, inserted out of order to show the sorting; the two NULLs
    // must keep their places as empty strings.
    w.Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "
        "(0, 'reserved', '', 0), (3, 'C', 'c', 0), (1, 'A', NULL, 0), (2, 'B', 'b', -1),"
        "(4, NULL, 'd', 0)"));
    ActiveEmployees e;
    // The three lists are read by a common index. If loading did not clear them first, this entry
    // would shift the names by one against the IDs.
    e.names << QStringLiteral("stale name of the previous file");
    ASSERT_TRUE(LoadActiveEmployees(w.db(), &e).ok);
    EXPECT_EQ(e.ids, (QList<int>{1, 3, 4}));
    EXPECT_EQ(e.names, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QString()}));
    EXPECT_EQ(e.nicknames, (QStringList{QString(), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST(ActiveEmployeesTest, AtMost3000)
{
    test::TempWorkplace w;
    w.Run(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO 従業員情報 (氏名ID, 氏名) SELECT i, 'E' || i FROM n"));
    ActiveEmployees e;
    ASSERT_TRUE(LoadActiveEmployees(w.db(), &e).ok);
    EXPECT_EQ(e.count(), 3000);
    w.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (3001, 'one too many')"));
    // One employee over the limit is a failure, not a list cut to 3000, and the 3000 entries of
    // the earlier successful load must be gone too.
    EXPECT_FALSE(LoadActiveEmployees(w.db(), &e).ok);
    EXPECT_EQ(e.count(), 0);
}

// ---- Duties ----------------------------------------------------------------

TEST(DutyRecordsetTest, ListsTheDutiesWithoutTheDefaultOne)
{
    test::TempWorkplace w(true);
    QList<Duty> duties;
    ASSERT_TRUE(DutyRecordset(w.db(), &duties).ok);
    ASSERT_EQ(duties.size(), 3);
    // The default duty has ID 0 and is left out, so the list starts at 1.
    EXPECT_EQ(duties[0].id, 1);
    EXPECT_EQ(duties[0].name, QStringLiteral("ホール"));
    EXPECT_EQ(duties[2].id, 3);
}

TEST(DutyRecordsetTest, AFileWithoutDutiesNeedsRepair)
{
    test::TempWorkplace w;
    w.Run(QStringLiteral("DROP TABLE 担当"));
    QList<Duty> duties;
    // A missing table must come back as an error. An empty list would look like a workplace that
    // simply has no duties of its own.
    EXPECT_FALSE(DutyRecordset(w.db(), &duties).ok);
}

// ---- Schema upgrade --------------------------------------------------------

struct UpgradeCase {
    const char* name;
    bool dropRate;
    bool dropDuty;
    // Expected number of entries in the upgrade result, one for each column dropped beforehand:
    // both dropped gives 2, none dropped gives 0.
    int added;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

class UpgradeSchemaTest : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeSchemaTest, AddsEachMissingColumnOnItsOwn)
{
    const UpgradeCase& c = GetParam();
    test::TempWorkplace w(true);
    if (c.dropRate)
        w.Run(QStringLiteral("ALTER TABLE 従業員情報 DROP COLUMN 雇用保険料率"));
    if (c.dropDuty)
        w.Run(QStringLiteral("ALTER TABLE 出勤簿 DROP COLUMN 担当ID"));

    const SchemaUpgradeResult r = UpgradeSchema(w.db());
    EXPECT_TRUE(r.ok()) << r.failed.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(r.added.size(), c.added);
    EXPECT_TRUE(Columns(w.db(), QStringLiteral("従業員情報")).contains(QStringLiteral("雇用保険料率")));
    EXPECT_TRUE(Columns(w.db(), QStringLiteral("出勤簿")).contains(QStringLiteral("担当ID")));
    // It is not enough that the column exists. Rows older than the column must hold a value,
    // whereas a column added without a default would leave them NULL.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT count(*) FROM 出勤簿 WHERE 担当ID IS NULL")).toInt(), 0);
    EXPECT_EQ(
        w.Scalar(QStringLiteral("SELECT count(*) FROM 従業員情報 WHERE 雇用保険料率 IS NULL")).toInt(),
        0);
    if (c.dropRate) {
        // Checked just when the column was dropped, since an untouched file may hold real rates.
        // Together with the NULL count above, a maximum of 0 rules out a positive rate.
        EXPECT_EQ(w.Scalar(QStringLiteral("SELECT max(雇用保険料率) FROM 従業員情報")).toInt(), 0);
    }
    // A second run finds nothing to do.
    EXPECT_TRUE(UpgradeSchema(w.db()).added.isEmpty());
}

const UpgradeCase kUpgradeCases[] = {
    {"UpToDate", false, false, 0},
    {"BothMissing", true, true, 2},
    {"OnlyAttendanceDutyMissing", false, true, 1},
    {"OnlyInsuranceRateMissing", true, false, 1},
};

// The label becomes part of the test name, where googletest accepts letters, digits and
// underscores, so labels must have no spaces and be unique.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradeSchemaTest, ::testing::ValuesIn(kUpgradeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradeSchemaIndexTest, AddsTheIndexOfRowsWithoutADutyOnce)
{
    test::TempWorkplace w(true);
    // The inserted shift names no duty, so there is at least one NULL row for the index to cover;
    // the assertion below makes sure of it.
    w.Run(QStringLiteral("DROP INDEX シフト表_担当なし;"
                         "INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-05-10', 1, 'A')"));
    const QString blank = QStringLiteral("SELECT count(*) FROM シフト表 WHERE 担当ID IS NULL");
    const int blankBefore = w.Scalar(blank).toInt();
    ASSERT_GT(blankBefore, 0);
    const SchemaUpgradeResult r = UpgradeSchema(w.db());
    EXPECT_TRUE(r.ok()) << r.failed.join(QLatin1Char(';')).toStdString();
    // An index is reported under its own name, while an added column is reported as table and
    // column, such as 出勤簿.担当ID.
    EXPECT_EQ(r.added, QStringList{QStringLiteral("シフト表_担当なし")});
    // The question "is any row without a duty left?" is answered from it.
    QSqlQuery plan(w.db());
    // Field 3 of each plan row is the readable detail, which names the index SQLite chose.
    // Creating the index is of no use if this query still scans the table.
    ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM シフト表 WHERE 担当ID IS NULL LIMIT 1")));
    ASSERT_TRUE(plan.next());
    EXPECT_TRUE(plan.value(3).toString().contains(QStringLiteral("シフト表_担当なし")))
        << plan.value(3).toString().toStdString();
    // The rows themselves are left as they are.
    EXPECT_EQ(w.Scalar(blank).toInt(), blankBefore);
    EXPECT_TRUE(UpgradeSchema(w.db()).added.isEmpty());
}

// ---- The connect sequence ----------------------------------------------------

class ConnectTest : public ::testing::Test {
protected:
    // Runs even after a fatal assertion in the test body, so the connection is closed and the lock
    // released before the temporary workplace is destroyed.
    void TearDown() override { DisconnectWorkplace(name, lock); }

    ConnectRequest Request(const QString& path)
    {
        ConnectRequest r;
        r.path = path;
        r.connectionName = name;
        r.backupTarget = w.folder() + QStringLiteral("/Backup.qrd");
        // With no waiting time, a lock held elsewhere makes the connect fail at once instead of
        // delaying the test.
        r.lockWaitMs = 0;
        return r;
    }

    test::TempWorkplace w{true};
    // Qt registers connections by name for the whole process, so a fresh UUID keeps this one from
    // replacing another.
    QString name = QUuid::createUuid().toString();
    WorkplaceFileLock lock;
};

TEST_F(ConnectTest, ConnectsLoadsAndBacksUp)
{
    int rulesLoaded = 0;
    ConnectRequest request = Request(w.path());
    request.loadPayrollRules = [&rulesLoaded](const QSqlDatabase& db) {
        ++rulesLoaded;
        return db.isOpen() ? DbResult::Ok() : DbResult::Fail(QStringLiteral("closed"));
    };
    const ConnectOutcome o = ConnectWorkplace(request, lock);
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    EXPECT_EQ(rulesLoaded, 1);
    EXPECT_FALSE(o.isBackupFile);
    EXPECT_TRUE(o.backupAttempted);
    EXPECT_FALSE(o.backupFailed);
    EXPECT_TRUE(QFileInfo::exists(request.backupTarget));
    EXPECT_GT(o.employees.count(), 0);
    EXPECT_EQ(o.duties.size(), 3);
    EXPECT_TRUE(lock.IsHeld());
    // While connected, nobody replaces the file.
    EXPECT_EQ(CompactWorkplaceFile(w.path()).status, FileOpStatus::InUse);
}

TEST_F(ConnectTest, LoadsThePayrollRulesAfreshForEachFile)
{
    ConnectOutcome o = ConnectWorkplace(Request(w.path()), lock);
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    EXPECT_EQ(o.rules.CompanyName, QStringLiteral("カフェ・サンプル"));
    EXPECT_EQ(o.rules.NightWindowStart, 22.0);

    w.Run(QStringLiteral("UPDATE 給料支払者 SET 会社名 = NULL"));
    // Connects again under the same name and lock without disconnecting first. The NULL company
    // name must arrive as an empty one, with nothing kept from the first connect.
    o = ConnectWorkplace(Request(w.path()), lock);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.rules.CompanyName, QString());

    w.Run(QStringLiteral("DELETE FROM 給料支払者"));
    // A missing row stops the connect, unlike the row with a NULL in it above.
    EXPECT_EQ(ConnectWorkplace(Request(w.path()), lock).failedStep, ConnectStep::PayrollRules);
}

TEST_F(ConnectTest, TheBackupFileIsNotCopiedOntoItself)
{
    const QString backup = w.folder() + QStringLiteral("/Backup.qrd");
    ASSERT_TRUE(MakeBackupCopy(w.db(), backup).ok());
    // Request names this same file as backup target, so source and target are one. The connect
    // must succeed, recognise the file and skip the copy.
    const ConnectOutcome o = ConnectWorkplace(Request(backup), lock);
    EXPECT_TRUE(o.ok());
    EXPECT_TRUE(o.isBackupFile);
    EXPECT_FALSE(o.backupAttempted);
}

TEST_F(ConnectTest, NoBackupWhenSwitchedOff)
{
    ConnectRequest request = Request(w.path());
    request.makeBackup = false;
    EXPECT_TRUE(ConnectWorkplace(request, lock).ok());
    EXPECT_FALSE(QFileInfo::exists(request.backupTarget));
}

TEST_F(ConnectTest, TellsWhichStepFailed)
{
    EXPECT_EQ(ConnectWorkplace(Request(QString()), lock).failedStep, ConnectStep::EmptyPath);
    const QString missing = w.folder() + QStringLiteral("/missing.qrd");
    EXPECT_EQ(ConnectWorkplace(Request(missing), lock).failedStep, ConnectStep::Connection);
    // SQLite's usual open creates a missing file. A mistyped path must not leave an empty database
    // behind, nor keep the lock.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(lock.IsHeld());

    ConnectRequest request = Request(w.path());
    request.loadPayrollRules = [](const QSqlDatabase&) {
        return DbResult::Fail(QStringLiteral("empty 給料支払者"));
    };
    EXPECT_EQ(ConnectWorkplace(request, lock).failedStep, ConnectStep::PayrollRules);

    w.Run(QStringLiteral("DROP TABLE 担当"));
    EXPECT_EQ(ConnectWorkplace(Request(w.path()), lock).failedStep, ConnectStep::DutyList);
}

TEST_F(ConnectTest, UpgradesAnOlderFile)
{
    w.Run(QStringLiteral("ALTER TABLE 出勤簿 DROP COLUMN 担当ID"));
    const ConnectOutcome o = ConnectWorkplace(Request(w.path()), lock);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.upgrade.added, QStringList{QStringLiteral("出勤簿.担当ID")});
}

TEST_F(ConnectTest, WaitsForNoWholeFileCommandForever)
{
    WorkplaceFileLock compaction;
    // Stands in for a compaction at work. As Request allows no waiting time, the connect has to
    // report the Connection step right away.
    ASSERT_EQ(compaction.AcquireExclusive(w.path()), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(ConnectWorkplace(Request(w.path()), lock).failedStep, ConnectStep::Connection);
}

// What a bad file does to a good backup copy: nothing.
struct BadFileCase {
    const char* label;
    // Turns the file at `path` into the bad one.
    void (*spoil)(const test::TempWorkplace& w, const QString& path);
    ConnectStep failedStep;  // None: it opens, but is not copied
};

// Returns void because googletest's ASSERT macros can be used just in functions without a return
// value.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The cases fail at different depths. A file of zero bytes is a valid empty database to SQLite, so
// it opens and fails when the employees are read; 5000 letters have no database header and fail on
// opening. Without 担当 the duty list fails, and without 予約表 everything needed loads, yet the file
// is too incomplete to become a backup.
const BadFileCase kBadFiles[] = {
    {"EmptyFile", [](const test::TempWorkplace&, const QString& p) { WriteBytes(p, {}); },
     ConnectStep::ActiveEmployees},
    {"TextFile",
     [](const test::TempWorkplace&, const QString& p) { WriteBytes(p, QByteArray(5000, 'x')); },
     ConnectStep::Connection},
    {"OldLayout",
     [](const test::TempWorkplace& w, const QString& p) {
         w.Run(QStringLiteral("DROP TABLE 担当"));
         ASSERT_TRUE(MakeBackupCopy(w.db(), p).ok());
     },
     ConnectStep::DutyList},
    {"MissingReservations",
     [](const test::TempWorkplace& w, const QString& p) {
         w.Run(QStringLiteral("DROP TABLE 予約表"));
         ASSERT_TRUE(MakeBackupCopy(w.db(), p).ok());
     },
     ConnectStep::None},
};

class BadFileBackupTest : public ::testing::TestWithParam<BadFileCase> {
protected:
    void TearDown() override { DisconnectWorkplace(name, lock); }

    test::TempWorkplace w{true};
    QString name = QUuid::createUuid().toString();
    WorkplaceFileLock lock;
};

TEST_P(BadFileBackupTest, NeverReplacesTheLastGoodBackup)
{
    const QString backup = w.folder() + QStringLiteral("/Backup.qrd");
    // The good copy is taken before `spoil` runs, because two of the cases drop a table from `w`
    // itself.
    ASSERT_TRUE(MakeBackupCopy(w.db(), backup).ok());
    QFile before(backup);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray good = before.readAll();
    before.close();

    const QString bad = w.folder() + QStringLiteral("/bad.qrd");
    GetParam().spoil(w, bad);
    ConnectRequest request;
    request.path = bad;
    request.connectionName = name;
    request.backupTarget = backup;
    request.lockWaitMs = 0;
    const ConnectOutcome o = ConnectWorkplace(request, lock);
    EXPECT_EQ(o.failedStep, GetParam().failedStep);
    EXPECT_FALSE(o.backupFailed);  // nothing to warn about: the good copy stays
    QFile after(backup);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the contents of both files on a
    // failure.
    EXPECT_TRUE(after.readAll() == good);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileBackupTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
