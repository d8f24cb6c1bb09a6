// A statement sent to a server with its values written in by the driver:
// each placeholder outside quotes takes its value as the driver writes a
// literal (quotes doubled), placeholders inside quoted text stay, and a
// count that does not pair up is refused rather than guessed.
#include "data/query_rows.h"
#include "data/like_pattern.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct WrittenCase {
    const char* label;
    const char* sql;
    QVariantList values;
    const char* written;  // nullptr: refused
};

void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.label; }

class ValuesWrittenTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(ValuesWrittenTest, WritesEachPlaceholderOutsideQuotes)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QString written = WithValuesWritten(db.driver(), QString::fromUtf8(GetParam().sql), GetParam().values);
        if (GetParam().written) {
            EXPECT_EQ(written, QString::fromUtf8(GetParam().written));
        } else {
            EXPECT_TRUE(written.isNull()) << written.toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ValuesWrittenTest,
    ::testing::Values(
        WrittenCase{"DatesAndNumbers", "SELECT * FROM シフト表 WHERE 日付 >= ? AND 氏名ID = ? LIMIT ?",
                    {QStringLiteral("2026-06-01"), 7, 200},
                    "SELECT * FROM シフト表 WHERE 日付 >= '2026-06-01' AND 氏名ID = 7 LIMIT 200"},
        WrittenCase{"QuoteInAValueIsDoubled", "SELECT 1 WHERE 氏名 = ?", {QStringLiteral("O'Neil")},
                    "SELECT 1 WHERE 氏名 = 'O''Neil'"},
        WrittenCase{"PlaceholderInQuotesStays", "SELECT '?' WHERE 出勤時刻 <> '0?' AND 氏名 = ?",
                    {QStringLiteral("佐藤")}, "SELECT '?' WHERE 出勤時刻 <> '0?' AND 氏名 = '佐藤'"},
        WrittenCase{"LikeEscapeClause", "SELECT 1 WHERE 氏名 LIKE ? ESCAPE '\\' AND 氏名ID = ?",
                    {QStringLiteral("%山\\_%"), 3}, "SELECT 1 WHERE 氏名 LIKE '%山\\_%' ESCAPE '\\' AND 氏名ID = 3"},
        WrittenCase{"NullValue", "SELECT 1 WHERE 担当ID IS ?", {QVariant()}, "SELECT 1 WHERE 担当ID IS NULL"},
        WrittenCase{"TooFewValues", "SELECT 1 WHERE a = ? AND b = ?", {1}, nullptr},
        WrittenCase{"TooManyValues", "SELECT 1 WHERE a = ?", {1, 2}, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
