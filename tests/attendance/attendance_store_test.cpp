/*
 * Runs AttendanceStore against a temporary workplace database and compares its answers with what
 * the tables then hold. The fixture seeds rows by plain SQL, so listing and deletion can be
 * checked apart from AddEntry. A correction takes three steps: Read gives a copy of the row,
 * PlanAttendanceCorrection turns the typed text into a plan, and StoreCorrection applies that plan
 * to the row as stored. Bulk deletion likewise starts from the keys a listing returned. The last
 * test leaves the fixture and lets two threads write through connections of their own.
 */
#include "core/attendance/attendance_store.h"

#include "core/attendance/attendance_rules.h"
#include "attendance_fixture.h"
#include "data/database.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// GoogleTest builds a new fixture object for each test, so rows and keys from one test do not
// reach the next.
class AttendanceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Employee 3 is the retired one (-1 against 0), and employee 4 has % and _ in the name;
        // the name search test depends on both.
        wp_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0), (2, '佐藤花子', 0),"
                u" (3, '田中一郎', -1), (4, '100%_さん', 0);"_s);
    }
    // Writes a row past the store, with the key chosen by the test and no hour columns given. A
    // null end pointer becomes SQL NULL, while other end times are quoted as text. The values go
    // into the statement unescaped, so they must hold no quote, and no % followed by a digit,
    // which a later arg() would replace.
    void AddRow(qint64 id, const char* date, int employee, const char16_t* start, const char16_t* end)
    {
        wp_.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES (%1, '%2', %3, 'x', '%4', %5, 0)"_s
                    .arg(id)
                    .arg(QString::fromLatin1(date))
                    .arg(employee)
                    .arg(QString::fromUtf16(start))
                    .arg(end ? u"'"_s + QString::fromUtf16(end) + u"'"_s : u"NULL"_s));
    }
    int Count() const { return wp_.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(); }

    // Must stay declared before store_: members are built in order of declaration, and store_
    // takes its connection from wp_.db().
    test::TempWorkplace wp_;
    AttendanceStore store_{wp_.db()};
};

TEST_F(AttendanceStoreTest, EntryStoresTheRowWithItsHoursAndTheNextKey)
{
    // Key 41 is the highest in the table, so the entry below must come back as 42.
    AddRow(41, "2024-04-01", 1, u"09:00", u"17:00");
    // A night shift across midnight: 22:00 to 06:00 is 8 hours, less the 60 minute break 7. The
    // early hour and the 6 night hours asserted below add up to the same 7, so the break is not
    // counted in either.
    NewAttendanceRow row{QDate(2024, 4, 9), 2, u"佐藤花子"_s, u"22:00"_s, u"06:00"_s, 60};
    AttendanceRow stored;
    ASSERT_TRUE(store_.AddEntry(row, test::Options(), test::AttendanceRules(), stored).ok);
    EXPECT_EQ(stored.id, 42);
    EXPECT_EQ(stored.date, QDate(2024, 4, 9));
    EXPECT_EQ(stored.start, u"22:00"_s);
    EXPECT_EQ(stored.end, u"06:00"_s);
    EXPECT_EQ(stored.breakMinutes.toInt(), 60);
    EXPECT_DOUBLE_EQ(stored.worked, 7);
    EXPECT_DOUBLE_EQ(stored.early, 1);
    EXPECT_DOUBLE_EQ(stored.night, 6);
    EXPECT_EQ(stored.commute, 1);
    EXPECT_EQ(stored.dutyId, 0);
}

TEST_F(AttendanceStoreTest, EntryThatCannotBeStoredLeavesNothing)
{
    // Makes the database itself turn down the INSERT, so the test reaches the failure path of
    // AddEntry with an otherwise ordinary entry.
    test::RefuseAttendanceWrites(wp_, u"INSERT"_s);
    NewAttendanceRow row{QDate(2024, 4, 9), 2, u"佐藤花子"_s, u"09:00"_s, u"17:00"_s, 0};
    AttendanceRow stored;
    EXPECT_FALSE(store_.AddEntry(row, test::Options(), test::AttendanceRules(), stored).ok);
    EXPECT_EQ(Count(), 0);
}

TEST_F(AttendanceStoreTest, FindsARowOnTheBusinessDay)
{
    // The e marks a start after midnight that still belongs to the business day before. The row
    // must therefore be found on the 9th, the date it is stored under, and not on the 10th.
    AddRow(1, "2024-04-09", 1, u"e03:00", u"08:00");
    bool found = false;
    ASSERT_TRUE(store_.HasRowOn(1, QDate(2024, 4, 9), found).ok);
    EXPECT_TRUE(found);
    ASSERT_TRUE(store_.HasRowOn(1, QDate(2024, 4, 10), found).ok);
    EXPECT_FALSE(found);
    ASSERT_TRUE(store_.HasRowOn(2, QDate(2024, 4, 9), found).ok);
    EXPECT_FALSE(found);
}

TEST_F(AttendanceStoreTest, ListsThePeriodInOrderOfDateStartAndEnd)
{
    // Rows 1, 2, 3 and 5 lie in April; 4 and 6 are one day outside on either side, while 5 on the
    // 30th shows that the last day is included. Keys are not in date order, so an order by key
    // would fail.
    AddRow(1, "2024-04-02", 2, u"09:00", u"17:00");
    AddRow(2, "2024-04-01", 1, u"e01:00", u"05:00");
    AddRow(3, "2024-04-01", 2, u"08:00", u"12:00");
    AddRow(4, "2024-03-31", 1, u"09:00", u"17:00");
    AddRow(5, "2024-04-30", 1, u"09:00", u"17:00");
    AddRow(6, "2024-05-01", 1, u"09:00", u"17:00");
    QList<AttendanceRow> rows;
    ASSERT_TRUE(store_.List(QDate(2024, 4, 1), QDate(2024, 4, 30), std::nullopt, rows).ok);
    QList<qint64> ids;
    for (const AttendanceRow& r : rows)
        ids << r.id;
    // On 1 April 08:00 (row 3) comes before e01:00 (row 2), because the marked time is after
    // midnight at the end of that day. Sorting by the bare clock time would swap them.
    EXPECT_EQ(ids, (QList<qint64>{3, 2, 1, 5}));
    ASSERT_TRUE(store_.List(QDate(2024, 4, 1), QDate(2024, 4, 30), 1, rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, 2);
}

TEST_F(AttendanceStoreTest, OpenRowsIncludeAMissingEndTime)
{
    // Two forms of a missing end, text without a time here and NULL in row 2; both must be listed.
    // Row 2 comes first because it starts at 08:00 and row 1 at 09:00.
    AddRow(1, "2024-04-02", 2, u"09:00", u"");
    AddRow(2, "2024-04-02", 1, u"08:00", nullptr);
    AddRow(3, "2024-04-02", 1, u"08:00", u"12:00");
    QList<AttendanceRow> rows;
    ASSERT_TRUE(store_.ListOpen(QDate(2024, 4, 1), QDate(2024, 4, 30), rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_TRUE(rows[0].IsOpen());
    EXPECT_EQ(rows[1].id, 1);
}

// The list's count by day and the open rows read together give what each
// read alone gives, whatever the listing leaves out (one employee, rows set
// apart, rows added after its last key): the open rows are every
// employee's, in their order.
TEST_F(AttendanceStoreTest, CountByDayWithTheOpenRowsGivesWhatEachReadGives)
{
    AddRow(1, "2024-04-01", 1, u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 2, u"09:00", u"");
    AddRow(3, "2024-04-02", 1, u"08:00", nullptr);
    AddRow(4, "2024-04-03", 2, u"10:00", u"15:00");
    AddRow(5, "2024-04-05", 1, u"07:00", u"");
    AddRow(6, "2024-04-05", 2, u"", u"");
    AddRow(7, "2024-05-01", 1, u"07:00", u"");
    // What a listing leaves out: rows of other employees, rows with a key above lastKey, and the
    // keys in setApart.
    struct Case {
        std::optional<int> employee;
        qint64 lastKey;
        QList<qint64> setApart;
    };
    // The case with last key 4 drops rows 5 and 6 by key and row 2 by setApart, yet all three are
    // open and must still come back among the keys. Employee 3 has no rows at all, so the count by
    // day is empty while the open rows are not.
    for (const Case& c : {Case{std::nullopt, 7, {}}, Case{1, 7, {}}, Case{2, 7, {6}}, Case{std::nullopt, 4, {2}},
                          Case{3, 7, {}}}) {
        const AttendanceListing listing{QDate(2024, 4, 1), QDate(2024, 4, 30), c.employee, c.lastKey, c.setApart};
        QList<DayRows> alone;
        ASSERT_TRUE(store_.CountByDay(listing, alone).ok);
        QList<DayRows> together;
        QList<qint64> keys;
        // With the third argument the same call also hands out the keys of the open rows; the
        // counts must not change because of it.
        ASSERT_TRUE(store_.CountByDay(listing, together, &keys).ok);
        ASSERT_EQ(together.size(), alone.size()) << c.lastKey;
        for (qsizetype i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(together[i].day, alone[i].day) << i;
            EXPECT_EQ(together[i].rows, alone[i].rows) << i;
        }
        // ListOpen takes the period alone, without employee or last key, and so serves as the
        // measure for the keys. The two lists are compared as sequences, so a different order
        // fails too.
        QList<AttendanceRow> open;
        ASSERT_TRUE(store_.ListOpen(listing.from, listing.to, open).ok);
        QList<AttendanceRow> byKeys;
        ASSERT_TRUE(store_.ListOpenByKeys(keys, byKeys).ok);
        QList<qint64> expected;
        for (const AttendanceRow& r : open)
            expected << r.id;
        QList<qint64> got;
        for (const AttendanceRow& r : byKeys)
            got << r.id;
        EXPECT_EQ(got, expected);
        // Rows 2, 3, 5 and 6 are open in April; row 7 is open but in May. The fixed number keeps
        // two equally wrong lists from passing.
        EXPECT_EQ(expected.size(), 4);
    }
}

// The count of a whole listing, from the date index alone, is the sum of
// its days' counts, whatever the listing leaves out.
TEST_F(AttendanceStoreTest, CountOfAListingIsTheSumOfItsDays)
{
    AddRow(1, "2024-04-01", 1, u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 2, u"09:00", u"");
    AddRow(3, "2024-04-02", 1, u"08:00", nullptr);
    AddRow(4, "2024-04-03", 2, u"10:00", u"15:00");
    AddRow(5, "2024-04-30", 1, u"07:00", u"");
    AddRow(6, "2024-05-01", 1, u"07:00", u"");
    // As in the test above, with the expected count added, so that the total and the sum cannot
    // agree on a wrong number.
    struct Case {
        std::optional<int> employee;
        qint64 lastKey;
        QList<qint64> setApart;
        int rows;
    };
    // Worked from the rows above, where row 6 is always out because it is in May: everyone gives
    // rows 1 to 5; employee 1 gives 1, 3 and 5; employee 2 without row 2 gives row 4; last key 3
    // gives 1 to 3; employee 3 gives none.
    for (const Case& c : {Case{std::nullopt, 6, {}, 5}, Case{1, 6, {}, 3}, Case{2, 6, {2}, 1},
                          Case{std::nullopt, 3, {}, 3}, Case{3, 6, {}, 0}}) {
        const AttendanceListing listing{QDate(2024, 4, 1), QDate(2024, 4, 30), c.employee, c.lastKey, c.setApart};
        // Starts at -1 so that a call that leaves it unset cannot pass for the count of 0 in the
        // last case.
        int total = -1;
        ASSERT_TRUE(store_.CountListed(listing, total).ok);
        QList<DayRows> days;
        ASSERT_TRUE(store_.CountByDay(listing, days).ok);
        int summed = 0;
        for (const DayRows& d : days)
            summed += d.rows;
        EXPECT_EQ(total, c.rows) << c.lastKey;
        EXPECT_EQ(summed, c.rows) << c.lastKey;
    }
}

TEST_F(AttendanceStoreTest, CorrectionKeepsTheTypedTimeAndStoresRoundedHours)
{
    AddRow(1, "2024-04-02", 1, u"09:00", u"17:00");
    // Options under which the hours are counted from a rounded time. The typed 0907 is stored as
    // 09:07, but the 7.75 hours are those from 09:15 to 17:00; unrounded they would be about 7.88.
    const HourOptions o = test::Options(15, true, 5);
    std::optional<AttendanceRow> row;
    ASSERT_TRUE(store_.Read(1, row).ok);
    const AttendanceCorrection c =
        PlanAttendanceCorrection(*row, AttendanceColumn::Start, u"0907"_s, o, test::AttendanceRules());
    AttendanceRow stored;
    ASSERT_TRUE(store_.StoreCorrection(1, c, o, test::AttendanceRules(), stored).ok);
    EXPECT_EQ(stored.start, u"09:07"_s);
    EXPECT_DOUBLE_EQ(stored.worked, 7.75);
    EXPECT_EQ(stored.commute, 1);
}

TEST_F(AttendanceStoreTest, CorrectionOfAnOpenRowStoresTheFieldAlone)
{
    AddRow(1, "2024-04-02", 1, u"09:00", u"");
    std::optional<AttendanceRow> row;
    ASSERT_TRUE(store_.Read(1, row).ok);
    // Without an end time there are no hours to work out, so only the break changes, the worked
    // hours stay 0 and the row stays open.
    const AttendanceCorrection c =
        PlanAttendanceCorrection(*row, AttendanceColumn::Break, u"45"_s, test::Options(), test::AttendanceRules());
    AttendanceRow stored;
    ASSERT_TRUE(store_.StoreCorrection(1, c, test::Options(), test::AttendanceRules(), stored).ok);
    EXPECT_EQ(stored.breakMinutes.toInt(), 45);
    EXPECT_DOUBLE_EQ(stored.worked, 0);
    EXPECT_TRUE(stored.IsOpen());
}

// The plan was made on a copy that still showed the row open; the row was
// closed since. The store plans again on the row as stored: the corrected
// start and the stored end give the hours.
TEST_F(AttendanceStoreTest, CorrectionPlannedOnAnOldCopyFollowsTheStoredRow)
{
    AddRow(1, "2024-04-02", 1, u"09:00", u"");
    // AddRow writes a break of 0; the 60 minutes are needed so that the final hours show the
    // stored break was used.
    wp_.Run(u"UPDATE 出勤簿 SET 休憩時間 = 60"_s);
    std::optional<AttendanceRow> copy;
    ASSERT_TRUE(store_.Read(1, copy).ok);
    const AttendanceCorrection c =
        PlanAttendanceCorrection(*copy, AttendanceColumn::Start, u"1200"_s, test::Options(), test::AttendanceRules());
    // Confirms the starting point: on the open copy the plan is to store the field without hours.
    // If this failed, the later change to StoreWithHours would prove nothing.
    ASSERT_EQ(c.action, AttendanceCorrectionAction::StoreField);
    // Closes the row behind the plan's back. The 7 hours written here must be replaced: 12:00 to
    // 17:00 less 60 minutes gives 4.
    wp_.Run(u"UPDATE 出勤簿 SET 退勤時刻 = '17:00', 勤務時間 = 7"_s);
    AttendanceRow stored;
    AttendanceCorrection applied;
    ASSERT_TRUE(store_.StoreCorrection(1, c, test::Options(), test::AttendanceRules(), stored, &applied).ok);
    EXPECT_EQ(applied.action, AttendanceCorrectionAction::StoreWithHours);
    EXPECT_EQ(stored.start, u"12:00"_s);
    EXPECT_EQ(stored.end, u"17:00"_s);
    EXPECT_DOUBLE_EQ(stored.worked, 4.0);
}

TEST_F(AttendanceStoreTest, CorrectionOfARowDeletedMeanwhileIsReported)
{
    AddRow(1, "2024-04-02", 1, u"09:00", u"17:00");
    std::optional<AttendanceRow> row;
    ASSERT_TRUE(store_.Read(1, row).ok);
    // The row goes away between reading and storing. StoreCorrection must report failure and must
    // not bring the row back, hence the count of 0 at the end.
    wp_.Run(u"DELETE FROM 出勤簿"_s);
    const AttendanceCorrection c =
        PlanAttendanceCorrection(*row, AttendanceColumn::Break, u"30"_s, test::Options(), test::AttendanceRules());
    AttendanceRow stored;
    EXPECT_FALSE(store_.StoreCorrection(1, c, test::Options(), test::AttendanceRules(), stored).ok);
    EXPECT_EQ(Count(), 0);
}

TEST_F(AttendanceStoreTest, BulkDeletionOfOneEmployee)
{
    // Rows 1 and 2 sit on the first and last day of the period, so both ends are included in the
    // deletion. Row 3 stays because of its employee and row 4 because of its date.
    AddRow(1, "2024-04-01", 1, u"09:00", u"17:00");
    AddRow(2, "2024-04-30", 1, u"09:00", u"17:00");
    AddRow(3, "2024-04-15", 2, u"09:00", u"17:00");
    AddRow(4, "2024-05-01", 1, u"09:00", u"17:00");
    QList<AttendanceRow> rows;
    ASSERT_TRUE(store_.List(QDate(2024, 4, 1), QDate(2024, 4, 30), 1, rows).ok);
    QList<qint64> ids;
    for (const AttendanceRow& r : rows)
        ids << r.id;
    int deleted = 0;
    // Takes the keys together with the period and employee they were listed under; pass the same
    // values as to List.
    ASSERT_TRUE(store_.DeleteListed(ids, QDate(2024, 4, 1), QDate(2024, 4, 30), 1, deleted).ok);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(test::AttendanceKeysLeft(wp_),
              u"3,4"_s);
}

TEST_F(AttendanceStoreTest, BulkDeletionOfAllLeavesRowsAddedAfterTheListing)
{
    AddRow(1, "2024-04-01", 1, u"09:00", u"17:00");
    // Employee 99 is not in the employee table. The row must still be listed and deleted, so
    // neither step may depend on finding the employee.
    AddRow(2, "2024-04-15", 99, u"09:00", u"17:00");
    QList<AttendanceRow> rows;
    ASSERT_TRUE(store_.List(QDate(2024, 4, 1), QDate(2024, 4, 30), std::nullopt, rows).ok);
    AddRow(3, "2024-04-20", 2, u"09:00", u"");  // a clock-in meanwhile
    QList<qint64> ids;
    for (const AttendanceRow& r : rows)
        ids << r.id;
    int deleted = 0;
    // Row 3 fits the period and the open employee filter, but its key was not in the listing.
    // Deleting by period alone would lose that clock-in.
    ASSERT_TRUE(store_.DeleteListed(ids, QDate(2024, 4, 1), QDate(2024, 4, 30), std::nullopt, deleted).ok);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(test::AttendanceKeysLeft(wp_), u"3"_s);
}

TEST_F(AttendanceStoreTest, NameSearchTakesPercentAndUnderscoreLiterally)
{
    QList<AttendanceEmployee> found;
    // As a LIKE wildcard, % would match every active employee; taken literally it matches employee
    // 4 alone.
    ASSERT_TRUE(store_.ActiveEmployeesContaining(u"%"_s, found).ok);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, 4);
    ASSERT_TRUE(store_.ActiveEmployeesContaining(u""_s, found).ok);
    EXPECT_EQ(found.size(), 3);  // the retired employee is not listed
    ASSERT_TRUE(store_.AllEmployeesContaining(u"田中"_s, found).ok);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].retired);
    // An exact name match does not bring back a retired employee either, though
    // AllEmployeesContaining has just found the same person.
    ASSERT_TRUE(store_.ActiveEmployeesNamed(u"田中一郎"_s, found).ok);
    EXPECT_TRUE(found.isEmpty());
}

// Two programs entering attendance at the same moment: every row arrives and
// no key is handed out twice.
TEST(AttendanceConcurrency, TwoConnectionsLoseNoRowAndShareNoKey)
{
    test::TempWorkplace wp;
    constexpr int kRowsEach = 150;
    // Runs on each thread and opens a connection there, since Qt allows a database connection to
    // be used only from the thread that created it. The random name keeps the two connections
    // apart. Errors are counted in an atomic and checked on the main thread after both have
    // finished; a failed open counts as all 150 rows.
    auto writer = [&wp](int employee, std::atomic<int>* failures) {
        const QString name = QUuid::createUuid().toString();
        if (!OpenWorkplaceFile(wp.path(), name).ok) {
            failures->fetch_add(kRowsEach);
            return;
        }
        {
            // The inner block ends the store, and with it the database handle, before
            // CloseWorkplaceFile runs; Qt wants no handle left when a connection is removed. The
            // false argument means the connection is not opened here if it is closed.
            AttendanceStore store(QSqlDatabase::database(name, false));
            for (int i = 0; i < kRowsEach; ++i) {
                // The remainder keeps the dates within 1 to 28 April, so both writers touch the
                // same days over and over.
                NewAttendanceRow row{QDate(2024, 4, 1).addDays(i % 28), employee, u"x"_s, u"09:00"_s,
                                     u"17:00"_s, 0};
                AttendanceRow stored;
                if (!store.AddEntry(row, test::Options(), test::AttendanceRules(), stored).ok)
                    failures->fetch_add(1);
            }
        }
        CloseWorkplaceFile(name);
    };
    std::atomic<int> failures{0};
    QThread* a = QThread::create(writer, 1, &failures);
    QThread* b = QThread::create(writer, 2, &failures);
    a->start();
    b->start();
    // Both waits must come before the deletes, as destroying a running QThread aborts the program,
    // and before the checks, as the threads use wp and failures by reference.
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(), 2 * kRowsEach);
    // Equal to the plain count only if no two rows share a key.
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(DISTINCT ID) FROM 出勤簿"_s).toInt(), 2 * kRowsEach);
    // 09:00 to 17:00 without a break is 8 hours, so this also shows that each row was stored with
    // its hours.
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 勤務時間 = 8"_s).toInt(), 2 * kRowsEach);
}

}  // namespace
}  // namespace divez
