/*
 * Reads one settings row and turns its clock texts into decimal hours and into whole hours counted
 * on the following day. LoadPayrollRules copies the columns by position and hands them to
 * DerivePayrollRules, which replaces a value only when its column converts. What the caller's
 * rules held before therefore survives an unreadable column, and a failed load returns before
 * rules is touched.
 */
#include "data/payroll_rules.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Nearest whole hour, a half hour to the even hour (4.5 -> 4, 5.5 -> 6),
// plus 24.
int HourPlus24(double hours)
{
    // nearbyint follows the current rounding mode, which is half to even by default.
    return static_cast<int>(std::nearbyint(hours)) + 24;
}

}  // namespace

bool RuleTimeHours(const QVariant& value, double& hours)
{
    if (value.isNull())
        return false;
    const QString text = value.toString();
    // The length is tested first, so the indexing after it stays in range. "7:30" is refused; it
    // has to be "07:30".
    if (text.size() != 5 || text[2] != u':' || !IsDigit(text[0]) || !IsDigit(text[1])
        || !IsDigit(text[3]) || !IsDigit(text[4]))
        return false;
    const int h = text.left(2).toInt();
    const int m = text.right(2).toInt();
    if (h > 24 || m > 59)
        return false;
    // 07:45 gives 7 + 45 / 60 = 7.75. This is the only write to hours, so a refused text leaves it
    // as it was.
    hours = h + m / 60.0;
    return true;
}

void DerivePayrollRules(const PayrollSettingsRow& row, PayrollRules& rules)
{
    if (!row.CompanyName.isNull())
        rules.CompanyName = row.CompanyName.toString();
    if (!row.TaxRate.isNull()) {
        bool ok = false;
        const double rate = row.TaxRate.toDouble(&ok);
        if (ok)
            rules.SecondaryColumnTaxRate = rate;
    }
    if (!row.SpecialAmount.isNull()) {
        bool ok = false;
        const int amount = row.SpecialAmount.toInt(&ok);
        if (ok)
            rules.SpecialAllowanceAmount = amount;
    }

    // Shared by the reads below; each use sits behind a successful RuleTimeHours, so no value
    // leaks from one column into the next.
    double h = 0;
    if (RuleTimeHours(row.OvertimeThreshold, h))
        rules.OvertimeThreshold = h;
    if (RuleTimeHours(row.SpecialStart, h))
        rules.SpecialAllowanceWindowStart = h;
    if (RuleTimeHours(row.SpecialEnd, h))
        rules.SpecialAllowanceWindowEnd = h;
    if (RuleTimeHours(row.EarlyStart, h)) {
        rules.EarlyWindowStart = h;
        rules.EarlyStartHourPlus24 = HourPlus24(h);
    }
    if (RuleTimeHours(row.EarlyEnd, h)) {
        rules.EarlyWindowEnd = h;
        rules.EarlyEndHourPlus24 = HourPlus24(h);
    }
    if (RuleTimeHours(row.NightStart, h)) {
        rules.NightWindowStart = h;
        rules.NightStartHourPlus24 = HourPlus24(h);
    }
    if (RuleTimeHours(row.NightEnd, h)) {
        rules.NightWindowEnd = h;
        rules.NightEndHourPlus24 = HourPlus24(h);
    }
    // A night window across midnight (22:00 to 05:00 gives 46 and 29): the
    // evening pass starts at the evening hour of the shift's own day.
    if (rules.NightStartHourPlus24 > rules.NightEndHourPlus24)
        rules.NightStartHourPlus24 -= 24;
}

DbResult LoadPayrollRules(const QSqlDatabase& db, PayrollRules& rules)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT 会社名, 税率, 残業手当, 深夜手当1, 深夜手当2, 早朝手当1, 早朝手当2, "
                u"特別手当1, 特別手当2, 支給額 FROM 給料支払者 LIMIT 1"_s))
        return DbResult::Fail(u"給与規定を読み込めませんでした。"_s + StorageFailureText(q));
    if (!q.next())
        return DbResult::Fail(u"給与規定(給料支払者)の行がありません。"_s);
    PayrollSettingsRow row;
    // The indices follow the SELECT list, where the night pair stands before the early pair;
    // change both together.
    row.CompanyName = q.value(0);
    row.TaxRate = q.value(1);
    row.OvertimeThreshold = q.value(2);
    row.NightStart = q.value(3);
    row.NightEnd = q.value(4);
    row.EarlyStart = q.value(5);
    row.EarlyEnd = q.value(6);
    row.SpecialStart = q.value(7);
    row.SpecialEnd = q.value(8);
    row.SpecialAmount = q.value(9);
    DerivePayrollRules(row, rules);
    return DbResult::Ok();
}

}  // namespace divez
