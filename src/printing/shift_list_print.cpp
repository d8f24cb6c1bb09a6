/*
 * Draws the shift list onto a PrintCanvas, as text columns with bars on an hour axis, in one of
 * four page layouts. RenderShiftList picks a constant ShiftListGeometry and hands it to a
 * ListRenderer, which walks the rows once and moves two vertical cursors in millimetres, one for
 * shifts and one for the schedule column. A change of date closes the old day with its
 * reservations, fills in the days between and opens the new one. The free functions below the
 * renderer turn times into bar positions and build the printed texts. Rows must arrive grouped by
 * date in ascending order.
 */
#include "printing/shift_list_print.h"

#include "core/printing/column_text.h"
#include "core/printing/printer_catalog.h"
#include "printing/weekday_template_print.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr double kSmall = 8.25;
const QColor kNamedGrey{224, 224, 224};  // a shift with a name
const QColor kDarkGrey{96, 96, 96};      // an undecided shift, reservations
// Upper bound on pending continuation bars; CollectCarryOver drops further ones without a message.
constexpr int kMaxCarryOver = 101;
// Lines a schedule-book entry of the diary column may take.
constexpr int kDiaryLines = 3;

// Sets only what differs from the defaults of ShiftListGeometry. The four column rules are
// required here: ShiftLine reads rules 1 to 3 as the right edges of name, start and end.
ShiftListGeometry MakePortrait()
{
    ShiftListGeometry g;
    g.layout = ShiftListLayout::Portrait;
    g.columnRules = {30, 50, 65, 80};
    g.captions = {{10, u"日付"_s}, {35, u"氏名"_s}, {51, u"出勤時刻"_s}, {66, u"退勤時刻"_s}};
    return g;
}

// There are only two column rules, so nameColumns must stay false; otherwise ShiftLine would index
// rules that do not exist. Start and end then appear only in the bar label. With timesBefore 58
// and barLimit 150, that label carries the times only for bars starting less than 92 mm along the
// axis.
ShiftListGeometry MakePortraitWithDiary()
{
    ShiftListGeometry g;
    g.layout = ShiftListLayout::PortraitWithDiary;
    g.columnRules = {30, 150};
    g.hourLabelStart = 30;
    g.captions = {{10, u"日付"_s}, {160, u"予定表"_s}};
    g.diary = true;
    g.diaryX = 151;
    g.gapDiaryLimit = 247;
    g.newDayDiaryLimit = 251;
    g.axisX = 32;
    g.barLimit = 150;
    g.clippedEnd = 116;
    g.timesBefore = 58;
    g.nameColumns = false;
    g.dutyX = 32;
    g.gapDaysAlways = true;
    g.reservationRuleRight = 150;
    return g;
}

// The shared base of both landscape layouts, to which the caller still adds layout, column rules,
// captions and barLimit. Thirty hours at 4.5 mm take 135 mm of axis, and continuation bars are
// switched off.
ShiftListGeometry MakeLandscapeCommon()
{
    ShiftListGeometry g;
    g.orientation = QPageLayout::Landscape;
    g.frameRight = 275;
    g.frameBottom = 200;
    g.hourLabelCount = 30;
    g.stampX = 230;
    g.rowLimit = 176;
    g.blockLimit = 174;
    g.clippedEnd = 141;
    g.carryOver = false;
    g.dayRuleRight = 275;
    return g;
}

ShiftListGeometry MakeLandscapeWithDiary()
{
    ShiftListGeometry g = MakeLandscapeCommon();
    g.layout = ShiftListLayout::LandscapeWithDiary;
    g.columnRules = {30, 50, 65, 80, 225};
    g.captions = {{10, u"日付"_s}, {35, u"氏名"_s}, {51, u"出勤時刻"_s}, {66, u"退勤時刻"_s}, {235, u"予定表"_s}};
    g.diary = true;
    g.diaryX = 227;
    g.gapDiaryLimit = 170;
    g.newDayDiaryLimit = 174;
    g.barLimit = 225;
    g.timesBefore = 103;
    g.gapDaysAlways = true;
    g.reservationRuleRight = 225;
    return g;
}

ShiftListGeometry MakeLandscapeHours()
{
    ShiftListGeometry g = MakeLandscapeCommon();
    g.layout = ShiftListLayout::LandscapeHours;
    g.columnRules = {30, 50, 65, 80, 90, 100, 110, 120, 130};
    g.hourLabelStart = 130;
    g.captions = {{10, u"日付"_s},  {35, u"氏名"_s},  {51, u"出勤時刻"_s}, {66, u"退勤時刻"_s}, {81, u"休憩"_s},
                  {91, u"勤務"_s}, {101, u"残業"_s}, {111, u"早朝"_s},    {121, u"深夜"_s}};
    g.axisX = 132;
    g.barLimit = 275;
    g.barTextDx = 2;
    // Without a value, ShiftLine prints the times in the bar label wherever the bar starts.
    g.timesBefore.reset();
    // The time columns start further right than the captions' 51 and 66, but their right edges
    // still come from the column rules 65 and 80.
    g.startX = 54;
    g.endX = 69;
    g.hourColumns = true;
    g.dutyX = 132;
    g.reservationRuleRight = 275;
    return g;
}

// A reservation time counts as given unless missing, empty, a NUL or "00:00".
bool TimeGiven(const std::optional<QString>& time)
{
    return time && !time->isEmpty() && *time != QString(QChar(0)) && *time != u"00:00"_s;
}

// A diary column counts as present unless Null or the one-character NUL.
bool Present(const std::optional<QString>& value) { return value && *value != QString(QChar(0)); }

QString NumberOutput(int value) { return u' ' + QString::number(value) + u' '; }

// Where the reservations stand decides the edge cases: a closing day repeats its date at the top
// of a page, and a gap day without reservations still takes 3 mm.
enum class ReservationPlace { ClosingDay, GapDay, LastDay };
// The place decides what a full schedule column does: a new day starts over on the next page,
// while the other two go on there with the entries still left. A gap day also has its own limit.
enum class DiaryPlace { GapDay, NewDay, PageTop };

struct CarryOverBar {
    int end = 0;
    QString label;
    QColor shade;
};

// One call of the list: the cursors, the day being printed and the pending
// continuation bars.
class ListRenderer {
public:
    ListRenderer(PrintCanvas& canvas, const ShiftListGeometry& g, const ShiftListDayData& days,
                 const ShiftListPrintOptions& o)
        : c_(canvas), g_(g), days_(days), o_(o)
    {
    }

    // Setting current_ to the first date keeps the first row from counting as a day change; its
    // date is printed by the top-of-page branch of PrintRow instead. Days before the first row or
    // after the last are not visited. Empty input returns before the canvas is touched.
    void Run(const QList<ShiftRow>& rows)
    {
        if (rows.isEmpty())
            return;
        c_.SetPaperSize(kPaperA4);
        c_.SetOrientation(g_.orientation);
        current_ = rows.first().date;
        row_ = 0;
        diary_ = 0;
        carry_.clear();
        for (const ShiftRow& r : rows)
            PrintRow(r);
        // The last day has no following row to trigger ChangeDay, so its reservations are printed
        // here.
        if (o_.reservations)
            PrintReservations(current_, ReservationPlace::LastDay);
        // The closing rule goes below whichever column reaches further down, so it does not cross
        // schedule entries.
        row_ += 2;
        if (g_.diary && row_ < diary_)
            row_ = diary_;
        DayRule();
    }

private:
    double Y() const { return row_ + 15; }

    // Both cursors go back to 2, the value that other methods test to recognise an untouched page
    // top. Clearing topDateLine_ makes PrintRow print the date again unless a caller does so
    // first.
    void StartPage(bool newPage)
    {
        if (newPage)
            c_.NewPage();
        DrawShiftListHeader(c_, g_, o_);
        row_ = 2;
        diary_ = 2;
        topDateLine_ = false;
    }

    void DayRule()
    {
        c_.SetDrawStyle(LineStyle::Solid);
        c_.SetDrawWidth(1);
        c_.Line(7, Y(), g_.dayRuleRight, Y(), Qt::black);
    }

    // Records the date only when it stands at the page top, so that PrintRow does not print it a
    // second time there.
    void DateLine(const QDate& day)
    {
        c_.SetFontSize(10);
        PrintWholeInColumn(c_, 10, Y(), g_.columnRules.at(0) - 0.5, ListDateLine(day));
        if (row_ == 2)
            topDateLine_ = true;
    }

    // Moves the shift cursor below the schedule entries before a new day block begins. If the
    // shifts already reach further down, nothing changes, and the lower diary_ value left behind
    // has no effect.
    void JoinColumns()
    {
        if (row_ < diary_) {
            row_ = diary_;
            diary_ = 2;
        }
    }

    // The order matters. The page break comes first, then the day change, which still needs
    // current_ to be the old day, then the repeated date, then the bars carried over from earlier
    // rows. Only after the shift line is this row's own continuation collected, so it waits for
    // the next change of date.
    void PrintRow(const ShiftRow& r)
    {
        // Zero means that no page has been drawn yet, so the first header goes onto the canvas's
        // current page without NewPage. In landscape a row at 176 is still printed, its bar ending
        // at 194 within the frame bottom of 200.
        if (row_ == 0 || row_ > g_.rowLimit)
            StartPage(row_ != 0);
        const bool dayChange = r.date != current_;
        if (dayChange)
            ChangeDay(r.date);
        if (row_ == 2 && !topDateLine_) {
            // A day that goes on at the top of a page shows its date (and its
            // schedule entries) again.
            DateLine(r.date);
            if (g_.diary)
                PrintDiary(r.date, DiaryPlace::PageTop);
        }
        if (dayChange && g_.carryOver)
            PrintCarryOver(r.date);
        ShiftLine(r);
        if (g_.carryOver)
            CollectCarryOver(r);
    }

    // Called while current_ is still the day being closed; ShiftLine moves it on later.
    void ChangeDay(const QDate& day)
    {
        if (o_.reservations)
            PrintReservations(current_, ReservationPlace::ClosingDay);
        // Two or more days apart means at least one day without shifts: from the 3rd to the 6th,
        // GapDay runs for the 4th and the 5th. Layouts without gapDaysAlways show such days only
        // when reservations are printed.
        if ((o_.reservations || g_.gapDaysAlways) && current_.daysTo(day) >= 2) {
            for (QDate d = current_.addDays(1); d < day; d = d.addDays(1))
                GapDay(d);
        }
        if (g_.diary)
            JoinColumns();
        row_ += 2;
        // A fresh page needs no separating rule, so the day starts directly at the top.
        if (row_ > g_.blockLimit) {
            StartPage(true);
        } else {
            DayRule();
            row_ += 2;
        }
        DateLine(day);
        if (g_.diary)
            PrintDiary(day, DiaryPlace::NewDay);
    }

    // Prints a day that has no shift rows: rule, date, schedule entries and, if chosen,
    // reservations. The schedule column is joined before the page check, because the join can push
    // the cursor past the limit.
    void GapDay(const QDate& day)
    {
        row_ += 2;
        if (g_.diary)
            JoinColumns();
        if (row_ > g_.blockLimit)
            StartPage(true);
        DayRule();
        row_ += 2;
        DateLine(day);
        if (g_.diary)
            PrintDiary(day, DiaryPlace::GapDay);
        // Leaves room for the date line. Schedule entries may reach lower; the next GapDay,
        // ChangeDay or the end of Run accounts for them.
        if (!o_.reservations) {
            row_ += 3;
            return;
        }
        PrintReservations(day, ReservationPlace::GapDay);
        if (g_.diary)
            JoinColumns();
    }

    // Puts the fill style back to transparent, because the page header draws its frame without
    // setting a fill style of its own.
    void GreyBox(double x1, double y1, double x2, double y2, const QColor& shade)
    {
        c_.SetDrawStyle(LineStyle::Solid);
        c_.SetDrawWidth(1);
        c_.SetFillColor(shade);
        c_.SetFillStyle(FillStyle::Solid);
        c_.Box(x1, y1, x2, y2, Qt::black);
        c_.SetFillStyle(FillStyle::Transparent);
    }

    // A bar's label stays on the axis, moved left rather than cut by its end.
    void AxisLabel(double x, double y, const QString& name, const QString& times, double leftmost = 0)
    {
        PrintAxisLabel(c_, x, y, std::max(g_.axisX + 0.5, leftmost), g_.barLimit - 0.5, name, times);
    }

    // Draws one shift and then moves row_ and current_ on. The row takes 4 mm plus the extra
    // height that PrintNameInRow returns for the name.
    void ShiftLine(const ShiftRow& r)
    {
        const double y = Y();
        int taller = 0;
        const QString start = PrintedTime(r.start);
        if (g_.nameColumns) {
            // Each text stays in its column: a long name is drawn smaller and
            // then cut with "…" before it reaches the times.
            c_.SetFontSize(kSmall);
            if (r.name)
                taller = PrintNameInRow(c_, 31, y, g_.columnRules.at(1) - 0.5, *r.name);
            c_.SetFontSize(9);
            PrintWholeInColumn(c_, g_.startX, y, g_.columnRules.at(2) - 0.5, start);
            PrintWholeInColumn(c_, g_.endX, y, g_.columnRules.at(3) - 0.5, r.end);
        }
        if (g_.hourColumns) {
            c_.SetFontSize(9);
            // Right-aligns a figure in a cell 9.5 mm wide that ends 1 mm before the column rule,
            // such as 89 for the rule at 90. Break and worked hours are printed even when zero;
            // overtime, early and night hours stay blank then.
            const auto right = [&](double edge, const QString& text) {
                PrintRightInColumn(c_, edge - 9.5, edge, y, text);
            };
            right(89, PrintedMinutes(r.breakMinutes));
            right(99, PrintedHours(r.workedHours));
            if (r.overtimeHours != 0)
                right(109, PrintedHours(r.overtimeHours));
            if (r.earlyHours != 0)
                right(119, PrintedHours(r.earlyHours));
            if (r.nightHours != 0)
                right(129, PrintedHours(r.nightHours));
        }
        // The duty stands over the axis start; a label of a bar that starts
        // there begins after it.
        double labelLeft = 0;
        if (o_.dutyIds && r.dutyId) {
            c_.SetFontSize(kSmall);
            const QString duty = g_.hourColumns ? QString::number(*r.dutyId) : NumberOutput(*r.dutyId);
            c_.PrintAt(g_.dutyX, y, duty);
            // Trailing blanks are left out of the measured width, so the bar label may begin half
            // a millimetre after the last digit.
            QString shown = duty;
            while (shown.endsWith(u' '))
                shown.chop(1);
            labelLeft = g_.dutyX + c_.TextWidth(shown) + 0.5;
        }
        ListBar bar = ShiftListBar(r.start, r.end, o_.baseHour);
        // Clipped before drawing, so that a long shift does not run into the schedule column or
        // the frame.
        bar.end = ClipBarEnd(g_, bar.end);
        GreyBox(g_.axisX + bar.start, y, g_.axisX + bar.end, row_ + 18, r.name ? kNamedGrey : kDarkGrey);
        c_.SetFontSize(7);
        QString times;
        if (!g_.timesBefore || bar.start + *g_.timesBefore < g_.barLimit)
            times = u' ' + start + u'-' + r.end;
        AxisLabel(std::max(g_.axisX + g_.barTextDx + bar.start, labelLeft), y, r.name.value_or(QString()), times,
                  labelLeft);
        c_.SetFontSize(kSmall);
        row_ += 4 + taller;
        // Set only after the row is drawn, since the next row's day change compares against it.
        current_ = r.date;
    }

    // Keeps the part of a shift that is drawn again from the axis start under the next date that
    // has rows. Only starts with a leading "e" qualify, and per-employee lists carry nothing. An
    // end 480 minutes after the base hour gives a bar of 36 mm.
    void CollectCarryOver(const ShiftRow& r)
    {
        if (o_.perEmployee || !r.start.startsWith(u'e'))
            return;
        // An end that is no time counts as the base hour, so it carries nothing.
        const int endMinutes = MinutesFromBase(r.end, o_.baseHour, false);
        if (endMinutes <= 0)
            return;
        if (carry_.size() >= kMaxCarryOver)
            return;
        carry_.append({ListMm(endMinutes), PrintedTime(r.start) + u'-' + r.end, r.name ? kNamedGrey : kDarkGrey});
    }

    // Draws the pending bars above the new day's first shift, half as high as shift bars (1.5 mm)
    // and 2 mm apart, with the label to the right of each bar. The list is emptied afterwards, so
    // each bar appears once; those collected on the last date are not drawn, as no later row calls
    // this.
    void PrintCarryOver(const QDate& day)
    {
        if (carry_.isEmpty())
            return;
        for (const CarryOverBar& bar : std::as_const(carry_)) {
            if (row_ > g_.blockLimit) {
                StartPage(true);
                DateLine(day);
            }
            GreyBox(g_.axisX, Y(), g_.axisX + bar.end, row_ + 16.5, bar.shade);
            c_.SetFontSize(7);
            AxisLabel(g_.axisX + 1 + bar.end, Y(), {}, bar.label);
            row_ += 2;
        }
        row_ += 2;
        carry_.clear();
    }

    // Standard mode prints a labelled row of 3 mm per reservation, with extra space around the
    // dotted rule. Otherwise only the thin bars appear, 2 mm apart and without text.
    void PrintReservations(const QDate& day, ReservationPlace place)
    {
        const QList<ShiftListReservation> rows = days_.Reservations(day);
        if (rows.isEmpty()) {
            if (place == ReservationPlace::GapDay)
                row_ += 3;
            return;
        }
        // PrintRow may have just started a page before closing the old day; without this date the
        // reservations would seem to belong to the new one.
        if (place == ReservationPlace::ClosingDay && row_ == 2)
            DateLine(day);
        const bool standard = o_.standardReservations;
        if (standard)
            row_ += 2;
        c_.SetDrawStyle(LineStyle::Dot);
        c_.SetDrawWidth(1);
        c_.Line(30, Y(), g_.reservationRuleRight, Y(), Qt::black);
        c_.SetDrawStyle(LineStyle::Solid);
        if (standard)
            row_ += 2;
        for (const ShiftListReservation& r : rows) {
            if (row_ > g_.blockLimit)
                StartPage(true);
            if (row_ == 2)
                DateLine(day);
            c_.SetFontSize(7);
            int startX = 0;
            // A reservation without any time has no bar, and its label starts at the beginning of
            // the axis.
            if (const auto bar = ReservationBar(r.start, r.end, o_.baseHour)) {
                startX = bar->start;
                GreyBox(g_.axisX + bar->start, row_ + 17.5, g_.axisX + ClipBarEnd(g_, bar->end), row_ + 18,
                        kDarkGrey);
            }
            if (standard) {
                const QString text = ReservationRowText(r);
                // ReservationRowText begins with the name, so cutting off that many characters
                // leaves the times, which AxisLabel takes separately.
                AxisLabel(g_.axisX + startX, Y(), r.name, text.mid(r.name.size()));
                row_ += 3;
            } else {
                row_ += 2;
            }
            c_.SetFontSize(kSmall);
        }
    }

    // Starts level with the date line and moves only diary_, so shifts can be printed beside the
    // entries. A day without entries leaves the cursor alone.
    void PrintDiary(const QDate& day, DiaryPlace place)
    {
        const QList<ShiftListDiaryEntry> entries = days_.DiaryEntries(day);
        if (entries.isEmpty())
            return;
        diary_ = row_;
        for (const ShiftListDiaryEntry& e : entries) {
            if (place == DiaryPlace::NewDay && diary_ > g_.newDayDiaryLimit) {
                // The day starts again at the top of the next page.
                StartPage(true);
                // The new page has row_ at 2 and no date yet, so PrintRow goes on to print the
                // date and all entries of the day again with PageTop.
                return;
            }
            const int limit = place == DiaryPlace::GapDay ? g_.gapDiaryLimit : g_.newDayDiaryLimit;
            if (place != DiaryPlace::NewDay && diary_ > limit) {
                // A day with more entries than a page holds goes on over the
                // next page instead of running off the sheet.
                StartPage(true);
                DateLine(day);
            }
            // A long entry goes on over the next lines of the column rather
            // than past the frame.
            c_.SetFontSize(7);
            const FittedLines lines = PrintLinesInColumn(c_, g_.diaryX, diary_ + 15, 3, {g_.frameRight - 0.5},
                                                         kDiaryLines, DiaryLineText(e));
            diary_ += 4 + 3 * std::max<int>(0, int(lines.lines.size()) - 1);
        }
    }

    PrintCanvas& c_;
    const ShiftListGeometry& g_;
    const ShiftListDayData& days_;
    const ShiftListPrintOptions& o_;
    // The date of the last shift row drawn, which is the day that ChangeDay closes.
    QDate current_;
    // Shift cursor in millimetres, 15 mm above the drawing position that Y() returns: 0 before the
    // first page, 2 at an untouched page top.
    int row_ = 0;
    // Cursor of the schedule column on the same scale as row_; it matters only in layouts with a
    // diary.
    int diary_ = 0;
    // True once the current page has a date at its top, which suppresses the repeat in PrintRow.
    bool topDateLine_ = false;
    QList<CarryOverBar> carry_;
};

}  // namespace

ShiftListLayout ChooseShiftListLayout(bool diaryColumn, bool portrait)
{
    if (portrait)
        return diaryColumn ? ShiftListLayout::PortraitWithDiary : ShiftListLayout::Portrait;
    return diaryColumn ? ShiftListLayout::LandscapeWithDiary : ShiftListLayout::LandscapeHours;
}

// The geometries are built once and live until the program ends, so the renderer can safely hold a
// reference. A value outside the enum falls back to portrait.
const ShiftListGeometry& GeometryOf(ShiftListLayout layout)
{
    static const ShiftListGeometry portrait = MakePortrait();
    static const ShiftListGeometry portraitDiary = MakePortraitWithDiary();
    static const ShiftListGeometry landscapeDiary = MakeLandscapeWithDiary();
    static const ShiftListGeometry landscapeHours = MakeLandscapeHours();
    switch (layout) {
    case ShiftListLayout::Portrait: return portrait;
    case ShiftListLayout::PortraitWithDiary: return portraitDiary;
    case ShiftListLayout::LandscapeWithDiary: return landscapeDiary;
    case ShiftListLayout::LandscapeHours: return landscapeHours;
    }
    return portrait;
}

// Axis scale: 60 minutes are 4.5 mm, the same spacing as the hour labels in the header, so 120
// minutes give 9. Changing one without the other would shift the bars against their labels.
int ListMm(int minutes) { return RoundHalfEven(minutes * 0.075); }

ListBar ShiftListBar(const QString& start, const QString& end, int baseHour)
{
    // The same bar as on the weekday template print-out.
    const PrintBar bar = TemplatePrintBar(start, end, baseHour);
    return {bar.startMm, bar.endMm};
}

// No bar when neither time is given. A missing start counts as 00:00, expressed relative to the
// base hour, and a missing end as two hours after the start: a start at minute 240 ends at 360, a
// bar from 18 to 27 mm.
std::optional<ListBar> ReservationBar(const std::optional<QString>& start, const std::optional<QString>& end,
                                      int baseHour)
{
    const bool hasStart = TimeGiven(start);
    const bool hasEnd = TimeGiven(end);
    if (!hasStart && !hasEnd)
        return std::nullopt;
    int s = hasStart ? MinutesFromBase(*start, baseHour, true) : -baseHour * 60;
    int e = hasEnd ? MinutesFromBase(*end, baseHour, false) : s + 120;
    WrapPastMidnight(s, e);
    // Equal times would give a bar without width, so it is drawn as one hour.
    if (e == s)
        e += 60;
    ListBar bar{ListMm(s), ListMm(e)};
    // If the end still lies before the start, the bar gets a fixed width of 10 mm.
    if (bar.end < bar.start)
        bar.end = bar.start + 10;
    return bar;
}

// Positions are relative to the axis start. With axisX 32 and barLimit 150, an end of 118 is kept,
// while 119 becomes 116 and stops at 148, just short of the column rule.
int ClipBarEnd(const ShiftListGeometry& g, int end)
{
    return g.axisX + end > g.barLimit ? g.clippedEnd : end;
}

QString ListDateLine(const QDate& date)
{
    static const QString kWeekdays[] = {u"(月)"_s, u"(火)"_s, u"(水)"_s, u"(木)"_s,
                                        u"(金)"_s, u"(土)"_s, u"(日)"_s};
    // An invalid date has weekday 0 in Qt, which would index before the start of the table.
    if (!date.isValid())
        return {};
    return date.toString(u"MM/dd"_s) + kWeekdays[date.dayOfWeek() - 1];
}

// Hours after midnight start again at 1: 24 stays 24 and 25 becomes 1. A single digit gets a blank
// on both sides.
QString ListHourLabel(int hour)
{
    const int shown = hour > 24 ? hour - 24 : hour;
    const QString digits = QString::number(shown);
    if (digits.size() == 1)
        return u' ' + digits + u' ';
    return u' ' + digits;
}

// In per-duty mode the caption must stay at the very front, because DrawShiftListHeader splits it
// off by its length.
QString ListTitle(const ShiftListPrintOptions& o)
{
    const auto day = [](const QDate& d) { return d.toString(u"yyyy/MM/dd"_s); };
    return (o.perDutyMode ? o.dutyCaption : QString()) + u"　シフト勤務予定表　　　期間  "_s + day(o.from)
           + u" ～ "_s + day(o.to);
}

// A start with a leading "e" loses that letter and keeps the next five characters, so "e22:00"
// prints as "22:00-". The dash follows the start even when there is no end.
QString DiaryLineText(const ShiftListDiaryEntry& e)
{
    QString line;
    const bool hasStart = Present(e.start);
    if (hasStart)
        line += (e.start->startsWith(u'e') ? e.start->mid(1, 5) : *e.start) + u'-';
    if (Present(e.end))
        line += *e.end;
    if (Present(e.content))
        line += (hasStart ? u"　"_s : QString()) + *e.content;
    return line;
}

// With only one time given, the other prints as 00:00: no start and an end of 12:00 gives the name
// followed by " 00:00-12:00". The text must begin with the unchanged name, which PrintReservations
// cuts off again.
QString ReservationRowText(const ShiftListReservation& r)
{
    if (!TimeGiven(r.start) && !TimeGiven(r.end))
        return r.name;
    const QString start = TimeGiven(r.start) ? PrintedTime(*r.start) : u"00:00"_s;
    const QString end = r.end && !r.end->isEmpty() && *r.end != QString(QChar(0)) ? *r.end : u"00:00"_s;
    return r.name + u' ' + start + u'-' + end;
}

// Runs for every page and is also where the list's font name is set; the renderer itself changes
// only sizes.
void DrawShiftListHeader(PrintCanvas& c, const ShiftListGeometry& g, const ShiftListPrintOptions& o)
{
    c.SetDrawStyle(LineStyle::Solid);
    c.SetDrawWidth(1);
    c.DrawRoundedBox(7, 10, g.frameRight, g.frameBottom, 1, Qt::black);
    c.Line(7, 14, g.frameRight, 14, Qt::black);
    for (const double x : g.columnRules)
        c.Line(x, 10, x, g.frameBottom, Qt::black);
    c.SetFontName(o.fontName);
    c.SetFontSize(kSmall);
    // Each hour label stands over its own hour of the axis (4.5 mm apart),
    // so the labels do not drift from the bars along the row.
    for (int i = 0; i <= g.hourLabelCount; ++i)
        c.PrintAt(g.hourLabelStart + 4.5 * i, 11, ListHourLabel(i + o.baseHour));
    c.SetFontSize(10);
    // A long duty caption leads the title: the title keeps clear of the stamp.
    const QString title = ListTitle(o);
    const QString duty = o.perDutyMode ? o.dutyCaption : QString();
    PrintInColumn(c, 15, 3, g.stampX - 1, ColumnText{{}, duty, title.mid(duty.size()), true});
    c.SetFontSize(kSmall);
    // Without a given print time each page takes the clock at the moment it is drawn, so the
    // stamps of one list can differ.
    const QDateTime at = o.printedAt.isValid() ? o.printedAt : QDateTime::currentDateTime();
    PrintWholeInColumn(c, g.stampX, 5, g.frameRight,
                       at.toString(u"yyyy/MM/dd"_s) + u"   "_s + at.toString(u"HH:mm:ss"_s));
    for (const auto& [x, caption] : g.captions)
        c.PrintAt(x, 11, caption);
}

// The renderer lives only for this call and keeps references to the canvas, day data and options,
// so it copies none of them.
void RenderShiftList(PrintCanvas& canvas, ShiftListLayout layout, const QList<ShiftRow>& rows,
                     const ShiftListDayData& days, const ShiftListPrintOptions& options)
{
    ListRenderer(canvas, GeometryOf(layout), days, options).Run(rows);
}

}  // namespace divez
