// Every print the program has, printed to PDF with the sizes a real shop
// meets: names of twenty and more full-width characters, a day of thirty
// shifts, a shift past midnight, long schedule-book and reservation texts
// and eight-digit totals. Read back with pdftotext, no word of a page may
// lie over another, none may leave the paper, and every name comes out
// whole, set over lines of its cell, or shortened with "…".
//
// The prints are listed once, in EveryPrint() below: a new print adds its
// entry there and is covered by this one test.
#include "calendars/reservation_calendar_print.h"
#include "calendars/reservation_week_print.h"
#include "calendars/schedule_print.h"
#include "calendars/weekday_table_print.h"
#include "core/attendance/attendance_print.h"
#include "core/attendance/work_record_print.h"
#include "core/payroll/address_print.h"
#include "core/payroll/bonus_slip_print.h"
#include "core/payroll/envelope_print.h"
#include "core/payroll/pay_history_row.h"
#include "core/payroll/pay_slip_print.h"
#include "core/payroll/payment_schedule_print.h"
#include "core/payroll/payroll_list_print.h"
#include "core/printing/calendar_page_render.h"
#include "core/printing/calendar_print_cells.h"
#include "core/printing/calendar_print_run.h"
#include "core/printing/print_canvas.h"
#include "printing/shift_list_print.h"
#include "printing/weekday_template_print.h"
#include "data/stored_date.h"
#include "shifts/shift_pair_print.h"
#include "support/printed_word_boxes.h"

#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// ---- The fixture -------------------------------------------------------------

const QString kLongest = u"長谷川一郎左衛門之助太郎兵衛長之丞右衛門"_s;    // 21 characters
// The names looked for in the PDF hold no space: pdftotext breaks words at spaces, and Shown()
// searches word by word.
const QString kLong = u"アレクサンドラ・エリザベス・ミナミ・高橋"_s;      // 20
const QString kShort = u"田中健太"_s;
const QString kGuest = u"株式会社ロングネーム・ホールディングス総務部"_s;  // a reservation's name
const QString kMeeting = u"本社エリアマネージャー・店舗衛生監査および年末年始営業体制の最終確認会議"_s;
const QString kLongDuty = u"≪　ホールサービス担当（週末ディナー・宴会・ケータリング兼務）　≫"_s;
// The busy day and the next are a Wednesday and a Thursday of one week and month, so one week
// print or month print holds both.
const QDate kBusyDay(2026, 12, 9);
const QDate kNextDay(2026, 12, 10);
// A fixed time of printing, so the date lines are equally wide on every run. kDateLine is the same
// moment already written out, for the prints that take a finished text: change both together.
const QDateTime kPrintedAt(QDate(2026, 12, 24), QTime(12, 0));
const QString kFont = u"ＭＳ ゴシック"_s;
const QString kDateLine = u"DATE : 2026/12/24   12:00:00"_s;

// The order counts: the shift and attendance rows take Names().at(i % 3) together with employee id
// i % 3 + 1, so id 1 is kLongest, 2 is kLong and 3 is kShort.
const QStringList& Names()
{
    static const QStringList names{kLongest, kLong, kShort};
    return names;
}

// Minutes from midnight as a clock time, wrapped at 24 hours: 1590 becomes 150 and gives "02:30".
QString Time(int minutes) { return QTime(0, 0).addSecs(60 * (minutes % 1440)).toString(u"HH:mm"_s); }

// Thirty shifts on the busy day, every name among them, early to late; and
// on the next day one from 22:00 to 02:00.
QList<ShiftRow> BusyShifts(const QDate& busy = kBusyDay, const QDate& next = kNextDay)
{
    // Gives 32 rows: 31 dated `busy` and one dated `next`. Callers that want a single crowded day
    // pass the same date twice.
    QList<ShiftRow> rows;
    for (int i = 0; i < 30; ++i) {
        ShiftRow r;
        r.id = i + 1;
        r.date = busy;
        r.employeeId = i % 3 + 1;
        r.name = Names().at(i % 3);
        r.dutyId = 1;
        // Starts run from 06:00 to 17:30 in half hours and begin again at i = 24, so the last six
        // shifts repeat the times, and the people, of the first six.
        const int start = 6 * 60 + 30 * (i % 24);
        r.start = Time(start);
        r.end = Time(start + 6 * 60);
        r.breakMinutes = 60;
        // Six hours from start to end less the break of 60 minutes.
        r.workedHours = 5;
        r.overtimeHours = 0.5;
        // Night hours go to the shifts that end after 22:00. At i = 20 the end is exactly 22:00
        // and gives 0; only i = 21 to 23 end later and get 1.5.
        r.nightHours = start + 360 > 22 * 60 ? 1.5 : 0;
        rows << r;
    }
    // After midnight of the busy day: its bar goes on at the top of the next.
    ShiftRow night;
    // Ids 98 and 99 keep clear of the thirty above, which use 1 to 30. Duty and break of these two
    // rows stay at the defaults of ShiftRow.
    night.id = 98;
    night.date = busy;
    night.employeeId = 2;
    night.name = kLong;
    night.start = u"e01:00"_s;
    night.end = u"05:00"_s;
    night.workedHours = 4;
    night.nightHours = 4;
    rows << night;
    ShiftRow late;
    late.id = 99;
    late.date = next;
    late.employeeId = 1;
    late.name = kLongest;
    late.start = u"22:00"_s;
    late.end = u"02:00"_s;
    late.workedHours = 4;
    late.nightHours = 4;
    rows << late;
    return rows;
}

ShiftListPrintOptions ListOptions(bool reservations)
{
    // The period covers both fixture days, so the shift from 22:00 on the second day is printed
    // too.
    ShiftListPrintOptions o;
    o.from = kBusyDay;
    o.to = kNextDay;
    o.reservations = reservations;
    o.dutyIds = true;
    o.printedAt = kPrintedAt;
    o.perDutyMode = true;
    o.dutyCaption = kLongDuty;
    return o;
}

// Answers for any date with the same entries, so every day of the list has reservations and
// schedule-book texts to fit, also a day with a single shift.
class FixtureDays final : public ShiftListDayData {
public:
    QList<ShiftListReservation> Reservations(const QDate&) const override
    {
        return {{u"19:00"_s, u"21:00"_s, kGuest}, {u"22:30"_s, u"23:30"_s, kLong}};
    }
    QList<ShiftListDiaryEntry> DiaryEntries(const QDate&) const override
    {
        // The second entry has no end time and starts earlier than the first: the list meets an
        // open end and entries out of time order.
        return {{u"17:00"_s, u"18:00"_s, kMeeting}, {u"09:00"_s, std::nullopt, kLongest}};
    }
};

ReservationRow Reservation(qint64 id, const QDate& day, const QString& start, const QString& name)
{
    using C = ReservationColumn;
    // Every text column is filled close to or beyond its width. Only id, day, start and name
    // differ between rows; the end is 21:00 throughout.
    ReservationRow r;
    r.id = id;
    r.date = day;
    r.At(C::Start) = start;
    r.At(C::End) = u"21:00"_s;
    r.At(C::Name) = name;
    r.At(C::PartyMax) = u"120"_s;
    r.At(C::PartyMin) = u"80"_s;
    r.At(C::Seat) = u"奥のテーブル・大広間ＡＢＣ"_s;
    r.At(C::Content) = u"忘年会コース飲み放題付き・特別ケーキ"_s;
    r.At(C::Price) = u"12345678"_s;
    r.At(C::Remarks) = u"アレルギー：卵・乳・小麦・そば・落花生"_s;
    r.At(C::Staff) = u"長谷川 アレクサンドラ・エリザベス・ミナミ"_s;
    r.At(C::Tel) = u"03-9999-8888"_s;
    r.At(C::Mobile) = u"090-1111-2222"_s;
    r.At(C::Address1) = u"東京都千代田区丸の内一丁目一番一号ロングネームビルディング"_s;
    r.At(C::Address2) = u"二十三階　総務部経営企画課気付"_s;
    return r;
}

QList<ReservationRow> Reservations()
{
    // Each row has another name, and the entries for the reservation prints look for exactly these
    // three. Two rows share the busy day, so a day with more than one line is covered.
    return {Reservation(1, kBusyDay, u"18:30"_s, kGuest), Reservation(2, kBusyDay, u"19:00"_s, kLong),
            Reservation(3, kNextDay, u"12:00"_s, kLongest)};
}

QList<ScheduleEntryRow> Entries()
{
    // The second entry has no times at all, and the third joins a name and the meeting text into
    // one content longer than either.
    return {{1, kBusyDay, u"15:00"_s, u"16:00"_s, kMeeting},
            {2, kBusyDay, std::nullopt, std::nullopt, kLongest},
            {3, kNextDay, u"17:00"_s, u"18:30"_s, kLong + kMeeting}};
}

// ---- The prints --------------------------------------------------------------

struct EveryPrintEntry {
    // Serves as the PDF's file name and as the test's name, so it must be unique and made of
    // letters, digits and underscores, as GoogleTest asks. EveryPrintRulesTest also finds its
    // entry by this name.
    const char* name;
    // Starts on a canvas whose font is already kFont at 9 points. It may run more than once, on a
    // PDF canvas or a recording one, so each call builds its data afresh.
    std::function<void(PrintCanvas&)> draw;
    QStringList names;  // the fixture's names the print shows
    // The print's rows hold every fixture name whole over their lines: a
    // name cut with "…" is a fault there too.
    bool namesWhole = false;
};

// Lets GoogleTest show a failing parameter by its name instead of its bytes.
void PrintTo(const EveryPrintEntry& e, std::ostream* os) { *os << e.name; }

void ShiftList(PrintCanvas& c, ShiftListLayout layout)
{
    // The four layouts get the same rows, day data and options, so a fault in just one of them
    // comes from that layout.
    const FixtureDays days;
    RenderShiftList(c, layout, BusyShifts(), days, ListOptions(true));
}

CalendarCells MonthCells(bool peopleOff, bool books)
{
    // The cells are started for the month, then each collector adds its lines to the same cells,
    // and the spare line comes last, after all of them.
    CalendarCells cells;
    const CalendarMonth month = CalendarMonthOf(kBusyDay, false);
    StartCalendarCells(cells, month);
    QList<CalendarShiftRow> shifts;
    for (const ShiftRow& r : BusyShifts())
        shifts << CalendarShiftRow{r.date, r.start, r.end, r.employeeId, r.name};
    // Saturday's last column too.
    shifts << CalendarShiftRow{QDate(2026, 12, 12), u"09:00"_s, u"17:00"_s, 2, kLongest};
    // The people off get ids 10 to 12, which no shift of the fixture has, so the shifts with the
    // same names under ids 1 to 3 do not belong to them.
    if (peopleOff) {
        QList<OffDutyCandidate> candidates;
        for (int i = 0; i < 3; ++i)
            candidates << OffDutyCandidate{10 + i, Names().at(i)};
        CollectOffDutyLines(cells, month, candidates, {}, shifts, false);
    } else {
        CollectShiftLines(cells, month, {}, shifts, false, true);
    }
    // The books add to the shift or off-duty lines and do not replace them. Entries without a
    // start time go in as they are.
    if (books) {
        QList<ScheduleBookRow> schedule;
        for (const ScheduleEntryRow& e : Entries())
            schedule << ScheduleBookRow{e.date, e.start, e.content};
        CollectScheduleLines(cells, month, {}, schedule, false);
        QList<ReservationBookRow> reservations;
        for (const ReservationRow& r : Reservations())
            reservations << ReservationBookRow{r.date, r.At(ReservationColumn::Start), r.At(ReservationColumn::Name),
                                               r.At(ReservationColumn::PartyMax)};
        CollectReservationLines(cells, month, {}, reservations, false);
    }
    AddSpareLine(cells);
    return cells;
}

CalendarPageHeader MonthHeader(bool peopleOff)
{
    // `peopleOff` must be the value given to MonthCells, or the heading would announce another
    // kind of calendar than the cells hold; MonthCalendar passes one flag to both.
    CalendarPageHeader header;
    header.month = kBusyDay;
    header.peopleOff = peopleOff;
    header.perDutyMode = true;
    header.dutyCaption = kLongDuty;
    header.printedAt = kPrintedAt;
    return header;
}

// The month as the calendar print runs it: the page render the month's
// lines choose (the busy day makes it the compact one).
void MonthCalendar(PrintCanvas& c, bool peopleOff, bool books)
{
    CalendarPrintPlan plan;
    plan.month = CalendarMonthOf(kBusyDay, false);
    // A single sheet, with no duty set for it. The same `books` fills the cells here and sets the
    // last two flags of DrawCalendarPlan, so lines and flags agree.
    plan.sheets << CalendarSheet{std::nullopt, MonthCells(peopleOff, books)};
    DrawCalendarPlan(c, plan, MonthHeader(peopleOff), books, books);
}

// The fixed week rows of a quieter month, drawn directly.
void NormalMonthPage(PrintCanvas& c)
{
    // Paper and orientation are set here because this function calls the page render itself and
    // does not go through DrawCalendarPlan.
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Landscape);
    CalendarCells cells;
    const CalendarMonth month = CalendarMonthOf(kBusyDay, false);
    StartCalendarCells(cells, month);
    QList<CalendarShiftRow> shifts;
    // One shift a day, the names in turn: the 1st has kLong, the 2nd kShort, the 3rd kLongest.
    // That keeps the days short, unlike the busy day's 31 shifts.
    for (int d = 1; d <= 31; ++d)
        shifts << CalendarShiftRow{QDate(2026, 12, d), u"09:00"_s, u"17:00"_s, d % 3 + 1, Names().at(d % 3)};
    CollectShiftLines(cells, month, {}, shifts, false, true);
    AddSpareLine(cells);
    CalendarPageInput input;
    // The input holds only a pointer, so `cells` has to be complete and stay alive until the
    // render is done.
    input.cells = &cells;
    input.header = MonthHeader(false);
    RenderCalendarNormal(c, input, month.weekRows);
}

QList<ShiftRow> TemplateWeek()
{
    // The busy shifts again, dated with the key dates of weekdays 1 and 2 instead of days of the
    // calendar: 31 rows fall on the first and the one from 22:00 on the second.
    QList<ShiftRow> rows;
    for (ShiftRow r : BusyShifts(WeekdayKeyDate(1), WeekdayKeyDate(2)))
        rows << r;
    return rows;
}

TemplatePrintOptions TemplateOptions()
{
    TemplatePrintOptions o;
    o.perDutyMode = true;
    o.dutyCaption = kLongDuty;
    o.printedAt = kPrintedAt;
    return o;
}

AttendanceRow Attendance(int i)
{
    // For i from 0 to 29 the starts run from 06:00 to 20:30, each end six hours later. From i = 24
    // the end passes midnight: 00:00 there, 02:30 at i = 29.
    AttendanceRow r;
    r.id = i + 1;
    r.date = kBusyDay;
    r.employeeId = i % 3 + 1;
    r.name = Names().at(i % 3);
    r.start = Time(6 * 60 + 30 * i);
    r.end = Time(12 * 60 + 30 * i);
    r.breakMinutes = 60;
    r.worked = 5;
    r.overtime = 0.5;
    r.night = 1.5;
    return r;
}

PayrollListRow PayRow(int i)
{
    // The figures are chosen for their width and do not add up: the net pay is larger than the
    // base pay. Zeros stand between them, so empty amounts are printed next to eight-digit ones.
    PayrollListRow r;
    r.name = Names().at(i % 3);
    r.basePay = 12'345'678;
    r.overtimePay = 1'234'567;
    r.earlyPay = 0;
    r.nightPay = 234'567;
    r.specialAllowance = 0;
    r.commuting = 45'678;
    r.pension = 1'111'111;
    r.socialInsurance = 222'222;
    r.incomeTax = 3'333'333;
    r.residentTax = 444'444;
    r.adjustment = 0;
    r.staffPurchases = 0;
    r.net = 98'765'432;
    r.bankName = u"みずほ銀行"_s;
    r.branch = u"新宿中央支店"_s;
    r.accountType = u"普通"_s;
    r.accountNumber = u"1234567"_s;
    r.accountHolder = u"ﾊｾｶﾞﾜ ｲﾁﾛｳｻﾞｴﾓﾝﾉｽｹ"_s;
    r.periodFrom = QDate(2026, 12, 1);
    r.periodTo = QDate(2026, 12, 31);
    return r;
}

void Address(PrintCanvas& c, AddressPaperKind kind)
{
    // The same recipient goes on every kind of paper, so the smallest has to hold the long name
    // and both address lines as well.
    AddressPage page;
    page.kind = kind;
    page.fields = {kLongest, u"166-0002"_s, u"東京都杉並区高円寺北二丁目三十四番五号ロングネームレジデンス"_s,
                   u"グランドタワー南棟二十三階二三〇五号室気付"_s};
    page.addressFont = u"ＭＳ 明朝"_s;
    // The paper takes its size from the kind before anything is drawn, and the page carries the
    // same kind, so drawing and paper match.
    c.SetPageSize(AddressPaperSize(kind));
    DrawAddressPage(c, page, nullptr);
}

const QList<EveryPrintEntry>& EveryPrint()
{
    // Built once, at the first call. EveryPrintListTest reads this file as text and looks for the
    // name of each print function followed by a bracket, so the calls have to be written out here
    // or in the helpers above.
    static const QList<EveryPrintEntry> prints{
        // The shift list in its four layouts, with reservations and the
        // schedule-book column.
        {"ShiftListPortrait", [](PrintCanvas& c) { ShiftList(c, ShiftListLayout::Portrait); }, Names()},
        {"ShiftListPortraitWithDiary", [](PrintCanvas& c) { ShiftList(c, ShiftListLayout::PortraitWithDiary); },
         Names() + QStringList{kGuest}},
        {"ShiftListLandscapeWithDiary", [](PrintCanvas& c) { ShiftList(c, ShiftListLayout::LandscapeWithDiary); },
         Names() + QStringList{kGuest}},
        {"ShiftListLandscapeHours", [](PrintCanvas& c) { ShiftList(c, ShiftListLayout::LandscapeHours); },
         Names() + QStringList{kGuest}},
        // The month calendar: shifts with nicknames, with the schedule book and
        // the reservations, the people off, the compact pages of a busy month.
        {"CalendarMonth", [](PrintCanvas& c) { MonthCalendar(c, false, false); }, Names()},
        {"CalendarMonthWithBooks", [](PrintCanvas& c) { MonthCalendar(c, false, true); },
         Names() + QStringList{kGuest}},
        {"CalendarPeopleOff", [](PrintCanvas& c) { MonthCalendar(c, true, false); }, Names()},
        {"CalendarPeopleOffWithBooks", [](PrintCanvas& c) { MonthCalendar(c, true, true); }, Names()},
        {"CalendarNormalPage", NormalMonthPage, Names()},
        // The weekday templates and the weekday table.
        {"WeekdayTemplatePortrait",
         [](PrintCanvas& c) { (void)PrintWeekTemplatePortrait(c, {}, TemplateWeek(), TemplateOptions()); }, Names()},
        {"DayTemplatePortrait",
         [](PrintCanvas& c) {
             (void)PrintDayTemplatePortrait(c, BusyShifts(WeekdayKeyDate(3), WeekdayKeyDate(3)), TemplateOptions());
         },
         Names()},
        {"DayTemplateLandscape",
         [](PrintCanvas& c) {
             (void)PrintDayTemplateLandscape(c, BusyShifts(WeekdayKeyDate(3), WeekdayKeyDate(3)), TemplateOptions());
         },
         Names()},
        {"WeekdayTemplateLandscape",
         [](PrintCanvas& c) { (void)PrintWeekTemplateLandscape(c, TemplateWeek(), TemplateOptions()); }, Names()},
        {"WeekdayTable",
         [](PrintCanvas& c) {
             WeekdayPrintData d;
             d.title = kLongDuty + u"　曜日別シフト勤務予定表"_s;
             d.dateLine = u"DATE : 2026/12/24   12:00:00"_s;
             d.fontName = kFont;
             // Twelve lines for each of the seven days, each with a time before the name. The name
             // is therefore found inside a longer text, not at its start.
             for (int w = 0; w < 7; ++w) {
                 for (int i = 0; i < 12; ++i)
                     d.lines[size_t(w)] << u" 09:00 - 17:30  "_s + Names().at(i % 3);
             }
             // The totals hold the table's widest figures, up to 12345678.5, beside the longest
             // names. EveryPrintRulesTest draws this same entry to check the rules around them.
             for (int i = 0; i < 3; ++i) {
                 EmployeeHourTotals t;
                 t.employeeId = i + 1;
                 t.name = Names().at(i);
                 t.sums.days = 12345678;
                 t.sums.worked = 12345678.5;
                 t.sums.overtime = 1234567;
                 t.sums.early = 123456;
                 t.sums.night = 1234567;
                 d.totals << t;
             }
             DrawWeekdayTable(c, d);
         },
         Names()},
        // The reservation book: its list both ways, its week and its month.
        {"ReservationListLandscape",
         [](PrintCanvas& c) {
             // The last value is the only difference from the portrait entry below: true prints
             // the list landscape, false portrait.
             DrawReservationList(c, {kBusyDay, kNextDay, kFont, kDateLine, Reservations(), true});
         },
         {kGuest, kLong, kLongest}},
        {"ReservationListPortrait",
         [](PrintCanvas& c) {
             DrawReservationList(c, {kBusyDay, kNextDay, kFont, kDateLine, Reservations(), false});
         },
         {kGuest, kLong, kLongest}},
        {"ReservationWeekList",
         [](PrintCanvas& c) {
             // The 6th of December 2026 is the Sunday that begins the week of both fixture days,
             // so all three reservations fall into it.
             DrawReservationWeekList(c, {QDate(2026, 12, 6), false, kFont, kDateLine, Reservations()});
         },
         {kGuest, kLong, kLongest}},
        {"ReservationCalendar",
         [](PrintCanvas& c) {
             // The page is built from the month's frame and the rows; font and date line are set
             // on the finished page before it is drawn.
             ReservationCalendarPage page =
                 BuildReservationCalendarPage(MonthFrameFor(kBusyDay, false), Reservations(), false);
             page.fontName = kFont;
             page.dateLine = u"DATE : 2026/12/24"_s;
             DrawReservationCalendar(c, page);
         },
         {kGuest, kLong, kLongest}},
        // The schedule book: month, week and period.
        {"ScheduleBookMonth",
         [](PrintCanvas& c) {
             CalendarSource source;
             source.dated = Entries();
             // Today and the selected day are the same busy day here, so both marks fall on a cell
             // that also holds entries.
             source.today = kBusyDay;
             source.selected = kBusyDay;
             DrawMonthCalendar(c, BuildMonthPrintCells(kBusyDay, source), kFont, kBusyDay);
         },
         {kLongest}},
        {"ScheduleBookWeekList",
         [](PrintCanvas& c) {
             // Today and the selected day are left unset: only the dated entries are given for the
             // week.
             CalendarSource source;
             source.dated = Entries();
             DrawWeekScheduleList(c, QDate(2026, 12, 6), source, kFont, kPrintedAt);
         },
         {kLongest, kMeeting}},
        {"ScheduleBookPeriodLandscape",
         [](PrintCanvas& c) { DrawPeriodScheduleList(c, Entries(), kBusyDay, kNextDay, true, kFont, kPrintedAt); },
         {kLongest, kMeeting}},
        {"ScheduleBookPeriodPortrait",
         [](PrintCanvas& c) { DrawPeriodScheduleList(c, Entries(), kBusyDay, kNextDay, false, kFont, kPrintedAt); },
         {kLongest, kMeeting}},
        // The pair list of the shift screens.
        {"ShiftPairs",
         [](PrintCanvas& c) {
             const PairPrintHeading heading{0, kFont, kBusyDay, kNextDay, kPrintedAt};
             PrintShiftPairs(c, CollectPairLines(BusyShifts(), 0), heading);
         },
         Names()},
        // Attendance and the work record.
        {"CombinedAttendanceList",
         [](PrintCanvas& c) {
             // Thirty rows on a single day, each name ten times.
             QList<AttendanceRow> rows;
             for (int i = 0; i < 30; ++i)
                 rows << Attendance(i);
             (void)PrintCombinedAttendanceList(c, rows, {kLongDuty, kFont, kBusyDay, kNextDay});
         },
         Names()},
        {"EmployeeAttendanceBook",
         [](PrintCanvas& c) {
             QList<AttendanceRow> rows;
             for (int i = 0; i < 30; ++i) {
                 // The book is one employee's: row 0 is repeated with a new id and date, so
                 // kLongest is its only name. The dates run from the 1st to the 30th, which leaves
                 // the period's last day without a row.
                 AttendanceRow r = Attendance(0);
                 r.id = i + 1;
                 r.date = QDate(2026, 12, 1).addDays(i);
                 rows << r;
             }
             (void)PrintEmployeeAttendanceBook(c, rows, {kLongDuty, kFont, QDate(2026, 12, 1), QDate(2026, 12, 31)});
         },
         {kLongest}},
        {"WorkRecordTable",
         [](PrintCanvas& c) {
             QList<WorkRecordEntry> entries;
             for (const ShiftRow& r : BusyShifts()) {
                 WorkRecordEntry e;
                 e.kind = WorkRecordKind::NoShift;
                 // The name is taken out of its optional without a check, so every row
                 // BusyShifts() makes must have one.
                 e.row = WorkRecordRow{r.id, r.date, r.employeeId, *r.name, r.start, r.end};
                 entries << e;
             }
             DrawWorkRecordTable(c, entries, {kBusyDay, kNextDay, 0, kFont, kPrintedAt});
         },
         Names()},
        // Payroll.
        {"PayrollList",
         [](PrintCanvas& c) {
             // Thirty rows of wide amounts, with the three names in turn; the pay history below
             // gets the same rows, so the two lists can be compared.
             QList<PayrollListRow> rows;
             for (int i = 0; i < 30; ++i)
                 rows << PayRow(i);
             (void)PrintPayrollList(c, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, rows, kFont);
         },
         Names()},
        {"PayHistoryList",
         [](PrintCanvas& c) {
             QList<PayrollListRow> rows;
             for (int i = 0; i < 30; ++i)
                 rows << PayRow(i);
             (void)PrintPayHistoryList(c, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, rows, kFont);
         },
         Names()},
        {"PaymentSchedule",
         [](PrintCanvas& c) {
             // The one entry with `namesWhole` set: its names may go on over the lines of their
             // row, but one shortened with "…" counts as a fault.
             PaymentSchedulePrintData d;
             d.title = PaymentScheduleTitle(true, kLongDuty, QDate(2026, 12, 1), QDate(2026, 12, 31));
             d.fontName = kFont;
             for (int i = 0; i < 20; ++i) {
                 PaymentScheduleRow r;
                 r.id = i + 1;
                 r.employeeId = i % 3 + 1;
                 r.name = Names().at(i % 3);
                 r.from = QDate(2026, 12, 1);
                 r.to = QDate(2026, 12, 31);
                 r.hours.days = 31;
                 r.hours.worked = 12345.5;
                 // The pay is filled in apart and then given to the row; amounts not named here
                 // keep their defaults.
                 PayHistoryRow pay;
                 pay.basePay = 12'345'678;
                 pay.commuting = 45'678;
                 pay.net = 98'765'432;
                 r.pay = pay;
                 d.rows << r;
             }
             DrawPaymentSchedule(c, d);
         },
         Names(), true},
        {"PaySlip",
         [](PrintCanvas& c) {
             PayHistoryRow row;
             row.name = kLongest;
             row.from = QDate(2026, 12, 1);
             row.to = QDate(2026, 12, 31);
             row.basePay = 12'345'678;
             row.commuting = 45'678;
             row.net = 98'765'432;
             // A full month of 31 days, the most lines a monthly slip has to hold. From 09:00 to
             // 18:00 less 60 minutes makes the 8 hours.
             QList<SlipAttendanceRow> days;
             for (int d = 1; d <= 31; ++d)
                 days << SlipAttendanceRow{QDate(2026, 12, d), u"09:00"_s, u"18:00"_s, 60, 8, 1, 0, 0};
             (void)PrintPaySlip(c, row, days, PaySlipStyle{kLongDuty, kFont});
         },
         {kLongest}},
        {"BonusSlip",
         [](PrintCanvas& c) {
             // The values go in by position, so their order must follow the fields of BonusSlip;
             // two amounts exchanged would still compile.
             BonusSlip slip{kLongDuty, kLongest, QDate(2026, 12, 10), 12'345'678, 1'111'111, 222'222,
                            11'012'345, 3'333'333, 0, 98'765'432, u"調整額"_s};
             (void)PrintBonusSlip(c, slip, kFont);
         },
         {kLongest}},
        {"PayEnvelope",
         [](PrintCanvas& c) {
             (void)PrintEnvelope(c, PayEnvelopeLines(QDate(2026, 12, 1), QDate(2026, 12, 31), kLongest, kLongDuty),
                                 kFont);
         },
         {kLongest}},
        {"BonusEnvelope",
         [](PrintCanvas& c) { (void)PrintEnvelope(c, BonusEnvelopeLines(kLong, kLongDuty), kFont); }, {kLong}},
        {"AddressPostcard", [](PrintCanvas& c) { Address(c, AddressPaperKind::Postcard); }, {kLongest}},
        {"AddressStandardEnvelope", [](PrintCanvas& c) { Address(c, AddressPaperKind::StandardEnvelope); },
         {kLongest}},
        {"AddressEnvelopeA5", [](PrintCanvas& c) { Address(c, AddressPaperKind::EnvelopeA5); }, {kLongest}},
        {"AddressEnvelopeA4", [](PrintCanvas& c) { Address(c, AddressPaperKind::EnvelopeA4); }, {kLongest}},
    };
    return prints;
}

// ---- Reading the PDF ------------------------------------------------------------

struct Word {
    // Pages count from 1. The edges are in points from the page's upper left corner, `top` smaller
    // than `bottom`.
    int page = 0;
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct Pages {
    // The size of page n is at index n - 1.
    QList<QSizeF> sizes;  // points
    QList<Word> words;
};

Pages ReadWords(const QString& path)
{
    // Turns the boxes read from the PDF into this file's own types, keeping their order and the
    // unit, so the checks below work on plain numbers.
    const test::PrintedLayout layout = test::ReadPrintedLayout(path);
    Pages pages;
    for (const test::PrintedPageSize& size : layout.pages)
        pages.sizes << QSizeF(size.width, size.height);
    for (const test::PrintedWordBox& w : layout.words)
        pages.words << Word{w.page, w.text, w.xMin, w.yMin, w.xMax, w.yMax};
    return pages;
}

// An inch is 72 points or 25.4 mm, so a width of 595 points reads as 209.9 mm.
constexpr double kMmPerPt = 25.4 / 72;

QString Place(const Word& w)
{
    // Used for the fault texts only; the checks compare points, and the rounding to a tenth of a
    // millimetre does not reach them.
    return u"「%1」 p%2 %3–%4 mm × %5–%6 mm"_s.arg(w.text).arg(w.page)
        .arg(w.left * kMmPerPt, 0, 'f', 1).arg(w.right * kMmPerPt, 0, 'f', 1)
        .arg(w.top * kMmPerPt, 0, 'f', 1).arg(w.bottom * kMmPerPt, 0, 'f', 1);
}

// Two words overlap when they share more than a sliver across and more than
// half the smaller one's height: lines 3 mm apart in a 9 pt font touch by
// their boxes' rims, not by their letters.
bool Overlap(const Word& a, const Word& b)
{
    constexpr double kSliver = 0.5;  // points
    // Both shares are negative when the words stand apart, so the comparison below turns those
    // down without a check of their own.
    const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Measured by the smaller word, so small print inside a tall one counts: 6 points shared by
    // heights of 6 and 12 is more than 3, but would not be more than half of 12.
    const double lower = std::min(a.bottom - a.top, b.bottom - b.top);
    return across > kSliver && down > lower / 2;
}

QStringList Faults(const Pages& pages)
{
    // Leaves room for rounding in the coordinates at the rim of the paper.
    constexpr double kEdge = 0.1;  // points
    QStringList faults;
    for (qsizetype i = 0; i < pages.words.size(); ++i) {
        const Word& w = pages.words[i];
        // A page without a known size gives an invalid QSizeF of -1 by -1, so its words are
        // reported as leaving the paper instead of being read out of range.
        const QSizeF page = pages.sizes.value(w.page - 1);
        if (w.left < -kEdge || w.top < -kEdge || w.right > page.width() + kEdge || w.bottom > page.height() + kEdge)
            faults << Place(w) + u" leaves the paper (%1 × %2 mm)"_s.arg(page.width() * kMmPerPt, 0, 'f', 1)
                                     .arg(page.height() * kMmPerPt, 0, 'f', 1);
        // Starting at i + 1 compares each pair once and no word with itself.
        for (qsizetype j = i + 1; j < pages.words.size(); ++j) {
            const Word& o = pages.words[j];
            // Places on different pages say nothing about each other, so only words of one page
            // are compared.
            if (o.page == w.page && Overlap(w, o))
                faults << Place(w) + u" over "_s + Place(o);
        }
    }
    return faults;
}

// Whether `rest` of a name starts a word below `above` (a name set over the
// lines of its cell) or stands whole or (where `cut` allows) cut in one.
bool Shown(const Pages& pages, const QString& rest, const Word* above, bool cut = true)
{
    for (const Word& w : pages.words) {
        // A further line of the cell must be on the same page, start lower than the line above,
        // lie at most 20 points under its bottom and begin within 3 points of its left edge. This
        // keeps out the same letters in a neighbouring column or a distant row.
        if (above && (w.page != above->page || w.top <= above->top || w.top > above->bottom + 20 ||
                      std::abs(w.left - above->left) > 3))
            continue;
        // On the first line a time or other text may stand before the name, so it may be anywhere
        // in the word; a further line has to begin with the rest.
        if (above ? w.text.startsWith(rest) : w.text.contains(rest))
            return true;
        // Cut with the mark: the start of the rest, then "…".
        const qsizetype mark = cut ? w.text.indexOf(u'…') : -1;
        // Tries the longest beginning first, down to one character. For 田中健太 the word 田中… is found
        // at k = 2. Without `cut` the mark stays -1 and the loop does not run.
        for (qsizetype k = rest.size() - 1; mark > 0 && k >= 1; --k) {
            const QString start = rest.left(k);
            if (above ? w.text.startsWith(start + u'…') : w.text.contains(start + u'…'))
                return true;
        }
        // The first part on this line, the rest on the lines below.
        for (qsizetype k = rest.size() - 1; k >= 1; --k) {
            const QString start = rest.left(k);
            // The first line has to end with the beginning, a middle line has to be exactly it.
            // For 田中健太 a word ending in 田中 sends 健太 on to the lines below. Each call passes on at
            // least one character less, so the search ends.
            if ((above ? w.text == start : w.text.endsWith(start)) && Shown(pages, rest.mid(k), &w, cut))
                return true;
        }
    }
    return false;
}

class EveryPrintFitsTest : public ::testing::TestWithParam<EveryPrintEntry> {};

TEST_P(EveryPrintFitsTest, NoWordOverAnotherNoneOffThePaperEveryNameReadable)
{
    // The check rests on reading the PDF back, so without the tool it is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const EveryPrintEntry& e = GetParam();
    // The folder and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(e.name) + u".pdf"_s);
    {
        // The block destroys the canvas before the file is read back, so nothing of the PDF is
        // still held by it.
        auto canvas = PainterCanvas::ForPdfFile(path);
        canvas->SetFont(kFont, 9);
        e.draw(*canvas);
        // EndDoc belongs to a job that was begun. A print that began none goes on to the check for
        // pages below and fails there as "nothing printed".
        if (canvas->JobStarted()) {
            ASSERT_TRUE(canvas->EndDoc()) << canvas->ErrorString().toStdString();
        }
    }
    // Copied before the checks, so the print of a failing test can be looked at too. The variable
    // names an existing folder; QFile::copy does not replace a file already there, so empty the
    // folder to get new prints.
    if (const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS"); !keep.isEmpty())
        QFile::copy(path, keep + u'/' + QFileInfo(path).fileName());
    const Pages pages = ReadWords(path);
    // These come first because a print without words would have no faults to find, and an entry
    // without names would pass.
    ASSERT_FALSE(pages.sizes.isEmpty()) << "nothing printed";
    ASSERT_FALSE(pages.words.isEmpty());
    QStringList faults = Faults(pages);
    for (const QString& name : e.names) {
        // The search begins with no line above. `cut` is the opposite of `namesWhole`: where names
        // must be whole, a beginning followed by "…" is not accepted.
        if (!Shown(pages, name, nullptr, !e.namesWhole))
            faults << (e.namesWhole ? u"「%1」 is not whole though its row holds it over its lines"_s
                                    : u"「%1」 is neither whole nor cut with …"_s).arg(name);
    }
    // All faults are counted, but only the first forty are written out.
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 40).join(u'\n').toStdString();
}

// The weekday table's totals stand over the day columns: the columns' rules
// stop above them and go on below, so none runs through a name, a caption
// or a figure of the totals.
TEST(EveryPrintRulesTest, WeekdayTableRulesKeepOffTheTotals)
{
    const QList<EveryPrintEntry>& prints = EveryPrint();
    // Found by its name, so renaming the entry "WeekdayTable" means changing it here too.
    const auto entry = std::find_if(prints.begin(), prints.end(),
                                    [](const EveryPrintEntry& e) { return std::string(e.name) == "WeekdayTable"; });
    ASSERT_NE(entry, prints.end());
    // pdftotext gives words but no lines, so the print is drawn on a canvas that records each text
    // and rule with its place. The texts' widths come from the fonts.
    RecordingCanvas canvas(RecordingCanvas::Metric::Fonts);
    canvas.SetFont(kFont, 9);
    entry->draw(canvas);
    // A rule has to be further than this inside the text's box on every side. For a text from 10
    // to 30 mm a rule at 30 mm only touches the edge and passes; one at 29 mm crosses it.
    constexpr double kHair = 0.2;  // millimetres
    QStringList crossings;
    int texts = 0;
    for (const PrintOp& text : canvas.Ops()) {
        // Blank texts have a box but nothing a rule could run through.
        if (text.kind != PrintOp::Kind::Text || text.text.trimmed().isEmpty())
            continue;
        ++texts;
        for (const PrintOp& rule : canvas.Ops()) {
            // Only upright rules of the same page count; the tolerance takes equal x values as
            // equal in spite of rounding.
            if (rule.kind != PrintOp::Kind::Line || rule.page != text.page || std::abs(rule.x1 - rule.x2) > 1e-6)
                continue;
            // A rule may have been drawn upwards or downwards, so its ends are put in order first.
            const double top = std::min(rule.y1, rule.y2);
            const double bottom = std::max(rule.y1, rule.y2);
            if (rule.x1 > text.x1 + kHair && rule.x1 < text.x2 - kHair && top < text.y2 - kHair &&
                bottom > text.y1 + kHair)
                crossings << u"the rule at %1 mm (%2–%3 mm) through 「%4」 p%5 %6–%7 mm × %8–%9 mm"_s.arg(rule.x1)
                                 .arg(top).arg(bottom).arg(text.text).arg(text.page).arg(text.x1, 0, 'f', 1)
                                 .arg(text.x2, 0, 'f', 1).arg(text.y1, 0, 'f', 1).arg(text.y2, 0, 'f', 1);
        }
    }
    // Keeps the test from passing on an empty recording, where there is nothing to cross.
    EXPECT_GT(texts, 20);
    EXPECT_TRUE(crossings.isEmpty()) << crossings.size() << " crossings:\n"
                                     << crossings.mid(0, 20).join(u'\n').toStdString();
}

// Whole prints are the functions of the program that draw on a print canvas;
// the helpers below draw parts of a page inside them.
const QStringList& PageParts()
{
    // Names are compared whole. A new helper that takes the canvas first has to be added here, or
    // the test below reports it as a print without an entry.
    static const QStringList parts{
        u"DrawRoundedBox"_s, u"DrawShiftListHeader"_s, u"PrintCalendarHeader"_s, u"PrintShiftPairHeading"_s,
        // The month's pages, which DrawCalendarPlan chooses between.
        u"RenderCalendarPage"_s, u"RenderCalendarCompact"_s,
        u"PlayAddressSteps"_s, u"DrawBodyText"_s,
        // The fitting rule itself.
        u"FitColumnText"_s, u"FitColumnLines"_s, u"PrintFittedText"_s, u"PrintInColumn"_s, u"PrintWholeInColumn"_s,
        u"PrintRightInColumn"_s, u"PrintAmountInColumn"_s, u"PrintLinesInColumn"_s, u"PrintNameInRow"_s, u"PrintNameInCell"_s,
        u"PrintAxisLabel"_s};
    return parts;
}

// A print added to the program without an entry in EveryPrint() fails here:
// every function a header declares that draws on a print canvas is named in
// this file's list or is a part of a page.
TEST(EveryPrintListTest, EveryPrintOfTheProgramHasAnEntry)
{
    // The source itself is read at run time, so it must still lie in the folder the build passed
    // in.
    QFile own(QStringLiteral(DIVEZ_TEST_DATA_DIR "/every_print_fits_test.cpp"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly)) << own.fileName().toStdString();
    const QString list = QString::fromUtf8(own.readAll());
    // Matches a declaration at the start of a line whose first parameter is the canvas or surface
    // by reference, and captures the function's name. Indented members and functions that take the
    // canvas later in the list are not matched.
    static const QRegularExpression declared(
        u"^(?:\\[\\[nodiscard\\]\\]\\s+)?[A-Za-z][A-Za-z<>:, ]*\\s+([A-Z][A-Za-z0-9]+)"
        "\\((?:PrintCanvas|ArcLineSurface)&"_s,
        QRegularExpression::MultilineOption);
    QStringList missing;
    int prints = 0;
    // Goes through the headers of all subfolders; a print declared only in a .cpp file is not
    // seen.
    QDirIterator it(QStringLiteral(DIVEZ_SOURCE_DIR), {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile header(it.next());
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(header.readAll());
        for (auto m = declared.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (PageParts().contains(name))
                continue;
            ++prints;
            // The bracket is part of the search, so a name merely listed in a string, as in
            // PageParts(), does not count as an entry.
            if (!list.contains(name + u'('))
                missing << name + u" ("_s + QFileInfo(header.fileName()).fileName() + u')';
        }
    }
    // With a wrong source folder or a pattern that no longer matches, nothing would be missing;
    // the count makes that fail.
    EXPECT_GT(prints, 20);
    EXPECT_TRUE(missing.isEmpty()) << "prints without an entry in EveryPrint(): "
                                   << missing.join(u", "_s).toStdString();
}

// Makes one test for each entry, named after it, so a single print can be run or can fail by
// itself.
INSTANTIATE_TEST_SUITE_P(Prints, EveryPrintFitsTest, ::testing::ValuesIn(EveryPrint()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
