#pragma once

// One row of 給料明細履歴: the pay of one employee for one period. Every
// writer keeps 支給額 = 基本給 + 残業手当 + 早朝手当 + 深夜手当 + 特別手当 +
// 通勤手当 − 厚生年金 − 社会保険等 − 所得税 − 住民税 − 従業員販売 + 調整額.

#include <QDate>
#include <QString>
#include <QStringList>

namespace divez {

struct PayHistoryRow {
    qint64 id = 0;         // ID
    int employeeId = 0;    // 氏名ID
    QString name;          // 氏名
    QDate from;            // 期間1
    QDate to;              // 期間2
    qint64 daysWorked = 0;     // 勤務日数
    double workHours = 0;      // 勤務時間
    double overtimeHours = 0;  // 残業時間
    double earlyHours = 0;     // 早朝時間
    double nightHours = 0;     // 深夜時間
    qint64 hourlyRate = 0;     // 時給
    qint64 overtimeRate = 0;   // 残業時給
    qint64 earlyRate = 0;      // 早朝時給
    qint64 nightRate = 0;      // 深夜時給
    qint64 basePay = 0;        // 基本給
    qint64 overtimePay = 0;    // 残業手当
    qint64 earlyPay = 0;       // 早朝手当
    qint64 nightPay = 0;       // 深夜手当
    qint64 specialAllowance = 0;  // 特別手当
    qint64 commuting = 0;      // 通勤手当
    qint64 pension = 0;        // 厚生年金
    qint64 socialInsurance = 0;   // 社会保険等
    qint64 incomeTax = 0;      // 所得税
    QString adjustmentLabel = QStringLiteral("調整額");  // 調整
    qint64 residentTax = 0;    // 住民税
    qint64 staffPurchases = 0; // 従業員販売
    qint64 adjustment = 0;     // 調整額
    qint64 net = 0;            // 支給額

    bool operator==(const PayHistoryRow&) const = default;
};

// The 28 column names of 給料明細履歴 in their stored order.
const QStringList& PayHistoryColumns();

}  // namespace divez
