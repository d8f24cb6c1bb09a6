/*
 * Checks how new keys are chosen and how shift rows, times and dates are stored as text. Keys come
 * from the highest one in use plus one, and employee keys also look at other tables that mention
 * an employee. Shift rows are added, loaded and saved through a temporary workplace, with plain
 * SQL used beside them to prepare data or see what was really stored. The time and date tests call
 * the conversion functions directly and need no database.
 */
#include "data/database.h"
#include "data/record_ids.h"
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace divez {
namespace {

// An empty table reports 0, which is a valid answer and distinct from the empty optional given for
// a refused table. The first key is then 0 + 1, and AddShiftRow writes it back into the row.
TEST(NextRecordId, EmptyTableGivesOne)
{
    test::TempWorkplace wp;
    EXPECT_EQ(HighestRecordId(wp.db(), QStringLiteral("シフト表")), 0);
    ShiftRow row;
    row.date = QDate(2026, 12, 1);
    ASSERT_TRUE(AddShiftRow(wp.db(), row).ok);
    EXPECT_EQ(row.id, 1);
}

// With keys 3 and 9 present the next is 9 + 1 = 10; the free keys 4 to 8 stay unused.
TEST(NextRecordId, GapsAreNeverReusedBelowTheHighest)
{
    test::TempWorkplace wp;
    wp.Run(QStringLiteral("INSERT INTO 休日 (ID, 日付, 氏名ID) VALUES (3, '2026-01-01', 1), (9, '2026-01-02', 1);"));
    qint64 id = 0;
    ASSERT_TRUE(AddRowWithNextId(wp.db(), QStringLiteral("休日"),
                                 {{QStringLiteral("日付"), QStringLiteral("2026-01-03")},
                                  {QStringLiteral("氏名ID"), 2}},
                                 &id)
                    .ok);
    EXPECT_EQ(id, 10);
}

// Table names become part of the SQL text and cannot be bound as values, so an unlisted name must
// be refused. 担当 is a real table but its key column is 担当ID, not ID, and it is refused as well.
TEST(NextRecordId, UnknownTableIsRefused)
{
    test::TempWorkplace wp;
    EXPECT_FALSE(HighestRecordId(wp.db(), QStringLiteral("sqlite_master; DROP TABLE 休日")).has_value());
    EXPECT_FALSE(AddRowWithNextId(wp.db(), QStringLiteral("担当"), {}).ok);
}

// When the highest key cannot be read the add must report failure and not treat the table as
// empty.
TEST(NextRecordId, UnreadableTableRefusesTheAdd)
{
    test::TempWorkplace wp;
    wp.Run(QStringLiteral("DROP TABLE 予定表;"));
    EXPECT_FALSE(AddRowWithNextId(wp.db(), QStringLiteral("予定表"),
                                  {{QStringLiteral("内容"), QStringLiteral("x")}})
                     .ok);
}

// Reading the highest key and inserting the row have to act as one step across connections.
// Otherwise both writers could read the same highest key and try to use the same next one.
TEST(NextRecordId, TwoConnectionsAddingAtOnceNeverShareAKey)
{
    test::TempWorkplace wp;
    // Taken before the threads start, because a Qt database connection may only be used in the
    // thread that created it. Each writer opens its own connection from this path.
    const QString path = wp.path();
    constexpr int kPerWriter = 40;
    // The inner block ends the life of the QSqlDatabase handle before the connection is closed; Qt
    // expects no handle to be left when a connection is removed. The ASSERT macros return from
    // this lambda only, not from the test.
    auto writer = [&](const QString& name, std::vector<qint64>* ids) {
        {
            ASSERT_TRUE(OpenWorkplaceFile(path, name).ok);
            // The false argument stops Qt from opening the connection again, since it was opened
            // just above.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            for (int i = 0; i < kPerWriter; ++i) {
                qint64 id = 0;
                const DbResult r = AddRowWithNextId(
                    db, QStringLiteral("出勤簿"),
                    {{QStringLiteral("日付"), QStringLiteral("2026-12-01")}, {QStringLiteral("氏名ID"), 1}},
                    &id);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
                ids->push_back(id);
            }
        }
        CloseWorkplaceFile(name);
    };
    // Each thread fills its own vector, so no lock is needed, and the vectors are read only after
    // both joins.
    std::vector<qint64> a, b;
    std::thread t1(writer, QStringLiteral("writer-a"), &a);
    std::thread t2(writer, QStringLiteral("writer-b"), &b);
    t1.join();
    t2.join();
    // The set drops repeated keys, so 2 x 40 = 80 entries mean that no key was handed out twice.
    // The query that follows confirms the same number in the file.
    std::set<qint64> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 2u * kPerWriter);
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(DISTINCT ID) FROM 出勤簿")).toInt(), 2 * kPerWriter);
}

// A key that survives in another table still belongs to the former employee, and reusing it would
// attach old records to a new person. The expected value therefore rises with the highest key
// found anywhere: 4 gives 5, 12 gives 13, 20 gives 21.
TEST(NextEmployeeId, StaysAboveKeysLeftInOtherTables)
{
    test::TempWorkplace wp;
    EXPECT_EQ(NextEmployeeId(wp.db()), 1);
    wp.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (4, 'a');"));
    EXPECT_EQ(NextEmployeeId(wp.db()), 5);
    // An employee 12 was deleted but their attendance stays.
    wp.Run(QStringLiteral("INSERT INTO 出勤簿 (ID, 日付, 氏名ID) VALUES (1, '2026-01-01', 12);"));
    EXPECT_EQ(NextEmployeeId(wp.db()), 13);
    wp.Run(QStringLiteral("INSERT INTO 給料支払予定 (ID, 氏名ID) VALUES (1, 20);"));
    EXPECT_EQ(NextEmployeeId(wp.db()), 21);
    // 32767 is the top of the range, so there is no next key and the result is empty instead of
    // wrapping round or going back to a gap.
    wp.Run(QStringLiteral("INSERT INTO 休日 (ID, 日付, 氏名ID) VALUES (1, '2026-01-01', 32767);"));
    EXPECT_FALSE(NextEmployeeId(wp.db()).has_value());
}

// Follows one shift through add, load, change and save. Unset employee and duty must come back as
// unset, not as 0, and the e before the start time must survive.
TEST(ShiftRow, RoundTripKeepsNullsAndMarker)
{
    test::TempWorkplace wp;
    ShiftRow row;
    row.date = QDate(2026, 12, 16);
    row.start = QStringLiteral("e01:30");
    row.end = QStringLiteral("05:00");
    ASSERT_TRUE(AddShiftRow(wp.db(), row).ok);
    auto loaded = LoadShiftRow(wp.db(), row.id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->IsUnassigned());
    EXPECT_FALSE(loaded->dutyId.has_value());
    EXPECT_EQ(loaded->start, QStringLiteral("e01:30"));
    EXPECT_EQ(loaded->date, QDate(2026, 12, 16));
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT 日付 FROM シフト表")).toString(), QStringLiteral("2026-12-16"));
    loaded->employeeId = 3;
    loaded->name = QStringLiteral("鈴木");
    ASSERT_TRUE(SaveShiftRow(wp.db(), *loaded).ok);
    EXPECT_FALSE(LoadShiftRow(wp.db(), row.id)->IsUnassigned());
    // No row has the key 999. Saving must report that as a failure and not pass silently as an
    // update of nothing.
    ShiftRow missing;
    missing.id = 999;
    EXPECT_FALSE(SaveShiftRow(wp.db(), missing).ok);
}

// Times are sorted as text, and the letter e comes after the digits. e00:15 therefore follows
// 23:45, which keeps a start after midnight at the end of its working day. The rows are inserted
// out of order so that insertion order cannot pass for sorting.
TEST(ShiftRow, AfterMidnightStartsSortLast)
{
    test::TempWorkplace wp;
    for (const char* start : {"e00:15", "23:45", "09:00"}) {
        ShiftRow row;
        row.date = QDate(2026, 12, 16);
        row.start = QString::fromLatin1(start);
        ASSERT_TRUE(AddShiftRow(wp.db(), row).ok);
    }
    QSqlQuery q(wp.db());
    q.exec(QStringLiteral("SELECT 出勤時刻 FROM シフト表 ORDER BY 出勤時刻"));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("09:00"), QStringLiteral("23:45"), QStringLiteral("e00:15")}));
}

// The start flag picks the reader for start or end times. Hour, minute and marker are compared
// only when the text is expected to be valid.
struct TimeCase {
    const char* label;
    const char* text;
    bool start;
    int hour, minute;
    bool marker, valid;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.label; }

class StoredTimeTest : public ::testing::TestWithParam<TimeCase> {};
TEST_P(StoredTimeTest, Reads)
{
    const TimeCase c = GetParam();
    const StoredTime t = c.start ? ReadStoredStart(QString::fromLatin1(c.text))
                                 : ReadStoredEnd(QString::fromLatin1(c.text));
    EXPECT_EQ(t.valid, c.valid);
    if (c.valid) {
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.afterMidnight, c.marker);
    }
}
// The two readers treat times past midnight differently. A start keeps its clock hour and sets the
// marker, so e00:15 reads as hour 0, while an end simply counts on, so 25:30 reads as hour 25
// without a marker.
const TimeCase kTimes[] = {
    {"PlainStart", "08:30", true, 8, 30, false, true},
    {"MarkedStart", "e00:15", true, 0, 15, true, true},
    {"EndAt24", "24:00", false, 24, 0, false, true},
    {"EndAt25", "25:30", false, 25, 30, false, true},
    {"OneDigitEndHour", "9:45", false, 9, 45, false, true},
    {"EmptyStart", "", true, 0, 0, false, false},
    {"GarbageStart", "ab:cd", true, 0, 0, false, false},
    {"BadMinute", "10:75", true, 0, 0, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, StoredTimeTest, ::testing::ValuesIn(kTimes),
                         [](const auto& info) { return std::string(info.param.label); });

// Some dates serve as keys and not as calendar days. 1999-01-01 holds the basic shifts, and
// 2000-01-01 to 2000-01-07 hold the weekday templates, where the day of the month is the weekday
// number. Ordinary dated rows start at 2000-01-08, and an eighth weekday gives an invalid date.
TEST(StoredDate, KeyDatesAndKinds)
{
    EXPECT_EQ(ToStoredDate(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(ToShownDate(QDate(2026, 3, 5)), QStringLiteral("2026/03/05"));
    EXPECT_EQ(FromShownDate(QStringLiteral("2026/3/5")), QDate(2026, 3, 5));
    EXPECT_FALSE(FromShownDate(QStringLiteral("2026-03-05")).isValid());
    EXPECT_FALSE(FromShownDate(QStringLiteral("26/03/05")).isValid());
    EXPECT_EQ(KindOfShiftDate(QDate(1999, 1, 1)), ShiftRowKind::BasicShift);
    // 2000/01/06 is the Saturday template although that date was a Thursday.
    EXPECT_EQ(WeekdayOfKeyDate(QDate(2000, 1, 6)), 6);
    EXPECT_EQ(QDate(2000, 1, 6).dayOfWeek(), 4);
    EXPECT_EQ(KindOfShiftDate(QDate(2000, 1, 7)), ShiftRowKind::WeekdayTemplate);
    EXPECT_EQ(KindOfShiftDate(QDate(2000, 1, 8)), ShiftRowKind::Dated);
    EXPECT_EQ(KindOfShiftDate(QDate(1999, 12, 31)), ShiftRowKind::Reserved);
    EXPECT_EQ(WeekdayKeyDate(1), QDate(2000, 1, 1));
    EXPECT_FALSE(WeekdayKeyDate(8).isValid());
}

}  // namespace
}  // namespace divez
