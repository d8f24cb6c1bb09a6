/*
 * Checks how an import file is taken apart and how the mapping from its columns to the program's
 * entries is stored. ParseTableText cuts the bytes into a heading and records, SplitImportLine
 * cuts a record at its tabs, and FieldAt fetches a field by the column number that a ColumnMapping
 * holds. Columns count from 1, and 0 stands for no column. The mapping tests write real files in
 * the user folder, and those for shifts share one file, so each writes its own content before
 * loading.
 */
#include "core/transfer/column_mapping.h"
#include "core/transfer/table_text.h"
#include "data/paths.h"

#include "support/fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The first line is expected in heading, the lines after it in records.
struct LineCase {
    const char* name;
    QByteArray bytes;
    QString heading;
    QStringList records;
};

class TableLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TableLinesTest, SplitsAtCrLfAndBareCr)
{
    const LineCase& c = GetParam();
    const TableText t = ParseTableText(c.bytes);
    EXPECT_EQ(t.heading, c.heading);
    EXPECT_EQ(t.records, c.records);
}

// CR LF and a bare CR end a line, while a bare LF stays in the text, so h, 1 and 2 parted by LF
// are one long heading. A line end at the very end adds no record, but an empty line before it
// does: "h", "1" and an empty line give the records "1" and "". In CP932 the bytes 81 60 become
// U+FF5E, not the wave dash U+301C that other Shift_JIS tables give.
INSTANTIATE_TEST_SUITE_P(
    Rows, TableLinesTest,
    ::testing::Values(
        LineCase{"Empty", QByteArray(), QString(), {}},
        LineCase{"HeadingOnly", "a\tb\r\n", u"a\tb"_s, {}},
        LineCase{"CrLf", "h\r\n1\r\n2\r\n", u"h"_s, {u"1"_s, u"2"_s}},
        LineCase{"LastLineWithoutEnd", "h\r\n1\r\n2", u"h"_s, {u"1"_s, u"2"_s}},
        LineCase{"BareCrEndsALine", "h\r1\r2\r", u"h"_s, {u"1"_s, u"2"_s}},
        LineCase{"BareLfDoesNot", "h\n1\n2\n", u"h\n1\n2\n"_s, {}},
        LineCase{"TrailingEmptyLineIsARecord", "h\r\n1\r\n\r\n", u"h"_s, {u"1"_s, u""_s}},
        LineCase{"EmptyLineInside", "h\r\n1\r\n\r\n2\r\n", u"h"_s, {u"1"_s, u""_s, u"2"_s}},
        LineCase{"Cp932", QByteArray("\x8e\x81\x96\xbc\r\n\x81\x60\r\n"), QString::fromUtf8("氏名"),
                 {QString(QChar(0xFF5E))}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    QString line;
    QStringList fields;
};

class SplitLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineTest, CutsAtEveryTabWithoutQuotingOrTrimming)
{
    const Result<QStringList> f = SplitImportLine(GetParam().line);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, GetParam().fields);
}

// A line with n tabs gives n + 1 fields, so even the empty line has one field, and a tab at the
// end adds an empty one.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitLineTest,
    ::testing::Values(SplitCase{"Empty", u""_s, {u""_s}}, SplitCase{"NoTab", u"abc"_s, {u"abc"_s}},
                      SplitCase{"TrailingTab", u"a\t"_s, {u"a"_s, u""_s}},
                      SplitCase{"TwoTabsInARow", u"a\t\tb"_s, {u"a"_s, u""_s, u"b"_s}},
                      SplitCase{"QuotesAndBlanksKept", u"\" a \"\t b"_s, {u"\" a \""_s, u" b"_s}},
                      SplitCase{"StarIsAField", u"*\t*"_s, {u"*"_s, u"*"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitImportLine, AcceptsAThousandFieldsAndRefusesMore)
{
    // 1000 fields are joined by 999 tabs; one more tab and x make 1001, and the whole line is
    // refused, not cut short.
    const QString thousand = QStringList(1000, QStringLiteral("x")).join(QLatin1Char('\t'));
    const Result<QStringList> ok = SplitImportLine(thousand);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 1000);
    EXPECT_FALSE(SplitImportLine(QString(thousand + QStringLiteral("\tx"))));
}

TEST(FieldAt, ColumnZeroAndBeyondTheLineAreEmpty)
{
    const QStringList f{QStringLiteral("a"), QStringLiteral("b")};
    // 0 is the column of an entry that is not mapped. Column 3 of a two-field line is empty as
    // well, so short lines need no check by the caller.
    EXPECT_EQ(FieldAt(f, 0), QString());
    EXPECT_EQ(FieldAt(f, 1), QStringLiteral("a"));
    EXPECT_EQ(FieldAt(f, 2), QStringLiteral("b"));
    EXPECT_EQ(FieldAt(f, 3), QString());
}

TEST(ColumnMappingFile, HeadingsWithCommaOrQuoteReadBack)
{
    // Seven entries for shifts, of which three are filled; the others keep their defaults and must
    // read back too.
    ColumnMapping m(MappingSize(MappingKind::Shift));
    m[0] = {QStringLiteral("日付, \"予定\""), 2};
    m[1] = {QStringLiteral("  担当 "), 3};
    // 1000 is the highest column that loads; 1001 is refused in a test below.
    m[6] = {QStringLiteral("休憩"), 1000};
    ASSERT_TRUE(SaveColumnMapping(MappingKind::Shift, m));
    const Result<ColumnMapping> back = LoadColumnMapping(MappingKind::Shift);
    ASSERT_TRUE(back) << back.error.toStdString();
    EXPECT_EQ(*back, m);
    QFile f(MappingFilePath(MappingKind::Shift));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An entry takes two lines: the heading as it is, with no quoting, then the column with a
    // blank on each side. This is why commas, quotes and outer blanks survive.
    EXPECT_TRUE(f.readAll().startsWith(EncodeCp932(QStringLiteral("日付, \"予定\"\r\n 2 \r\n"))));
}

TEST(ColumnMappingFile, ShortFileFailsAnImportButLoadsForEditing)
{
    QFile f(UserFile(MappingFileName(MappingKind::Shift)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two entries instead of seven, the second with a column that is not a number.
    f.write(EncodeCp932(QStringLiteral("日付\r\n 2 \r\n担当ID\r\n x \r\n")));
    f.close();
    // An import needs the complete mapping, so the file is refused. The loader for editing fills
    // the gaps instead: x becomes column 0, and the entries not in the file are blank.
    EXPECT_FALSE(LoadColumnMapping(MappingKind::Shift));
    const ColumnMapping m = LoadMappingForEditing(MappingKind::Shift);
    ASSERT_EQ(m.size(), 7);
    EXPECT_EQ(m[0], (MappingEntry{QStringLiteral("日付"), 2}));
    EXPECT_EQ(m[1], (MappingEntry{QStringLiteral("担当ID"), 0}));
    EXPECT_EQ(m[2], MappingEntry{});
}

TEST(ColumnMappingFile, ColumnAboveTheFieldLimitFailsAnImport)
{
    // All entries are valid except the one changed next, so the failure can only come from column
    // 1001. Saving accepts it; the check is made on loading.
    ColumnMapping m(MappingSize(MappingKind::Shift), MappingEntry{QStringLiteral("x"), 1});
    m[3].column = 1001;
    ASSERT_TRUE(SaveColumnMapping(MappingKind::Shift, m));
    EXPECT_FALSE(LoadColumnMapping(MappingKind::Shift));
}

TEST(ColumnMappingFile, DefaultsComeFromTheProgramFolderIntoTheUserFolder)
{
    const QString path = MappingFilePath(MappingKind::Attendance);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(UserFolder()));
    const Result<ColumnMapping> m = LoadColumnMapping(MappingKind::Attendance);
    ASSERT_TRUE(m);
    // The defaults for attendance leave out column 1: index 0 takes column 2 and index 11 column
    // 13.
    EXPECT_EQ((*m)[0], (MappingEntry{QStringLiteral("日付"), 2}));
    EXPECT_EQ((*m)[11], (MappingEntry{QStringLiteral("通勤"), 13}));
}

TEST(ColumnMappingFile, EmployeeDefaultTakesColumnKForEntryK)
{
    const ColumnMapping m = DefaultEmployeeMapping();
    ASSERT_EQ(m.size(), 36);
    // Index and column differ by one, as the list counts from 0 and columns from 1: index 22 holds
    // column 23.
    EXPECT_EQ(m[1], (MappingEntry{QStringLiteral("従業員氏名"), 2}));
    EXPECT_EQ(m[22], (MappingEntry{QStringLiteral("メールアドレス"), 23}));
    EXPECT_EQ(m[35], (MappingEntry{QStringLiteral("雇用保険料率"), 36}));
    // The number here counts entries from 1: entry 2 for shifts is 担当ID, which stands at index 1
    // in the short file above.
    EXPECT_EQ(MissingEntryMessage(MappingKind::Employee, 4), QStringLiteral("給料の項目が設定されていません。"));
    EXPECT_EQ(MissingEntryMessage(MappingKind::Shift, 2), QStringLiteral("担当IDの項目が設定されていません。"));
}

}  // namespace
}  // namespace divez
