/*
 * Prints attendance rows as a paged A4 portrait document, either one employee's book or a combined
 * list with a name column. The two public print functions differ only in the Layout they hand to
 * PrintDocument, which draws the page head and then asks PlaceOfAttendancePrintRow for the page
 * and height of each row. When that page changes, the current one gets its number and a new one is
 * begun. The page count comes from the same placement function, so it agrees with what is printed.
 * The small text functions turn stored values into the printed cells.
 */
#include "core/attendance/attendance_print.h"

#include "core/attendance/attendance_rules.h"
#include "data/stored_date.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"
#include "core/shifts/shift_hours.h"

#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Both capacities end at the same height: row 42 of the first page lies at 65 + 5 * 41 = 270 and
// row 46 of a later page at 45 + 5 * 45 = 270. Its dotted rule at 274 still falls inside the box
// that ends at 280, so capacity, pitch and box have to change together.
constexpr int kFirstPageRows = 42;
constexpr int kLaterPageRows = 46;
constexpr double kRowPitch = 5;

// The print functions fill this by position, so the order of the fields matters. withName also
// selects the column positions in PrintHeadings and PrintRow.
struct Layout {
    bool withName = false;
    double ruleLeft = 30;
    double headingRuleFirst = 62;
    double headingRuleLater = 42;
};

QString Numbered(int n) { return u' ' + QString::number(n) + u' '; }

void PrintHeadings(PrintCanvas& canvas, const Layout& layout, bool firstPage)
{
    // Ten above the first row of the page, which PlaceOfAttendancePrintRow puts at 65 or 45.
    const double y = firstPage ? 55 : 35;
    canvas.SetFontSize(10);
    if (layout.withName) {
        // These positions are separate from those in PrintRow; a column that moves has to move in
        // both.
        const std::pair<const char16_t*, double> headings[] = {
            {u"日付", 25},       {u"氏名", 47},        {u"出勤時刻", 69},    {u"退勤時刻", 85},
            {u"休憩時間", 100},  {u"勤務時間", 115},   {u"(残業時間)", 130}, {u"(早朝時間)", 147},
            {u"(深夜時間)", 165}};
        for (const auto& [text, x] : headings)
            canvas.PrintAt(x, y, QString::fromUtf16(text));
    } else {
        const std::pair<const char16_t*, double> headings[] = {
            {u"日付", 35},       {u"出勤時刻", 55},    {u"退勤時刻", 72},    {u"休憩時間", 90},
            {u"勤務時間", 110},  {u"(残業時間)", 128}, {u"(早朝時間)", 145}, {u"(深夜時間)", 163}};
        for (const auto& [text, x] : headings)
            canvas.PrintAt(x, y, QString::fromUtf16(text));
    }
    const double ruleY = firstPage ? layout.headingRuleFirst : layout.headingRuleLater;
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.Line(layout.ruleLeft, ruleY, 180, ruleY, Qt::black);
}

// Right-aligned values start no further left than this beyond the end of
// the value before them, so two numbers never read as one.
constexpr double kValueGap = 1.5;

void PrintRow(PrintCanvas& canvas, const Layout& layout, const AttendanceRow& row, double y)
{
    canvas.SetFontSize(10);
    // Each text stays left of the next column's text: a long name is drawn
    // smaller and then cut, times and hours are drawn smaller, never cut.
    const bool list = layout.withName;
    // With names the date may run to 46, just before the name at 47; without them to 59, just
    // before the start time.
    const double dateX = list ? 25 : 35;
    const double startX = list ? 78 : 60;
    const double endX = list ? 93 : 75;
    PrintWholeInColumn(canvas, dateX, y, (list ? 47 : startX) - 1, PrintedAttendanceDate(row.date));
    if (list)
        PrintInColumn(canvas, 47, y, startX - 1, row.name);
    PrintWholeInColumn(canvas, startX, y, endX - 1, AttendancePrintedStart(row.start));
    // The end time may take the room up to where a four-digit break starts.
    const double breakLeft = endX + 11.5;
    PrintWholeInColumn(canvas, endX, y, breakLeft - kValueGap, row.end);
    const std::pair<double, QString> values[] = {
        {list ? 98 : 88, AttendancePrintedBreak(row.breakMinutes)},
        {list ? 115 : 110, AttendancePrintedHours(row.worked)},
        {list ? 130 : 125, AttendancePrintedHours(row.overtime)},
        {144, AttendancePrintedHours(row.early)},
        {160, AttendancePrintedHours(row.night)}};
    // Only measured, not drawn: a value's right edge is its column's position plus the width of
    // this word, so it follows the chosen font.
    const QString words[] = {u"休憩時間"_s, u"勤務時間"_s, u"残業時間"_s, u"早朝時間"_s, u"深夜時間"_s};
    double left = breakLeft;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const double end = values[i].first + canvas.TextWidth(words[i]);
        PrintRightInColumn(canvas, left, end, y, values[i].second);
        left = end + kValueGap;
    }
    canvas.SetDrawStyle(LineStyle::Dot);
    canvas.Line(layout.ruleLeft, y + 4, 180, y + 4, Qt::black);
    // Back to solid, because the box of a following page is drawn without setting the style again.
    canvas.SetDrawStyle(LineStyle::Solid);
}

DbResult PrintDocument(PrintCanvas& canvas, const QList<AttendanceRow>& rows, const AttendancePrintHead& head,
                       const Layout& layout)
{
    // Checked before the canvas is touched, and rows.first() below relies on it.
    if (rows.isEmpty())
        return DbResult::Fail(u"この期間に該当する出勤簿はありません。"_s);
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Portrait);
    canvas.SetDrawWidth(1);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetForeColor(Qt::black);
    canvas.SetFont(head.fontName, 10);

    canvas.DrawRoundedBox(20, 30, 185, 45, 1);
    canvas.SetFontSize(15.75);
    canvas.PrintAt(95, 20, u"出勤簿"_s);
    canvas.SetFontSize(11);
    // A long company name is shortened before the paper's edge.
    if (!head.companyName.isEmpty())
        PrintInColumn(canvas, 130, 25, 200, head.companyName);
    canvas.PrintAt(40, 32, layout.withName ? u"すべての従業員"_s : rows.first().name + u"　　　殿"_s);
    canvas.SetFontSize(10);
    canvas.PrintAt(40, 40, u"期間　"_s);
    canvas.PrintAt(55, 40, ToShownDate(head.from));
    canvas.PrintAt(75, 40, u"～"_s);
    canvas.PrintAt(80, 40, ToShownDate(head.to));
    if (layout.withName)
        canvas.PrintAt(105, 40, u"(日数　"_s + Numbered(AttendancePeriodDayCount(head.from, head.to)) + u"　日)"_s);

    canvas.DrawRoundedBox(20, 50, 185, 280, 1);
    PrintHeadings(canvas, layout, true);
    int page = 1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AttendancePrintRowPlace place = PlaceOfAttendancePrintRow(static_cast<int>(i));
        if (place.page != page) {
            // A page is ended only when another row follows, so a full last
            // page is not followed by an empty one.
            canvas.SetFontSize(10);
            // The number has to be drawn before NewPage to land on the page it counts.
            canvas.PrintAt(100, 283, Numbered(page));
            canvas.NewPage();
            canvas.SetFont(head.fontName, 10);
            canvas.DrawRoundedBox(20, 30, 185, 280, 1);
            PrintHeadings(canvas, layout, false);
            page = place.page;
        }
        PrintRow(canvas, layout, rows.at(i), place.y);
    }
    canvas.SetFontSize(10);
    canvas.PrintAt(100, 283, Numbered(page));
    if (!canvas.EndDoc())
        return DbResult::Fail(canvas.ErrorString().isEmpty() ? u"印刷できませんでした。"_s : canvas.ErrorString());
    return DbResult::Ok();
}

}  // namespace

QString PrintedAttendanceDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return date.toString(u"MM/dd"_s) + u" ("_s + AttendanceWeekdayName(date) + u')';
}

// Drops the leading "e" and keeps at most five characters after it: "e01:30" prints as "01:30".
// Other text passes unchanged.
QString AttendancePrintedStart(const QString& stored)
{
    return stored.startsWith(u'e') ? stored.mid(1, 5) : stored;
}

// A break of zero minutes leaves the cell empty, whereas zero hours print as "0.00".
QString AttendancePrintedBreak(const QVariant& stored)
{
    const int minutes = ReadBreakMinutes(stored);
    return minutes == 0 ? QString() : QString::number(minutes);
}

QString AttendancePrintedHours(double hours) { return QString::number(hours, 'f', 2); }

// Both ends count: the 1st to the 30th of a month is 29 days apart and gives 30.
int AttendancePeriodDayCount(const QDate& from, const QDate& to)
{
    return static_cast<int>(from.daysTo(to)) + 1;
}

// The index counts from 0 over the whole document. Index 41 is the last on page 1; index 42 gives
// later = 0, so page 2 at 45; index 88 gives later = 46, so page 3 at 45.
AttendancePrintRowPlace PlaceOfAttendancePrintRow(int index)
{
    if (index < kFirstPageRows)
        return {1, 65 + kRowPitch * index};
    const int later = index - kFirstPageRows;
    return {2 + later / kLaterPageRows, 45 + kRowPitch * (later % kLaterPageRows)};
}

// The page of the last row: 42 rows give 1, 43 give 2.
int AttendancePrintPageCount(int rows)
{
    return rows <= 0 ? 0 : PlaceOfAttendancePrintRow(rows - 1).page;
}

// The rows should all belong to one employee, since the head takes the name from the first row and
// no row shows its own.
DbResult PrintEmployeeAttendanceBook(PrintCanvas& canvas, const QList<AttendanceRow>& rows,
                                     const AttendancePrintHead& head)
{
    return PrintDocument(canvas, rows, head, Layout{false, 30, 62, 42});
}

DbResult PrintCombinedAttendanceList(PrintCanvas& canvas, const QList<AttendanceRow>& rows,
                                     const AttendancePrintHead& head)
{
    return PrintDocument(canvas, rows, head, Layout{true, 22, 60, 40});
}

}  // namespace divez
