// The weekday shift table is laid out on A4 landscape and printed on A4
// whatever paper the chosen printer has as its own.
#include "calendars/weekday_table_print.h"
#include "core/printing/print_canvas.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

TEST(WeekdayPrintPaper, APrinterWithLetterPaperStillGetsA4)
{
    WeekdayPrintData d;
    d.title = u"　曜日別シフト勤務予定表"_s;
    d.dateLine = u"DATE : 2026/12/17   10:00:00"_s;
    d.fontName = u"ＭＳ ゴシック"_s;
    d.lines[5] << u" 09:00 - 17:00  花子"_s;
    d.totals.append({1, u"花子"_s, HourSums{5, 40, 0, 0, 0}});
    for (const QPageSize::PageSizeId own : {QPageSize::Letter, QPageSize::A4, QPageSize::Legal}) {
        RecordingCanvas c;
        // As a print job opens: on the printer's own paper.
        c.SetPageSize(QPageSize(own));
        DrawWeekdayTable(c, d);
        ASSERT_TRUE(c.EndDoc());
        ASSERT_EQ(c.Pages().size(), 1);
        EXPECT_EQ(c.Pages()[0].size.id(), QPageSize::A4) << QPageSize(own).name().toStdString();
        EXPECT_EQ(c.Pages()[0].orientation, QPageLayout::Landscape);
        // Everything drawn lies on the sheet.
        const QSizeF sheet = c.Pages()[0].SizeMm();
        for (const PrintOp& op : c.Ops()) {
            EXPECT_LE(std::max(op.x1, op.x2), sheet.width()) << op.text.toStdString();
            EXPECT_LE(std::max(op.y1, op.y2), sheet.height()) << op.text.toStdString();
        }
    }
}

}  // namespace
}  // namespace divez
