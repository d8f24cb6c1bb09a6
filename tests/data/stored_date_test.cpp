/*
 * Holds the hand-written conversions of stored values against a slower, general way to the same
 * result. The two date tests need no database: Qt's own parser and formatter work out the expected
 * value at run time, so a new case is only one more input. The row test fills a workplace, runs
 * one statement through two queries and compares each row field by field, once read by column name
 * and once by position.
 */
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Stored dates are read digit by digit; every text, good or bad, must read
// as the general parser reads it.
class StoredDateText : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredDateText, ReadsAsTheGeneralParser)
{
    const QString text = QString::fromUtf8(GetParam());
    // Only the first ten characters count as the date: "2024-05-10 00:00:00" and "2024-05-10x" are
    // both expected to read as 2024-05-10, while "2024-05-1x" keeps its x and is no date.
    const QDate expected = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    const QDate got = FromStoredDate(text);
    EXPECT_EQ(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        EXPECT_EQ(got, expected) << got.toString(Qt::ISODate).toStdString();
    }
}

// The century years test the leap rule: 2000-02-29 is a date, 1900-02-29 is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredDateText,
    ::testing::Values("2024-05-10", "1999-01-01", "2000-01-07", "2024-02-29", "2023-02-29", "2024-12-31",
                      "2024-13-01", "2024-00-10", "2024-05-00", "2024-05-32", "2024-04-31", "0000-01-01",
                      "0001-01-01", "9999-12-31", "2024-05-10 00:00:00", "2024-05-10T09:00", "2024/05/10",
                      "2024-5-10", "2024-05-1", "24-05-10", " 2024-05-10", "2024-05-1x", "２０２４-05-10",
                      "+024-05-10", "-024-05-10", "2024--5-10", "2024-05- 1", "", "2024", "abcdefghij",
                      "2024-05-10x", "1900-02-29", "2000-02-29"),
    [](const auto& info) { return "Text" + std::to_string(info.index); });

// Dates are written digit by digit; every date writes as the general
// formatter writes it, the years it does not write in four digits too.
class StoredDateWriting : public ::testing::TestWithParam<QDate> {};

TEST_P(StoredDateWriting, WritesAsTheGeneralFormatter)
{
    const QDate date = GetParam();
    EXPECT_EQ(ToStoredDate(date), date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : QString());
    // QString compares a null and an empty text as equal, so the line above can't tell them apart;
    // an invalid date must give a null one.
    EXPECT_EQ(ToStoredDate(date).isNull(), !date.isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Dates, StoredDateWriting,
    ::testing::Values(QDate(2024, 5, 10), QDate(2024, 12, 31), QDate(2000, 2, 29), QDate(1, 1, 1),
                      QDate(999, 9, 9), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 3, 4), QDate()),
    [](const auto& info) { return "Date" + std::to_string(info.index); });

// Rows read by position give what the by-name read gives, from all columns
// or from a few.
class ShiftRowReading : public ::testing::TestWithParam<const char*> {};

TEST_P(ShiftRowReading, MatchesTheRecordRead)
{
    test::TempWorkplace wp;
    wp.Run(u"DELETE FROM シフト表;"
           "INSERT INTO シフト表 VALUES (10, '2024-03-30', 1, 1, '山田', 'e09:00', '17:30', 60, 7.5, 1.25, 0.5, 2, 300, 420);"
           "INSERT INTO シフト表 VALUES (11, '2024-03-31', NULL, 0, NULL, '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);"
           "INSERT INTO シフト表 VALUES (12, 'bad', 2, 2, '', '0', '0', NULL, NULL, NULL, NULL, NULL, NULL, NULL);"_s);
    QSqlQuery byName(wp.db());
    QSqlQuery byPosition(wp.db());
    const QString sql = QString::fromUtf8(GetParam());
    ASSERT_TRUE(byName.exec(sql));
    ASSERT_TRUE(byPosition.exec(sql));
    // One reader serves all three rows, so a name kept from row 10 would show up against the NULL
    // name of row 11.
    ShiftRowReader reader;
    int rows = 0;
    while (byName.next()) {
        ASSERT_TRUE(byPosition.next());
        const ShiftRow a = ShiftRowFromRecord(byName.record());
        const ShiftRow b = reader.Read(byPosition);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.dutyId, b.dutyId);
        EXPECT_EQ(a.employeeId, b.employeeId);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.end, b.end);
        EXPECT_EQ(a.breakMinutes, b.breakMinutes);
        EXPECT_EQ(a.workedHours, b.workedHours);
        EXPECT_EQ(a.overtimeHours, b.overtimeHours);
        EXPECT_EQ(a.earlyHours, b.earlyHours);
        EXPECT_EQ(a.nightHours, b.nightHours);
        EXPECT_EQ(a.specialAllowance, b.specialAllowance);
        EXPECT_EQ(a.commute, b.commute);
        ++rows;
    }
    // Without this count, a statement that finds no rows would pass with nothing compared.
    EXPECT_EQ(rows, 3);
}

// The second query puts ID third, so a reader that took the table's column order for granted would
// read 通勤 as the ID. The last two leave columns out, and both reads must agree on those fields
// too.
INSTANTIATE_TEST_SUITE_P(
    Queries, ShiftRowReading,
    ::testing::Values("SELECT * FROM シフト表 ORDER BY ID",
                      "SELECT 通勤, 氏名, ID, 日付 FROM シフト表 ORDER BY ID",
                      "SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間 FROM シフト表 ORDER BY ID"),
    [](const auto& info) { return "Query" + std::to_string(info.index); });

}  // namespace
}  // namespace divez
