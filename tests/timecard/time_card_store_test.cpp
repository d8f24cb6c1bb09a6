/*
 * Runs the time card's database functions against a temporary workplace: lookups, clock-in, the
 * search for the row to clock out, clock-out, the grid and the day's lists. Tests put rows in with
 * raw SQL, call the function and compare its status, its output lists or the stored columns. The
 * fixture's SetUp empties the tables and adds five employees, so the row IDs in a test are the
 * ones it inserted itself. The last test adds a second connection on its own thread to meet a held
 * write lock.
 */
#include "core/timecard/time_card_store.h"

#include "data/database.h"
#include "support/fixture.h"

#include <QSqlQuery>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class TimeCardStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Employee 4 is the retired one (退職 is -1). 田中 is also the beginning of 田中一郎, which
        // separates the partial from the exact lookup, and 100%_山田 holds both LIKE wildcards.
        wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿; DELETE FROM シフト表; "
               "DELETE FROM 予定表; DELETE FROM 予約表;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '田中', 0), "
               "(2, '田中一郎', 0), (3, '佐藤花子', 0), (4, '鈴木退', -1), (5, '100%_山田', 0);"_s);
    }

    int Count(const QString& where = u"1 = 1"_s)
    {
        // The condition goes into the SQL as it stands, so callers have to pass a complete
        // expression.
        return wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE "_s + where).toInt();
    }

    ClockInRequest Request(int id, const QString& name, const QString& start, const QTime& now,
                           const QDate& date = QDate(2026, 3, 10))
    {
        ClockInRequest r;
        r.employee = {id, name};
        r.date = date;
        r.startText = start;
        r.now = now;
        return r;
    }

    // GoogleTest builds a new fixture object for each test, so rows left by one test don't reach
    // the next through this member.
    test::TempWorkplace wp;
};

QList<int> Ids(const QList<ClockEmployee>& list)
{
    QList<int> ids;
    for (const auto& e : list)
        ids << e.id;
    return ids;
}

TEST_F(TimeCardStoreTest, NameLookupsSkipRetiredEmployeesAndTakeTextLiterally)
{
    QList<ClockEmployee> found;
    ASSERT_TRUE(FindEmployeesByName(wp.db(), u"田中"_s, &found));
    EXPECT_EQ(Ids(found), (QList<int>{1, 2}));
    ASSERT_TRUE(FindEmployeesByExactName(wp.db(), u"田中"_s, &found));
    EXPECT_EQ(Ids(found), (QList<int>{1}));
    ASSERT_TRUE(FindEmployeesByName(wp.db(), u"鈴木"_s, &found));
    EXPECT_TRUE(found.isEmpty());
    ASSERT_TRUE(FindEmployeeById(wp.db(), 4, &found));
    EXPECT_TRUE(found.isEmpty());
    // As a wildcard, % would match all four active employees; taken literally it is found in
    // 100%_山田 alone.
    ASSERT_TRUE(FindEmployeesByName(wp.db(), u"%"_s, &found));
    EXPECT_EQ(Ids(found), (QList<int>{5}));
    ASSERT_TRUE(FindEmployeesByName(wp.db(), u"' OR 1=1 --"_s, &found));
    EXPECT_TRUE(found.isEmpty());
    // A null name sets no limit, so everyone but the retired employee 4 comes back.
    ASSERT_TRUE(FindEmployeesByName(wp.db(), QString(), &found));
    EXPECT_EQ(Ids(found), (QList<int>{1, 2, 3, 5}));
}

TEST_F(TimeCardStoreTest, FirstShiftOfTheDayIsTheEarliestStart)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2026-03-10', 3, '17:00', '21:00'), (2, '2026-03-10', 3, '09:00', '12:00'), "
           "(3, '2026-03-11', 3, 'e01:00', '05:00')"_s);
    std::optional<QPair<QString, QString>> shift;
    ASSERT_TRUE(FirstShiftOfDay(wp.db(), 3, QDate(2026, 3, 10), &shift));
    ASSERT_TRUE(shift);
    // The 17:00 shift has the lower ID, so the start time decides here and not the order of entry.
    EXPECT_EQ(shift->first, u"09:00"_s);
    // shift still holds the 09:00 answer at this point. A day without shifts is a success that
    // empties the optional, not a failure.
    ASSERT_TRUE(FirstShiftOfDay(wp.db(), 3, QDate(2026, 3, 12), &shift));
    EXPECT_FALSE(shift);
}

TEST_F(TimeCardStoreTest, FirstClockInOfTheDayIsStoredOpenWithTheNextKey)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(41, '2026-03-01', 1, '田中', '09:00', '17:00')"_s);
    const ClockInOutcome o = StoreClockIn(wp.db(), Request(3, u"佐藤花子"_s, u"e02:15"_s, QTime(2, 10)));
    ASSERT_EQ(o.status, ClockInStatus::Stored) << o.error.toStdString();
    // The highest ID present is 41, so the new row gets 42, although row 41 belongs to another
    // employee and another day.
    EXPECT_EQ(o.id, 42);
    // The open end has to be stored as empty text: with NULL, the || operator would make the whole
    // expression NULL. The start keeps its e mark as given.
    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 || '|' || 退勤時刻 || '|' || 日付 FROM 出勤簿 WHERE ID = 42"_s)
                  .toString(),
              u"e02:15||2026-03-10"_s);
}

// A further clock-in on a business day that has rows: each row is one
// situation and what the store does with it.
struct FurtherCase {
    const char* name;
    const char* lastEnd;  // "" = still open
    const char* now;
    // Days by which now lies past the business day: 00:30 with an offset of 1 counts as 24:30 of
    // that day.
    int dayOffset;
    bool confirmed;
    ClockInStatus status;
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the
// struct's bytes.
void PrintTo(const FurtherCase& c, std::ostream* os) { *os << c.name; }

class FurtherClockInTest : public TimeCardStoreTest,
                           public ::testing::WithParamInterface<FurtherCase> {};

TEST_P(FurtherClockInTest, ChecksTheLastRowOfTheDay)
{
    const FurtherCase& c = GetParam();
    // Row 1 is closed at 08:30 in every case; just the end of row 2, the last one added, varies.
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2026-03-10', 3, '佐藤花子', '08:00', '08:30'), "
           "(2, '2026-03-10', 3, '佐藤花子', '22:00', '"_s +
           QString::fromUtf8(c.lastEnd) + u"')"_s);
    ClockInRequest r = Request(3, u"佐藤花子"_s, u"13:15"_s,
                               QTime::fromString(QString::fromUtf8(c.now), u"HH:mm"_s));
    r.dayOffset = c.dayOffset;
    r.furtherConfirmed = c.confirmed;
    const ClockInOutcome o = StoreClockIn(wp.db(), r);
    EXPECT_EQ(o.status, c.status);
    // A stored clock-in makes a third row; a question or a refusal must leave the table at two.
    EXPECT_EQ(Count(), c.status == ClockInStatus::Stored ? 3 : 2);
}

// The new time must be strictly later than the last end: 23:00 against 23:00 is refused, 23:01 is
// stored. After midnight the offset matters, since 00:30 alone would look earlier than 24:10,
// while 24:30 is later. An open last row is refused even when the user has confirmed.
INSTANTIATE_TEST_SUITE_P(
    Rows, FurtherClockInTest,
    ::testing::Values(
        FurtherCase{"AskedFirst", "23:00", "23:30", 0, false, ClockInStatus::NeedsConfirmation},
        FurtherCase{"StillAtWorkRefused", "", "23:30", 0, true, ClockInStatus::Refused},
        FurtherCase{"NotAfterTheEndRefused", "23:00", "23:00", 0, true, ClockInStatus::Refused},
        FurtherCase{"AfterTheEndStored", "23:00", "23:01", 0, true, ClockInStatus::Stored},
        FurtherCase{"EndAt24DoesNotBlockAfterMidnight", "24:10", "00:30", 1, true,
                    ClockInStatus::Stored}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeCardStoreTest, TheLastRowIsTheLastAddedWhateverItsTimes)
{
    // Added later with an earlier start: still the last row of the day.
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(7, '2026-03-10', 3, '佐藤花子', '18:00', '20:00'), "
           "(8, '2026-03-10', 3, '佐藤花子', '09:00', '')"_s);
    ClockInRequest r = Request(3, u"佐藤花子"_s, u"21:00"_s, QTime(21, 0));
    r.furtherConfirmed = true;
    // Row 7 starts later and ended at 20:00, which would let 21:00 through. Row 8 has the higher
    // ID and is open, so it decides and the clock-in is refused.
    EXPECT_EQ(StoreClockIn(wp.db(), r).status, ClockInStatus::Refused);
}

// Rows pile up through this test, so each step depends on the inserts before it. The day itself
// has none until row 4 goes in; up to then the answers come from the day before.
TEST_F(TimeCardStoreTest, ClockOutRowSearch)
{
    const QDate d(2026, 3, 10);
    ClockOutTarget t = FindClockOutRow(wp.db(), 3, d);
    EXPECT_EQ(t.search, ClockOutSearch::NoRow);

    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2026-03-09', 3, '佐藤花子', '18:00', '20:00')"_s);
    EXPECT_EQ(FindClockOutRow(wp.db(), 3, d).search, ClockOutSearch::PreviousDayClosed);

    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(2, '2026-03-09', 3, '佐藤花子', '09:00', '')"_s);
    // Row 2 is open but starts before the closed row 1, and the search does not settle on it.
    EXPECT_EQ(FindClockOutRow(wp.db(), 3, d).search, ClockOutSearch::PreviousDayUnclear);

    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(3, '2026-03-09', 3, '佐藤花子', 'e01:00', NULL)"_s);
    t = FindClockOutRow(wp.db(), 3, d);
    ASSERT_EQ(t.search, ClockOutSearch::Found);
    // Row 3 is open through NULL instead of empty text and is chosen over the open row 2.
    // onSearchDay tells the caller that the row belongs to the previous day.
    EXPECT_EQ(t.row.id, 3);
    EXPECT_FALSE(t.onSearchDay);

    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(4, '2026-03-10', 3, '佐藤花子', '09:00', ''), (5, '2026-03-10', 3, '佐藤花子', '13:00', '')"_s);
    t = FindClockOutRow(wp.db(), 3, d);
    ASSERT_EQ(t.search, ClockOutSearch::Found);
    // Of two open rows on the day the earlier one is taken, and the open rows of the day before no
    // longer count.
    EXPECT_EQ(t.row.id, 4);
    EXPECT_TRUE(t.onSearchDay);

    wp.Run(u"UPDATE 出勤簿 SET 退勤時刻 = '12:00' WHERE ID = 4"_s);
    t = FindClockOutRow(wp.db(), 3, d);
    ASSERT_EQ(t.search, ClockOutSearch::AskToRedo);
    EXPECT_EQ(t.row.id, 5);
}

TEST_F(TimeCardStoreTest, ClockOutWritesTheHourColumnsOnly)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 担当ID) VALUES "
           "(9, '2026-03-10', 3, '佐藤花子', '09:00', '', 2)"_s);
    ClockOutHours h;
    h.storedEnd = u"18:15"_s;
    h.breakMinutes = 60;
    // The figures agree with the row: 09:00 to 18:15 less 60 minutes is 8.25 hours, 0.25 of them
    // over eight.
    h.columns.worked = 8.25;
    h.columns.overtime = 0.25;
    h.columns.specialAllowance = 0;
    h.columns.commute = 1;
    ASSERT_TRUE(StoreClockOut(wp.db(), 9, h));
    EXPECT_EQ(wp.Scalar(u"SELECT 退勤時刻 || '|' || 休憩時間 || '|' || 勤務時間 || '|' || 残業時間 || '|' || "
                        "通勤 || '|' || 出勤時刻 || '|' || 担当ID FROM 出勤簿 WHERE ID = 9"_s)
                  .toString(),
              u"18:15|60|8.25|0.25|1|09:00|2"_s);
    // There is no row 99, so an update that reaches no row has to report failure.
    EXPECT_FALSE(StoreClockOut(wp.db(), 99, h));
    h.outcome = ClockOutOutcome::TooLong;
    // Row 9 exists and the hours are unchanged, so the outcome alone makes the store refuse.
    EXPECT_FALSE(StoreClockOut(wp.db(), 9, h));
}

TEST_F(TimeCardStoreTest, GridListsOpenRowsFirst)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2026-03-10', 1, '田中', '09:00', '17:00'), (2, '2026-03-10', 2, '田中一郎', '10:00', ''), "
           "(3, '2026-03-10', 3, '佐藤花子', '08:00', '12:00'), (4, '2026-03-10', 3, '佐藤花子', 'e01:00', NULL), "
           "(5, '2026-03-11', 3, '佐藤花子', '08:00', '')"_s);
    QStringList columns;
    QList<QVariantList> rows;
    ASSERT_TRUE(AttendanceGridRows(wp.db(), QDate(2026, 3, 10), GridFilter::AllRows, 0, &columns, &rows));
    ASSERT_EQ(columns.size(), 14);
    EXPECT_EQ(columns.at(3), u"氏名"_s);
    QList<qint64> order;
    for (const auto& r : rows)
        order << r.at(0).toLongLong();
    // Row 2 is open with empty text and row 4 with NULL, and both count as open. The closed rows
    // follow by start, 08:00 before 09:00.
    EXPECT_EQ(order, (QList<qint64>{2, 4, 3, 1}));  // open rows by start, marked starts last
    ASSERT_TRUE(AttendanceGridRows(wp.db(), QDate(2026, 3, 10), GridFilter::OneEmployee, 3, &columns, &rows));
    EXPECT_EQ(rows.size(), 2);
    ASSERT_TRUE(AttendanceGridRows(wp.db(), QDate(2026, 3, 10), GridFilter::NoEmployee, 0, &columns, &rows));
    // NoEmployee is a filter that matches nothing, not the lack of one; the call succeeds and must
    // clear the two rows left from the call before.
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(TimeCardStoreTest, DayListsLines)
{
    QStringList lines;
    ASSERT_TRUE(DayScheduleLines(wp.db(), QDate(2026, 3, 10), &lines));
    // A day without entries gives three lines of blanks, not an empty list.
    EXPECT_EQ(lines, (QStringList{u"   "_s, u"   "_s, u"   "_s}));
    wp.Run(u"INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2026-03-10', 'e01:00', '棚卸'), "
           "(2, '2026-03-10', '09:00', '朝礼'), (3, '2026-03-10', NULL, '定休明け'), (4, '2026-03-10', '', '掃除');"
           "INSERT INTO 予約表 (ID, 日付, 開始時刻, ご予約名) VALUES (1, '2026-03-10', '18:30', '山本'), "
           "(2, '2026-03-10', NULL, '高橋')"_s);
    ASSERT_TRUE(DayScheduleLines(wp.db(), QDate(2026, 3, 10), &lines));
    // A NULL time leaves out the time column, so the text follows three spaces; an empty time
    // keeps the column's two trailing spaces, which makes five. NULL sorts first, then empty, then
    // 09:00, then the marked e01:00.
    EXPECT_EQ(lines, (QStringList{u"   定休明け"_s, u"     掃除"_s, u"   09:00  朝礼"_s, u"   e01:00  棚卸"_s}));
    ASSERT_TRUE(DayReservationLines(wp.db(), QDate(2026, 3, 10), &lines));
    EXPECT_EQ(lines, (QStringList{u"   高橋様"_s, u"   18:30  山本様"_s}));
}


TEST_F(TimeCardStoreTest, AClockInWaitsOutAnotherProgramsLongWrite)
{
    // Another program holds the file longer than one busy wait; the clock-in
    // is tried again and then stored. The writer's lock is taken as every
    // writer takes it, on a file and on a server alike.
    std::optional<WriteTransaction> held;
    // Taken before the thread starts, so the clock-in cannot get to the file first.
    held.emplace(wp.db());
    ASSERT_TRUE(held->Started()) << held->Error().toStdString();
    ClockInOutcome outcome;
    std::thread clock([&] {
        {
            // The thread opens a connection of its own because Qt allows a database connection to
            // be used only in the thread that created it.
            if (!OpenWorkplaceFile(wp.path(), u"clock"_s))
                return;
            const QSqlDatabase db = QSqlDatabase::database(u"clock"_s);
            outcome = StoreClockIn(db, Request(3, u"佐藤花子"_s, u"09:00"_s, QTime(9, 0)));
        }
        // The inner block has ended db by now; Qt wants no QSqlDatabase copy left when a named
        // connection is removed.
        CloseWorkplaceFile(u"clock"_s);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    EXPECT_TRUE(held->Commit());
    held.reset();
    // The thread writes outcome without a lock, so it may be read only after the join.
    clock.join();
    EXPECT_EQ(outcome.status, ClockInStatus::Stored) << outcome.error.toStdString();
    EXPECT_EQ(Count(u"氏名ID = 3"_s), 1);
}

}  // namespace
}  // namespace divez
