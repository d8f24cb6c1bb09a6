/*
 * Checks the printed payment schedule: its page breaks, the places of its texts, its totals and
 * its title. Data builds a schedule of any length from Row, DrawPaymentSchedule draws it, and the
 * test itself then ends the document. Most checks filter the recorded texts of one page with
 * TextsOn and pick one out with FindText; the last test goes through a real PDF and reads it back
 * with pdftotext.
 */
#include "core/payroll/payment_schedule_print.h"

#include "core/printing/print_canvas.h"

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// All rows carry the same pay, so a total is the row count times one row's figure; only the id and
// the name differ. The duty has four digits so that its thousands separator shows in print.
PaymentScheduleRow Row(int i)
{
    PaymentScheduleRow r;
    r.employeeId = i;
    r.name = u"従業員%1"_s.arg(i);
    r.dutyId = 1024;
    PayHistoryRow p;
    p.basePay = 100000;
    p.overtimePay = 1000;
    p.nightPay = 250;
    p.commuting = 3000;
    p.pension = 500;
    p.socialInsurance = 400;
    p.incomeTax = 300;
    p.residentTax = 200;
    p.net = NetPay(p);
    r.pay = p;
    return r;
}

PaymentSchedulePrintData Data(int rows)
{
    PaymentSchedulePrintData d;
    d.title = PaymentScheduleTitle(false, QString(), QDate(2026, 5, 1), QDate(2026, 5, 31));
    d.fontName = u"ＭＳ ゴシック"_s;
    for (int i = 1; i <= rows; ++i)
        d.rows << Row(i);
    return d;
}

QList<PrintOp> TextsOn(const RecordingCanvas& c, int page)
{
    QList<PrintOp> texts;
    for (const PrintOp& op : c.OpsOnPage(page))
        if (op.kind == PrintOp::Kind::Text)
            texts << op;
    return texts;
}

// Returns the first match as a pointer into ops, so the caller must keep that list alive and
// unchanged; a temporary list would leave it dangling. No match gives nullptr, which is why
// callers assert before reading a position.
const PrintOp* FindText(const QList<PrintOp>& ops, const QString& text)
{
    for (const PrintOp& op : ops)
        if (op.text == text)
            return &op;
    return nullptr;
}

struct PageCase {
    const char* name;
    int rows;
    int pages;
    int linesOnLastPage;
};

class PaymentSchedulePages : public ::testing::TestWithParam<PageCase> {};

// Fifteen lines a page; the totals line always shares a page with a head
// and never starts one of its own.
TEST_P(PaymentSchedulePages, TotalsNeverStandAlone)
{
    const PageCase& c = GetParam();
    RecordingCanvas canvas;
    DrawPaymentSchedule(canvas, Data(c.rows));
    ASSERT_TRUE(canvas.EndDoc());
    // Stops the test on a wrong count, because the checks below read the page numbered c.pages.
    ASSERT_EQ(canvas.Pages().size(), c.pages);
    EXPECT_EQ(canvas.Pages().last().orientation, QPageLayout::Landscape);
    const QList<PrintOp> last = TextsOn(canvas, c.pages);
    ASSERT_NE(FindText(last, u"従業員氏名"_s), nullptr);
    const PrintOp* total = FindText(last, u"合計"_s);
    ASSERT_NE(total, nullptr);
    EXPECT_DOUBLE_EQ(total->x1, 25);
    // The same height is expected for 0, 1 and 15 lines: the totals keep a fixed place and do not
    // follow the last employee.
    EXPECT_DOUBLE_EQ(total->y1, 180);
    int lines = 0;
    // Each match adds 1. The column head starts with the same characters as the employee names, so
    // it has to be excluded.
    for (const PrintOp& op : last)
        lines += op.text.startsWith(u"従業員"_s) && op.text != u"従業員氏名"_s;
    EXPECT_EQ(lines, c.linesOnLastPage);
}

INSTANTIATE_TEST_SUITE_P(Rows, PaymentSchedulePages,
                         ::testing::Values(PageCase{"One", 1, 1, 1}, PageCase{"FullPage", 15, 1, 15},
                                           PageCase{"OneOver", 16, 2, 1}, PageCase{"TwoFullPages", 30, 2, 15},
                                           PageCase{"Empty", 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentSchedulePrint, LinePlacesAndTotals)
{
    RecordingCanvas canvas;
    DrawPaymentSchedule(canvas, Data(2));
    ASSERT_TRUE(canvas.EndDoc());
    const QList<PrintOp> texts = TextsOn(canvas, 1);
    const PrintOp* title = FindText(texts, u"　2026/05/01 ～ 2026/05/31　給料支払予定明細表"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->x1, 55);
    EXPECT_DOUBLE_EQ(title->y1, 10);
    const PrintOp* second = FindText(texts, u"従業員2"_s);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->y1, 40);
    // Values end where "基本給" placed at the anchor would end.
    const PrintOp* base = FindText(texts, u"100,000"_s);
    ASSERT_NE(base, nullptr);
    EXPECT_NEAR(base->x2, 56 + canvas.TextWidth(u"基本給"_s), 1e-6);
    EXPECT_NE(FindText(texts, u"1,024"_s), nullptr);        // the duty through #,##0
    EXPECT_NE(FindText(texts, u"202,500"_s), nullptr);      // base pay total
    EXPECT_NE(FindText(texts, u"2,500"_s), nullptr);        // allowances total
    const PaymentScheduleTotals t = TotalsOf(Data(2).rows);
    // Two rows of 100,000 + 1,000 + 250 make 202,500; the commuting of 3,000 a row is not in it.
    EXPECT_EQ(t.taxable, 202500);
    EXPECT_EQ(t.net, 2 * Row(1).pay->net);
    EXPECT_EQ(GroupedYen(-1234567), u"-1,234,567"_s);
    EXPECT_EQ(GroupedYen(0), u"0"_s);
    // A period of one day still prints both dates.
    EXPECT_EQ(PaymentScheduleTitle(true, u"≪　ホール　≫"_s, QDate(2026, 5, 1), QDate(2026, 5, 1)),
              u"≪　ホール　≫　2026/05/01 ～ 2026/05/01　給料支払予定明細表"_s);
}

// The list through the PDF back end: two pages, the text readable back.
TEST(PaymentSchedulePrint, PdfReadsBack)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"schedule.pdf"_s);
    {
        // The writer is declared first so that it outlives the canvas that points to it. Both are
        // gone at the end of the block, which closes the file before pdftotext opens it.
        QPdfWriter writer(pdf);
        PainterCanvas canvas(&writer);
        DrawPaymentSchedule(canvas, Data(16));
        ASSERT_TRUE(canvas.EndDoc());
    }
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // This is false when pdftotext cannot be started, so the test needs that program installed.
    ASSERT_TRUE(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(u"給料支払予定明細表"_s));
    EXPECT_TRUE(text.contains(u"従業員16"_s));
    EXPECT_EQ(text.count(u"合計"_s), 1);
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    EXPECT_EQ(text.count(QChar(u'\f')), 2);
    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    // QFile::copy does not overwrite, so a copy from an earlier run stays as it is.
    if (!shots.isEmpty())
        QFile::copy(pdf, shots + u"/payment_schedule.pdf"_s);
}

}  // namespace
}  // namespace divez
