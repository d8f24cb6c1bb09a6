// The withholding tables are checked when they are loaded: a damaged file
// is refused with its name and the line at fault, never used.

#include "tax_table_files.h"

#include "core/payroll/bonus_tax.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/withholding.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::TableFolder;
using test::WithField;

using Change = void (*)(QStringList&);

// One way to damage one file, with the line and the reason the loader has to report. The other two
// files in the folder stay whole.
struct BrokenTableCase {
    const char* name;
    const QString& file;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each works on
    // the lines alone.
    Change change;
    int wantLine;
    const char* wantReason;  // a part of the message that says what is wrong
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure in
// place of the raw bytes of the struct.
void PrintTo(const BrokenTableCase& c, std::ostream* os) { *os << c.name; }

const BrokenTableCase kBrokenTables[] = {
    {"MonthlyCutToFortyBrackets", kMonthlyTaxTableFileName, test::CutToFortyBrackets, 40,
     "最後の行の未満が2,147,483,647円ではありません"},
    {"MonthlyTwoLinesSwapped", kMonthlyTaxTableFileName, [](QStringList& l) { l.swapItemsAt(9, 10); }, 10,
     "前の行の未満"},
    {"MonthlyLineLost", kMonthlyTaxTableFileName, [](QStringList& l) { l.removeAt(49); }, 50,
     "以上（203,000円）が前の行の未満（201,000円）と続いていません"},
    {"MonthlyFirstBracketLost", kMonthlyTaxTableFileName, [](QStringList& l) { l.removeFirst(); }, 1,
     "最初の行の以上が0円ではありません"},
    {"MonthlyEmptyCell", kMonthlyTaxTableFileName, [](QStringList& l) { l[99] = WithField(l[99], 5, {}); }, 100,
     "「甲欄（扶養親族等2人）」の欄が空です。"},
    {"MonthlyMissingSecondaryCell", kMonthlyTaxTableFileName,
     [](QStringList& l) { l[29] = l[29].section(u'\t', 0, 10); }, 30, "「乙欄」の欄が空です。"},
    {"MonthlyCellNotANumber", kMonthlyTaxTableFileName,
     [](QStringList& l) { l[6] = WithField(l[6], 11, QStringLiteral("三千")); }, 7, "「乙欄」の欄が数値ではありません（三千）"},
    {"MonthlyNegativeAmount", kMonthlyTaxTableFileName, [](QStringList& l) { l[20] = WithField(l[20], 3, QStringLiteral("-10")); },
     21, "負の値"},
    {"MonthlyEmptyBracket", kMonthlyTaxTableFileName,
     [](QStringList& l) { l[29] = WithField(l[29], 2, l[29].section(u'\t', 1, 1)); }, 30, "より大きくありません"},
    {"MonthlyTopRatesLost", kMonthlyTaxTableFileName, [](QStringList& l) { l.last() = l.last().section(u'\t', 0, 11); },
     241, "最後の行に甲欄と乙欄の税率がありません"},
    {"MonthlyTopEndsEarly", kMonthlyTaxTableFileName,
     [](QStringList& l) { l.last() = WithField(l.last(), 2, QStringLiteral("5000000")); }, 241, "表の終わりが欠けています"},
    {"BonusPrimaryCutToTenRows", kPrimaryBonusRateFileName, [](QStringList& l) { l = l.mid(0, 10); }, 10,
     "最後の行の扶養親族等0人の未満が2147483千円ではありません"},
    {"BonusPrimaryTwoLinesSwapped", kPrimaryBonusRateFileName, [](QStringList& l) { l.swapItemsAt(4, 5); }, 5,
     "前の行の未満"},
    {"BonusPrimaryLineLost", kPrimaryBonusRateFileName, [](QStringList& l) { l.removeAt(7); }, 8, "前の行の未満"},
    {"BonusPrimaryEmptyCell", kPrimaryBonusRateFileName, [](QStringList& l) { l[2] = WithField(l[2], 6, {}); }, 3,
     "「扶養親族等2人の未満」の欄が空です。"},
    {"BonusSecondaryCutToFourRows", kSecondaryBonusRateFileName, [](QStringList& l) { l = l.mid(0, 4); }, 4,
     "表の終わりが欠けています"},
    {"BonusSecondaryRateNotANumber", kSecondaryBonusRateFileName,
     [](QStringList& l) { l[1] = WithField(l[1], 0, QStringLiteral("x")); }, 2, "「率」の欄が数値ではありません（x）"},
    {"BonusSecondaryFirstRowLost", kSecondaryBonusRateFileName, [](QStringList& l) { l.removeFirst(); }, 1,
     "最初の行の以上が0ではありません"},
};

class BrokenTableTest : public ::testing::TestWithParam<BrokenTableCase> {};

TEST_P(BrokenTableTest, IsRefusedWithFileAndLine)
{
    const BrokenTableCase& c = GetParam();
    const TableFolder folder(c.file, c.change);
    // Without this a folder that could not be written would also make the load fail, and the case
    // would be about a missing file instead of a damaged one.
    ASSERT_TRUE(folder.Ok());
    DbResult r;
    bool unchanged = false;
    // The monthly file has its own loader, while both bonus files are read by one call into one
    // table. Either way the table starts empty and has to be empty after the refusal, so no rows
    // read before the bad line may leak out.
    if (c.file == kMonthlyTaxTableFileName) {
        MonthlyTaxTable table;
        r = LoadMonthlyTaxTable(folder.Path(), table);
        unchanged = table.IsEmpty();
    } else {
        BonusRateTable table;
        r = LoadBonusRateTables(folder.Path(), table);
        unchanged = table.PrimaryRows().isEmpty() && table.SecondaryRows().isEmpty();
    }
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(unchanged);
    // Name and line are checked as one piece of text, so a number elsewhere in the message cannot
    // satisfy the check.
    const QString fileAndLine = QStringLiteral("（%1）の%2行目に誤りがあります。").arg(c.file).arg(c.wantLine);
    EXPECT_TRUE(r.error.contains(fileAndLine)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.wantReason))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QDir(folder.Path()).filePath(c.file))) << r.error.toStdString();
}

// GoogleTest requires test names to be unique and made of letters, digits or underscores, which
// limits what `name` may hold.
INSTANTIATE_TEST_SUITE_P(Files, BrokenTableTest, ::testing::ValuesIn(kBrokenTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundTableTest, ShippedTablesAreAccepted)
{
    // With no file named as damaged, the three tables are decoded and written back unchanged. The
    // counts below guard against a load that succeeds but loses rows; 241 is also the line the
    // top-row cases expect.
    const TableFolder folder;
    ASSERT_TRUE(folder.Ok());
    MonthlyTaxTable monthly;
    const DbResult m = LoadMonthlyTaxTable(folder.Path(), monthly);
    EXPECT_TRUE(m.ok) << m.error.toStdString();
    EXPECT_EQ(monthly.Rows().size(), 241);
    BonusRateTable bonus;
    const DbResult b = LoadBonusRateTables(folder.Path(), bonus);
    EXPECT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(bonus.PrimaryRows().size(), 21);
    EXPECT_EQ(bonus.SecondaryRows().size(), 5);
}

// What the format has always allowed stays allowed: a line of column titles
// first, blank lines, an old table without rate fields that reaches the top.
TEST(SoundTableTest, HeadingBlankLinesAndOldTablesAreAccepted)
{
    // The heading is added first, so index 100 puts the blank line after the 99th bracket, in the
    // middle of the table. Neither line may count as a break between brackets.
    const TableFolder withHeading(kMonthlyTaxTableFileName, [](QStringList& l) {
        l.prepend(QStringLiteral("区分\t以上\t未満\t0人\t1人\t2人\t3人\t4人\t5人\t6人\t7人\t乙欄\t甲欄率\t乙欄率"));
        l.insert(100, QString());
        l.append(QString());
    });
    MonthlyTaxTable table;
    const DbResult r = LoadMonthlyTaxTable(withHeading.Path(), table);
    EXPECT_TRUE(r.ok) << r.error.toStdString();

    // Replaces the whole file with three adjoining brackets that stop after the 乙欄 field. 88,000
    // is written once with a comma and once without, and both must read as the same bound for the
    // rows to join.
    const TableFolder old(kMonthlyTaxTableFileName, [](QStringList& l) {
        l = QStringList{QStringLiteral("\t0\t88,000\t0\t0\t0\t0\t0\t0\t0\t0\t0"),
                        QStringLiteral("\t88000\t1011000\t130\t0\t0\t0\t0\t0\t0\t0\t3200"),
                        QStringLiteral("\t1011000\t2147483647\t200000\t190000\t180000\t170000\t160000\t150000\t140000\t"
                                       "130000\t400000")};
    });
    MonthlyTaxTable oldTable;
    const DbResult o = LoadMonthlyTaxTable(old.Path(), oldTable);
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_FALSE(oldTable.HasRates());
    EXPECT_EQ(oldTable.Rows().size(), 3);
}

// A table that was in force stays so when a damaged file is read in its place.
TEST(SoundTableTest, RefusedFileKeepsTheTableLoadedBefore)
{
    const TableFolder sound;
    MonthlyTaxTable table;
    ASSERT_TRUE(LoadMonthlyTaxTable(sound.Path(), table).ok);
    const TableFolder cut(kMonthlyTaxTableFileName, test::CutToFortyBrackets);
    // Loads into the table that is already filled; a loader that cleared it before checking would
    // leave it empty or cut to 40 rows.
    EXPECT_FALSE(LoadMonthlyTaxTable(cut.Path(), table).ok);
    EXPECT_EQ(table.Rows().size(), 241);
    WithholdingRequest request;
    // The first 40 brackets end below 201,000, so 300,000 is found only if the complete table is
    // still in force.
    request.taxable = 300000;
    EXPECT_TRUE(MonthlyWithholding(table, request).Found());
}

// Opened again and again, a table is what its file holds at each opening:
// a file changed in place (to the same length) gives its new amounts, a
// damaged one is refused, the sound one read again gives the first amounts.
TEST(SoundTableTest, EveryLoadReadsTheFileAsItIsThen)
{
    // Gives the amount for no dependants in the row that holds 106,000, or -1 when there is no
    // such row. That row must be the second line of the file, since lines[1] is the one edited
    // below.
    const auto taxAt = [](const MonthlyTaxTable& table) {
        const MonthlyTaxRow* row = table.Find(106000);
        return row ? row->primaryMicros[0] : -1;
    };
    const TableFolder sound;
    MonthlyTaxTable first;
    ASSERT_TRUE(LoadMonthlyTaxTable(sound.Path(), first).ok);
    const qint64 shipped = taxAt(first);
    // Rules out -1 and 0, with which the comparisons below would prove nothing.
    ASSERT_GT(shipped, 0);

    QStringList lines = test::ShippedTableLines(kMonthlyTaxTableFileName);
    ASSERT_GT(lines.size(), 2);
    const QString amount = lines[1].section(u'\t', 3, 3);
    QString other = amount;
    // Changes the first digit only, to 9 or, if it is 9 already, to 8. The amount is then certain
    // to differ while staying a number of the same length, as 170 becomes 970, so a check by file
    // size would miss it.
    other[0] = other[0] == u'9' ? u'8' : u'9';
    lines[1] = WithField(lines[1], 3, other);
    // Overwrites the file in the folder that was loaded a moment ago, so the path stays the same
    // too.
    ASSERT_TRUE(test::WriteTableFile(sound.Path(), kMonthlyTaxTableFileName, lines));
    MonthlyTaxTable changed;
    ASSERT_TRUE(LoadMonthlyTaxTable(sound.Path(), changed).ok);
    EXPECT_NE(taxAt(changed), shipped);
    // Parses the bytes now on disk without going through the loader, which shows that the new
    // amount is the one in the file and not merely a different one.
    EXPECT_EQ(taxAt(changed), taxAt(MonthlyTaxTable::FromFileBytes([&] {
                  QFile file(QDir(sound.Path()).filePath(kMonthlyTaxTableFileName));
                  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
              }())));

    const TableFolder cut(kMonthlyTaxTableFileName, test::CutToFortyBrackets);
    MonthlyTaxTable refused;
    EXPECT_FALSE(LoadMonthlyTaxTable(cut.Path(), refused).ok);
    EXPECT_TRUE(refused.IsEmpty());

    // A new folder with the shipped lines, because the first one now holds the edited file.
    const TableFolder again;
    MonthlyTaxTable reread;
    ASSERT_TRUE(LoadMonthlyTaxTable(again.Path(), reread).ok);
    EXPECT_EQ(taxAt(reread), shipped);
    EXPECT_EQ(reread.Rows().size(), first.Rows().size());
}

}  // namespace
}  // namespace divez
