/*
 * Checks the printed pay slip against fixed input. The helpers supply a pay record, attendance
 * rows and a style, which every test passes to PrintPaySlip. Two tests draw on a RecordingCanvas
 * and look texts up by page and height; the third draws into a PDF file and checks its size alone.
 */
#include "core/payroll/pay_slip_print.h"

#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

// The amounts agree with each other: (17.5 - 1.5) h × 1,000 = 16,000, 1.5 h × 1,250 = 1,875, and
// with 1,000 commuting and 500 adjustment the net is 19,375. PrintsTheStoredFigures expects these
// as texts.
PayHistoryRow Row()
{
    PayHistoryRow r;
    r.name = QStringLiteral("山田");
    r.from = QDate(2026, 4, 1);
    r.to = QDate(2026, 4, 30);
    r.daysWorked = 2;
    r.workHours = 17.5;
    r.overtimeHours = 1.5;
    r.hourlyRate = 1000;
    r.overtimeRate = 1250;
    r.earlyRate = 1000;
    r.nightRate = 1250;
    r.basePay = 16000;
    r.overtimePay = 1875;
    r.commuting = 1000;
    r.adjustment = 500;
    r.net = 19375;
    return r;
}

// Dates wrap after 30 rows, so the 31st row is 1 April again and none leaves the pay period. The
// first row alone has a marked start and no break; the 8 hours are fixed, not worked out from the
// times.
QList<SlipAttendanceRow> Attendance(int n)
{
    QList<SlipAttendanceRow> rows;
    for (int i = 0; i < n; ++i) {
        SlipAttendanceRow a;
        a.date = QDate(2026, 4, 1).addDays(i % 30);
        a.start = i == 0 ? QStringLiteral("e01:30") : QStringLiteral("09:00");
        a.end = QStringLiteral("17:00");
        a.breakMinutes = i == 0 ? 0 : 60;
        a.workHours = 8;
        rows << a;
    }
    return rows;
}

// Heights match within 1e-9, so a text that moves on the slip is no longer found here. An empty
// list means no text at that height.
QStringList TextsAt(const RecordingCanvas& canvas, int page, double y)
{
    QStringList texts;
    for (const PrintOp& op : canvas.OpsOnPage(page)) {
        if (op.kind == PrintOp::Kind::Text && qAbs(op.y1 - y) < 1e-9)
            texts << op.text;
    }
    return texts;
}

PaySlipStyle Style()
{
    return {QStringLiteral("カフェ"), QStringLiteral("ＭＳ ゴシック"), 63};
}

struct SlipPageCase {
    const char* name;
    int rows;
    int pages;
};

void PrintTo(const SlipPageCase& c, std::ostream* os) { *os << c.name; }

class PaySlipPagesTest : public ::testing::TestWithParam<SlipPageCase> {};

TEST_P(PaySlipPagesTest, ThirtyOneRowsAPageAndNoEmptyPage)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintPaySlip(canvas, Row(), Attendance(GetParam().rows), Style()).ok);
    EXPECT_EQ(canvas.Pages().size(), GetParam().pages);
    if (GetParam().pages == 2) {
        // The continuation page holds the table only.
        EXPECT_TRUE(TextsAt(canvas, 2, 20).isEmpty());
        EXPECT_TRUE(TextsAt(canvas, 2, 112).contains(QStringLiteral("日付")));
        // With 32 rows one is left over, and its break of 60 is printed, so it counts among the
        // eight.
        EXPECT_EQ(TextsAt(canvas, 2, 120).size(), 8);  // date, times, break, four hours
    }
}

const SlipPageCase kSlipPageCases[] = {
    {"NoAttendance", 0, 1},
    {"ThirtyOneRows", 31, 1},
    {"ThirtyTwoRows", 32, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, PaySlipPagesTest, ::testing::ValuesIn(kSlipPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaySlipPrintTest, PrintsTheStoredFigures)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintPaySlip(canvas, Row(), Attendance(2), Style()).ok);
    EXPECT_TRUE(TextsAt(canvas, 1, 20).contains(QStringLiteral("給料明細")));
    EXPECT_TRUE(TextsAt(canvas, 1, 25).contains(QStringLiteral("カフェ")));
    EXPECT_TRUE(TextsAt(canvas, 1, 32).contains(QStringLiteral("山田　　　殿")));
    EXPECT_TRUE(TextsAt(canvas, 1, 40).contains(QStringLiteral("(勤務日数　2　日)")));
    EXPECT_TRUE(TextsAt(canvas, 1, 45).contains(QStringLiteral("1,250")));
    EXPECT_TRUE(TextsAt(canvas, 1, 55).contains(QStringLiteral("17.5")));
    EXPECT_TRUE(TextsAt(canvas, 1, 55).contains(QStringLiteral("16,000")));
    EXPECT_TRUE(TextsAt(canvas, 1, 90).contains(QStringLiteral("17,875")));  // taxable: no commuting, no adjustment
    EXPECT_TRUE(TextsAt(canvas, 1, 97).contains(QStringLiteral("19,375")));
    const QStringList first = TextsAt(canvas, 1, 120);
    // QStringList::contains compares whole entries: "e01:30" would not pass for "01:30", nor does
    // "8.00" count as "0" below.
    EXPECT_TRUE(first.contains(QStringLiteral("01:30")));  // the after-midnight marker is not printed
    EXPECT_TRUE(first.contains(QStringLiteral("8.00")));
    EXPECT_FALSE(first.contains(QStringLiteral("0")));     // a break of 0 prints nothing
    EXPECT_TRUE(TextsAt(canvas, 1, 125).contains(QStringLiteral("60")));
}

TEST(PaySlipPrintTest, RendersAsPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    {
        // The canvas goes out of scope before the size is read, since a PDF is complete only once
        // its writer has closed it.
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        ASSERT_TRUE(PrintPaySlip(*canvas, Row(), Attendance(5), Style()).ok);
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    // Pictures are made on request only, and the exit code is ignored, so a missing pdftoppm fails
    // nothing.
    if (!shots.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                        pdf, shots + QStringLiteral("/pay_slip")});
}

}  // namespace
}  // namespace divez
