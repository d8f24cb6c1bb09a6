/*
 * Lays out the printed work-record table row by row. DrawWorkRecordTable sets the paper and passes
 * the entries in order to one TablePrinter, whose vertical position and last date decide where a
 * page or a new day begins, so entries must arrive grouped by day. Bar ends go from time texts to
 * minutes on the business-day axis, then to whole millimetres.
 */
#include "core/attendance/work_record_print.h"

#include "core/attendance/attendance_print.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {

// An hour is 4.5, which goes to 4 and gives x = 86, where std::round would give 87; three hours
// are 13.5 and give 96. A whole day ends at 190, inside the frame.
double WorkRecordPrintX(int minutesFromBaseHour)
{
    // Halves go to the even millimetre, as the layout always rounded.
    return 82.0 + std::nearbyint(minutesFromBaseHour * 0.075);
}

// The end is read relative to the start, so the start must be known first. With base hour 8, 09:00
// to 18:00 is 540 and 1080; less 480 that is 60 and 600, a bar from 86 to 127.
std::optional<WorkRecordPrintBar> WorkRecordPrintBarOf(const WorkRecordRow& row, int baseHour)
{
    const auto start = BusinessStartMinutes(row.start, baseHour);
    if (!start)
        return std::nullopt;
    const auto end = BusinessEndMinutes(row.end, *start);
    if (!end)
        return std::nullopt;
    return WorkRecordPrintBar{WorkRecordPrintX(*start - baseHour * 60), WorkRecordPrintX(*end - baseHour * 60)};
}

QString WorkRecordPrintHourLabels(int baseHour)
{
    QString s;
    // Both ends of the axis are labelled: base hour 8 gives 8 to 24, then 1 to 8.
    for (int k = 0; k <= 24; ++k) {
        const int h = baseHour + k;
        s += u"%1"_s.arg(h > 24 ? h - 24 : h, 3);
    }
    return s;
}

namespace {

// StartPage draws these rules and the frame edge from literals, so a moved rule must change in
// both places.
constexpr double kNameRule = 50;
constexpr double kStartRule = 65;
constexpr double kEndRule = 80;
constexpr double kFrameRight = 192;

const QColor kPlannedFill{255, 255, 255};
const QColor kActualFill{224, 224, 224};
const QColor kNamelessFill{96, 96, 96};

class TablePrinter {
public:
    TablePrinter(PrintCanvas& canvas, const WorkRecordPrintHead& head) : c_(canvas), head_(head) {}

    void Entry(const WorkRecordEntry& e)
    {
        const WorkRecordRow& r = e.row;
        if (!lastDate_.isValid())
            lastDate_ = r.date;
        // Positions move in steps of 8, or 12 with a new day, so a page's last row starts at 252
        // at most; a new day lifts it to 256 and its bar ends at 274, above the frame bottom at
        // 275.
        if (y_ == 0 || y_ > 253) {
            if (y_ > 253)
                c_.NewPage();
            y_ = 4;
            StartPage();
        }
        if (r.date != lastDate_) {
            y_ += 2;
            c_.Line(7, y_ + 15, 192, y_ + 15, Qt::black);
            y_ += 2;
            Text(10, y_ + 15, 10, PrintedAttendanceDate(r.date));
        } else if (y_ == 4) {
            // Only a page's first row still has y_ at 4 here, so a day continued from the page
            // before gets its date again.
            Text(10, 19, 10, PrintedAttendanceDate(r.date));
        }
        const double ty = y_ + 15;
        // Each text ends before the column rule on its right.
        if (!r.name.isNull())
            Fitted(31, ty, 8.25, kNameRule - 0.5, ColumnText::Cuttable(r.name));
        const QString start = WorkRecordShownStart(r.start);
        Fitted(52, ty, 9, kStartRule - 0.5, ColumnText::Whole(start));
        Fitted(67, ty, 9, kEndRule - 0.5, ColumnText::Whole(r.end));

        const int base = head_.baseHour;
        // Planned bars are half a millimetre thick: at +16 on a row of their own, at +14, just
        // above the attendance bar, when matched.
        if (e.kind == WorkRecordKind::PlannedOnly) {
            if (const auto bar = WorkRecordPrintBarOf(r, base))
                Bar(bar->left, y_ + 16, bar->right, y_ + 16.5, kPlannedFill);
        } else {
            // A row still open has no end to measure its bar from: its texts
            // stand, the bar is left out, the planned bar still shows.
            if (const auto bar = WorkRecordPrintBarOf(r, base)) {
                Bar(bar->left, y_ + 15, bar->right, y_ + 18, r.name.isNull() ? kNamelessFill : kActualFill);
                // The name may be cut, the times stay whole, inside the frame.
                Fitted(bar->left + 1, y_ + 15, 7, kFrameRight - 1,
                       ColumnText{{}, r.name, u" "_s + start + u"-"_s + r.end, true});
            }
            if (e.kind == WorkRecordKind::Differs && e.planned) {
                if (const auto bar = WorkRecordPrintBarOf(*e.planned, base))
                    Bar(bar->left, y_ + 14, bar->right, y_ + 14.5, kPlannedFill);
            }
        }
        y_ += 8;
        lastDate_ = r.date;
    }

private:
    void Text(double x, double y, double size, const QString& text)
    {
        c_.SetFont(head_.fontName, size);
        c_.SetForeColor(Qt::black);
        c_.PrintAt(x, y, text);
    }

    void Fitted(double x, double y, double size, double right, const ColumnText& text)
    {
        c_.SetFont(head_.fontName, size);
        c_.SetForeColor(Qt::black);
        PrintInColumn(c_, x, y, right, text);
    }

    void Bar(double x1, double y1, double x2, double y2, const QColor& fill)
    {
        c_.SetDrawWidth(1);
        c_.SetDrawStyle(LineStyle::Solid);
        c_.SetFillStyle(FillStyle::Solid);
        c_.SetFillColor(fill);
        c_.Box(x1, y1, x2, y2, Qt::black);
        // The fill style stays set on the canvas; without this the next page's frame would be
        // drawn with the solid fill still on.
        c_.SetFillStyle(FillStyle::Transparent);
    }

    void StartPage()
    {
        c_.SetDrawWidth(1);
        c_.SetDrawStyle(LineStyle::Solid);
        c_.DrawRoundedBox(7, 10, 192, 275, 1, Qt::black);
        c_.Line(7, 14, 192, 14, Qt::black);
        for (double x : {30.0, 50.0, 65.0, 80.0})
            c_.Line(x, 10, x, 275, Qt::black);
        const QString period = head_.from.toString(u"yyyy/MM/dd"_s) + u" ～ "_s + head_.to.toString(u"yyyy/MM/dd"_s);
        Text(35, 3, 10, u"勤務実績表　　　期間  "_s + period);
        Text(155, 5, 8.25,
             head_.printedAt.date().toString(u"yyyy/MM/dd"_s) + u"   "_s +
                 head_.printedAt.time().toString(u"HH:mm:ss"_s));
        Text(10, 11, 8.25, u"日付"_s);
        Text(35, 11, 8.25, u"氏名"_s);
        Text(52, 11, 8.25, u"出勤時刻"_s);
        Text(67, 11, 8.25, u"退勤時刻"_s);
        Text(80, 11, 8.25, WorkRecordPrintHourLabels(head_.baseHour));
    }

    PrintCanvas& c_;
    const WorkRecordPrintHead& head_;
    // 0 means no page is laid out yet; Entry then starts the first one without NewPage.
    double y_ = 0;
    QDate lastDate_;
};

}  // namespace

void DrawWorkRecordTable(PrintCanvas& canvas, const QList<WorkRecordEntry>& entries,
                         const WorkRecordPrintHead& head)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Portrait);
    TablePrinter printer(canvas, head);
    for (const WorkRecordEntry& e : entries)
        printer.Entry(e);
}

}  // namespace divez
