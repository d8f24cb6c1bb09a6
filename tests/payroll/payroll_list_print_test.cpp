/*
 * Checks the printed payroll list at three levels. A recording canvas keeps the draw operations,
 * so texts can be looked up by page and height; a PDF canvas shows that the same print call leaves
 * a real file; and a temporary workplace feeds the reader that collects the rows from the
 * database. The heights in the tests hang together: the first row has its bank line at 26 and its
 * figures at 30, the next row stands 10 lower, and the totals are at 180.
 */
#include "core/payroll/payroll_list_print.h"

#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

const PayPeriod kMay{QDate(2026, 5, 1), QDate(2026, 5, 31)};

// The net agrees with the other figures: 200,000 + 10,000 + 5,000 + 12,000 - 15,000 - 3,000 -
// 4,000 - 500 = 204,500. Even indexes carry bank data, so the first row has a bank line and the
// second has none.
QList<PayrollListRow> Rows(int n)
{
    QList<PayrollListRow> rows;
    for (int i = 0; i < n; ++i) {
        PayrollListRow r;
        r.name = QStringLiteral("従業員%1").arg(i + 1);
        r.basePay = 200000;
        r.overtimePay = 10000;
        r.nightPay = 5000;
        r.commuting = 12000;
        r.pension = 15000;
        r.socialInsurance = 3000;
        r.incomeTax = 4000;
        r.adjustment = -500;
        r.net = 204500;
        if (i % 2 == 0) {
            r.bankName = QStringLiteral("みどり銀行");
            r.branch = QStringLiteral("本店");
            r.accountType = QStringLiteral("普通");
            r.accountNumber = QStringLiteral("1234567");
            r.accountHolder = QStringLiteral("ジュウギョウイン");
        }
        rows << r;
    }
    return rows;
}

QStringList TextsAt(const RecordingCanvas& canvas, int page, double y)
{
    QStringList texts;
    for (const PrintOp& op : canvas.OpsOnPage(page)) {
        // Heights are doubles, hence the tolerance instead of a plain comparison.
        if (op.kind == PrintOp::Kind::Text && qAbs(op.y1 - y) < 1e-9)
            texts << op.text;
    }
    return texts;
}

struct PageCase {
    const char* name;
    int rows;
    int pages;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PayrollListPagesTest : public ::testing::TestWithParam<PageCase> {};

// With a step of 10, fifteen rows reach from 30 to 170 and leave 180 for the totals. Thirty rows
// must therefore end on page 2, without a third page that holds nothing.
TEST_P(PayrollListPagesTest, FifteenRowsAPageAndNoEmptyPage)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintPayrollList(canvas, kMay, Rows(GetParam().rows), QStringLiteral("ＭＳ ゴシック")).ok);
    EXPECT_EQ(canvas.Pages().size(), GetParam().pages);
    EXPECT_EQ(canvas.Pages().first().orientation, QPageLayout::Landscape);
    // The totals are on the last page only.
    EXPECT_TRUE(TextsAt(canvas, GetParam().pages, 180).contains(QStringLiteral("合計")));
    if (GetParam().pages > 1) {
        EXPECT_TRUE(TextsAt(canvas, 1, 180).isEmpty());
    }
}

const PageCase kPageCases[] = {
    {"OneRow", 1, 1},
    {"FifteenRows", 15, 1},
    {"SixteenRows", 16, 2},
    {"ThirtyRows", 30, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, PayrollListPagesTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row is taxable at 200,000 + 10,000 + 5,000 = 215,000, so two rows total 430,000.
TEST(PayrollListPrintTest, RowAndTotalsFigures)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintPayrollList(canvas, kMay, Rows(2), QStringLiteral("ＭＳ ゴシック")).ok);
    const QStringList first = TextsAt(canvas, 1, 30);
    EXPECT_TRUE(first.contains(QStringLiteral("従業員1")));
    EXPECT_TRUE(first.contains(QStringLiteral("215,000")));  // 課税対象額
    EXPECT_TRUE(first.contains(QStringLiteral("15,000")));   // 諸手当
    EXPECT_TRUE(first.contains(QStringLiteral("-500")));
    EXPECT_TRUE(TextsAt(canvas, 1, 26).contains(QStringLiteral("みどり銀行")));
    EXPECT_TRUE(TextsAt(canvas, 1, 36).isEmpty());  // no bank line for the second row (y 36)
    EXPECT_TRUE(TextsAt(canvas, 1, 180).contains(QStringLiteral("430,000")));
    EXPECT_TRUE(TextsAt(canvas, 1, 10).contains(QStringLiteral("2026/05/01 ～ 2026/05/31　給料支払明細")));
}

TEST(PayrollListPrintTest, RendersAsPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    {
        // The canvas is destroyed at the end of this block, before the size of the file is read.
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        ASSERT_TRUE(PrintPayrollList(*canvas, kMay, Rows(3), QStringLiteral("ＭＳ ゴシック")).ok);
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!shots.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                        pdf, shots + QStringLiteral("/payroll_list")});
}

// Two of the four history rows fall away: ID 3 belongs to employee 9, who has no row in 従業員情報, and
// ID 4 ends on the 15th instead of the 31st. The others come back with a before b, although b was
// inserted first.
TEST(PayrollListPrintTest, ReadsRowsOfDeletedEmployeesNot)
{
    test::TempWorkplace w;
    w.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 銀行名) VALUES (2, 'b', NULL), (1, 'a', 'x');"
                         "INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 基本給) VALUES "
                         "(1, 2, 'b', '2026-05-01', '2026-05-31', 1), (2, 1, 'a', '2026-05-01', '2026-05-31', 2),"
                         "(3, 9, 'z', '2026-05-01', '2026-05-31', 3), (4, 1, 'a', '2026-05-01', '2026-05-15', 4)"));
    QList<PayrollListRow> rows;
    ASSERT_TRUE(ReadPayrollListRows(w.db(), kMay, rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, QStringLiteral("a"));
    EXPECT_FALSE(rows[1].bankName.has_value());
}

}  // namespace
}  // namespace divez
