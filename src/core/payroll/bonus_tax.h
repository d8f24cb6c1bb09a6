#pragma once

// The withholding tax of a bonus (賞与に対する源泉徴収税額).
//
// The key of the rate table is the employee's taxable pay after social
// insurance of the month before the bonus date (前月の社会保険料等控除後の給与
// 等の金額), read from the stored pay rows (ReadPreviousMonthPay in
// slip_store.h). The rate of the row that holds the key, taken of the bonus
// after social insurance, is the tax. When there was no pay in that month,
// or the bonus after social insurance is more than ten times the key, the
// tax comes from the monthly table instead: six times the difference
// between the monthly tax on (key + bonus ÷ 6) and the monthly tax on the
// key alone, in the employee's 甲欄/乙欄 column. Every tax is truncated to
// whole yen.
//
// Rate files, plain CP932 text, one row a line, tab-separated, as many rows
// as the file has:
//   2007_03.txt (甲欄): field 0 the rate in percent; fields 2d+1 and 2d+2 the
//       以上 and 未満 of the key for d dependants (d = 0 … 7, 7 standing for
//       seven or more), in thousands of yen.
//   2007_04.txt (乙欄): field 0 the rate; fields 1 and 2 以上 and 未満.
// A row holds a key with 以上 ≤ key < 未満; the last row of a file also holds
// every key from its 以上 up (the catch-all), whatever its 未満 says.
// LoadBonusRateTables accepts only sound files (see there).

#include "data/result.h"
#include "core/payroll/monthly_tax_table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace divez {

inline const QString kPrimaryBonusRateFileName = QStringLiteral("2007_03.txt");
inline const QString kSecondaryBonusRateFileName = QStringLiteral("2007_04.txt");

struct BonusRateRow {
    qint64 rateMicros = 0;           // percent, millionths
    std::array<qint64, 8> from{};    // 以上 by dependants, yen (乙欄: index 0)
    std::array<qint64, 8> below{};   // 未満 by dependants, yen
};

class BonusRateTable {
public:
    // Reads the bytes of the two files. Never fails: what is not a number
    // reads as 0; blank lines are no rows.
    static BonusRateTable FromFileBytes(const QByteArray& primary, const QByteArray& secondary);

    const QList<BonusRateRow>& PrimaryRows() const { return primary_; }
    const QList<BonusRateRow>& SecondaryRows() const { return secondary_; }

    // The row for a key: the first in file order that holds it, else the
    // last row when the key is at or above its 以上. Null when none.
    const BonusRateRow* Find(bool secondary, int dependants, qint64 key) const;

private:
    QList<BonusRateRow> primary_;
    QList<BonusRateRow> secondary_;
};

// Reads 2007_03.txt and 2007_04.txt from `folder`. A missing file, one
// without a single row, or a broken one is refused with a message for the
// user that names the file and the line, and `table` stays as it was. A
// sound file has, blank lines aside, only rate rows with every field filled
// (a rate from 0 to 100, bounds not below 0), and in every column brackets
// that start at 0, follow on without gap or overlap and end in a top row
// whose 未満 is 2147483 (the largest bound the files hold).
[[nodiscard]] DbResult LoadBonusRateTables(const QString& folder, BonusRateTable& table);

// What a bonus slip computes from.
struct BonusFigures {
    qint64 bonus = 0;            // 賞与の金額
    qint64 pension = 0;          // 厚生年金 taken from the bonus
    qint64 socialInsurance = 0;  // 社会保険等 taken from the bonus
    qint64 adjustment = 0;       // 調整額, added to the net bonus
    QString taxColumnText;       // 税表区分
    int dependants = 0;          // 扶養親族
};

enum class BonusTaxMethod {
    NothingTaxable,        // the deductions reach the bonus: no tax
    RateTable,             // the rate of the previous month's pay
    MonthlyNoPreviousPay,  // no pay last month: by the monthly table
    MonthlyOverTenTimes,   // bonus above ten times last month's pay: by the monthly table
    NoRow,                 // a table holds no row for the amount: tax 0, to be reported
};

struct BonusTax {
    qint64 taxable = 0;                   // 課税対象額: bonus less the deductions
    std::optional<qint64> rateMicros;     // 賞与の金額に乗ずべき率 (rate table only)
    qint64 tax = 0;                       // 所得税
    qint64 net = 0;                       // 支給額 = bonus − deductions − tax + adjustment
    BonusTaxMethod method = BonusTaxMethod::NothingTaxable;
    std::optional<qint64> previousMonthPay;  // the key as read (nothing: no pay)
};

// The bonus tax and net bonus. `previousMonthPay` is the key (nothing when
// no pay is stored for that month); `secondaryRatePercentMicros` is the
// workplace's 乙欄 percentage the monthly table uses below its first 乙欄
// amount.
BonusTax ComputeBonusTax(const BonusRateTable& rates, const MonthlyTaxTable& monthly, const BonusFigures& figures,
                         const std::optional<qint64>& previousMonthPay, qint64 secondaryRatePercentMicros);

// One line for the slip that says how the tax was found.
QString BonusTaxMethodText(const BonusTax& tax);

// The rate as the slip shows it: the shortest decimal, no percent sign.
QString BonusRateText(qint64 rateMicros);

}  // namespace divez
