/*
 * Draws the weekday shift templates as A4 lists, one row per shift with its times and a grey bar
 * on an hour axis. The time texts become minutes from the base hour, are wrapped past midnight and
 * then scaled to millimetres, and the row printers place that bar on the axis. The page loops
 * share a cursor convention: y is 2 on a fresh page, and things are drawn at y + 15. Rows must
 * arrive grouped by date, since a change of date starts a new weekday block. Only the portrait
 * week list also draws bars carried over from the weekday before.
 */
#include "printing/weekday_template_print.h"

#include "data/stored_date.h"
#include "core/printing/column_text.h"
#include "core/printing/printer_catalog.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr double kSmall = 8.25;
const QColor kLightGrey{224, 224, 224};  // a bar with a name
const QColor kDarkGrey{96, 96, 96};      // an undecided shift

bool HasName(const ShiftRow& row) { return row.name && !row.name->isEmpty(); }

QString TitleText() { return u"　曜日別シフト勤務予定表 "_s; }

// The printed date and time start here; the title ends before them.
constexpr double kPortraitStampX = 155;
constexpr double kLandscapeStampX = 230;
// Clear space between title and stamp: in portrait the title has to end at 153.5, before the stamp
// at 155.
constexpr double kGap = 1.5;

// The duty caption ("≪　name　≫") split so that only the duty's name may be
// cut: the brackets stay whole around it.
ColumnText DutyCaptionParts(const QString& caption)
{
    const qsizetype open = caption.indexOf(u'≪');
    const qsizetype close = caption.lastIndexOf(u'≫');
    if (open < 0 || close < open)
        return ColumnText::Cuttable(caption);
    qsizetype bodyStart = open + 1;
    while (bodyStart < close && caption.at(bodyStart) == QChar(0x3000))
        ++bodyStart;
    // Stopping at bodyStart keeps the middle part empty, not negative, when there are only wide
    // blanks between the brackets.
    qsizetype bodyEnd = close;
    while (bodyEnd > bodyStart && caption.at(bodyEnd - 1) == QChar(0x3000))
        --bodyEnd;
    return {caption.left(bodyStart), caption.mid(bodyStart, bodyEnd - bodyStart), caption.mid(bodyEnd), true};
}

// The title of a page: with the duty caption before (portrait) or after
// (landscape) the list's name, which is never cut.
ColumnText TitleParts(const TemplatePrintOptions& o, bool captionFirst)
{
    if (!o.perDutyMode)
        return ColumnText::Whole(captionFirst ? TitleText() + u' ' : TitleText());
    // The list's name joins the lead or the tail, the parts that stay whole, so a narrow column
    // shortens the duty's name alone.
    ColumnText parts = DutyCaptionParts(o.dutyCaption);
    if (captionFirst)
        parts.tail += TitleText();
    else
        parts.lead = TitleText() + parts.lead;
    return parts;
}

QString PrintedStamp(const QDateTime& at)
{
    // Without a valid printedAt the clock is read anew for each page, so the pages of one list can
    // show different times.
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTime();
    return when.toString(u"yyyy/MM/dd"_s) + u"   "_s + when.toString(u"HH:mm:ss"_s);
}

void SolidPen(PrintCanvas& c)
{
    c.SetDrawStyle(LineStyle::Solid);
    c.SetDrawWidth(1);
}

// A bar box filled grey with a black border.
void GreyBox(PrintCanvas& c, double x1, double y1, double x2, double y2, const QColor& grey)
{
    c.SetDrawWidth(1);
    c.SetFillColor(grey);
    c.SetFillStyle(FillStyle::Solid);
    c.Box(x1, y1, x2, y2, Qt::black);
    // The fill goes back to transparent so that a shape drawn later is not filled grey.
    c.SetFillStyle(FillStyle::Transparent);
}

void PrintWeekdayName(PrintCanvas& c, const QDate& date, double y)
{
    c.SetFontSize(12);
    const QString name = TemplateWeekdayName(date);
    if (!name.isEmpty())
        c.PrintAt(10, y, name);
    c.SetFontSize(kSmall);
}

// ---- Portrait ---------------------------------------------------------------

constexpr int kPortraitAxis = 82;
constexpr int kPortraitRight = 197;

void DrawTemplatePageFrame(PrintCanvas& c, const TemplatePrintOptions& o)
{
    SolidPen(c);
    c.DrawRoundedBox(7, 10, 197, 275, 1, Qt::black);
    c.Line(7, 14, 197, 14, Qt::black);
    for (const int x : {30, 50, 65, 80})
        c.Line(x, 10, x, 275, Qt::black);
    c.SetFont(o.fontName, kSmall);
    // One run of 25 three-character labels, as the heading has always been.
    QString scale;
    // Each label takes three characters to keep its place under the proportions of the axis. Base
    // hour 6 gives 6 to 24 and then 1 to 6; midnight reads 24, not 0.
    for (int i = 0; i <= 24; ++i) {
        const int h = o.baseHour + i;
        const int n = h <= 24 ? h : h - 24;
        scale += u' ' + QString::number(n);
        if (n < 10)
            scale += u' ';
    }
    c.PrintAt(80, 11, scale);
    c.SetFontSize(10);
    PrintInColumn(c, 15, 3, kPortraitStampX - kGap, TitleParts(o, true));
    c.SetFontSize(kSmall);
    c.PrintAt(kPortraitStampX, 5, PrintedStamp(o.printedAt));
    c.PrintAt(10, 11, u"日付"_s);
    c.PrintAt(35, 11, u"氏名"_s);
    c.PrintAt(51, 11, u"出勤時刻"_s);
    c.PrintAt(66, 11, u"退勤時刻"_s);
}

// Gives the millimetres the row grew by for a name over more lines.
int PrintPortraitRow(PrintCanvas& c, const ShiftRow& row, int y, const TemplatePrintOptions& o)
{
    const double top = y + 15;
    c.SetFontSize(kSmall);
    // Each text ends before the column rule on its right; a long name goes
    // on over the next lines of a taller row before it is cut.
    int taller = 0;
    if (HasName(row))
        taller = PrintNameInRow(c, 31, top, 49.5, *row.name);
    c.SetFontSize(9);
    PrintWholeInColumn(c, 52, top, 64.5, PrintedTime(row.start));
    PrintWholeInColumn(c, 67, top, 79.5, row.end);
    // Back to the small size before the duty number is printed, because TextWidth below has to
    // measure it in the size it is printed in.
    c.SetFontSize(kSmall);
    // The duty stands over the start of the axis; a label of a bar that
    // starts there begins after it rather than over it.
    double labelLeft = kPortraitAxis;
    if (o.perDutyMode && row.dutyId) {
        const QString duty = QString::number(*row.dutyId);
        c.PrintAt(kPortraitAxis, top, duty);
        labelLeft = kPortraitAxis + c.TextWidth(duty) + 0.5;
    }

    PrintBar bar = TemplatePrintBar(row.start, row.end, o.baseHour);
    // The axis has room for 115 mm. With base hour 6, a shift from 05:00 to 09:00 wraps to the end
    // of the axis and would reach about 122 mm, so its end is pulled back to 113.
    if (kPortraitAxis + bar.endMm > kPortraitRight)
        bar.endMm = 113;  // the bar ends at 195, inside the frame
    GreyBox(c, kPortraitAxis + bar.startMm, top, kPortraitAxis + bar.endMm, y + 18,
            HasName(row) ? kLightGrey : kDarkGrey);

    c.SetFontSize(7);
    QString times;
    // A bar starting 89 mm or more along the axis, nearly 20 hours after the base hour, has little
    // room to its right, so its label leaves out the times and keeps the name.
    if (bar.startMm + 108 < kPortraitRight)
        times = u' ' + PrintedTime(row.start) + u'-' + row.end;
    PrintAxisLabel(c, std::max<double>(kPortraitAxis + 1 + bar.startMm, labelLeft), top,
                   std::max<double>(kPortraitAxis + 0.5, labelLeft), kPortraitRight - 1,
                   HasName(row) ? *row.name : QString(), times);
    c.SetFontSize(kSmall);
    // The caller adds this to its 4 mm step, or the next row would print over the extra name
    // lines.
    return taller;
}

void StartPortrait(PrintCanvas& c)
{
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Portrait);
}

Result<> Finish(PrintCanvas& c)
{
    // EndDoc closes the job, and its result decides whether the print succeeded; a failure without
    // a text of its own gets a general message.
    if (!c.EndDoc())
        return Result<>::Fail(c.ErrorString().isEmpty() ? u"印刷できませんでした。"_s : c.ErrorString());
    return Result<>::Ok();
}

// ---- Landscape --------------------------------------------------------------

constexpr int kLandscapeAxis = 132;
constexpr int kLandscapeRight = 275;

void DrawLandscapeHeader(PrintCanvas& c, const TemplatePrintOptions& o)
{
    SolidPen(c);
    c.DrawRoundedBox(7, 10, 275, 200, 1, Qt::black);
    c.Line(7, 14, 275, 14, Qt::black);
    for (const int x : {30, 50, 65, 80, 90, 100, 110, 120, 130})
        c.Line(x, 10, x, 200, Qt::black);
    c.SetFont(o.fontName, kSmall);
    QString scale;
    // The landscape axis is longer: 31 labels, so base hour 6 runs to 24 and on to 12 of the next
    // day.
    for (int i = 0; i <= 30; ++i) {
        const int h = o.baseHour + i;
        scale += QString::number(h <= 24 ? h : h - 24).rightJustified(3, u' ');
    }
    c.PrintAt(130, 11, scale);
    c.SetFontSize(10);
    PrintInColumn(c, 15, 3, kLandscapeStampX - kGap, TitleParts(o, false));
    c.SetFontSize(kSmall);
    c.PrintAt(kLandscapeStampX, 5, PrintedStamp(o.printedAt));
    const QList<std::pair<int, QString>> heads = {
        {10, u"曜日"_s}, {35, u"氏名"_s}, {51, u"出勤時刻"_s}, {66, u"退勤時刻"_s}, {81, u"休憩"_s},
        {91, u"勤務"_s}, {101, u"残業"_s}, {111, u"早朝"_s}, {121, u"深夜"_s}};
    for (const auto& [x, text] : heads)
        c.PrintAt(x, 11, text);
}

// Hours end 1 mm before the rule on their right and keep clear of the rule
// on their left.
void RightAligned(PrintCanvas& c, double rightEdge, double y, const QString& text)
{
    // A right edge of 89 gives the text 80.5 to 89, between the rules at 80 and 90.
    PrintRightInColumn(c, rightEdge - 8.5, rightEdge, y, text);
}

int PrintLandscapeRow(PrintCanvas& c, const ShiftRow& row, int y, const TemplatePrintOptions& o)
{
    const double top = y + 15;
    c.SetFontSize(kSmall);
    int taller = 0;
    if (row.name)
        taller = PrintNameInRow(c, 31, top, 49.5, *row.name);
    c.SetFontSize(9);
    PrintWholeInColumn(c, 54, top, 64.5, PrintedTime(row.start));
    PrintWholeInColumn(c, 69, top, 79.5, row.end);
    RightAligned(c, 89, top, PrintedMinutes(row.breakMinutes));
    RightAligned(c, 99, top, PrintedHours(row.workedHours));
    // Overtime, early and night hours of zero leave their column blank, while break and worked
    // hours are printed even when zero.
    if (row.overtimeHours != 0)
        RightAligned(c, 109, top, PrintedHours(row.overtimeHours));
    if (row.earlyHours != 0)
        RightAligned(c, 119, top, PrintedHours(row.earlyHours));
    if (row.nightHours != 0)
        RightAligned(c, 129, top, PrintedHours(row.nightHours));
    c.SetFontSize(kSmall);
    double labelLeft = kLandscapeAxis;
    if (o.perDutyMode && row.dutyId) {
        const QString duty = QString::number(*row.dutyId);
        c.PrintAt(kLandscapeAxis, top, duty);
        labelLeft = kLandscapeAxis + c.TextWidth(duty) + 0.5;
    }

    PrintBar bar = TemplatePrintBar(row.start, row.end, o.baseHour);
    // Landscape has 143 mm of axis at the same scale as portrait, so a late bar that is shortened
    // there can still fit here.
    if (kLandscapeAxis + bar.endMm > kLandscapeRight)
        bar.endMm = 141;  // the bar ends at 273, inside the frame
    GreyBox(c, kLandscapeAxis + bar.startMm, top, kLandscapeAxis + bar.endMm, y + 18,
            row.name ? kLightGrey : kDarkGrey);
    c.SetFontSize(7);
    PrintAxisLabel(c, std::max<double>(kLandscapeAxis + 2 + bar.startMm, labelLeft), top,
                   std::max<double>(kLandscapeAxis + 0.5, labelLeft), kLandscapeRight - 1, row.name.value_or(QString()),
                   u' ' + PrintedTime(row.start) + u'-' + row.end);
    c.SetFontSize(kSmall);
    return taller;
}

Result<> PrintLandscape(PrintCanvas& c, const QList<ShiftRow>& rows, const TemplatePrintOptions& o,
                        bool groupByWeekday)
{
    // No rows means success without touching the canvas, so no document is ended for an empty
    // list.
    if (rows.isEmpty())
        return Result<>::Ok();
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Landscape);
    int y = 2;
    QDate previous = rows.first().date;
    for (const ShiftRow& row : rows) {
        // y is 2 only at the top of a page, since whatever is printed moves it on. A day list's
        // rows then stand at 4, 8 and so on to 176, which makes 44 single-line rows a page.
        if (y == 2 || y > 176) {
            if (y > 176)
                c.NewPage();
            y = 2;
            DrawLandscapeHeader(c, o);
        }
        // This comes before the y == 2 check below: a weekday that begins on a fresh page moves y
        // to 6 here, so its name is not printed a second time.
        if (groupByWeekday && row.date != previous) {
            y += 2;
            c.Line(7, y + 15, 275, y + 15, Qt::black);
            y += 2;
            PrintWeekdayName(c, row.date, y + 15);
        }
        if (y == 2) {
            y += 2;
            PrintWeekdayName(c, row.date, y + 15);
        }
        y += 4 + PrintLandscapeRow(c, row, y, o);
        previous = row.date;
    }
    y += 2;
    c.Line(7, y + 15, 275, y + 15, Qt::black);
    return Finish(c);
}

struct CarryOverBar {
    int endMm = 0;
    QString label;
    QColor grey;
};

// An after-midnight start whose end lies past the base hour runs on into
// the next weekday's morning.
std::optional<CarryOverBar> CarryOverOf(const ShiftRow& row, int baseHour)
{
    // The leading e marks a start after midnight. Other shifts leave no bar for the next weekday,
    // even when they end past the base hour.
    if (!row.start.startsWith(u'e'))
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = row.end.left(2).toInt(&hourOk);
    const int minute = row.end.right(2).toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour + minute / 60.0 <= baseHour)
        return std::nullopt;
    // The bar begins at the base hour, so only its end is kept. With base hour 6, an end at 08:00
    // gives 120 minutes, or 9 mm.
    return CarryOverBar{RoundHalfEven((hour * 60 + minute - baseHour * 60) * 0.075),
                        PrintedTime(row.start) + u'-' + row.end, HasName(row) ? kLightGrey : kDarkGrey};
}

// Bars beyond this number are dropped without a message.
constexpr int kMaxCarryOver = 101;

}  // namespace

QString TemplateWeekdayName(const QDate& keyDate)
{
    static const QStringList names = {u"月曜日"_s, u"火曜日"_s, u"水曜日"_s, u"木曜日"_s,
                                      u"金曜日"_s, u"土曜日"_s, u"日曜日"_s};
    // Monday is 1 and Sunday 7; a key date outside that range gives an empty name, which
    // PrintWeekdayName skips.
    const int weekday = WeekdayOfKeyDate(keyDate);
    return weekday >= 1 && weekday <= 7 ? names.at(weekday - 1) : QString();
}

// Reads "HH:MM", after a leading e where the marker is allowed, and may give a negative number:
// "e01:30" with base hour 6 is 90 - 360 = -270. Text whose digits can't be read gives 0, the base
// hour itself.
int MinutesFromBase(const QString& text, int baseHour, bool allowMarker)
{
    const bool marked = allowMarker && text.startsWith(u'e');
    const int offset = marked ? 1 : 0;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = text.mid(offset, 2).toInt(&hourOk);
    const int minute = text.mid(offset + 3, 2).toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return 0;
    return hour * 60 + minute - baseHour * 60;
}

// Moves both times onto the day that begins at the base hour. With base hour 6, 22:00 to 06:00
// comes in as 960 and 0, and the end becomes 1440. A start before the base hour moves both: 05:00
// to 09:00 goes from -60 and 180 to 1380 and 1620. The start must be handled first, because the
// end is then compared with the moved start.
void WrapPastMidnight(int& start, int& end)
{
    if (start < 0) {
        start += 1440;
        end += 1440;
    }
    if (end < start)
        end += 1440;
}

PrintBar TemplatePrintBar(const QString& start, const QString& end, int baseHour)
{
    int s = MinutesFromBase(start, baseHour, true);
    int e = MinutesFromBase(end, baseHour, false);
    WrapPastMidnight(s, e);
    // Equal times count as ten minutes, not as a whole day. Two unreadable texts both give 0 and
    // so draw a bar from 0 to 1 mm.
    if (e == s)
        e = s + 10;
    // An hour is 4.5 mm, a day 108 mm. For 22:00 to 06:00 with base hour 6, the minutes 960 and
    // 1440 become 72 and 108 mm.
    return {RoundHalfEven(s * 0.075), RoundHalfEven(e * 0.075)};
}

QString PrintedTime(const QString& stored)
{
    // Drops the marker and keeps the five characters after it, so "e01:30" prints as "01:30".
    return stored.startsWith(u'e') ? stored.mid(1, 5) : stored;
}

QString PrintedHours(double hours) { return QString::number(hours, 'f', 2); }
QString PrintedMinutes(int minutes) { return QString::number(minutes); }

Result<> PrintDayTemplatePortrait(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                  const TemplatePrintOptions& options)
{
    if (rows.isEmpty())
        return Result<>::Ok();
    StartPortrait(canvas);
    int y = 2;
    for (const ShiftRow& row : rows) {
        // Single-line rows stand 4 mm apart from 2 to 250, 63 to a page, and the next one at 254
        // starts a new page. Names over more lines use the space up sooner.
        if (y == 2 || y > 253) {
            if (y > 253)
                canvas.NewPage();
            DrawTemplatePageFrame(canvas, options);
            y = 2;
        }
        if (y == 2)
            PrintWeekdayName(canvas, row.date, y + 15);
        y += 4 + PrintPortraitRow(canvas, row, y, options);
    }
    y += 2;
    canvas.Line(7, y + 15, 197, y + 15, Qt::black);
    return Finish(canvas);
}

Result<> PrintWeekTemplatePortrait(PrintCanvas& canvas, const QList<ShiftRow>& sundayRows,
                                   const QList<ShiftRow>& weekRows, const TemplatePrintOptions& options)
{
    if (weekRows.isEmpty())
        return Result<>::Ok();
    // Sunday comes before the week's first weekday, so its late shifts supply the bars for the top
    // of the list.
    QList<CarryOverBar> carry;
    for (const ShiftRow& row : sundayRows) {
        if (carry.size() >= kMaxCarryOver)
            break;
        if (const auto bar = CarryOverOf(row, options.baseHour))
            carry.append(*bar);
    }

    StartPortrait(canvas);
    QDate current = weekRows.first().date;
    int y = 2;
    // The first row is not a new day, as current starts with its date; this flag lets Sunday's
    // bars print above it all the same.
    bool first = true;
    for (const ShiftRow& row : weekRows) {
        if (y == 2 || y > 253) {
            if (y > 253)
                canvas.NewPage();
            DrawTemplatePageFrame(canvas, options);
            y = 2;
        }
        // current holds the date of the row before, so rows of one weekday that are not together
        // would open its block twice.
        const bool newDay = row.date != current;
        if (newDay) {
            y += 2;
            SolidPen(canvas);
            canvas.Line(7, y + 15, 197, y + 15, Qt::black);
            y += 2;
            PrintWeekdayName(canvas, row.date, y + 15);
        }
        if (y == 2)
            PrintWeekdayName(canvas, row.date, 17);
        if ((first || newDay) && !carry.isEmpty()) {
            for (const CarryOverBar& bar : carry) {
                // Carried bars need their own page check: they stand 2 mm apart and up to 101 of
                // them take 202 mm, all within one pass of the row loop.
                if (y > 251) {
                    canvas.NewPage();
                    DrawTemplatePageFrame(canvas, options);
                    y = 2;
                }
                if (y == 2)
                    PrintWeekdayName(canvas, row.date, 17);
                GreyBox(canvas, kPortraitAxis, y + 15, kPortraitAxis + bar.endMm, y + 16.5, bar.grey);
                canvas.SetFontSize(7);
                PrintWholeInColumn(canvas, kPortraitAxis + 1 + bar.endMm, y + 15, kPortraitRight - 1, bar.label);
                canvas.SetFontSize(kSmall);
                y += 2;
            }
            y += 2;
            // Emptied before this row adds its own bar below, so that what gathers from here on
            // belongs to the next weekday's block.
            carry.clear();
        }
        y += 4 + PrintPortraitRow(canvas, row, y, options);
        current = row.date;
        first = false;
        // Runs after the row is drawn: its bar waits for the next change of date, and bars
        // gathered on the last weekday are not drawn in this list.
        if (carry.size() < kMaxCarryOver) {
            if (const auto bar = CarryOverOf(row, options.baseHour))
                carry.append(*bar);
        }
    }
    y += 2;
    canvas.Line(7, y + 15, 197, y + 15, Qt::black);
    return Finish(canvas);
}

Result<> PrintDayTemplateLandscape(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                   const TemplatePrintOptions& options)
{
    // Without grouping, the weekday's name appears only at the top of each page.
    return PrintLandscape(canvas, rows, options, false);
}

Result<> PrintWeekTemplateLandscape(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                    const TemplatePrintOptions& options)
{
    return PrintLandscape(canvas, rows, options, true);
}

}  // namespace divez
