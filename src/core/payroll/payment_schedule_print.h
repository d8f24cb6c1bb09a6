#pragma once

// The payment schedule list "給料支払予定明細表": the shift summary's rows (one
// per employee and duty) as a ruled list on A4 landscape pages, fifteen lines
// a page, and the totals line "合計" at the foot of the last page.

#include "core/payroll/payment_schedule.h"

#include <QDate>
#include <QList>
#include <QString>

namespace divez {

class PrintCanvas;

struct PaymentSchedulePrintData {
    QString title;
    QString fontName;
    QList<PaymentScheduleRow> rows;
};

inline constexpr int kPaymentScheduleLinesPerPage = 15;

// The title: with the per-duty mode the duty caption leads, then "　",
// the period and "　給料支払予定明細表".
QString PaymentScheduleTitle(bool perDutyMode, const QString& dutyCaption, const QDate& from, const QDate& to);

// "#,##0": thousands grouped with commas, no decimals.
QString GroupedYen(qint64 value);

// The nine totals of the list, in the order of their columns: base pay,
// allowances, taxable amount, commuting, pension, social insurance, income
// tax, resident tax, net pay.
struct PaymentScheduleTotals {
    qint64 basePay = 0, allowances = 0, taxable = 0, commuting = 0, pension = 0, socialInsurance = 0,
           incomeTax = 0, residentTax = 0, net = 0;
    bool operator==(const PaymentScheduleTotals&) const = default;
};
PaymentScheduleTotals TotalsOf(const QList<PaymentScheduleRow>& rows);

// Draws the list. Every page has the title, frame, rules and captions; a new
// page starts only when a further line follows, so the totals line always
// stands on a page with its head, even after a multiple of fifteen lines.
void DrawPaymentSchedule(PrintCanvas& canvas, const PaymentSchedulePrintData& data);

}  // namespace divez
