// The forward-only reader of long reads: every kind of stored value and of
// bound value reads as the driver's own way reads it, and a failure is told
// in Japanese, never as a list cut short.
#include "data/storage_failure.h"
#include "data/text_rows.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

class TextRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM シフト表;"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) VALUES "
               "(1, '2024-05-01', 1, 7, '山田　花子', '09:00', NULL, 7.5),"
               "(2, '2024-05-01', 2, 8, NULL, '10:00', '18:00', 8),"
               "(3, '2024-05-02', 1, 7, 'Ａｂｃ𠮷', '11:00', '12:00', NULL);"_s);
    }
    test::TempWorkplace wp;
};

// What the reader gives for each value, set beside what the driver's own
// QVariant gives for the same one.
TEST_F(TextRowsTest, ValuesReadAsTheDriverReadsThem)
{
    const QString sql = u"SELECT ID, 氏名, 退勤時刻, 勤務時間, 氏名ID FROM シフト表 ORDER BY ID"_s;
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(sql));
    TextRows rows(wp.db());
    ASSERT_TRUE(rows.Run(sql, {}));
    int count = 0;
    while (rows.Next()) {
        ASSERT_TRUE(q.next());
        ++count;
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(rows.IsNull(c), q.isNull(c)) << "row " << count << " column " << c;
            EXPECT_EQ(rows.Text(c), q.value(c).toString()) << "row " << count << " column " << c;
            EXPECT_EQ(rows.OptionalText(c).has_value(), !q.isNull(c));
            EXPECT_EQ(rows.SharedText(c), q.value(c).toString()) << "row " << count << " column " << c;
            EXPECT_EQ(rows.OptionalSharedText(c).has_value(), !q.isNull(c));
        }
        EXPECT_EQ(rows.Integer(0), q.value(0).toLongLong());
        EXPECT_EQ(rows.Integer(4), q.value(4).toLongLong());
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(rows.Done());
}

// A read of few rows, which on a server takes its answer in one piece and
// steps through it itself: every row's values are that row's, a Null after
// a value too, also those read the driver's way (a real as a text), and
// the number of rows is known before the first.
TEST_F(TextRowsTest, FewRowsReadRowByRowAsTheDriverReadsThem)
{
    const QString sql = u"SELECT ID, 氏名, 退勤時刻, 勤務時間, 氏名ID FROM シフト表 ORDER BY ID"_s;
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(sql));
    TextRows rows(wp.db(), TextRows::Rows::Few);
    ASSERT_TRUE(rows.Run(sql, {}));
    EXPECT_EQ(rows.Size(), wp.onServer() ? 3 : -1);
    int count = 0;
    while (rows.Next()) {
        ASSERT_TRUE(q.next());
        ++count;
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << count << " column " << c);
            EXPECT_EQ(rows.IsNull(c), q.isNull(c));
            EXPECT_EQ(rows.Text(c), q.value(c).toString());
            EXPECT_EQ(rows.Text(c).isNull(), q.value(c).toString().isNull());
            // A Null is an empty value, of no kind on a file.
            if (q.isNull(c))
                EXPECT_TRUE(rows.Value(c).isNull());
            else
                EXPECT_EQ(rows.Value(c), q.value(c));
            EXPECT_EQ(rows.Number(c), q.value(c).toDouble());
        }
        EXPECT_EQ(rows.WholeNumber(0), q.value(0).toLongLong());
        EXPECT_EQ(rows.SharedText(1), q.value(1).toString());
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(rows.Next());
    EXPECT_TRUE(rows.Done());
}

// On a server, every kind of value a read may give, also those a column of
// the workplace never holds (a sum, a truth), in a read of many rows and in
// one of few: each reads as the driver's own value does.
struct ValueKindCase {
    const char* label;
    const char* expression;
};

void PrintTo(const ValueKindCase& c, std::ostream* os) { *os << c.label; }

class TextRowsValueKinds : public ::testing::TestWithParam<std::tuple<ValueKindCase, TextRows::Rows>> {};

TEST_P(TextRowsValueKinds, ReadAsTheDriverReadsThem)
{
    DIVEZ_REQUIRE_SERVER();
    const auto& [c, size] = GetParam();
    test::TempWorkplace wp(false, {}, test::WorkplaceKind::Server);
    // Three rows: the value, the value again, and a Null of its kind.
    const QString value = QString::fromUtf8(c.expression);
    const QString sql = u"SELECT v FROM (SELECT 1 AS k, "_s + value + u" AS v UNION ALL SELECT 2, "_s + value
                        + u" UNION ALL SELECT 3, NULL) AS t ORDER BY k"_s;
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    TextRows rows(wp.db(), size);
    ASSERT_TRUE(rows.Run(sql, {}));
    int count = 0;
    while (rows.Next()) {
        ASSERT_TRUE(q.next());
        ++count;
        const QVariant v = q.value(0);
        SCOPED_TRACE(testing::Message() << "row " << count << ": " << v.toString().toStdString());
        EXPECT_EQ(rows.IsNull(0), q.isNull(0));
        EXPECT_EQ(rows.Text(0), v.toString());
        EXPECT_EQ(rows.Text(0).isNull(), v.toString().isNull());
        EXPECT_EQ(rows.SharedText(0), v.toString());
        EXPECT_EQ(rows.OptionalText(0).has_value(), !q.isNull(0));
        EXPECT_EQ(rows.Integer(0), v.toLongLong());
        EXPECT_EQ(rows.WholeNumber(0), v.toLongLong());
        // Not a number equals nothing, itself neither.
        if (std::isnan(v.toDouble())) {
            EXPECT_TRUE(std::isnan(rows.Number(0)));
            EXPECT_EQ(rows.Value(0).metaType(), v.metaType());
        } else {
            EXPECT_EQ(rows.Number(0), v.toDouble());
            EXPECT_EQ(rows.Value(0), v);
        }
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(rows.Done());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextRowsValueKinds,
    ::testing::Combine(
        ::testing::Values(ValueKindCase{"Text", "'09:00'"}, ValueKindCase{"WideText", "'山田　花子𠮷'"},
                          ValueKindCase{"EmptyText", "''"}, ValueKindCase{"Digits", "'0042'"},
                          ValueKindCase{"Whole", "CAST(42 AS INTEGER)"},
                          ValueKindCase{"NegativeWhole", "CAST(-9007199254740993 AS BIGINT)"},
                          ValueKindCase{"SmallWhole", "CAST(-7 AS SMALLINT)"},
                          ValueKindCase{"Real", "CAST(7.5 AS DOUBLE PRECISION)"},
                          ValueKindCase{"Tenth", "CAST(0.1 AS DOUBLE PRECISION)"},
                          ValueKindCase{"Third", "CAST(1 AS DOUBLE PRECISION) / 3"},
                          ValueKindCase{"HugeReal", "CAST(1e300 AS DOUBLE PRECISION)"},
                          ValueKindCase{"TinyReal", "CAST(1.5e-7 AS DOUBLE PRECISION)"},
                          ValueKindCase{"WholeReal", "CAST(8 AS DOUBLE PRECISION)"},
                          ValueKindCase{"NegativeQuarter", "CAST(-0.25 AS DOUBLE PRECISION)"},
                          ValueKindCase{"SmallFraction", "CAST(0.000123 AS DOUBLE PRECISION)"},
                          ValueKindCase{"FifteenDigits", "CAST(1234567.89012345 AS DOUBLE PRECISION)"},
                          ValueKindCase{"FifteenWholeDigits", "CAST(123456789012345 AS DOUBLE PRECISION)"},
                          ValueKindCase{"SixteenWholeDigits", "CAST(1234567890123456 AS DOUBLE PRECISION)"},
                          ValueKindCase{"InexactSum",
                                        "CAST(0.1 AS DOUBLE PRECISION) + CAST(0.2 AS DOUBLE PRECISION)"},
                          ValueKindCase{"NegativeZero", "CAST('-0' AS DOUBLE PRECISION)"},
                          ValueKindCase{"NotANumber", "CAST('NaN' AS DOUBLE PRECISION)"},
                          ValueKindCase{"Infinite", "CAST('-Infinity' AS DOUBLE PRECISION)"},
                          ValueKindCase{"ShortReal", "CAST(0.1 AS REAL)"},
                          ValueKindCase{"Sum", "(SELECT SUM(x) FROM (SELECT CAST(3 AS BIGINT) AS x) AS s)"},
                          ValueKindCase{"Fraction", "CAST(2.50 AS NUMERIC)"}, ValueKindCase{"Truth", "(1 = 1)"}),
        ::testing::Values(TextRows::Rows::Many, TextRows::Rows::Few)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label)
               + (std::get<1>(info.param) == TextRows::Rows::Few ? "_Few" : "_Many");
    });

// A text that repeats down the read is one string, held once.
TEST_F(TextRowsTest, RepeatedTextsAreShared)
{
    TextRows rows(wp.db());
    ASSERT_TRUE(rows.Run(u"SELECT 日付, 氏名 FROM シフト表 ORDER BY ID"_s, {}));
    QStringList days;
    QStringList names;
    while (rows.Next()) {
        days << rows.SharedText(0);
        names << rows.Text(1);
    }
    ASSERT_TRUE(rows.Done());
    ASSERT_EQ(days, (QStringList{u"2024-05-01"_s, u"2024-05-01"_s, u"2024-05-02"_s}));
    if (!wp.onServer()) {
        EXPECT_EQ(days.at(0).constData(), days.at(1).constData());
    }
    EXPECT_EQ(names, (QStringList{u"山田　花子"_s, QString(), u"Ａｂｃ𠮷"_s}));
}

// Texts shared down a read give what the plain read gives, among more
// distinct texts than the first few kept apart, coming back in any order,
// with Nulls and numbers between them.
TEST_F(TextRowsTest, SharedTextsReadAsTheirRows)
{
    QStringList values;
    for (int id = 1; id <= 60; ++id) {
        const int k = (id * 7 + id / 5) % 13;
        const QString start = k == 12 ? u"NULL"_s : k == 11 ? u"9"_s : u"'%1:00'"_s.arg(6 + k, 2, 10, QLatin1Char('0'));
        values << u"(%1, '2024-05-01', 1, %2)"_s.arg(id).arg(start);
    }
    wp.Run(u"DELETE FROM シフト表; INSERT INTO シフト表 (ID, 日付, 氏名ID, 出勤時刻) VALUES "_s + values.join(u',') +
           u";"_s);
    const QString read = u"SELECT 出勤時刻 FROM シフト表 ORDER BY ID"_s;
    QList<std::optional<QString>> expected;
    {
        TextRows plain(wp.db());
        ASSERT_TRUE(plain.Run(read, {}));
        while (plain.Next())
            expected << plain.OptionalText(0);
        ASSERT_TRUE(plain.Done());
    }
    ASSERT_EQ(expected.size(), 60);
    TextRows shared(wp.db());
    ASSERT_TRUE(shared.Run(read, {}));
    int count = 0;
    while (shared.Next()) {
        const std::optional<QString>& want = expected.at(count);
        const std::optional<QString> got = shared.OptionalSharedText(0);
        ASSERT_EQ(got.has_value(), want.has_value()) << count;
        if (want) {
            EXPECT_EQ(*got, *want) << count;
            EXPECT_EQ(shared.SharedText(0), *want) << count;
        } else {
            EXPECT_TRUE(shared.SharedText(0).isNull()) << count;
        }
        ++count;
    }
    EXPECT_EQ(count, 60);
    EXPECT_TRUE(shared.Done());
}

// Texts read by their owner give what the plain read gives, whatever the
// turns the owners take and however their texts change: an owner's text
// that comes back after another, alternating texts, a text taken from
// another owner, Nulls, numbers and owners out of the remembered range.
TEST_F(TextRowsTest, TextsByOwnerReadAsTheirRows)
{
    QString sql = u"DELETE FROM シフト表; INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻) VALUES "_s;
    const char* const names[] = {"'山田'", "'佐藤'", "'山田'", "NULL", "'佐藤 一郎'", "'山田'", "''", "'田中'"};
    QStringList values;
    int id = 1;
    for (int round = 0; round < 6; ++round) {
        for (const qint64 owner : {qint64(1), qint64(2), qint64(70000), qint64(-4), qint64(2)}) {
            const char* name = names[(round * 3 + int(owner & 7)) % 8];
            const QString start = round % 2 == 0 ? u"'09:00'"_s : (owner == 2 ? u"'10:00'"_s : u"9"_s);
            values << u"(%1, '2024-05-01', %2, %3, %4)"_s.arg(id++).arg(owner).arg(QString::fromUtf8(name), start);
        }
    }
    wp.Run(sql + values.join(u',') + u";"_s);
    const QString read = u"SELECT 氏名ID, 氏名, 出勤時刻 FROM シフト表 ORDER BY ID"_s;
    // One read after the other: a server connection runs one at a time.
    QList<std::optional<QString>> expected;
    {
        TextRows plain(wp.db());
        ASSERT_TRUE(plain.Run(read, {}));
        while (plain.Next())
            expected << plain.OptionalText(1) << plain.OptionalText(2);
        ASSERT_TRUE(plain.Done());
    }
    ASSERT_EQ(expected.size(), 60);
    TextRows byOwner(wp.db());
    ASSERT_TRUE(byOwner.Run(read, {}));
    int count = 0;
    while (byOwner.Next()) {
        const qint64 owner = byOwner.Integer(0);
        for (const int c : {1, 2}) {
            const std::optional<QString>& want = expected.at(2 * count + c - 1);
            const std::optional<QString> got = byOwner.OptionalSharedTextOf(c, owner);
            ASSERT_EQ(got.has_value(), want.has_value()) << count << " " << c;
            if (want) {
                EXPECT_EQ(*got, *want) << count << " " << c;
                EXPECT_EQ(byOwner.SharedTextOf(c, owner), *want) << count << " " << c;
            }
        }
        ++count;
    }
    EXPECT_EQ(count, 30);
    EXPECT_TRUE(byOwner.Done());
}

// The values of every stored kind, in every column kind, convert as the
// driver's own values do, and the file's kind is told before a value is read.
TEST_F(TextRowsTest, NumbersOfEveryKindConvertAsTheDriversDo)
{
    if (wp.onServer())
        GTEST_SKIP() << "a server column holds its own kind only";
    wp.Run(u"DELETE FROM シフト表;"
           "INSERT INTO シフト表 (ID, 休憩時間, 勤務時間, 氏名, 出勤時刻) VALUES "
           "(1, 45, 7.5, '12', 'x'), (2, 2.5, 8, '7.75', NULL), (3, '30', '6.25', X'3435', '1e3'), "
           "(4, NULL, NULL, NULL, '-3')"_s);
    const QString sql = u"SELECT 休憩時間, 勤務時間, 氏名, 出勤時刻 FROM シフト表 ORDER BY ID"_s;
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(sql));
    TextRows rows(wp.db());
    ASSERT_TRUE(rows.Run(sql, {}));
    using Kind = TextRows::StoredKind;
    const QList<QList<Kind>> kinds{{Kind::Integer, Kind::Real, Kind::Text, Kind::Text},
                                   {Kind::Real, Kind::Real, Kind::Text, Kind::Null},
                                   {Kind::Integer, Kind::Real, Kind::Bytes, Kind::Text},
                                   {Kind::Null, Kind::Null, Kind::Null, Kind::Text}};
    int row = 0;
    while (rows.Next()) {
        ASSERT_TRUE(q.next());
        ASSERT_TRUE(rows.ReadsFile());
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << row + 1 << " column " << c);
            EXPECT_EQ(rows.Kind(c), kinds.at(row).at(c));
            // A Null is an empty value here, one typed by its column there.
            EXPECT_EQ(rows.Value(c).isNull(), q.isNull(c));
            if (!q.isNull(c)) {
                EXPECT_EQ(rows.Value(c), q.value(c));
            }
            EXPECT_EQ(rows.WholeNumber(c), q.value(c).toLongLong());
            EXPECT_DOUBLE_EQ(rows.Number(c), q.value(c).toDouble());
        }
        ++row;
    }
    EXPECT_EQ(row, 4);
    EXPECT_TRUE(rows.Done());
}

struct BoundCase {
    const char* name;
    QString condition;
    QVariantList values;
    QList<qint64> ids;
};

class TextRowsBoundTest : public TextRowsTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(TextRowsBoundTest, BoundValuesSelectTheirRows)
{
    const BoundCase& c = GetParam();
    const auto ids = ReadTextRows<qint64>(wp.db(), u"SELECT ID FROM シフト表 WHERE "_s + c.condition + u" ORDER BY ID"_s,
                                          c.values, [](const TextRows& r) { return r.Integer(0); });
    ASSERT_TRUE(ids) << ids.error.toStdString();
    EXPECT_EQ(*ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TextRowsBoundTest,
    ::testing::Values(BoundCase{"Whole", u"氏名ID = ?"_s, {7}, {1, 3}},
                      BoundCase{"LongWhole", u"ID > ?"_s, {qint64(1)}, {2, 3}},
                      BoundCase{"JapaneseText", u"氏名 = ?"_s, {u"山田　花子"_s}, {1}},
                      BoundCase{"TextBeyondTheBasicPlane", u"氏名 = ?"_s, {u"Ａｂｃ𠮷"_s}, {3}},
                      BoundCase{"Fraction", u"勤務時間 = ?"_s, {7.5}, {1}},
                      BoundCase{"TwoTexts", u"日付 >= ? AND 日付 <= ?"_s, {u"2024-05-02"_s, u"2024-05-31"_s}, {3}},
                      BoundCase{"Null", u"COALESCE(退勤時刻, ?) IS NULL"_s, {QVariant()}, {1}},
                      BoundCase{"NothingFound", u"氏名ID = ?"_s, {99}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextRowsTest, AMissingTableIsToldInJapanese)
{
    const auto ids = ReadTextRows<qint64>(wp.db(), u"SELECT ID FROM 無い表 WHERE ID = ?"_s, {1},
                                          [](const TextRows& r) { return r.Integer(0); });
    ASSERT_FALSE(ids);
    EXPECT_EQ(StorageCauseIn(ids.error), StorageCause::MissingTable) << ids.error.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(ids.error)) << ids.error.toStdString();
}

TEST_F(TextRowsTest, ValuesThatDoNotPairWithThePlaceholdersAreRefused)
{
    TextRows rows(wp.db());
    EXPECT_FALSE(rows.Run(u"SELECT ID FROM シフト表 WHERE ID = ? AND 氏名ID = ?"_s, {1}));
    EXPECT_FALSE(rows.Next());
}

// A file's read cut short by a damaged page fails as a whole.
TEST(TextRowsFile, AReadCutShortFails)
{
    test::FileWorkplace wp;
    QString values;
    for (int i = 1; i <= 3000; ++i)
        values += u"%1(%2, '2024-05-01', 1, 1, '%3', '09:00')"_s.arg(i == 1 ? u""_s : u","_s).arg(i).arg(
            QString(200, QLatin1Char('x')));
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻) VALUES "_s + values + u";"_s);
    const QString path = wp.path();
    const QString connection = wp.connection();
    QSqlDatabase::database(connection).close();
    ASSERT_GT(test::DamageTablePage(path, u"シフト表"_s), 0);
    ASSERT_TRUE(QSqlDatabase::database(connection).open());
    const auto names = ReadTextRows<QString>(wp.db(), u"SELECT 氏名 FROM シフト表 WHERE ID >= ?"_s, {1},
                                             [](const TextRows& r) { return r.Text(0); });
    EXPECT_FALSE(names);
    EXPECT_EQ(StorageCauseIn(names.error), StorageCause::Damaged) << names.error.toStdString();
}

}  // namespace
}  // namespace divez
