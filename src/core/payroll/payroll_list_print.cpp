#include "core/payroll/payroll_list_print.h"

#include "data/stored_date.h"
#include "core/payroll/pay_computation.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"
#include "data/storage_failure.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace divez {

namespace {

std::optional<qint64> Amount(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

QString Yen(qint64 amount)
{
    // "#,##0": thousands separators, a minus sign in front of a negative amount.
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(amount);
}

qint64 Or0(const std::optional<qint64>& v)
{
    return v.value_or(0);
}

// The amount columns: heading, heading x, anchor, measuring text.
struct Column {
    const char16_t* heading;
    double headingX;
    double anchor;
    const char16_t* measure;
};

constexpr std::array<Column, 11> kColumns = {{
    {u"基本給", 56, 56, u"基本給"},
    {u"諸手当", 68, 70, u"諸手当"},
    {u"課税対象額", 79, 86, u"諸手当"},
    {u"通勤手当", 96, 100, u"諸手当"},
    {u"厚生年金", 110, 115, u"諸手当"},
    {u"社会保険等", 125, 130, u"諸手当"},
    {u"所得税", 145, 145, u"諸手当"},
    {u"住民税", 160, 160, u"諸手当"},
    {u"調整額", 175, 175, u"諸手当"},
    {u"従業員販売", 187, 190, u"諸手当"},
    {u"支給額", 205, 207, u"諸手当"},
}};

// The eleven amounts of a row in column order; nothing where the row has none.
std::array<std::optional<qint64>, 11> RowAmounts(const PayrollListRow& r)
{
    const qint64 allowances = Or0(r.overtimePay) + Or0(r.earlyPay) + Or0(r.nightPay) + Or0(r.specialAllowance);
    // Commuting pay above the tax-free limit is taxable pay as well.
    std::optional<qint64> taxable;
    if (r.basePay)
        taxable = *r.basePay + allowances + std::max<qint64>(0, Or0(r.commuting) - kTaxFreeCommutingLimit);
    return {r.basePay, allowances, taxable, r.commuting, r.pension, r.socialInsurance, r.incomeTax,
            r.residentTax, r.adjustment, r.staffPurchases, r.net};
}

// The last column: the bank account of the payroll list, or the row's own
// period in the pay history list.
enum class LastColumn { BankAccount, Period };

void DrawFrame(PrintCanvas& canvas, const PayPeriod& period, const QString& fontName,
               LastColumn last = LastColumn::BankAccount)
{
    canvas.SetFont(fontName, 9);
    canvas.SetDrawWidth(1);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.PrintAt(55, 10,
                   ToShownDate(period.from) + QStringLiteral(" ～ ") + ToShownDate(period.to) +
                       QStringLiteral("　給料支払明細"));
    canvas.Line(20, 25, 270, 25);
    canvas.Line(50, 15, 50, 185);
    canvas.DrawRoundedBox(20, 15, 270, 185, 1);
    canvas.PrintAt(25, 20, QStringLiteral("従業員氏名"));
    for (const Column& c : kColumns) {
        // The history list sets its first heading a millimetre further left.
        const double x = last == LastColumn::Period && &c == &kColumns[0] ? 55 : c.headingX;
        canvas.PrintAt(x, 20, QString::fromUtf16(c.heading));
    }
    canvas.PrintAt(225, 20, last == LastColumn::Period ? QStringLiteral("期間") : QStringLiteral("振込先"));
    canvas.SetDrawStyle(LineStyle::Dot);
    for (int y = 35; y <= 165; y += 10)
        canvas.Line(20, y, 270, y);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.Line(20, 175, 270, 175);
    canvas.SetDrawStyle(LineStyle::Dot);
    canvas.Line(220, 15, 220, 185);
    canvas.SetDrawStyle(LineStyle::Solid);
}

// An amount starts no further left than this beyond the end of the amount
// before it (or the name column's rule), so two amounts never read as one.
constexpr double kAmountGap = 2;
constexpr double kNameRule = 50;
constexpr double kLastRule = 220;
constexpr double kFrameRight = 270;

// Each amount ends where its column's measuring text would end; a total too
// wide for the room up to the amount before it is drawn smaller, never cut.
void PrintAmounts(PrintCanvas& canvas, double y, const std::array<std::optional<qint64>, 11>& amounts)
{
    double left = kNameRule + 1;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const double end = kColumns[i].anchor + canvas.TextWidth(QString::fromUtf16(kColumns[i].measure));
        if (amounts[i])
            PrintAmountInColumn(canvas, left, std::min(end, kLastRule - 0.5), y, Yen(*amounts[i]));
        left = end + kAmountGap;
    }
}

}  // namespace

DbResult ReadPayrollListRows(const QSqlDatabase& db, const PayPeriod& period, QList<PayrollListRow>& rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT p.氏名, p.基本給, p.残業手当, p.早朝手当, p.深夜手当, p.特別手当, p.通勤手当, p.厚生年金, p.社会保険等, "
        "p.所得税, p.住民税, p.調整額, p.従業員販売, p.支給額, e.銀行名, e.支店名, e.預金種目, e.口座番号, e.口座名義 "
        "FROM 給料明細履歴 p JOIN 従業員情報 e ON p.氏名ID = e.氏名ID WHERE p.期間1 = ? AND p.期間2 = ? "
        "ORDER BY p.期間1, p.氏名ID, p.ID"));
    q.addBindValue(ToStoredDate(period.from));
    q.addBindValue(ToStoredDate(period.to));
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    while (q.next()) {
        PayrollListRow r;
        r.name = q.value(0).toString();
        r.basePay = Amount(q.value(1));
        r.overtimePay = Amount(q.value(2));
        r.earlyPay = Amount(q.value(3));
        r.nightPay = Amount(q.value(4));
        r.specialAllowance = Amount(q.value(5));
        r.commuting = Amount(q.value(6));
        r.pension = Amount(q.value(7));
        r.socialInsurance = Amount(q.value(8));
        r.incomeTax = Amount(q.value(9));
        r.residentTax = Amount(q.value(10));
        r.adjustment = Amount(q.value(11));
        r.staffPurchases = Amount(q.value(12));
        r.net = Amount(q.value(13));
        if (!q.value(14).isNull())
            r.bankName = q.value(14).toString();
        r.branch = q.value(15).toString();
        r.accountType = q.value(16).toString();
        r.accountNumber = q.value(17).toString();
        r.accountHolder = q.value(18).toString();
        rows.append(r);
    }
    return DbResult::Ok();
}

namespace {

Result<> PrintList(PrintCanvas& canvas, const PayPeriod& period, const QList<PayrollListRow>& rows,
                   const QString& fontName, LastColumn last)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Landscape);
    std::array<qint64, 11> totals{};
    int k = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const PayrollListRow& r = rows.at(i);
        if (k == 0)
            DrawFrame(canvas, period, fontName, last);
        const double y = 30 + 10 * k;
        PrintInColumn(canvas, 25, y, kNameRule - 0.5, r.name);
        const auto amounts = RowAmounts(r);
        PrintAmounts(canvas, y, amounts);
        if (last == LastColumn::Period) {
            if (r.periodFrom.isValid())
                PrintWholeInColumn(canvas, 222, 26 + 10 * k, 241, ToShownDate(r.periodFrom));
            if (r.periodTo.isValid())
                PrintWholeInColumn(canvas, 242, 26 + 10 * k, kFrameRight - 0.5, ToShownDate(r.periodTo));
        } else if (r.bankName) {
            // Names of the bank may be cut; the account number never is.
            PrintInColumn(canvas, 222, 26 + 10 * k, 241, *r.bankName);
            PrintInColumn(canvas, 242, 26 + 10 * k, kFrameRight - 0.5, r.branch);
            PrintInColumn(canvas, 222, 30 + 10 * k, 231, r.accountType);
            PrintWholeInColumn(canvas, 232, 30 + 10 * k, 249, r.accountNumber);
            PrintInColumn(canvas, 250, 30 + 10 * k, kFrameRight - 0.5, r.accountHolder);
        }
        for (std::size_t c = 0; c < totals.size(); ++c)
            totals[c] += amounts[c].value_or(0);
        ++k;
        // A new page only when another row follows, so a full last page
        // never leaves an empty one behind.
        if (k == kPayrollListRowsPerPage && i + 1 < rows.size()) {
            canvas.NewPage();
            k = 0;
        }
    }
    if (rows.isEmpty())
        DrawFrame(canvas, period, fontName, last);
    canvas.PrintAt(25, 180, QStringLiteral("合計"));
    std::array<std::optional<qint64>, 11> shown;
    for (std::size_t c = 0; c < totals.size(); ++c)
        shown[c] = totals[c];
    PrintAmounts(canvas, 180, shown);
    if (!canvas.EndDoc())
        return Result<>::Fail(canvas.ErrorString().isEmpty() ? QStringLiteral("印刷できませんでした。")
                                                             : canvas.ErrorString());
    return Result<>::Ok();
}

}  // namespace

Result<> PrintPayrollList(PrintCanvas& canvas, const PayPeriod& period, const QList<PayrollListRow>& rows,
                          const QString& fontName)
{
    return PrintList(canvas, period, rows, fontName, LastColumn::BankAccount);
}

Result<> PrintPayHistoryList(PrintCanvas& canvas, const PayPeriod& period, const QList<PayrollListRow>& rows,
                             const QString& fontName)
{
    return PrintList(canvas, period, rows, fontName, LastColumn::Period);
}

}  // namespace divez
