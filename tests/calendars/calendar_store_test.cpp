// The calendar's read of a period's shifts: the order a day's shifts are
// listed in, the ledger's nicknames, and the shifts left out.
#include "calendars/calendar_store.h"
#include "support/day_layouts.h"
#include "support/fixture.h"
#include "support/statement_watch.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One listed shift as "day start-end #employee name/nickname".
QString Listed(const ShiftCalendarRow& r)
{
    return u"%1 %2-%3 #%4 %5/%6"_s.arg(r.date.toString(u"MM-dd"_s), r.start, r.end.value_or(u"null"_s))
        .arg(r.employeeId)
        .arg(r.name.value_or(u"null"_s), r.nickname.value_or(u"null"_s));
}

QStringList ListedAll(const Result<QList<ShiftCalendarRow>>& rows)
{
    QStringList out;
    for (const ShiftCalendarRow& r : *rows)
        out << Listed(r);
    return out;
}

class CalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM シフト表; DELETE FROM 従業員情報;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "
               "(1, '青木', 'アオ', 0), (2, '井上', NULL, 0), (3, '上田', 'ウエ', -1);"_s);
    }
    void Shift(int id, const char* day, int employee, const QString& name, const char* start, const char* end,
               int duty = 1)
    {
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(%1, '%2', %3, %4, %5, %6, %7);"_s.arg(id)
                   .arg(QString::fromLatin1(day))
                   .arg(duty)
                   .arg(employee)
                   .arg(name.isNull() ? u"NULL"_s : u"'"_s + name + u"'"_s)
                   .arg(start ? u"'"_s + QString::fromLatin1(start) + u"'"_s : u"NULL"_s)
                   .arg(end ? u"'"_s + QString::fromLatin1(end) + u"'"_s : u"NULL"_s));
    }
    test::TempWorkplace wp;
};

// Rows stored out of order come back by day, start, end (none first),
// employee and row; a shift of someone no longer in the ledger, an undecided
// one and one without a start are left out of the named read.
TEST_F(CalendarStoreTest, ADaysShiftsAreListedInTheirOrder)
{
    Shift(1, "2024-05-02", 1, u"青木"_s, "09:00", "17:00");
    Shift(2, "2024-05-01", 2, u"井上"_s, "10:00", "15:00");
    Shift(3, "2024-05-01", 1, u"青木"_s, "08:00", "12:00");
    Shift(4, "2024-05-01", 3, u"上田"_s, "08:00", nullptr);
    Shift(5, "2024-05-01", 2, u"井上"_s, "08:00", "12:00");
    Shift(6, "2024-05-01", 1, u"青木"_s, "08:00", "12:00");
    Shift(7, "2024-05-01", 9, u"消えた人"_s, "07:00", "09:00");
    Shift(8, "2024-05-01", 0, QString(), "07:30", "09:00");
    Shift(9, "2024-05-01", 2, u"井上"_s, nullptr, nullptr);
    Shift(10, "2024-05-03", 1, u"青木"_s, "09:00", "17:00");

    const auto rows = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 2), {});
    ASSERT_TRUE(rows) << rows.error.toStdString();
    EXPECT_EQ(ListedAll(rows), (QStringList{u"05-01 08:00-null #3 上田/ウエ"_s, u"05-01 08:00-12:00 #1 青木/アオ"_s,
                                            u"05-01 08:00-12:00 #1 青木/アオ"_s, u"05-01 08:00-12:00 #2 井上/null"_s,
                                            u"05-01 10:00-15:00 #2 井上/null"_s, u"05-02 09:00-17:00 #1 青木/アオ"_s}));

    CalendarShiftFilter undecided;
    undecided.unassignedOnly = true;
    const auto open = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 2), undecided);
    ASSERT_TRUE(open) << open.error.toStdString();
    EXPECT_EQ(ListedAll(open), QStringList{u"05-01 07:30-09:00 #0 null/null"_s});
}

// The two rows 3 and 6 of one employee, day, start and end keep the order
// of their keys; the filters by duty and by employee narrow the same read.
TEST_F(CalendarStoreTest, FiltersNarrowTheRead)
{
    Shift(6, "2024-05-01", 1, u"青木"_s, "08:00", "12:00", 2);
    Shift(3, "2024-05-01", 1, QString(), "08:00", "12:00", 2);
    Shift(4, "2024-05-01", 2, u"井上"_s, "08:00", "12:00", 1);

    CalendarShiftFilter duty;
    duty.dutyId = 2;
    const auto byDuty = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 1), duty);
    ASSERT_TRUE(byDuty) << byDuty.error.toStdString();
    EXPECT_EQ(ListedAll(byDuty), (QStringList{u"05-01 08:00-12:00 #1 null/アオ"_s, u"05-01 08:00-12:00 #1 青木/アオ"_s}));

    CalendarShiftFilter one;
    one.employeeId = 1;
    const auto named = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 1), one);
    ASSERT_TRUE(named) << named.error.toStdString();
    EXPECT_EQ(ListedAll(named), QStringList{u"05-01 08:00-12:00 #1 青木/アオ"_s});
    one.employeeNeedsName = false;
    const auto all = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 1), one);
    ASSERT_TRUE(all) << all.error.toStdString();
    EXPECT_EQ(all->size(), 2);
}

// A few hundred shifts with many ties read back as the database itself
// would order them joined to the ledger.
TEST_F(CalendarStoreTest, ABusyMonthMatchesTheDatabasesOwnOrder)
{
    QString values;
    for (int i = 1; i <= 600; ++i) {
        const int employee = (i * 7) % 5;  // 4 names nobody in the ledger, 0 is undecided
        values += u"%1(%2, '2024-05-%3', 1, %4, '人%4', '%5:%6', %7)"_s.arg(values.isEmpty() ? u""_s : u","_s)
                      .arg(i * 37 % 1000 + 1)
                      .arg((i * 13) % 28 + 1, 2, 10, QLatin1Char('0'))
                      .arg(employee)
                      .arg(6 + (i * 3) % 4, 2, 10, QLatin1Char('0'))
                      .arg((i % 2) * 30, 2, 10, QLatin1Char('0'))
                      .arg(i % 5 == 0 ? u"NULL"_s : u"'%1:00'"_s.arg(12 + i % 3));
    }
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s + values + u";"_s);

    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(u"SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, e.愛称 FROM シフト表 s "
                       "JOIN 従業員情報 e ON e.氏名ID = s.氏名ID WHERE s.氏名ID <> 0 "
                       "AND s.日付 >= '2024-05-01' AND s.日付 <= '2024-05-31' AND s.出勤時刻 IS NOT NULL "
                       "ORDER BY s.日付, s.出勤時刻, s.退勤時刻 IS NOT NULL, s.退勤時刻, s.氏名ID, s.ID"_s));
    QStringList expected;
    while (q.next()) {
        ShiftCalendarRow r{QDate::fromString(q.value(0).toString().left(10), Qt::ISODate), q.value(1).toString(),
                           q.value(2).isNull() ? std::nullopt : std::optional(q.value(2).toString()),
                           q.value(3).toInt(), q.value(4).toString(),
                           q.value(5).isNull() ? std::nullopt : std::optional(q.value(5).toString())};
        expected << Listed(r);
    }
    ASSERT_GT(expected.size(), 200);

    const auto rows = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), {});
    ASSERT_TRUE(rows) << rows.error.toStdString();
    EXPECT_EQ(ListedAll(rows), expected);
}

TEST_F(CalendarStoreTest, AMissingLedgerIsToldNotEmpty)
{
    wp.Run(u"DROP TABLE 従業員情報;"_s);
    const auto rows = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), {});
    ASSERT_FALSE(rows);
    EXPECT_FALSE(test::HasDriverSentence(rows.error)) << rows.error.toStdString();
    EXPECT_FALSE(rows.error.isEmpty());
}


// Each day's rows as the file hands them over: already in the listed order
// (keys given in that order), the other way round, a day of each, or one
// day's turned round by a place (every row moves, each into the place of
// the next); every way the calendar lists them as the database's own sort
// does.
struct StoredOrderCase {
    const char* what;
    bool reversedOnDay1;
    bool reversedOnDay2;
    int turnedOnDay2 = 0;
};

class CalendarStoreOrderTest : public CalendarStoreTest, public ::testing::WithParamInterface<StoredOrderCase> {};

TEST_P(CalendarStoreOrderTest, ADaysRowsInAnyStoredOrderAreListedTheSame)
{
    const StoredOrderCase& c = GetParam();
    // In listed order: start, end (none first), employee.
    const QList<std::tuple<int, const char*, const char*>> day{
        {2, "08:00", nullptr}, {1, "08:00", "12:00"}, {2, "08:00", "12:00"}, {1, "09:30", "15:00"},
        {3, "09:30", "17:00"}, {1, "e01:00", "05:00"}};
    const auto store = [this, &day](const char* date, bool reversed, int firstId, int turned = 0) {
        for (qsizetype i = 0; i < day.size(); ++i) {
            const auto& [employee, start, end] = day.at(i);
            const int id = reversed ? firstId + int(day.size() - i) : firstId + int((i + turned) % day.size());
            Shift(id, date, employee, u"人"_s + QString::number(employee), start, end);
        }
    };
    store("2024-05-02", c.reversedOnDay1, 100);
    store("2024-05-03", c.reversedOnDay2, 200, c.turnedOnDay2);
    const auto rows = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), {});
    ASSERT_TRUE(rows) << rows.error.toStdString();
    QStringList expected;
    for (const char* date : {"05-02", "05-03"})
        for (const auto& [employee, start, end] : day) {
            const QString nickname = employee == 1 ? u"アオ"_s : employee == 2 ? u"null"_s : u"ウエ"_s;
            expected << u"%1 %2-%3 #%4 人%4/%5"_s.arg(QString::fromLatin1(date), QString::fromLatin1(start),
                                                     end ? QString::fromLatin1(end) : u"null"_s)
                            .arg(employee)
                            .arg(nickname);
        }
    EXPECT_EQ(ListedAll(rows), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(StoredOrders, CalendarStoreOrderTest,
                         ::testing::Values(StoredOrderCase{"both days in order", false, false},
                                           StoredOrderCase{"both days the other way", true, true},
                                           StoredOrderCase{"one day of each", false, true},
                                           StoredOrderCase{"a day turned round by a place", false, false, 1},
                                           StoredOrderCase{"a day turned round by two places", true, false, 2}));


// How a month's shifts may lie in the file, each day written in the order
// of its keys: by their days, with days added to later, with the first day
// written last, among the shifts of other years, with the last day added
// to after other years were planned, with the first day planned before
// them; with shifts the calendar does not list (undecided, without a start,
// of someone gone, of another duty) between them. Each way the calendar
// lists what the database's own join and sort list.
struct FileLayoutCase {
    const char* name;
    std::vector<int> days;  // the order days 0 .. 13 are written in (the month read is days 2 .. 11)
    bool walkedByKeys;      // whether the month is walked in the file's order
    bool counted;           // whether its rows are counted before the read
};

// Days 0 .. 13 in order with `later` days of other years written before or
// after them, and `again` (a day of the month) written once more at the
// very end or at the very start.
std::vector<int> DaysWithOtherYearsBetween(int again, bool atStart, int later)
{
    std::vector<int> order;
    if (atStart)
        order.push_back(again);
    for (int other = 0; atStart && other < later; ++other)
        order.push_back(400 + other);
    for (int day = 0; day < 14; ++day)
        order.push_back(day);
    for (int other = 0; !atStart && other < later; ++other)
        order.push_back(400 + other);
    if (!atStart)
        order.push_back(again);
    return order;
}

void PrintTo(const FileLayoutCase& c, std::ostream* os) { *os << c.name; }

class CalendarFileLayout : public ::testing::TestWithParam<FileLayoutCase> {};

TEST_P(CalendarFileLayout, ListsWhatTheDatabaseSortsAndJoins)
{
    test::FileWorkplace w;
    w.Run(u"DELETE FROM シフト表; DELETE FROM 従業員情報;"
          "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "
          "(1, '青木', 'アオ', 0), (2, '井上', NULL, 0), (3, '上田', 'ウエ', -1), (4, '江藤', 'エト', 0);"_s);
    const QDate first(2024, 5, 1);
    QString sql = u"BEGIN;"_s;
    int id = 1;
    for (const int d : GetParam().days) {
        const QString day = first.addDays(d).toString(u"yyyy-MM-dd"_s);
        for (int k = 0; k < 7; ++k, ++id) {
            // Employees 1-4 with their times, 9 gone from the ledger, 0 undecided.
            const int employee = k < 4 ? k + 1 : (k == 4 ? 9 : 0);
            const QString start = k == 3 && d % 3 == 0 ? u"NULL"_s
                                  : k == 2 && d % 2 == 0 ? u"'e01:00'"_s
                                                         : u"'%1:00'"_s.arg(8 + (d + k) % 4, 2, 10, QLatin1Char('0'));
            const QString end = k == 1 && d % 4 == 1 ? u"NULL"_s : u"'1%1:30'"_s.arg((d * k) % 9);
            sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                   "(%1, '%2', %3, %4, '人%4', %5, %6);"_s.arg(id)
                       .arg(day)
                       .arg(1 + (d + k) % 2)
                       .arg(employee)
                       .arg(start, end);
        }
    }
    w.Run(sql + u"COMMIT;"_s);
    const QDate from = first.addDays(2);
    const QDate to = first.addDays(11);
    for (const int duty : {0, 2}) {
        QSqlQuery q(w.db());
        ASSERT_TRUE(q.exec(u"SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, e.愛称 FROM シフト表 s "
                           "JOIN 従業員情報 e ON e.氏名ID = s.氏名ID WHERE s.氏名ID <> 0 AND s.出勤時刻 IS NOT NULL "
                           "AND s.日付 >= '%1' AND s.日付 <= '%2' %3 ORDER BY s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.ID"_s
                               .arg(from.toString(u"yyyy-MM-dd"_s), to.toString(u"yyyy-MM-dd"_s),
                                    duty ? u"AND s.担当ID = %1"_s.arg(duty) : QString())));
        QStringList expected;
        while (q.next())
            expected << u"%1 %2-%3 #%4 %5/%6"_s
                            .arg(QDate::fromString(q.value(0).toString(), u"yyyy-MM-dd"_s).toString(u"MM-dd"_s),
                                 q.value(1).toString(), q.isNull(2) ? u"null"_s : q.value(2).toString())
                            .arg(q.value(3).toInt())
                            .arg(q.value(4).toString(), q.isNull(5) ? u"null"_s : q.value(5).toString());
        ASSERT_GT(expected.size(), 10);
        CalendarShiftFilter filter;
        filter.dutyId = duty;
        bool walked = false;
        bool counted = false;
        std::optional<Result<QList<ShiftCalendarRow>>> rows;
        {
            const test::StatementWatch watch(w.db(), [&walked, &counted](const QString& sql) {
                walked = walked || sql.contains(u"NOT INDEXED"_s);
                counted = counted || sql.contains(u"count(*)"_s);
            });
            rows = LoadCalendarShifts(w.db(), from, to, filter);
        }
        ASSERT_TRUE(*rows) << rows->error.toStdString();
        EXPECT_EQ(ListedAll(*rows), expected) << duty;
        EXPECT_EQ(walked, GetParam().walkedByKeys) << duty;
        EXPECT_EQ(counted, GetParam().counted) << duty;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CalendarFileLayout,
                         ::testing::Values(FileLayoutCase{"InDayOrder", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, true, false},
                                           FileLayoutCase{"DaysAddedLater", {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 4, 7}, true, false},
                                           FileLayoutCase{"FirstDayWrittenLast", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2}, false, false},
                                           FileLayoutCase{"AmongOtherYears", test::DaysAmongOtherYears(14, 30), false, false},
                                           // 200 days of 7 rows lie between: farther than a walk reaches.
                                           FileLayoutCase{"LastDayAddedToAfterOtherYears", DaysWithOtherYearsBetween(11, false, 200), true, false},
                                           FileLayoutCase{"FirstDayPlannedBeforeOtherYears", DaysWithOtherYearsBetween(2, true, 200), true, false},
                                           FileLayoutCase{"BothEndsFarOff", [] {
                                               std::vector<int> days = DaysWithOtherYearsBetween(11, false, 200);
                                               days.insert(days.begin(), 200, 0);
                                               for (int i = 0; i < 200; ++i)
                                                   days[size_t(i)] = 700 + i;
                                               days.insert(days.begin(), 2);
                                               return days;
                                           }(), false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ledger's keys, small and close together as a ledger's are, or far
// apart, or below zero: a named shift is listed with its nickname while
// its key is in the ledger, and left out once it is not.
struct LedgerKeysCase {
    const char* what;
    int kept;     // in the ledger, with a nickname
    int gone;     // not in the ledger
};

class CalendarStoreLedgerTest : public CalendarStoreTest, public ::testing::WithParamInterface<LedgerKeysCase> {};

TEST_P(CalendarStoreLedgerTest, ShiftsAreListedByTheLedgersKeysWhateverTheirSize)
{
    const LedgerKeysCase& c = GetParam();
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (%1, '遠野', 'トオ', 0);"_s.arg(c.kept));
    Shift(1, "2024-05-02", c.kept, u"遠野"_s, "09:00", "17:00");
    Shift(2, "2024-05-02", c.gone, u"消えた人"_s, "09:00", "17:00");
    Shift(3, "2024-05-02", 1, u"青木"_s, "10:00", "18:00");
    const auto rows = LoadCalendarShifts(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), {});
    ASSERT_TRUE(rows) << rows.error.toStdString();
    EXPECT_EQ(ListedAll(rows), (QStringList{u"05-02 09:00-17:00 #%1 遠野/トオ"_s.arg(c.kept),
                                            u"05-02 10:00-18:00 #1 青木/アオ"_s}))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(LedgerKeys, CalendarStoreLedgerTest,
                         ::testing::Values(LedgerKeysCase{"small keys", 7, 8},
                                           LedgerKeysCase{"a key far past the others", 5000000, 4999999},
                                           LedgerKeysCase{"a key below zero", -3, -4}));

}  // namespace
}  // namespace divez
