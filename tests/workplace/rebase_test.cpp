/*
 * Tests the move of stored start times to a new base hour. A start earlier than the base hour
 * carries an "e" marker and, where its date may move, the date of the day before. The rule is
 * checked on single rows first, then on a small database where RebaseStoredTimes applies it stage
 * by stage to four tables and records the hour in the file. The failure tests compare dumps from
 * before and after to show that a refused rewrite leaves the rows alone. The last tests bring the
 * settings in line with the hour recorded in the file.
 */
#include "workplace/rebase.h"

#include "data/database.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"
#include "workplace/workplace_messages.h"
#include "data/program_log.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace divez {
namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// One input row for RebaseRow with the start and date it must give back. The start may already
// carry the "e" marker, which tells that the row was moved for an earlier base hour.
struct RowCase {
    const char* name;
    const char* start;
    QDate date;
    int baseHour;
    // Linear moves by calendar days, WeekdayCyclic wraps inside 2000-01-01 to 2000-01-07, and None
    // changes the marker but keeps the date.
    DateMove move;
    const char* wantStart;
    QDate wantDate;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RebaseRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RebaseRowTest, FollowsTheNewBaseHour)
{
    const RowCase& c = GetParam();
    const RebasedRow row = RebaseRow(QString::fromUtf8(c.start), c.date, c.baseHour, c.move);
    EXPECT_EQ(row.start, QString::fromUtf8(c.wantStart));
    EXPECT_EQ(row.date, c.wantDate);
    // The flag must agree with a plain comparison of input and output, so rows left as they were,
    // such as those with an empty start, must report no change.
    EXPECT_EQ(row.changed, row.start != QString::fromUtf8(c.start) || row.date != c.date);
    // The rule applied again with the same base hour changes nothing.
    const RebasedRow again = RebaseRow(row.start, row.date, c.baseHour, c.move);
    // The marker is what stops a second move: e03:30 on 2024-05-01 is already on base hour 5, and
    // without that check it would slide on to 2024-04-30.
    EXPECT_FALSE(again.changed);
}

// In Dated0to5, 03:30 is before 05:00, so it gains the marker and goes from May 2 to May 1.
// Dated5to3Unmarks goes the other way: 04:00 is no longer before the base hour 3, so the marker is
// dropped and the date returns to May 2. The comparison is strict, so 05:00 stays unmarked at base
// hour 5 while 04:59 is marked. A start or date that cannot be read leaves the whole row as it
// was.
const RowCase kRowCases[] = {
    {"Dated0to5", "03:30", D(2024, 5, 2), 5, DateMove::Linear, "e03:30", D(2024, 5, 1)},
    {"MondayTemplate0to5", "02:00", D(2000, 1, 1), 5, DateMove::WeekdayCyclic, "e02:00",
     D(2000, 1, 7)},
    {"BasicShift0to5", "04:00", D(1999, 1, 1), 5, DateMove::None, "e04:00", D(1999, 1, 1)},
    {"HourEqualToBaseIsNotMarked", "05:00", D(2024, 5, 2), 5, DateMove::Linear, "05:00",
     D(2024, 5, 2)},
    {"MinuteBeforeBaseIsMarked", "04:59", D(2024, 5, 2), 5, DateMove::Linear, "e04:59",
     D(2024, 5, 1)},
    {"Dated5to0", "e03:30", D(2024, 5, 1), 0, DateMove::Linear, "03:30", D(2024, 5, 2)},
    {"SundayTemplate5to0", "e02:00", D(2000, 1, 7), 0, DateMove::WeekdayCyclic, "02:00",
     D(2000, 1, 1)},
    {"Dated5to3Unmarks", "e04:00", D(2024, 5, 1), 3, DateMove::Linear, "04:00", D(2024, 5, 2)},
    {"Dated5to3KeepsEarlier", "e02:00", D(2024, 5, 1), 3, DateMove::Linear, "e02:00",
     D(2024, 5, 1)},
    {"BasicShift5to0", "e04:00", D(1999, 1, 1), 0, DateMove::None, "04:00", D(1999, 1, 1)},
    {"MidweekTemplateMovesOneDay", "01:00", D(2000, 1, 4), 5, DateMove::WeekdayCyclic, "e01:00",
     D(2000, 1, 3)},
    {"SundayTemplateStaysMarked", "e01:00", D(2000, 1, 7), 5, DateMove::WeekdayCyclic, "e01:00",
     D(2000, 1, 7)},
    {"LeapDayAcrossMonth", "00:30", D(2024, 3, 1), 5, DateMove::Linear, "e00:30", D(2024, 2, 29)},
    {"AcrossYear", "e23:00", D(2023, 12, 31), 12, DateMove::Linear, "23:00", D(2024, 1, 1)},
    {"Noon", "11:59", D(2024, 5, 2), 12, DateMove::Linear, "e11:59", D(2024, 5, 1)},
    {"EmptyStartUntouched", "", D(2024, 5, 2), 5, DateMove::Linear, "", D(2024, 5, 2)},
    {"NotATimeUntouched", "abc", D(2024, 5, 2), 5, DateMove::Linear, "abc", D(2024, 5, 2)},
    {"NoDateUntouched", "03:00", QDate(), 5, DateMove::Linear, "03:00", QDate()},
};

// The label becomes part of the test name, where GoogleTest accepts no spaces or punctuation, so
// each label is one word and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Cases, RebaseRowTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RebaseQuestionTest, NamesTheChoice)
{
    // The wide 0-24 choice is worded as a return to the default; an hour choice is quoted by its
    // name in the question.
    EXPECT_EQ(RebaseQuestion(QStringLiteral("既定　0-24ﾜｲﾄﾞ")),
              QStringLiteral("すべてのシフトを既定値に更新します。よろしいですか？"));
    EXPECT_EQ(RebaseQuestion(QStringLiteral("午前５時")),
              QStringLiteral("すべてのシフトを基準時刻 午前５時 に更新します。よろしいですか？"));
}

// A database with one row of each kind the rewrite treats differently.
class RebaseStoredTimesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shift 1 is a basic shift, 2 and 3 are weekday templates at the two ends of their week,
        // and 4 to 7 are dated, with starts before 05:00, exactly on it, one minute before it and
        // empty. The other tables mix rows that must move to base hour 5 with rows that must stay.
        // The counts and progress steps expected further down depend on these rows, so a row added
        // here changes them.
        w.Run(QStringLiteral(
            "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, "
            "勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) VALUES "
            "(1, '1999-01-01', 0, 1, 'A', '04:00', '09:00', 0, 5, 0, 0, 0, 0, 0),"
            "(2, '2000-01-01', 0, 1, 'A', '02:00', '08:00', 0, 6, 0, 3, 0, 0, 0),"
            "(3, '2000-01-07', 0, 1, 'A', 'e01:00', '07:00', 0, 6, 0, 2, 0, 0, 0),"
            "(4, '2024-05-02', 0, 1, 'A', '03:30', '09:00', 30, 5, 0, 1.5, 0, 100, 200),"
            "(5, '2024-05-02', 0, 2, 'B', '05:00', '10:00', 0, 5, 0, 0, 0, 0, 0),"
            "(6, '2024-05-02', 0, 2, 'B', '04:59', '10:00', 0, 5, 0, 0, 0, 0, 0),"
            "(7, '2024-05-02', 0, 2, 'B', '', '10:00', 0, 5, 0, 0, 0, 0, 0);"
            "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 担当ID) VALUES "
            "(1, '2024-05-02', 1, 'A', '03:30', '09:00', 5.5, 0),"
            "(2, '2024-05-02', 1, 'A', '18:00', '23:00', 5, 0);"
            "INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
            "(1, '2000-01-03', '03:00', '04:00', 'weekly'),"
            "(2, '2024-05-02', '03:00', '04:00', 'dated'),"
            "(3, '2024-05-02', '', '', 'no start'),"
            "(4, '2024-05-02', NULL, NULL, 'null start');"
            "INSERT INTO 予約表 (ID, 日付, 開始時刻, 終了時刻) VALUES "
            "(1, '2024-05-03', '02:15', '05:00'),"
            "(2, '2024-05-03', '', '05:00');"));
    }

    // Every column the rewrite may read or must leave alone, one text per row.
    std::vector<QString> Dump() const
    {
        std::vector<QString> rows;
        const char* queries[] = {
            "SELECT ID, 日付, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 早朝時間, 特別手当, 通勤 "
            "FROM シフト表 ORDER BY ID",
            "SELECT ID, 日付, 出勤時刻, 退勤時刻, 勤務時間 FROM 出勤簿 ORDER BY ID",
            "SELECT ID, 日付, 開始時刻, 終了時刻, 内容 FROM 予定表 ORDER BY ID",
            "SELECT ID, 日付, 開始時刻, 終了時刻 FROM 予約表 ORDER BY ID"};
        for (const char* sql : queries) {
            QSqlQuery q(w.db());
            // A function that returns a value cannot use ASSERT_TRUE, so a failed query is
            // reported and the dump goes on without its rows. The dump reads all four tables, so
            // the tests that drop one check single rows instead.
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql)));
            while (q.next()) {
                // Null and empty text are spelled differently, so a rewrite that turned a NULL
                // start into an empty one would show up in the comparison.
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                rows.push_back(fields.join(QLatin1Char('|')));
            }
        }
        return rows;
    }

    // The column text is pasted into the SELECT as it is, so callers can pass an SQL expression,
    // such as the start and date joined by a blank.
    QString Row(const char* table, int id, const char* columns) const
    {
        return w.Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                            .arg(QString::fromUtf8(columns), QString::fromUtf8(table))
                            .arg(id))
            .toString();
    }

    test::TempWorkplace w;
};

TEST_F(RebaseStoredTimesTest, MovesEveryKindOfRowTo5)
{
    const RebaseResult result = RebaseStoredTimes(w.db(), 5);
    EXPECT_TRUE(result.ok()) << result.errors.join(QLatin1Char(';')).toStdString();

    const char* both = "出勤時刻 || ' ' || 日付";
    EXPECT_EQ(Row("シフト表", 1, both), QStringLiteral("e04:00 1999-01-01"));  // marker only
    EXPECT_EQ(Row("シフト表", 2, both), QStringLiteral("e02:00 2000-01-07"));  // Monday -> Sunday
    EXPECT_EQ(Row("シフト表", 3, both), QStringLiteral("e01:00 2000-01-07"));  // already so
    EXPECT_EQ(Row("シフト表", 4, both), QStringLiteral("e03:30 2024-05-01"));
    EXPECT_EQ(Row("シフト表", 5, both), QStringLiteral("05:00 2024-05-02"));
    EXPECT_EQ(Row("シフト表", 6, both), QStringLiteral("e04:59 2024-05-01"));
    // An empty start has no hour to compare, so the row keeps its date; the text begins with the
    // blank that joins the two columns.
    EXPECT_EQ(Row("シフト表", 7, both), QStringLiteral(" 2024-05-02"));
    EXPECT_EQ(Row("出勤簿", 1, both), QStringLiteral("e03:30 2024-05-01"));
    EXPECT_EQ(Row("出勤簿", 2, both), QStringLiteral("18:00 2024-05-02"));

    // In SQL, joining NULL to text gives NULL, so coalesce is needed to see the date of row 4,
    // whose start is NULL.
    const char* book = "coalesce(開始時刻, '<null>') || ' ' || 日付";
    EXPECT_EQ(Row("予定表", 1, book), QStringLiteral("03:00 2000-01-03"));  // weekly row untouched
    EXPECT_EQ(Row("予定表", 2, book), QStringLiteral("e03:00 2024-05-01"));
    EXPECT_EQ(Row("予定表", 3, book), QStringLiteral(" 2024-05-02"));
    EXPECT_EQ(Row("予定表", 4, book), QStringLiteral("<null> 2024-05-02"));
    EXPECT_EQ(Row("予約表", 1, book), QStringLiteral("e02:15 2024-05-02"));
    EXPECT_EQ(Row("予約表", 2, book), QStringLiteral(" 2024-05-03"));

    // End times, hours and money stay as they were.
    EXPECT_EQ(Row("シフト表", 4, "退勤時刻 || ' ' || 休憩時間 || ' ' || 勤務時間 || ' ' || 早朝時間 "
                               "|| ' ' || 特別手当 || ' ' || 通勤"),
              QStringLiteral("09:00 30 5.0 1.5 100 200"));
    EXPECT_EQ(Row("予約表", 1, "終了時刻"), QStringLiteral("05:00"));
}

TEST_F(RebaseStoredTimesTest, SecondRunChangesNothingAndBackTo0Restores)
{
    const std::vector<QString> original = Dump();
    const RebaseResult first = RebaseStoredTimes(w.db(), 5);
    // The seven are shifts 1, 2, 4 and 6, attendance row 1, schedule row 2 and reservation 1.
    // Shift 3 already has its marker and is not counted.
    EXPECT_EQ(first.rowsChanged, 7);
    const std::vector<QString> at5 = Dump();
    const RebaseResult second = RebaseStoredTimes(w.db(), 5);
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(second.rowsChanged, 0);
    EXPECT_EQ(Dump(), at5);

    // Row 3 was marked for 5 already; at 0 it becomes Monday's without marker.
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 0).ok());
    EXPECT_EQ(Row("シフト表", 3, "出勤時刻 || ' ' || 日付"), QStringLiteral("01:00 2000-01-01"));
    // Shift 3 began with a marker while the other rows were on hour 0, so the way back cannot
    // restore it. It is put back by hand to let the whole dump be compared.
    w.Run(QStringLiteral("UPDATE シフト表 SET 出勤時刻 = 'e01:00', 日付 = '2000-01-07' WHERE ID = 3"));
    EXPECT_EQ(Dump(), original);
}

TEST_F(RebaseStoredTimesTest, From5To3)
{
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 5).ok());
    // Puts a marked 04:00 start in the file. Going from 5 to 3 must unmark it, as 4 is not below
    // 3, while the 02:00 start of shift 2 stays marked.
    w.Run(QStringLiteral("UPDATE シフト表 SET 出勤時刻 = 'e04:00', 日付 = '2024-05-01' WHERE ID = 5"));
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 3).ok());
    EXPECT_EQ(Row("シフト表", 5, "出勤時刻 || ' ' || 日付"), QStringLiteral("04:00 2024-05-02"));
    EXPECT_EQ(Row("シフト表", 2, "出勤時刻 || ' ' || 日付"), QStringLiteral("e02:00 2000-01-07"));
}

TEST_F(RebaseStoredTimesTest, AMissingTableSkipsOnlyItsStage)
{
    w.Run(QStringLiteral("DROP TABLE 予約表"));
    const RebaseResult result = RebaseStoredTimes(w.db(), 5);
    // A missing table is reported for its own stage only, and the work of the other stages stands.
    // A refused write is different: it undoes all six stages.
    EXPECT_EQ(result.failedStages, QList<RebaseStage>{RebaseStage::Reservations});
    EXPECT_EQ(Row("予定表", 2, "開始時刻"), QStringLiteral("e03:00"));
}

TEST_F(RebaseStoredTimesTest, AFailingStageLeavesNoHalfChange)
{
    // Another connection holding the write lock makes every stage fail at
    // its start; nothing changes and running again later completes it.
    const std::vector<QString> original = Dump();
    const QString other = w.connection() + QStringLiteral("-other");
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), other).ok);
    {
        // The inner block ends the life of this handle before the connection is closed, since Qt
        // wants no QSqlDatabase copy left when a connection is removed.
        QSqlDatabase db = QSqlDatabase::database(other, false);
        ASSERT_TRUE(Exec(db, QStringLiteral("BEGIN IMMEDIATE")).ok);
        // The timeout is in milliseconds; a short one makes the blocked rewrite give up quickly
        // instead of waiting for a lock that this same test holds.
        ASSERT_TRUE(Exec(w.db(), QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        const RebaseResult blocked = RebaseStoredTimes(w.db(), 5);
        // All six stages are listed as failed, though the lock already stops the rewrite at its
        // start.
        EXPECT_EQ(blocked.failedStages.size(), 6);
        EXPECT_EQ(blocked.rowsChanged, 0);
        EXPECT_TRUE(Exec(db, QStringLiteral("ROLLBACK")).ok);
    }
    CloseWorkplaceFile(other);
    EXPECT_EQ(Dump(), original);
    // The lock is gone, so the same call now completes; the blocked attempt left nothing behind
    // that hinders it.
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 5).ok());
    EXPECT_EQ(Row("シフト表", 4, "出勤時刻"), QStringLiteral("e03:30"));
}

TEST_F(RebaseStoredTimesTest, DatesThatCannotMoveStayAndLongDatesAreWrittenPlain)
{
    w.Run(QStringLiteral(
        "INSERT INTO シフト表 (ID, 日付, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
        "(20, '2024-13-40', 1, '03:00', '09:00'),"
        "(21, '2024-05-02 00:00:00', 1, '03:00', '09:00'),"
        "(22, '2024-03-01', 1, '04:00', '09:00'),"
        "(23, '2024-05-02', 1, NULL, '09:00');"));
    const RebaseResult result = RebaseStoredTimes(w.db(), 5);
    EXPECT_TRUE(result.ok());
    const char* both = "coalesce(出勤時刻, '<null>') || ' ' || 日付";
    // With no valid date to move, the start gets no marker either. A marker alone would claim a
    // move that did not happen.
    EXPECT_EQ(Row("シフト表", 20, both), QStringLiteral("03:00 2024-13-40"));
    // The time part is dropped when the moved date is written back, so the text ends as
    // 2024-05-01.
    EXPECT_EQ(Row("シフト表", 21, both), QStringLiteral("e03:00 2024-05-01"));
    EXPECT_EQ(Row("シフト表", 22, both), QStringLiteral("e04:00 2024-02-29"));  // leap day
    EXPECT_EQ(Row("シフト表", 23, both), QStringLiteral("<null> 2024-05-02"));
}

TEST_F(RebaseStoredTimesTest, ReportsProgressFromTheAttendanceStageOn)
{
    std::vector<std::tuple<RebaseStage, int, int>> calls;
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 5, [&](RebaseStage s, int value, int maximum) {
                    calls.emplace_back(s, value, maximum);
                }).ok());
    using S = RebaseStage;
    // The maximum is the number of rows in the stage plus one: two attendance rows give 3, with
    // values 0 to 2. The schedule book has four rows but a maximum of 4, because its weekly row is
    // left out, while rows with an empty or NULL start still count. After attendance the value
    // falls back to 0 once more before the weekday templates begin. The basic shift stage makes no
    // calls.
    const std::vector<std::tuple<RebaseStage, int, int>> want = {
        {S::Attendance, 0, 3},       {S::Attendance, 1, 3},   {S::Attendance, 2, 3},
        {S::Attendance, 0, 3},       {S::WeekdayTemplates, 0, 3}, {S::WeekdayTemplates, 1, 3},
        {S::WeekdayTemplates, 2, 3}, {S::DatedShifts, 0, 5},  {S::DatedShifts, 1, 5},
        {S::DatedShifts, 2, 5},      {S::DatedShifts, 3, 5},  {S::DatedShifts, 4, 5},
        {S::ScheduleBook, 0, 4},     {S::ScheduleBook, 1, 4}, {S::ScheduleBook, 2, 4},
        {S::ScheduleBook, 3, 4},     {S::Reservations, 0, 3}, {S::Reservations, 1, 3},
        {S::Reservations, 2, 3},
    };
    EXPECT_EQ(calls, want);
}

// The weekly rows of the schedule book (2000/01/01 Saturday to 2000/01/07
// Friday) keep their dates and start times whatever the new base hour: they
// stand for a weekday, not for a day that a business day could move.
struct WeeklyCase {
    const char* name;
    const char* date;
    const char* start;
};

void PrintTo(const WeeklyCase& c, std::ostream* os) { *os << c.name; }

class WeeklyScheduleRowsTest : public ::testing::TestWithParam<WeeklyCase> {};

// Each case adds its weekly row to a workplace of its own and reads that one row back after every
// rewrite.
TEST_P(WeeklyScheduleRowsTest, KeepTheirDatesAndStartTimes)
{
    const WeeklyCase& c = GetParam();
    test::TempWorkplace w;
    w.Run(QStringLiteral("INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES (10, '%1', '%2', '23:00', 'weekly')")
              .arg(QString::fromUtf8(c.date), QString::fromUtf8(c.start)));
    const QString want = QString::fromUtf8(c.start) + QLatin1Char(' ') + QString::fromUtf8(c.date);
    // The hours run one after another on the same file, so the row meets both a rising and a
    // falling base hour, ending at 0, where a marker would normally be removed.
    for (const int hour : {5, 12, 3, 0}) {
        EXPECT_TRUE(RebaseStoredTimes(w.db(), hour).ok());
        EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 開始時刻 || ' ' || 日付 FROM 予定表 WHERE ID = 10")).toString(),
                  want)
            << "base hour " << hour;
    }
}

// The cases cover both ends of the week and starts on either side of the base hours tried. A
// marker already present must also survive, as in FridayMarked.
const WeeklyCase kWeeklyCases[] = {
    {"SaturdayBeforeAnyBaseHour", "2000-01-01", "02:00"},   // would become e02:00 on 2000-01-07
    {"MondayEarly", "2000-01-03", "03:00"},                 // would become e03:00 on 2000-01-02
    {"FridayMarked", "2000-01-07", "e01:00"},               // would lose its marker at 0
    {"MidweekAfternoon", "2000-01-05", "15:00"},
    {"ThursdayAtNoon", "2000-01-06", "11:59"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WeeklyScheduleRowsTest, ::testing::ValuesIn(kWeeklyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RebaseStoredTimesTest, TheFileRecordsTheHourItsTimesFollow)
{
    EXPECT_FALSE(ReadRecordedBaseHour(w.db()).hour.has_value());  // an older file records none
    EXPECT_TRUE(ReadRecordedBaseHour(w.db()).ok());
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 5).committed);
    // The record is written by the rewrite itself, so it can be read as soon as the call returns.
    EXPECT_EQ(ReadRecordedBaseHour(w.db()).hour, std::optional<int>(5));
    EXPECT_TRUE(RebaseStoredTimes(w.db(), 0).committed);
    EXPECT_EQ(ReadRecordedBaseHour(w.db()).hour, std::optional<int>(0));
    // The second rewrite replaced the record of the first; two rows would leave the hour of the
    // file in doubt.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT count(*) FROM ファイル情報")).toInt(), 1);

    // A record that is no hour reads as none.
    w.Run(QStringLiteral("UPDATE ファイル情報 SET 値 = '13' WHERE 項目 = '基準時刻'"));
    // CompareWithFile takes a file with no recorded hour to be on the hour of the settings, so a
    // bad record must not be passed on as a real hour.
    EXPECT_FALSE(ReadRecordedBaseHour(w.db()).hour.has_value());
}

TEST_F(RebaseStoredTimesTest, AMissingTableStillRecordsTheHour)
{
    w.Run(QStringLiteral("DROP TABLE 予約表"));
    const RebaseResult result = RebaseStoredTimes(w.db(), 5);
    // A skipped stage does not hold back the commit, so the record must still name the new hour
    // that the remaining tables now follow.
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(ReadRecordedBaseHour(w.db()).hour, std::optional<int>(5));
}

// A write that fails in the last stage undoes the five before it and keeps
// the old record: the file stays wholly on the hour it was on.
TEST_F(RebaseStoredTimesTest, AWriteFailureInAnyStageUndoesTheWholeRewrite)
{
    for (const char* table : {"シフト表", "出勤簿", "予定表", "予約表"}) {
        SCOPED_TRACE(table);
        // Each pass starts from hour 0 with a record of it, so every one of the four tables has a
        // row that must change at 5 and sets off the trigger. It runs before the trigger exists,
        // so it is not refused.
        ASSERT_TRUE(RebaseStoredTimes(w.db(), 0).committed);
        const std::vector<QString> before = Dump();
        // A TEMP trigger belongs to the connection and is not stored in the file. ABORT undoes
        // only the failing statement and leaves the transaction open, so taking back the earlier
        // stages is left to the rewrite.
        w.Run(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.\"%1\" "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .arg(QString::fromUtf8(table)));
        const RebaseResult result = RebaseStoredTimes(w.db(), 5);
        // The next pass creates a trigger of the same name, which would fail while this one
        // exists.
        w.Run(QStringLiteral("DROP TRIGGER temp.refuse"));
        EXPECT_FALSE(result.committed);
        // Stages that had finished before the refused write count as failed too, because their
        // changes were undone with it.
        EXPECT_EQ(result.failedStages.size(), 6);
        EXPECT_EQ(result.rowsChanged, 0);
        // The screen gets the Japanese line with the failure's code; the
        // driver's own words go to the program log.
        EXPECT_TRUE(result.errors.join(QString()).contains(QStringLiteral("予期しないエラーが発生しました。（コード: ")))
            << result.errors.join(QString()).toStdString();
        EXPECT_FALSE(result.errors.join(QString()).contains(QStringLiteral("disk full")));
        EXPECT_TRUE(QString::fromUtf8(test::FileBytes(ProgramLogPath())).contains(QStringLiteral("disk full")));
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(ReadRecordedBaseHour(w.db()).hour, std::optional<int>(0));
    }
}

// ---- The settings follow the file ------------------------------------------------

struct FollowCase {
    const char* name;
    // No value stands for a file without a record; its times are then taken to follow the hour in
    // the settings.
    std::optional<int> recorded;
    int settingHour;
    const char* settingChoice;
    bool differs;
    int hour;
    const char* choice;
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowFileTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowFileTest, TheSettingTakesTheFilesHour)
{
    const FollowCase& c = GetParam();
    RecordedBaseHour recorded;
    recorded.hour = c.recorded;
    const BaseHourFollowUp f = CompareWithFile(recorded, c.settingHour, QString::fromUtf8(c.settingChoice));
    EXPECT_EQ(f.differs, c.differs);
    // The hour and the choice are filled in even when nothing differs; they then repeat the
    // settings.
    EXPECT_EQ(f.fileHour, c.hour);
    EXPECT_EQ(f.axisChoice, QString::fromUtf8(c.choice));
}

// A choice that already names the hour of the file is kept; otherwise one is picked for it. Hour 0
// has two fitting choices: a stored midnight choice stays, while a choice for 5 is replaced by the
// wide one.
const FollowCase kFollowCases[] = {
    {"OlderFileIsOnTheSetting", std::nullopt, 5, "午前５時", false, 5, "午前５時"},
    {"Agreeing", 5, 5, "午前５時", false, 5, "午前５時"},
    {"KilledBeforeTheSettingsTo5", 5, 0, "既定　0-24ﾜｲﾄﾞ", true, 5, "午前５時"},
    {"KilledBeforeTheSettingsTo0", 0, 5, "午前５時", true, 0, "既定　0-24ﾜｲﾄﾞ"},
    {"ToNoon", 12, 3, "午前３時", true, 12, "正午"},
    {"ChoiceAlreadyNamesTheHour", 4, 0, "午前４時", true, 4, "午前４時"},
    {"MidnightChoiceKeptForHour0", 0, 7, "午前０時", true, 0, "午前０時"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FollowFileTest, ::testing::ValuesIn(kFollowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowFileSettingsTest, SavesBothKeysAndSwitchesTheMidnightDatesOff)
{
    SettingsStore store;
    // Ticked beforehand, so that the Clear read back after the save can only come from following
    // the file to hour 0.
    ASSERT_TRUE(store.Write(keys::CalenCheck5, CheckBox::Ticked));
    BaseHourFollowUp f;
    f.differs = true;
    f.fileHour = 0;
    f.axisChoice = kWideAxisChoice;
    EXPECT_TRUE(SaveFollowedBaseHour(store, f));
    EXPECT_EQ(store.Read(keys::StartTime), 0);
    EXPECT_EQ(store.Read(keys::CmbStartTime), kWideAxisChoice);
    EXPECT_EQ(store.Read(keys::CalenCheck5), CheckBox::Clear);

    // The save for hour 0 cleared the box, so it is ticked again to show that a save for hour 5
    // leaves it alone.
    ASSERT_TRUE(store.Write(keys::CalenCheck5, CheckBox::Ticked));
    f.fileHour = 5;
    f.axisChoice = QStringLiteral("午前５時");
    EXPECT_TRUE(SaveFollowedBaseHour(store, f));
    EXPECT_EQ(store.Read(keys::StartTime), 5);
    EXPECT_EQ(store.Read(keys::CmbStartTime), QStringLiteral("午前５時"));
    EXPECT_EQ(store.Read(keys::CalenCheck5), CheckBox::Ticked);
    EXPECT_TRUE(BaseHourFollowedMessage(f).contains(QStringLiteral("午前５時")));
}

}  // namespace
}  // namespace divez
