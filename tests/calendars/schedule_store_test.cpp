/*
 * Checks the schedule store through its public calls, each test on a TempWorkplace of its own, so
 * keys and row counts start afresh. Rows go in through AddScheduleEntry, AddBirthdayEntries or
 * plain SQL where a test needs exact keys or raw characters, and come back through the loaders or
 * a scalar query. The calls return a result that tests as a bool; ValueOr supplies a fallback the
 * call should not yield, so a failure cannot pass for an expected count.
 */
#include "calendars/schedule_store.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace divez {
namespace {

// Passes key 0 because the store picks the real key on insert, and leaves the end time unset.
// QString() gives an optional that holds a value, while std::nullopt gives one that holds none;
// the tests use both.
ScheduleEntryRow Entry(QDate date, std::optional<QString> start, std::optional<QString> content)
{
    return ScheduleEntryRow{0, date, std::move(start), std::nullopt, std::move(content)};
}

TEST(ScheduleStoreTest, KeysAreConsecutiveAndTheHighestIsReused)
{
    test::TempWorkplace w;
    const auto first = AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QString(), std::nullopt));
    ASSERT_TRUE(first) << first.error.toStdString();
    EXPECT_EQ(*first, 1);
    const auto second = AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QString(), std::nullopt));
    EXPECT_EQ(second.ValueOr(0), 2);
    ASSERT_TRUE(DeleteScheduleEntry(w.db(), 2));
    // The new key follows the highest one present: with 2 deleted the highest is 1, so 2 is handed
    // out again. A key kept after its row is deleted may therefore name another entry.
    EXPECT_EQ(AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QString(), std::nullopt)).ValueOr(0), 2);
}

TEST(ScheduleStoreTest, KeysGoPastSixteenBits)
{
    test::TempWorkplace w;
    // 32767 is the largest signed 16-bit number. The next key must be 32768, which also shows that
    // it comes from the highest key and not from the number of rows.
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 内容) VALUES (32767, '2024-04-01', 'x')"));
    EXPECT_EQ(AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QString(), QStringLiteral("y"))).ValueOr(0), 32768);
}

TEST(ScheduleStoreTest, PeriodListIsInTheBookOrder)
{
    test::TempWorkplace w;
    // Added out of order on purpose. Within a date the entry without a start comes first, then
    // "23:00", then "e01:30"; the date ranks above the time, so 08:00 on the 2nd comes last.
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QStringLiteral("e01:30"), QStringLiteral("c"))));
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QStringLiteral("23:00"), QStringLiteral("b"))));
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2024, 4, 1}, std::nullopt, QStringLiteral("a"))));
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2024, 4, 2}, QStringLiteral("08:00"), QStringLiteral("d"))));
    // Weekly entries share the table but are dated in January 2000, so the April period passes
    // this one by and LoadWeeklyEntries returns it alone.
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2000, 1, 3}, QStringLiteral("08:00"), QStringLiteral("weekly"))));
    const auto rows = LoadBookEntriesOfPeriod(w.db(), {2024, 4, 1}, {2024, 4, 30});
    ASSERT_TRUE(rows);
    QStringList order;
    for (const auto& e : *rows)
        order << *e.content;
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("a,b,c,d"));
    const auto weekly = LoadWeeklyEntries(w.db());
    ASSERT_TRUE(weekly);
    ASSERT_EQ(weekly->size(), 1);
    EXPECT_EQ(weekly->first().date, QDate(2000, 1, 3));
}

TEST(ScheduleStoreTest, EditDeletePeriodAndPurge)
{
    test::TempWorkplace w;
    auto id = AddScheduleEntry(w.db(), Entry({2024, 4, 1}, QString(), std::nullopt));
    ASSERT_TRUE(id);
    ScheduleEntryRow e{*id, {2024, 4, 2}, QStringLiteral("09:00"), QStringLiteral("10:00"), QStringLiteral("会議")};
    ASSERT_TRUE(UpdateScheduleEntry(w.db(), e));
    // The update moved the entry from the 1st to the 2nd; a period that starts and ends on that
    // day must find it, so both ends count.
    auto rows = LoadBookEntriesOfPeriod(w.db(), {2024, 4, 2}, {2024, 4, 2});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first(), e);

    const auto blank = AddScheduleEntry(w.db(), Entry({2024, 4, 2}, QString(), QString()));
    const auto nullContent = AddScheduleEntry(w.db(), Entry({2024, 4, 3}, QString(), std::nullopt));
    ASSERT_TRUE(blank && nullContent);
    // Of the three keys passed, the entry with content is kept; empty and NULL content both count
    // as blank, which makes 2.
    EXPECT_EQ(PurgeBlankScheduleEntries(w.db(), {e.id, *blank, *nullContent}).ValueOr(-1), 2);
    ASSERT_TRUE(AddScheduleEntry(w.db(), Entry({2024, 5, 1}, QString(), QStringLiteral("outside"))));
    // Only the edited entry is left in April, and the one in May must survive.
    EXPECT_EQ(DeleteScheduleEntriesOfPeriod(w.db(), {2024, 4, 1}, {2024, 4, 30}).ValueOr(-1), 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 予定表")).toInt(), 1);
}

TEST(ScheduleStoreTest, NulTextsBecomeEmpty)
{
    // Only a file can hold the NUL character in a text.
    test::TempWorkplace w(false, {}, test::WorkplaceKind::File);
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2024-04-01', char(0), char(0)),"
                         " (2, '2024-04-01', NULL, 'x')"));
    // Both cleared texts are in row 1, so the count goes by field and not by row.
    EXPECT_EQ(ClearNulTexts(w.db()).ValueOr(-1), 2);
    // In SQL, joining with NULL gives NULL, so a bare "|" proves that both fields are empty texts.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 || '|' || 内容 FROM 予定表 WHERE ID = 1")).toString(),
              QStringLiteral("|"));
    EXPECT_TRUE(w.Scalar(QStringLiteral("SELECT 開始時刻 FROM 予定表 WHERE ID = 2")).isNull());
}

TEST(ScheduleStoreTest, OrdinaryTextsAreLeftAsTheyAre)
{
    test::TempWorkplace w;
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2024-04-01', '', 'x'),"
                         " (2, '2024-04-01', NULL, NULL)"));
    EXPECT_EQ(ClearNulTexts(w.db()).ValueOr(-1), 0);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 || '|' || 内容 FROM 予定表 WHERE ID = 1")).toString(),
              QStringLiteral("|x"));
    EXPECT_TRUE(w.Scalar(QStringLiteral("SELECT 内容 FROM 予定表 WHERE ID = 2")).isNull());
}

TEST(ScheduleStoreTest, NothingToClearNeitherWritesNorWaitsForTheWriteLock)
{
    // The file's write lock and change counter, with a NUL beside text.
    test::TempWorkplace w(false, {}, test::WorkplaceKind::File);
    // Row 3 holds NULs next to letters; it must not be counted, as the expected result is 0.
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2024-04-01', '', 'x'),"
                         " (2, '2024-04-01', NULL, NULL), (3, '2024-04-02', 'a' || char(0), char(0) || 'b')"));
    // Created after the insert, which itself changes the file.
    const test::FileChangeWatch watch(w.path());
    {
        // Another program holds the file's write lock (as a backup copy
        // does): with nothing to clear, opening the book must not wait for it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nul-texts-other"));
        other.setDatabaseName(w.path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes the write lock at once without changing any data, so the rollback
        // leaves nothing for the watch to see.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const auto cleared = ClearNulTexts(w.db());
        EXPECT_TRUE(cleared.ok) << cleared.error.toStdString();
        EXPECT_EQ(cleared.ValueOr(-1), 0);
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        other.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery still using a connection when it is removed, hence the
    // inner block that ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("nul-texts-other"));
    EXPECT_FALSE(watch.Changed());
}

TEST(ScheduleStoreTest, BirthdaysOverYearEndsAndNoDuplicateOnARerun)
{
    test::TempWorkplace w;
    // Only 1 and 2 qualify. 3 has its birthday outside the period and 5 has no birth date; 4 and 0
    // fall inside it, so they are left out for the 退職 flag and the key 0.
    w.Run(QStringLiteral(
        "DELETE FROM 従業員情報;"
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 生年月日, 退職) VALUES "
        "(1, '山田', '1990/12/25', 0), (2, '佐藤', '1985/01/05', 0), (3, '鈴木', '1970/06/01', 0),"
        "(4, '退職者', '1970/12/24', -1), (5, '不明', '', 0), (0, '予約', '1970/12/26', 0)"));
    const auto run = AddBirthdayEntries(w.db(), {2024, 12, 20}, {2025, 1, 10});
    ASSERT_TRUE(run) << run.error.toStdString();
    EXPECT_EQ(run->found, 2);
    EXPECT_EQ(run->added, 2);
    const auto rows = LoadBookEntriesOfPeriod(w.db(), {2024, 12, 20}, {2025, 1, 10});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).date, QDate(2024, 12, 25));
    EXPECT_EQ(*rows->at(0).content, QStringLiteral("誕生日　　山田"));
    EXPECT_FALSE(rows->at(0).start.has_value());
    // The year comes from where the day falls in the period: 5 January gets 2025, as in 2024 it
    // would lie before the start.
    EXPECT_EQ(rows->at(1).date, QDate(2025, 1, 5));

    const auto again = AddBirthdayEntries(w.db(), {2024, 12, 20}, {2025, 1, 10});
    ASSERT_TRUE(again);
    // The rerun still finds both birthdays but adds neither, so found counts matches and added
    // counts new rows.
    EXPECT_EQ(again->found, 2);
    EXPECT_EQ(again->added, 0);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 予定表")).toInt(), 2);
}

}  // namespace
}  // namespace divez
