#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace divez {

// One row of 従業員情報: the 36 columns in their fixed order (exports, the
// import mapping and the ledger's grids rely on it).
const QStringList& EmployeeColumns();
int EmployeeColumnIndex(const QString& column);  // -1 when unknown

enum class EmployeeColumnKind { Key, Text, Whole, YesNo };
EmployeeColumnKind KindOfEmployeeColumn(const QString& column);

// The employment-insurance rate (雇用保険料率) is per thousand and may carry
// up to three decimals ("5.5"); the value to store, or nothing when the text
// is not such a rate. A whole rate stays a whole number.
std::optional<QVariant> EmploymentInsuranceRateValue(const QString& text);

// The values a new employee row starts with, in column order: 0 in every
// whole-number column, "" in every text column, 甲欄 as tax class, no (0)
// in both yes/no columns.
QVariantList NewEmployeeValues(int key);

inline constexpr int kRetired = -1;  // yes in a yes/no column

// Field rules applied while a record is edited.

// Monthly-paid: the salary box holds anything but the exact text "0"
// (so "00" and an empty box count as monthly).
bool IsMonthlyPaid(const QString& salaryText);

// The dependants box after its rule: an empty box stays empty; a number
// above 7, or text that is not a number, becomes "7"; anything else stays.
QString CapDependantsText(const QString& text);

// True when the labour-insurance box disables the employment-insurance
// rate: any text but the number 0 (text that is not a number included).
bool LabourInsuranceOverridesRate(const QString& labourInsuranceText);

// The nickname stored for an empty one: the first three characters of the name.
QString DefaultNickname(const QString& name);

// Reads a whole number from a box; full-width digits count ("２５００" is
// 2500). Nothing when the text is not a whole number. An empty text is not
// a number either; callers decide what an empty box means.
std::optional<qint64> ParseWholeNumber(const QString& text);

// Reads a ledger date as its boxes take one (ReadLedgerDate: 20120603,
// 2011/5/2, ２０１１・０５・０２, a month and day alone in the year of the
// `shown` date text) and gives it back in the stored form yyyy/MM/dd;
// nothing when not a date.
std::optional<QString> NormalizeLedgerDate(const QString& text, const QString& shown = {});

// Age in whole years on `today` for a 生年月日 text; nothing when the text
// is not a date. On the birthday itself the new age counts.
std::optional<int> EmployeeAge(const QString& birthDate, const QDate& today);

// The Western year of 昭和 n (1925 + n) or 平成 n (1988 + n); any era
// other than 昭和 counts as 平成.
int EraToWesternYear(const QString& era, int year);
// The era tool's caption: the Western year followed by 年; empty when the
// year box is empty or not a number.
QString EraYearCaption(const QString& era, const QString& yearText);

}  // namespace divez
