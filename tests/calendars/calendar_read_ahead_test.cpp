// A period's shifts read ahead at idle: taken by the next read of exactly that
// period and filter while the file is as it was, in parts or at once, and
// never once anybody wrote to the file or the connection was opened again.
#include "calendars/calendar_store.h"
#include "data/database.h"
#include "support/fixture.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

QStringList ListedRows(const Result<QList<ShiftCalendarRow>>& rows)
{
    QStringList out;
    if (!rows)
        return {u"failed: "_s + rows.error};
    for (const ShiftCalendarRow& r : *rows)
        out << u"%1 %2-%3 #%4 %5/%6"_s.arg(r.date.toString(Qt::ISODate), r.start, r.end.value_or(u"null"_s))
                   .arg(r.employeeId)
                   .arg(r.name.value_or(u"null"_s), r.nickname.value_or(u"null"_s));
    return out;
}

const QDate kAheadFrom(2024, 4, 28);
const QDate kAheadTo(2024, 6, 8);

class CalendarReadAhead : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM シフト表; DELETE FROM 従業員情報;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "
               "(1, '青木', 'アオ', 0), (2, '井上', NULL, 0), (3, '上田', 'ウエ', -1);"_s);
        // Every day of the six weeks, stored out of order, with ties.
        QString values;
        int id = 0;
        for (QDate d = kAheadTo; d >= kAheadFrom; d = d.addDays(-1))
            for (int employee = 3; employee >= 0; --employee)
                values += u"%1(%2, '%3', %4, %5, '人%5', '%6:00', '%7:00')"_s.arg(values.isEmpty() ? u""_s : u","_s)
                              .arg(++id)
                              .arg(d.toString(Qt::ISODate))
                              .arg(1 + employee % 2)
                              .arg(employee)
                              .arg(8 + (employee + d.day()) % 3, 2, 10, QLatin1Char('0'))
                              .arg(17);
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s + values +
               u";"_s);
    }
    // Reads ahead `days` a call until the whole period is read.
    void ReadAhead(const CalendarShiftFilter& filter, int days, const QDate& from = kAheadFrom, const QDate& to = kAheadTo)
    {
        for (int calls = 0; calls < 100; ++calls)
            if (ReadCalendarShiftsAhead(wp.db(), from, to, filter, days))
                return;
        FAIL() << "never read to its end";
    }
    QStringList Fresh(const CalendarShiftFilter& filter) const
    {
        return ListedRows(LoadCalendarShifts(wp.db(), kAheadFrom, kAheadTo, filter));
    }
    test::FileWorkplace wp;
};

// Read ahead in parts of any size, the period lists as its own read lists it,
// and the read after that is the file's own again.
TEST_F(CalendarReadAhead, InPartsOfAnySizeListsWhatTheReadLists)
{
    CalendarShiftFilter nicknames;
    nicknames.storedNames = false;
    CalendarShiftFilter duty;
    duty.dutyId = 2;
    for (const CalendarShiftFilter& filter : {CalendarShiftFilter{}, nicknames, duty}) {
        const QStringList expected = Fresh(filter);
        ASSERT_GT(expected.size(), 40);
        for (const int days : {1, 6, 14, 42, 100}) {
            SCOPED_TRACE(days);
            ReadAhead(filter, days);
            const int taken = CalendarShiftsTakenFromReadAhead();
            EXPECT_EQ(Fresh(filter), expected);
            EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
            // Taken once: the next read is the file's.
            EXPECT_EQ(Fresh(filter), expected);
            EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
        }
    }
}

// Another period or filter reads the file and leaves the read ahead for
// its own screen; a read ahead not yet at its end is never taken.
TEST_F(CalendarReadAhead, OnlyTheSamePeriodAndFilterTakeIt)
{
    ReadAhead({}, 14);
    const int taken = CalendarShiftsTakenFromReadAhead();
    CalendarShiftFilter duty;
    duty.dutyId = 1;
    (void)LoadCalendarShifts(wp.db(), kAheadFrom, kAheadTo, duty);
    (void)LoadCalendarShifts(wp.db(), kAheadFrom.addDays(1), kAheadTo, {});
    (void)LoadCalendarShifts(wp.db(), kAheadFrom, kAheadTo.addDays(-1), {});
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken);
    (void)LoadCalendarShifts(wp.db(), kAheadFrom, kAheadTo, {});
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);

    EXPECT_FALSE(ReadCalendarShiftsAhead(wp.db(), kAheadFrom, kAheadTo, {}, 7));
    (void)LoadCalendarShifts(wp.db(), kAheadFrom, kAheadTo, {});
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);
}

// Rows read ahead with the stored names serve a read without them (the names
// dropped, as that read lists them); rows read without names never serve a
// read that shows them.
TEST_F(CalendarReadAhead, RowsWithNamesServeAReadWithout)
{
    CalendarShiftFilter nicknames;
    nicknames.storedNames = false;
    const QStringList withoutNames = Fresh(nicknames);
    const QStringList withNames = Fresh({});
    ASSERT_NE(withoutNames, withNames);

    ReadAhead({}, 14);
    int taken = CalendarShiftsTakenFromReadAhead();
    EXPECT_EQ(Fresh(nicknames), withoutNames);
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + 1);

    ReadAhead(nicknames, 14);
    taken = CalendarShiftsTakenFromReadAhead();
    EXPECT_EQ(Fresh({}), withNames);
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken);
}

// A shift written after the read ahead (on this connection or by another
// program), or between two of its parts, is in what the screen lists.
TEST_F(CalendarReadAhead, AWriteSinceIsListed)
{
    const QString other = u"readAheadOther"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    struct Case {
        const char* what;
        bool byOther;
        bool betweenParts;
    };
    int id = 9000;
    for (const Case& c : {Case{"this connection", false, false}, Case{"another program", true, false},
                          Case{"between the parts", true, true}}) {
        SCOPED_TRACE(c.what);
        const auto write = [&] {
            QSqlQuery q(c.byOther ? QSqlDatabase::database(other) : wp.db());
            ASSERT_TRUE(q.exec(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                               "VALUES (%1, '2024-05-02', 1, 1, '書いた人', '06:00', '07:00')"_s.arg(++id)));
        };
        if (c.betweenParts) {
            EXPECT_FALSE(ReadCalendarShiftsAhead(wp.db(), kAheadFrom, kAheadTo, {}, 7));
            write();
            ReadAhead({}, 7);
        } else {
            ReadAhead({}, 14);
            write();
        }
        const int taken = CalendarShiftsTakenFromReadAhead();
        const QStringList listed = Fresh({});
        EXPECT_TRUE(listed.contains(u"2024-05-02 06:00-07:00 #1 書いた人/アオ"_s));
        EXPECT_EQ(listed.count(u"2024-05-02 06:00-07:00 #1 書いた人/アオ"_s), id - 9000);
        // Between the parts the read began again after the write: whole and taken.
        EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken + (c.betweenParts ? 1 : 0));
    }
    CloseWorkplaceFile(other);
}

// The same file closed and opened again on the same connection's name has
// nothing read ahead, even when its content is another's since.
TEST_F(CalendarReadAhead, AConnectionOpenedAgainHasNothingReadAhead)
{
    ReadAhead({}, 100);
    const int taken = CalendarShiftsTakenFromReadAhead();
    const QString path = wp.path();
    const QString name = wp.connection();
    CloseWorkplaceFile(name);
    {
        const QString other = u"readAheadWriter"_s;
        ASSERT_TRUE(OpenWorkplaceFile(path, other).ok);
        QSqlQuery q(QSqlDatabase::database(other));
        ASSERT_TRUE(q.exec(u"DELETE FROM シフト表 WHERE 日付 = '2024-05-03'"_s));
        q.finish();
        CloseWorkplaceFile(other);
    }
    ASSERT_TRUE(OpenWorkplaceFile(path, name).ok);
    const QStringList listed = Fresh({});
    EXPECT_EQ(CalendarShiftsTakenFromReadAhead(), taken);
    EXPECT_FALSE(listed.join(u'\n').contains(u"2024-05-03"_s));
    EXPECT_TRUE(listed.join(u'\n').contains(u"2024-05-04"_s));
}

}  // namespace
}  // namespace divez
