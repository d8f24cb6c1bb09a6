/*
 * Exercises the storage of reservation rows on a temporary workplace database and, apart from
 * that, the normalising of typed times. Most storage cases put rows in through a helper that adds,
 * loads, changes and saves, then compare what the store's loaders or plain SQL return. Two cases
 * use a derived fixture whose database is a file. The time cases form a table of typed texts run
 * through one parameterised test and need no database.
 */
#include "data/reservation_store.h"
#include "calendars/reservation_time.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
using C = ReservationColumn;

// GoogleTest builds a new fixture object for each test, so each case begins with its own
// workplace. The expected keys and row counts rely on 予約表 having no rows at that point.
class ReservationStoreTest : public ::testing::Test {
protected:
    ReservationStoreTest() = default;
    // Lets a derived fixture choose the kind of workplace while it keeps the helpers below.
    explicit ReservationStoreTest(test::WorkplaceKind kind) : workplace(false, {}, kind) {}
    test::TempWorkplace workplace;
    QSqlDatabase db() const { return workplace.db(); }
    // Goes through three store calls: insert a row for the day, load it back, then save it with
    // the name and perhaps a start. It uses EXPECT because GoogleTest's ASSERT macros return
    // without a value and cannot stand in a function that returns the key.
    qint64 Add(const QDate& day, const QString& name, const QString& start = {})
    {
        auto id = AddReservationRow(db(), day);
        EXPECT_TRUE(id) << id.error.toStdString();
        auto row = LoadReservationRow(db(), *id);
        EXPECT_TRUE(row && row->has_value());
        ReservationRow r = **row;
        r.At(C::Name) = name;
        // A null start leaves the column as the new row had it, while an empty but non-null text
        // such as u""_s is stored as an empty start. The sorting case below depends on that
        // difference.
        if (!start.isNull())
            r.At(C::Start) = start;
        EXPECT_TRUE(SaveReservationRow(db(), r));
        return *id;
    }
    int Count() const { return workplace.Scalar(u"SELECT COUNT(*) FROM 予約表"_s).toInt(); }
};

// Only a file can hold the NUL character in a text, and only a file has the
// write lock and change counter these cases watch.
class ReservationFileStoreTest : public ReservationStoreTest {
protected:
    ReservationFileStoreTest() : ReservationStoreTest(test::WorkplaceKind::File) {}
};

// Keys run 1, 2, and after row 2 is deleted the next row gets 2 again. A key kept from a deleted
// row can therefore name a different reservation later.
TEST_F(ReservationStoreTest, FirstKeyIsOneAndTheHighestKeyIsReusedAfterItsDeletion)
{
    const QDate day(2024, 5, 1);
    const qint64 first = Add(day, u"小林"_s);
    EXPECT_EQ(first, 1);
    const qint64 second = Add(day, u"加藤"_s);
    EXPECT_EQ(second, 2);
    ASSERT_TRUE(DeleteReservationRows(db(), {second}));
    EXPECT_EQ(Add(day, u"吉田"_s), 2);
}

TEST_F(ReservationStoreTest, NewRowHasDateEmptyPartyAndNothingElse)
{
    auto id = AddReservationRow(db(), QDate(2024, 5, 1));
    ASSERT_TRUE(id);
    auto row = LoadReservationRow(db(), *id);
    ASSERT_TRUE(row && row->has_value());
    EXPECT_EQ((*row)->date, QDate(2024, 5, 1));
    // An optional that holds an empty text differs from one that holds nothing: the party column
    // is present and empty, while start and name are absent.
    EXPECT_EQ((*row)->At(C::PartyMax), std::optional(QString()));
    EXPECT_FALSE((*row)->At(C::Start).has_value());
    EXPECT_FALSE((*row)->At(C::Name).has_value());
}

// The mark "e" has a higher character code than the digits, so "e01:30" follows "23:00" in plain
// text order, and an empty start comes before both.
TEST_F(ReservationStoreTest, MarkedStartSortsAfterTheDaysOtherTimesAndEmptyFirst)
{
    const QDate day(2024, 5, 1);
    // The rows go in out of order, so a load in key order would give 深夜 first and fail.
    Add(day, u"深夜"_s, u"e01:30"_s);
    Add(day, u"夜"_s, u"23:00"_s);
    Add(day, u"未定"_s, u""_s);
    Add(day, u"昼"_s, u"12:00"_s);
    auto rows = LoadReservationRows(db(), day, day);
    ASSERT_TRUE(rows);
    QStringList names;
    for (const auto& r : *rows)
        names << r.Text(C::Name);
    EXPECT_EQ(names, (QStringList{u"未定"_s, u"昼"_s, u"夜"_s, u"深夜"_s}));
}

TEST_F(ReservationStoreTest, FailedAddLeavesEveryOtherRow)
{
    const qint64 kept = Add(QDate(2024, 5, 1), u"小林"_s);
    // A default QDate is invalid, and the add has to refuse it without leaving a half-made row,
    // which the count of 1 confirms.
    auto failed = AddReservationRow(db(), QDate());
    EXPECT_FALSE(failed);
    EXPECT_EQ(Count(), 1);
    // Deleting by the key of a row that never came to be touches nothing.
    EXPECT_TRUE(DeleteReservationRows(db(), {kept + 1}));
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReservationStoreTest, AddFailsCleanlyWhenTheTableCannotBeWritten)
{
    // This row must go in before inserts are refused, since the helper itself inserts.
    Add(QDate(2024, 5, 1), u"小林"_s);
    test::RefuseOn(workplace, u"no_add"_s, u"INSERT"_s, u"予約表"_s, u"locked"_s);
    auto failed = AddReservationRow(db(), QDate(2024, 5, 2));
    EXPECT_FALSE(failed);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(workplace.Scalar(u"SELECT ご予約名 FROM 予約表 WHERE ID = 1"_s).toString(), u"小林"_s);
}

// Key 99 does not exist in the empty table. In SQL, an update that matches no row is no error, so
// the save has to report this case as a failure of its own.
TEST_F(ReservationStoreTest, SaveOfAVanishedRowIsReported)
{
    ReservationRow r;
    r.id = 99;
    r.date = QDate(2024, 5, 1);
    EXPECT_FALSE(SaveReservationRow(db(), r));
}

TEST_F(ReservationStoreTest, DeleteByKeysTouchesOnlyThoseRows)
{
    const qint64 a = Add(QDate(2024, 5, 1), u"一"_s);
    const qint64 b = Add(QDate(2024, 5, 2), u"二"_s);
    const qint64 c = Add(QDate(2024, 5, 3), u"三"_s);
    // The deleted keys stand on either side of the kept one, so a delete that treated the list as
    // a range would take row b too.
    ASSERT_TRUE(DeleteReservationRows(db(), {a, c}));
    auto rows = LoadReservationRows(db(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().id, b);
}

// Three rows test the two conditions for deletion: one shown with a name, one shown without, and
// one without a name that is not in the list of shown keys. Just the second goes, which leaves 3 -
// 1 = 2.
TEST_F(ReservationStoreTest, CloseSweepFillsPartyAndDropsNamelessShownRowsOnly)
{
    const qint64 named = Add(QDate(2024, 5, 1), u"小林"_s);
    const qint64 empty = Add(QDate(2024, 5, 1), u""_s);
    const qint64 unseen = *AddReservationRow(db(), QDate(2024, 5, 9));
    // New rows start with an empty party, so it is set to NULL here to tell rows the sweep touched
    // from the unseen one, which must still be NULL.
    workplace.Run(u"UPDATE 予約表 SET 最大人数 = NULL"_s);
    auto dropped = SweepShownReservations(db(), {named, empty}, true);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(*dropped, 1);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(workplace.Scalar(u"SELECT 最大人数 FROM 予約表 WHERE ID = %1"_s.arg(named)).toString(), u""_s);
    EXPECT_TRUE(workplace.Scalar(u"SELECT 最大人数 FROM 予約表 WHERE ID = %1"_s.arg(unseen)).isNull());
}

TEST_F(ReservationStoreTest, CloseSweepWithoutRightsDeletesNothing)
{
    const qint64 empty = Add(QDate(2024, 5, 1), u""_s);
    // Lack of rights is not an error: the sweep succeeds and reports 0 dropped rows.
    auto dropped = SweepShownReservations(db(), {empty}, false);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(*dropped, 0);
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReservationFileStoreTest, NothingToClearNeitherWritesNorWaitsForTheWriteLock)
{
    Add(QDate(2024, 5, 1), u"x"_s);
    // This start contains a NUL but also a letter, so it is not a field to clear.
    workplace.Run(u"UPDATE 予約表 SET 開始時刻 = 'a' || char(0)"_s);
    // The watch begins after the set-up writes, which would otherwise count as changes to the
    // file.
    const test::FileChangeWatch watch(workplace.path());
    {
        // Another program holds the file's write lock (as a backup copy
        // does): with nothing to clear, opening the book must not wait for it.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reservation-nul-other"_s);
        other.setDatabaseName(workplace.path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, while other connections can still
        // read. An attempt to write during the clearing would meet that lock.
        ASSERT_TRUE(lock.exec(u"BEGIN IMMEDIATE"_s));
        const DbResult cleared = ClearNullCharReservationFields(db());
        EXPECT_TRUE(cleared.ok) << cleared.error.toStdString();
        ASSERT_TRUE(lock.exec(u"ROLLBACK"_s));
        lock.finish();
        other.close();
    }
    // Qt wants no live QSqlDatabase or QSqlQuery on a connection when it is removed, which is why
    // both are locals of the block that has just ended.
    QSqlDatabase::removeDatabase(u"reservation-nul-other"_s);
    EXPECT_FALSE(watch.Changed());
}

TEST_F(ReservationFileStoreTest, NullCharacterStartAndNameBecomeEmpty)
{
    const qint64 id = Add(QDate(2024, 5, 1), u"x"_s);
    workplace.Run(u"UPDATE 予約表 SET 開始時刻 = char(0), ご予約名 = char(0)"_s);
    ASSERT_TRUE(ClearNullCharReservationFields(db()));
    auto row = LoadReservationRow(db(), id);
    ASSERT_TRUE(row && row->has_value());
    // The cleared fields come back as present and empty, not as absent.
    EXPECT_EQ((*row)->At(C::Start), std::optional(QString()));
    EXPECT_EQ((*row)->At(C::Name), std::optional(QString()));
}

// Missing means no value or a single NUL character. A null QString still counts as present,
// because it arrives inside an optional that holds it.
TEST(ReservationMissingValue, NullAndNulCharacterAreMissingEmptyIsPresent)
{
    EXPECT_TRUE(IsMissingValue(std::nullopt));
    EXPECT_TRUE(IsMissingValue(QString(QChar(0))));
    EXPECT_FALSE(IsMissingValue(QString()));
    EXPECT_FALSE(IsMissingValue(u"a"_s));
}

struct TimeCase {
    const char* label;
    const char16_t* typed;
    bool start;
    int baseHour;
    bool accepted;
    // The text expected back, also when the time is refused: "49:00" is not accepted, yet returns
    // "25:00".
    const char16_t* stored;
};
// GoogleTest finds this by argument lookup and prints the label in place of the raw bytes of the
// struct.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.label; }
class ReservationTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReservationTimeTest, StoredText)
{
    const TimeCase& c = GetParam();
    const auto r = NormaliseReservationTime(QString::fromUtf16(c.typed), c.start, c.baseHour);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.text, QString::fromUtf16(c.stored));
}

// Hours above 24 lose 24 once: "2530" becomes 01:30, "48:00" becomes 24:00, and "49:00" becomes
// 25:00, which is refused. A start before the base hour gets the mark: with base 5, 01:30 is
// stored as "e01:30", while 10:00 from "34:00" is not marked, nor is an end or a start with base
// 0. A typed mark is worked out afresh, so "e930" as a start gives "09:30".
INSTANTIATE_TEST_SUITE_P(
    Typed, ReservationTimeTest,
    ::testing::Values(
        TimeCase{"EmptyStart", u"", true, 5, true, u""}, TimeCase{"EmptyEnd", u"", false, 5, true, u""},
        TimeCase{"OneDigit", u"9", true, 5, true, u"09:00"}, TimeCase{"OneDigitEnd", u"9", false, 5, true, u"09:00"},
        TimeCase{"ThreeDigits", u"930", true, 5, true, u"09:30"},
        TimeCase{"FourDigits", u"0930", true, 5, true, u"09:30"},
        TimeCase{"ShortColon", u"9:30", true, 5, true, u"09:30"},
        TimeCase{"FullWidth", u"９：３０", true, 5, true, u"09:30"},
        TimeCase{"FullWidthNoColon", u"９３０", false, 0, true, u"09:30"},
        TimeCase{"PointSeparator", u"12.30", true, 5, true, u"12:30"},
        TimeCase{"BlankSeparator", u"12 30", true, 5, true, u"12:30"},
        TimeCase{"NoColon", u"1230", true, 5, true, u"12:30"},
        TimeCase{"HourTwentyFour", u"24", true, 5, true, u"24:00"},
        TimeCase{"TwentyFourColon", u"24:00", true, 5, true, u"24:00"},
        TimeCase{"TwentyFourThirty", u"24:30", false, 5, true, u"24:30"},
        TimeCase{"PastMidnightStart", u"2530", true, 5, true, u"e01:30"},
        TimeCase{"PastMidnightEnd", u"2530", false, 5, true, u"01:30"},
        TimeCase{"PastMidnightBaseZero", u"2530", true, 0, true, u"01:30"},
        TimeCase{"TwentyFiveBaseTwo", u"25", true, 2, true, u"e01:00"},
        TimeCase{"ThirtyFour", u"34:00", true, 5, true, u"10:00"},
        TimeCase{"FortyEight", u"48:00", true, 5, true, u"24:00"},
        TimeCase{"EarlyThreeDigits", u"120", true, 5, true, u"e01:20"},
        TimeCase{"EarlyThreeDigitsEnd", u"120", false, 5, true, u"01:20"},
        TimeCase{"MarkerTypedStart", u"e930", true, 5, true, u"09:30"},
        TimeCase{"MarkerTypedEnd", u"e930", false, 5, false, u"e9:30"},
        TimeCase{"MarkerAlone", u"e", true, 5, true, u"e00:00"},
        TimeCase{"MarkerAloneEnd", u"e", false, 5, false, u"0e:00"},
        TimeCase{"MarkerLongCut", u"e12:3456", true, 5, true, u"12:34"},
        TimeCase{"MinutesOnly", u":30", true, 5, true, u"e00:30"},
        TimeCase{"MinutesOnlyEnd", u":30", false, 5, true, u"00:30"},
        TimeCase{"BlankStartClears", u" ", true, 5, true, u""},
        TimeCase{"FullWidthBlankStartClears", u"　", true, 5, true, u""},
        TimeCase{"MinuteSixty", u"12:60", true, 5, false, u"12:60"},
        TimeCase{"HourFortyNine", u"49:00", true, 5, false, u"25:00"},
        TimeCase{"TooLong", u"12:345", true, 5, false, u"12:345"},
        TimeCase{"OneDigitMinute", u"7:5", true, 5, false, u"07::5"},
        TimeCase{"TrailingColon", u"12:", true, 5, false, u"01:2:"},
        TimeCase{"Letters", u"ab", false, 5, false, u"ab:00"},
        TimeCase{"NoMarkerWithBaseZero", u"0030", true, 0, true, u"00:30"}));

}  // namespace
}  // namespace divez
