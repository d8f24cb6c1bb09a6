/*
 * Loads the data for one employee's pay slip and draws it on a print canvas. ReadPeriodPayRowOf
 * picks the stored pay row and ReadSlipAttendance the daily rows; PrintPaySlip takes both, draws
 * the pay block in the upper part of the page and the attendance table below, and closes the
 * document. Positions are fixed page coordinates, so the small helpers exist mainly to keep long
 * names and large amounts from running into their neighbours. The canvas carries its font and line
 * style from one call to the next, which makes the order of the drawing calls matter.
 */
#include "core/payroll/pay_slip_print.h"

#include "data/stored_date.h"
#include "core/payroll/pay_computation.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"
#include "data/storage_failure.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace divez {

namespace {

// Adds the locale's thousands separators, so 1234567 prints as 1,234,567.
QString Money(qint64 yen)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(yen);
}

// Up to 12 significant digits without trailing zeros: 7.5 prints as 7.5 and 160 as 160, where
// Hours would give 7.50 and 160.00.
QString PlainNumber(double v)
{
    return QString::number(v, 'g', 12);
}

// "###0.#0": two decimals.
QString Hours(double v)
{
    return QString::number(v, 'f', 2);
}

// The slip's right-hand rule: no text runs past it.
constexpr double kSlipRight = 184;

// A caption at `x` and its amount right-aligned to end where the measuring
// text placed at `anchor` would end, then " 円". A big amount takes the room
// the caption leaves (the caption is drawn smaller, then cut, to leave the
// amount whole); the two never meet.
void CaptionAndMoney(PrintCanvas& canvas, double x, double y, const QString& caption, double anchor,
                     const QString& measure, qint64 yen)
{
    // The measuring text is never printed; its width in the current font sets where the amount
    // ends. Captions of different lengths can therefore share one right edge.
    const double end = anchor + canvas.TextWidth(measure);
    const QString money = Money(yen);
    constexpr double kGap = 1.5;
    // The caption may reach up to the gap before the amount, but always keeps at least the width
    // of 基本. With x at 100, an end at 134 and an amount 20 wide, the caption may run to 112.5,
    // provided 基本 is no wider than 12.5.
    const double captionRight =
        std::max(x + canvas.TextWidth(QStringLiteral("基本")), end - canvas.TextWidth(money) - kGap);
    const FittedText shown = PrintInColumn(canvas, x, y, captionRight, caption);
    PrintRightInColumn(canvas, x + shown.width + kGap, end, y, money);
    PrintWholeInColumn(canvas, end, y, kSlipRight, QStringLiteral(" 円"));
}

// An amount and " 円" from `x`, kept left of `right`.
void MoneyAt(PrintCanvas& canvas, double x, double y, qint64 yen, double right)
{
    const QString yenMark = QStringLiteral(" 円");
    // The width of the yen mark is taken off the limit first, so a long amount cannot push the
    // mark past `right`. The mark then follows the printed width of the amount.
    const FittedText money = PrintWholeInColumn(canvas, x, y, right - canvas.TextWidth(yenMark), Money(yen));
    PrintWholeInColumn(canvas, x + money.width, y, right, yenMark);
}

// Called once for each page with attendance rows. It sets font and size itself because the pay
// block ends in a larger size, and it leaves the line style solid for the caller.
void AttendanceFrame(PrintCanvas& canvas, const QString& fontName)
{
    canvas.SetFont(fontName, 10);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.DrawRoundedBox(20, 110, 185, 280, 1);
    const struct {
        double x;
        const char16_t* text;
    } headings[] = {{35, u"日付"},     {55, u"出勤時刻"},   {72, u"退勤時刻"},   {90, u"休憩時間"},
                    {110, u"勤務時間"}, {128, u"(残業時間)"}, {145, u"(早朝時間)"}, {163, u"(深夜時間)"}};
    for (const auto& h : headings)
        canvas.PrintAt(h.x, 112, QString::fromUtf16(h.text));
    canvas.Line(30, 118, 180, 118);
}

}  // namespace

// Both dates are inclusive, and several entries on one day come out in ID order. NULL figures
// arrive as 0 through the QVariant conversions, while the times stay as the stored text.
DbResult ReadSlipAttendance(const QSqlDatabase& db, int employeeId, const QDate& from, const QDate& to,
                            QList<SlipAttendanceRow>& rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 日付, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間 "
                             "FROM 出勤簿 WHERE 氏名ID = ? AND 日付 >= ? AND 日付 <= ? ORDER BY 日付, ID"));
    q.addBindValue(employeeId);
    q.addBindValue(ToStoredDate(from));
    q.addBindValue(ToStoredDate(to));
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    while (q.next()) {
        SlipAttendanceRow r;
        r.date = FromStoredDate(q.value(0).toString());
        r.start = q.value(1).toString();
        r.end = q.value(2).toString();
        r.breakMinutes = q.value(3).toLongLong();
        r.workHours = q.value(4).toDouble();
        r.overtimeHours = q.value(5).toDouble();
        r.earlyHours = q.value(6).toDouble();
        r.nightHours = q.value(7).toDouble();
        rows.append(r);
    }
    return DbResult::Ok();
}

// Reads the whole period and searches it for the employee. If there are several rows, the one with
// the lowest ID wins, which is the same row RecomputeStoredPay keeps up to date. No match gives Ok
// with `found` false and leaves `row` unchanged.
DbResult ReadPeriodPayRowOf(const QSqlDatabase& db, const PayPeriod& period, int employeeId, PayHistoryRow& row,
                            bool& found)
{
    found = false;
    QList<PayHistoryRow> rows;
    if (DbResult r = ReadPayRows(db, period, PeriodMatch::Exact, rows); !r)
        return r;
    for (const PayHistoryRow& candidate : std::as_const(rows)) {
        if (candidate.employeeId == employeeId) {
            row = candidate;  // rows come ordered by ID within an employee
            found = true;
            break;
        }
    }
    return DbResult::Ok();
}

// Draws one complete document: it sets up the page, prints, and ends the document itself, so the
// caller must not draw on the canvas afterwards as part of this slip. Drawing errors are not
// checked along the way; the outcome is read from EndDoc.
Result<> PrintPaySlip(PrintCanvas& canvas, const PayHistoryRow& row, const QList<SlipAttendanceRow>& attendance,
                      const PaySlipStyle& style)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Portrait);
    canvas.SetDrawWidth(1);
    canvas.SetDrawStyle(LineStyle::Solid);

    canvas.SetFont(style.fontName, 15.75);
    canvas.PrintAt(85, 20, QStringLiteral("給料明細"));
    canvas.SetFontSize(13);
    PrintInColumn(canvas, 130, 25, kSlipRight, style.companyName);
    canvas.SetFontSize(12);
    // The name may be cut to fit the box; "殿" stays.
    PrintInColumn(canvas, 40, 32, kSlipRight, ColumnText{{}, row.name, QStringLiteral("　　　殿"), true});

    canvas.SetFontSize(10);
    canvas.PrintAt(40, 40, QStringLiteral("期間　"));
    canvas.PrintAt(55, 40, ToShownDate(row.from));
    canvas.PrintAt(75, 40, QStringLiteral("～"));
    canvas.PrintAt(80, 40, ToShownDate(row.to));
    PrintInColumn(canvas, 105, 40, kSlipRight,
                  ColumnText{QStringLiteral("(勤務日数　") + QString::number(row.daysWorked), {},
                             QStringLiteral("　日)"), false});
    canvas.PrintAt(40, 45, QStringLiteral("時給"));
    // The limit of 79.5 stops the rate just short of the next caption at 80. The limits 109.5 and
    // 139.5 do the same for the captions at 110 and 140.
    MoneyAt(canvas, 55, 45, row.hourlyRate, 79.5);
    canvas.PrintAt(80, 45, QStringLiteral("残業"));
    MoneyAt(canvas, 90, 45, row.overtimeRate, 109.5);
    canvas.PrintAt(110, 45, QStringLiteral("早朝"));
    MoneyAt(canvas, 120, 45, row.earlyRate, 139.5);
    canvas.PrintAt(140, 45, QStringLiteral("深夜"));
    MoneyAt(canvas, 150, 45, row.nightRate, kSlipRight);
    canvas.SetDrawStyle(LineStyle::Dot);
    canvas.Line(40, 50, 180, 50);
    canvas.SetDrawStyle(LineStyle::Solid);

    const struct {
        double y;
        const char16_t* label;
        double hours;
    } hourLines[] = {{55, u"勤務時間", row.workHours},
                     {60, u"(残業時間)", row.overtimeHours},
                     {65, u"(早朝時間)", row.earlyHours},
                     {70, u"(深夜時間)", row.nightHours}};
    for (const auto& h : hourLines) {
        canvas.PrintAt(40, h.y, QString::fromUtf16(h.label));
        // The figure starts at the style's own hoursX but has to end before 時間 at 75, so hoursX
        // needs to lie well below 74.5.
        PrintWholeInColumn(canvas, style.hoursX, h.y, 74.5, PlainNumber(h.hours));
        canvas.PrintAt(75, h.y, QStringLiteral("時間"));
    }

    // The labels are QString here, unlike in the deductions, because one of them is the adjustment
    // label typed for this row. The last column holds measuring texts for CaptionAndMoney and is
    // not printed.
    const struct {
        double y;
        QString label;
        qint64 amount;
        const char16_t* measure;
    } earnings[] = {
        {55, QStringLiteral("基本給"), row.basePay, u"基本給料"},
        {60, QStringLiteral("残業手当"), row.overtimePay, u"残業手当"},
        {65, QStringLiteral("早朝割増手当"), row.earlyPay, u"早朝手当"},
        {70, QStringLiteral("深夜割増手当"), row.nightPay, u"深夜手当"},
        {75, QStringLiteral("特別手当"), row.specialAllowance, u"特別手当"},
        {80, QStringLiteral("通勤手当"), row.commuting, u"通勤手当"},
        {85, row.adjustmentLabel, row.adjustment, u"調整額額"},
        // Commuting pay above its tax-free limit is taxable as well.
        {90, QStringLiteral("課税対象額"), TaxableGross(row), u"課税対象"},
    };
    // Caption and anchor are at 100 and 120 here, and at 40 and 60 for the deductions, which forms
    // two columns side by side on the same line heights.
    for (const auto& e : earnings)
        CaptionAndMoney(canvas, 100, e.y, e.label, 120, QString::fromUtf16(e.measure), e.amount);
    const struct {
        double y;
        const char16_t* label;
        qint64 amount;
        const char16_t* measure;
    } deductions[] = {
        {80, u"厚生年金", row.pension, u"厚生年金１"},
        {85, u"社会保険等", row.socialInsurance, u"社会保険１"},
        {90, u"所得税", row.incomeTax, u"源泉徴収１"},
        {95, u"住民税", row.residentTax, u"住民税税１"},
        {100, u"従業員販売", row.staffPurchases, u"従業員伝１"},
    };
    for (const auto& d : deductions)
        CaptionAndMoney(canvas, 40, d.y, QString::fromUtf16(d.label), 60, QString::fromUtf16(d.measure), d.amount);
    canvas.SetFontSize(12);
    canvas.PrintAt(120, 97, QStringLiteral("支給額"));
    MoneyAt(canvas, 150, 97, row.net, kSlipRight);
    canvas.Line(110, 103, 180, 103);
    canvas.DrawRoundedBox(20, 30, 185, 105, 1);

    AttendanceFrame(canvas, style.fontName);
    double y = 120;
    for (int i = 0; i < attendance.size(); ++i) {
        const SlipAttendanceRow& a = attendance.at(i);
        PrintWholeInColumn(canvas, 35, y, 59.5, ToShownDate(a.date));
        // A start time beginning with "e" is printed without that letter and cut to the five
        // characters after it, so "e22:00" shows as 22:00. Other values print unchanged.
        PrintWholeInColumn(canvas, 60, y, 74.5, a.start.startsWith(QLatin1Char('e')) ? a.start.mid(1, 5) : a.start);
        PrintWholeInColumn(canvas, 75, y, 89.5, a.end);
        // Each figure ends where its heading's measure would end, and starts
        // after the one before it.
        double left = 90;
        const struct {
            double anchor;
            const char16_t* measure;
            QString text;
        } figures[] = {
            {88, u"休憩時間", a.breakMinutes != 0 ? QString::number(a.breakMinutes) : QString()},
            {110, u"勤務時間", Hours(a.workHours)},
            {125, u"残業時間", Hours(a.overtimeHours)},
            {141, u"早朝時間", Hours(a.earlyHours)},
            {156, u"深夜時間", Hours(a.nightHours)},
        };
        for (const auto& f : figures) {
            const double end = f.anchor + canvas.TextWidth(QString::fromUtf16(f.measure));
            if (!f.text.isEmpty())
                PrintRightInColumn(canvas, left, end, y, f.text);
            // Moves on even when the figure was blank, so the next one cannot spread into the
            // empty column.
            left = end + 1;
        }
        canvas.SetDrawStyle(LineStyle::Dot);
        canvas.Line(30, y + 4, 180, y + 4);
        canvas.SetDrawStyle(LineStyle::Solid);
        // Rows are 5 apart, from 120 down to 270 at the lowest, which makes 31 rows a page. After
        // the 31st, y is 275 and exceeds 274, so a month with one entry a day fits on the first
        // page and a 32nd row starts another.
        y += 5;
        // A continuation page only when another row follows it.
        if (y > 274 && i + 1 < attendance.size()) {
            canvas.NewPage();
            // A new page starts empty, so the box, headings and rule are drawn again before y
            // returns to the first row position.
            AttendanceFrame(canvas, style.fontName);
            y = 120;
        }
    }
    // The canvas may report failure without a text of its own; the general message then keeps the
    // error from being blank.
    if (!canvas.EndDoc())
        return Result<>::Fail(canvas.ErrorString().isEmpty() ? QStringLiteral("印刷できませんでした。")
                                                             : canvas.ErrorString());
    return Result<>::Ok();
}

}  // namespace divez
