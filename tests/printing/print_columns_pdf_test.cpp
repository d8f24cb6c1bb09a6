// Printed lists with real sizes, read back from the PDF: a twenty-character
// name, a long duty and a month's eight-digit totals must stay inside their
// columns on every list, and the amounts must come out whole.
#include "core/attendance/attendance_print.h"
#include "core/attendance/work_record_print.h"
#include "core/payroll/payroll_list_print.h"
#include "core/printing/print_canvas.h"
#include "data/stored_date.h"
#include "printing/weekday_template_print.h"
#include "support/fixture.h"
#include "support/local_cups.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Twenty full-width characters, as a real employee's name can be.
const QString kLongName = u"山本　アレクサンドラ・エリザベス・ミナミ"_s;
// Six characters, the wide space included. It is printed next to kLongName, so an ordinary name is
// checked in the same band as the long one.
const QString kSixName = u"佐々木　美穂"_s;
// DutyOptions passes this as the caption. The title must then end before the print time begins, at
// 155 mm in portrait and at 230 mm in landscape.
const QString kLongDuty = u"≪　ホールサービス担当（週末ディナー・宴会・ケータリング兼務）　≫"_s;
// The PDF layout gives word boxes in points, 72 to the inch, while bands and columns are in mm;
// one point is about 0.353 mm.
constexpr double kMmPerPt = 25.4 / 72;

// A column's x range on the paper, in mm: a word of the band belongs to
// exactly one of them or it runs into a neighbour.
struct ColumnRange {
    const char* what;
    double left;
    double right;
};

// A horizontal band of a page (mm) and the columns its words must keep to.
struct Band {
    int page;
    // A word belongs to the band by the middle of its height, from top up to but not including
    // bottom. A word that merely reaches into the band with its edge is not judged there.
    double top;
    double bottom;
    QList<ColumnRange> columns;
};

// One printed list and what is expected of it. The functions below build the cases before a test
// runs, so the printing waits inside draw, which must own what it captures; PayList copies its
// flag into the lambda for that reason.
struct PrintCase {
    const char* name;
    QString pdf;
    // Draws the list on the given canvas and answers whether that worked; false ends the test
    // before the PDF is read.
    std::function<bool(PrintCanvas&)> draw;
    QList<Band> bands;
    QStringList whole;  // texts that must come out as whole words
};

// gtest names a failing case by its print, not by its bytes.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

// Words of a band that do not lie inside one of its columns, in words.
QStringList Overruns(const test::PdfLayout& layout, const Band& band)
{
    // In mm, on both sides of a column. For the range 47 to 78 a word starting at 46.8 still
    // counts as inside, one starting at 46.7 does not.
    constexpr double kTolerance = 0.25;
    QStringList faults;
    // A band without words yields no faults, so it cannot show that the list was drawn at all; the
    // texts in PrintCase::whole do that.
    for (const test::PdfWordBox& w : layout.words) {
        const double mid = (w.top + w.bottom) / 2 * kMmPerPt;
        if (w.page != band.page || mid < band.top || mid >= band.bottom)
            continue;
        const double left = w.left * kMmPerPt;
        const double right = w.right * kMmPerPt;
        bool inside = false;
        // One fitting column is enough, so ranges may overlap. PayColumns needs this where two
        // printed lines split the same width differently.
        for (const ColumnRange& c : band.columns)
            inside = inside || (left >= c.left - kTolerance && right <= c.right + kTolerance);
        if (!inside)
            faults << u"「%1」 %2–%3 mm"_s.arg(w.text).arg(left, 0, 'f', 1).arg(right, 0, 'f', 1);
        // Nor does it lie over another word of its line.
        for (const test::PdfWordBox& o : layout.words) {
            // A pair is looked at from its left word: o must not start before w. With equal left
            // edges the address decides, which keeps the pair from being reported twice.
            if (&o == &w || o.page != w.page || o.left < w.left || (o.left == w.left && &o < &w))
                continue;
            // Two words share a line when their heights overlap by more than half of the lower
            // one: 100–110 and 104–114 share 6 of 10 and count, 100–110 and 106–116 share 4 and do
            // not. Words on separate lines give a negative value.
            const double shared = std::min(w.bottom, o.bottom) - std::max(w.top, o.top);
            const double lower = std::min(w.bottom - w.top, o.bottom - o.top);
            if (shared > lower / 2 && o.left * kMmPerPt < right - kTolerance)
                faults << u"「%1」 lies over 「%2」"_s.arg(w.text, o.text);
        }
    }
    return faults;
}

// Lists the words that Overruns judged, with their edges in mm, for the failure message. Both
// functions must select by the same rule, or the message would show other words than the check
// saw.
QString Dump(const test::PdfLayout& layout, const Band& band)
{
    QString out;
    for (const test::PdfWordBox& w : layout.words) {
        const double mid = (w.top + w.bottom) / 2 * kMmPerPt;
        if (w.page == band.page && mid >= band.top && mid < band.bottom)
            out += u"  %1 [%2, %3]\n"_s.arg(w.text).arg(w.left * kMmPerPt, 0, 'f', 1).arg(w.right * kMmPerPt, 0, 'f', 1);
    }
    return out;
}

// ---- The combined attendance list ----------------------------------------------

AttendanceRow ColumnsAttendanceRow(int day, const QString& name)
{
    AttendanceRow r;
    // The day doubles as row id and employee id, so rows for different days belong to different
    // people.
    r.id = day;
    r.date = QDate(2026, 1, day);
    r.employeeId = day;
    r.name = name;
    r.start = u"12:15"_s;
    r.end = u"20:15"_s;
    r.breakMinutes = 60;
    // Hours are expected with two decimals: 7 as 7.00, 0.25 as 0.25 and 1.5 as 1.50, the texts
    // CombinedList looks for.
    r.worked = 7;
    r.overtime = 0.25;
    r.early = 0;
    r.night = 1.5;
    return r;
}

PrintCase CombinedList()
{
    // 10 pt: a value ends at its anchor plus the width of its four-character word.
    const double w = 4 * 10 * kMmPerPt;
    // w is about 14.1 mm, so 休憩時間 ends at about 112.1 and 勤務時間 runs from there to 129.1. The
    // ranges join without gaps: a value that crosses a border by more than the tolerance fits
    // neither side.
    const QList<ColumnRange> columns = {
        {"日付", 25, 47},          {"氏名", 47, 78},           {"出勤時刻", 78, 93},
        {"退勤時刻", 93, 104.5},   {"休憩時間", 104.5, 98 + w}, {"勤務時間", 98 + w, 115 + w},
        {"残業時間", 115 + w, 130 + w}, {"早朝時間", 130 + w, 144 + w}, {"深夜時間", 144 + w, 160 + w}};
    return {"CombinedAttendanceList", u"combined_list.pdf"_s,
            [](PrintCanvas& c) {
                const AttendancePrintHead head{u"テスト商店"_s, u"ＭＳ ゴシック"_s, QDate(2026, 1, 1),
                                               QDate(2026, 3, 31)};
                return PrintCombinedAttendanceList(
                           c, {ColumnsAttendanceRow(5, kLongName), ColumnsAttendanceRow(6, kSixName)}, head)
                    .ok;
            },
            {Band{1, 64.5, 74.5, columns}},
            {u"12:15"_s, u"20:15"_s, u"60"_s, u"7.00"_s, u"0.25"_s, u"1.50"_s}};
}

// ---- The payroll list and the pay history list -------------------------------------

// A month of 129 employees whose totals have eight digits: 基本給
// 18,846,955, 通勤手当 910,250, 支給額 19,323,735.
QList<PayrollListRow> BigMonth(bool withPeriod)
{
    QList<PayrollListRow> rows;
    for (int i = 0; i < 129; ++i) {
        PayrollListRow r;
        // The last row brings the totals to the wanted figures: 128 × 146,100 + 146,155 =
        // 18,846,955 for 基本給, 128 × 7,050 + 7,850 = 910,250 for 通勤手当 and 128 × 149,800 + 149,335 =
        // 19,323,735 for 支給額.
        const bool last = i == 128;
        r.name = i == 0 ? kLongName : u"従業員%1"_s.arg(i);
        r.basePay = last ? 146'155 : 146'100;
        r.overtimePay = 0;
        r.earlyPay = 0;
        r.nightPay = 0;
        r.specialAllowance = 0;
        r.commuting = last ? 7'850 : 7'050;
        r.pension = 0;
        r.socialInsurance = 0;
        // The same in each row: 129 × 3,350 = 432,150, a total that PayList expects too.
        r.incomeTax = 3'350;
        r.residentTax = 0;
        r.adjustment = 0;
        r.staffPurchases = 0;
        r.net = last ? 149'335 : 149'800;
        if (withPeriod) {
            r.periodFrom = QDate(2026, 1, 1);
            r.periodTo = QDate(2026, 1, 31);
        } else {
            r.bankName = u"みずほ銀行"_s;
            r.branch = u"新宿中央支店"_s;
            r.accountType = u"普通"_s;
            r.accountNumber = u"1234567"_s;
            r.accountHolder = u"ﾔﾏﾓﾄ ｱﾚｸｻﾝﾄﾞﾗ ｴﾘｻﾞﾍﾞｽ"_s;
        }
        rows << r;
    }
    return rows;
}

// The amount columns are common to both lists; the part from 222 mm on differs. w is about 9.5 mm,
// so 基本給 runs from 50 to about 65.5.
QList<ColumnRange> PayColumns(bool withPeriod)
{
    // 9 pt: an amount ends at its anchor plus the width of its three-character
    // measuring text.
    const double w = 3 * 9 * kMmPerPt;
    QList<ColumnRange> columns = {{"従業員氏名", 25, 50},          {"基本給", 50, 56 + w},
                                  {"諸手当", 56 + w, 70 + w},      {"課税対象額", 70 + w, 86 + w},
                                  {"通勤手当", 86 + w, 100 + w},   {"厚生年金", 100 + w, 115 + w},
                                  {"社会保険等", 115 + w, 130 + w}, {"所得税", 130 + w, 145 + w},
                                  {"住民税", 145 + w, 160 + w},    {"調整額", 160 + w, 175 + w},
                                  {"従業員販売", 175 + w, 190 + w}, {"支給額", 190 + w, 220}};
    if (withPeriod) {
        columns << ColumnRange{"期間1", 222, 242} << ColumnRange{"期間2", 242, 270};
    } else {
        // Two lines share this width with different splits: 222–242 and 242–270, against 222–232,
        // 232–250 and 250–270. The band holds both lines, so a word passes if it fits a range of
        // either.
        columns << ColumnRange{"銀行名・預金種目", 222, 232} << ColumnRange{"銀行名", 222, 242}
                << ColumnRange{"支店名", 242, 270} << ColumnRange{"口座番号", 232, 250}
                << ColumnRange{"口座名義", 250, 270};
    }
    return columns;
}

// The flag picks the print function, the columns and the row data together. They have to agree,
// since BigMonth fills either the period or the bank fields.
PrintCase PayList(bool history)
{
    const QList<ColumnRange> columns = PayColumns(history);
    return {history ? "PayHistoryList" : "PayrollList", history ? u"history_list.pdf"_s : u"payroll_list.pdf"_s,
            [history](PrintCanvas& c) {
                const PayPeriod period{QDate(2026, 1, 1), QDate(2026, 1, 31)};
                const QList<PayrollListRow> rows = BigMonth(history);
                return (history ? PrintPayHistoryList(c, period, rows, u"ＭＳ ゴシック"_s)
                                : PrintPayrollList(c, period, rows, u"ＭＳ ゴシック"_s))
                    .ok;
            },
            // The long name's line (and its bank line) on page 1; the totals on page 9.
            {Band{1, 25, 35, columns}, Band{9, 175, 185, columns}},
            {u"18,846,955"_s, u"910,250"_s, u"432,150"_s, u"19,323,735"_s, u"146,100"_s, u"149,800"_s}};
}

// ---- The weekday template prints ----------------------------------------------------

ShiftRow ColumnsShiftRow(int weekday, const QString& name, const char16_t* start, const char16_t* end)
{
    ShiftRow r;
    r.date = WeekdayKeyDate(weekday);
    r.name = name;
    r.start = QString::fromUtf16(start);
    r.end = QString::fromUtf16(end);
    r.dutyId = 3;
    r.breakMinutes = 60;
    // Fixed figures that do not follow from start and end, so WeekdayLandscape can look for 7.50,
    // 0.50 and 1.25 whatever times its rows have.
    r.workedHours = 7.5;
    r.overtimeHours = 0.5;
    r.nightHours = 1.25;
    return r;
}

TemplatePrintOptions DutyOptions()
{
    TemplatePrintOptions o;
    o.perDutyMode = true;
    o.dutyCaption = kLongDuty;
    // A fixed time keeps the printed stamp, and so its width, the same on each run.
    o.printedAt = QDateTime(QDate(2026, 12, 18), QTime(12, 0));
    return o;
}

PrintCase WeekdayPortrait()
{
    // These ranges leave gaps, such as 30–31 and 50–52. A word that reaches into a gap by more
    // than the tolerance is a fault, even if it touches no neighbour.
    const QList<ColumnRange> row = {{"曜日", 10, 30}, {"氏名", 31, 50}, {"出勤時刻", 52, 65},
                                    {"退勤時刻", 67, 80}, {"軸", 81, 197}};
    const QList<ColumnRange> head = {{"表題", 15, 155}, {"印刷日時", 155, 197}};
    return {"WeekdayTemplatePortrait", u"weekday_portrait.pdf"_s,
            [](PrintCanvas& c) {
                const QList<ShiftRow> week = {ColumnsShiftRow(1, kLongName, u"09:00", u"17:00"),
                                              ColumnsShiftRow(1, kSixName, u"10:00", u"18:30"),
                                              ColumnsShiftRow(2, kLongName, u"17:00", u"23:00"),
                                              // A bar from the base hour starts under the duty.
                                              ColumnsShiftRow(2, kSixName, u"00:00", u"06:00")};
                return PrintWeekTemplatePortrait(c, {}, week, DutyOptions()).ok;
            },
            {Band{1, 1, 9.5, head}, Band{1, 16, 40, row}},
            {u"09:00"_s, u"17:00"_s, u"10:00"_s, u"18:30"_s, u"曜日別シフト勤務予定表"_s}};
}

PrintCase WeekdayLandscape()
{
    // Five more columns stand between the times and the axis here, which therefore starts at 131
    // mm instead of the portrait's 81.
    const QList<ColumnRange> row = {{"曜日", 10, 30}, {"氏名", 31, 50},  {"出勤時刻", 54, 65},
                                    {"退勤時刻", 69, 80}, {"休憩", 80, 89}, {"勤務", 90, 99},
                                    {"残業", 100, 109}, {"早朝", 110, 119}, {"深夜", 120, 129},
                                    {"軸", 131, 275}};
    const QList<ColumnRange> head = {{"表題", 15, 230}, {"印刷日時", 230, 275}};
    return {"WeekdayTemplateLandscape", u"weekday_landscape.pdf"_s,
            [](PrintCanvas& c) {
                const QList<ShiftRow> week = {ColumnsShiftRow(1, kLongName, u"09:00", u"17:00"),
                                              ColumnsShiftRow(1, kSixName, u"10:00", u"18:30")};
                return PrintWeekTemplateLandscape(c, week, DutyOptions()).ok;
            },
            {Band{1, 1, 9.5, head}, Band{1, 16, 30, row}},
            {u"09:00"_s, u"17:00"_s, u"60"_s, u"7.50"_s, u"0.50"_s, u"1.25"_s, u"曜日別シフト勤務予定表"_s}};
}

// ---- The work record table --------------------------------------------------------------

WorkRecordEntry ColumnsWorkEntry(const QString& name, const QString& start, const QString& end)
{
    WorkRecordEntry e;
    e.kind = WorkRecordKind::NoShift;
    // Filled by position, so the values must follow the order of WorkRecordRow's members.
    e.row = WorkRecordRow{1, QDate(2026, 1, 5), 1, name, start, end};
    return e;
}

PrintCase WorkRecord()
{
    const QList<ColumnRange> row = {{"日付", 10, 30}, {"氏名", 31, 50}, {"出勤時刻", 52, 65},
                                    {"退勤時刻", 67, 80}, {"軸", 81, 192}};
    return {"WorkRecordTable", u"work_record.pdf"_s,
            [](PrintCanvas& c) {
                const WorkRecordPrintHead head{QDate(2026, 1, 1), QDate(2026, 1, 31), 0, u"ＭＳ ゴシック"_s,
                                               QDateTime(QDate(2026, 12, 18), QTime(12, 0))};
                DrawWorkRecordTable(c, {ColumnsWorkEntry(kSixName, u"08:45"_s, u"17:00"_s),
                                        ColumnsWorkEntry(kLongName, u"09:00"_s, u"18:00"_s),
                                        ColumnsWorkEntry(kLongName, u"16:00"_s, u"23:30"_s)},
                                    head);
                // Nothing that the drawing call does is judged here; a table that came out empty
                // is caught by the times in whole.
                return true;
            },
            {Band{1, 18, 45, row}},
            {u"08:45"_s, u"17:00"_s, u"09:00"_s, u"18:00"_s, u"16:00"_s, u"23:30"_s}};
}

class PrintedColumnsTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintedColumnsTest, EveryTextStaysInItsColumnAndAmountsComeOutWhole)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const PrintCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(c.pdf);
    {
        // EndDoc and then the end of this block finish with the canvas before the file is read
        // back. Reading inside the block could meet an unfinished PDF.
        auto canvas = PainterCanvas::ForPdfFile(path);
        ASSERT_TRUE(c.draw(*canvas));
        canvas->EndDoc();
    }
    ASSERT_TRUE(QFile::exists(path));
    // Names an existing folder in which to keep the PDFs for a look by eye. QFile::copy does not
    // replace a file, so a print kept earlier under the same name stays.
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    if (!keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(c.pdf));

    const test::PdfLayout layout = test::ReadPdfLayout(path);
    ASSERT_FALSE(layout.words.isEmpty());
    for (const Band& band : c.bands) {
        const QStringList faults = Overruns(layout, band);
        EXPECT_TRUE(faults.isEmpty()) << "page " << band.page << ", " << band.top << "–" << band.bottom << " mm:\n"
                                      << faults.join(u'\n').toStdString() << "\nwords:\n"
                                      << Dump(layout, band).toStdString();
    }
    QStringList words;
    for (const test::PdfWordBox& w : layout.words)
        words << w.text;
    // The text must equal one extracted word: an amount broken in two, or run together with its
    // neighbour, is not found.
    for (const QString& text : c.whole)
        EXPECT_TRUE(words.contains(text)) << text.toStdString();
    // The long name is printed whole over the lines of its row, or its start
    // is printed and its cut marked.
    QString nameLines;
    // The pieces are joined without separators below, so the wide space has to go from the name as
    // well; 19 characters remain.
    const QString name = QString(kLongName).remove(QChar(0x3000));
    for (const QString& w : words) {
        // Collects the pieces of the name in the order of the layout. One-character words are
        // skipped, since a lone ・ could come from other text.
        if (name.contains(w) && w.size() >= 2)
            nameLines += w;
    }
    EXPECT_TRUE(nameLines.contains(name) ||
                std::any_of(words.begin(), words.end(), [](const QString& w) { return w.contains(u'…'); }))
        << nameLines.toStdString();
}

// PrintCase::name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Prints, PrintedColumnsTest,
                         ::testing::Values(CombinedList(), PayList(false), PayList(true), WeekdayPortrait(),
                                           WeekdayLandscape(), WorkRecord()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
