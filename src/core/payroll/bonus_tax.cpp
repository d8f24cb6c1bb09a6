/*
 * Reads the two bonus rate files and computes a bonus's withholding tax and net amount. Loading
 * runs in two passes over the same bytes: a strict check that words its refusals for the user,
 * then a lenient parse into rows. The computation picks one of two ways: the rate row that holds
 * the previous month's pay, or the monthly table applied to a sixth of the bonus. The method it
 * records is what the slip's explanation is later worded from. Amounts are whole yen and rates are
 * millionths of a percent, all held in integers.
 */
#include "core/payroll/bonus_tax.h"

#include "core/payroll/exact_money.h"
#include "core/payroll/withholding.h"
#include "data/text_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace divez {

namespace {

// A bound in thousands of yen as yen; 0 when missing, not a number or
// beyond the stored 32-bit range.
qint64 BoundYen(const QList<QStringView>& fields, int index)
{
    if (index >= fields.size())
        return 0;
    const std::optional<qint64> micros = ParseMicros(fields.at(index));
    if (!micros)
        return 0;
    // Rounding happens on the thousands, before scaling: a field of 68.4 becomes 68 and then 68000
    // yen.
    const qint64 yen = DivideToYen(*micros, kMicro, YenRounding::HalfEven) * 1000;
    if (yen < std::numeric_limits<qint32>::min() || yen > std::numeric_limits<qint32>::max())
        return 0;
    return yen;
}

// The lenient pass: a missing or unreadable field becomes 0 and no row is refused. `columns` may
// be at most 8, the size of the bound arrays; with 1 column the other seven entries stay 0.
QList<BonusRateRow> ReadRows(const QByteArray& bytes, int columns)
{
    QList<BonusRateRow> rows;
    const QString text = DecodeCp932(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Files with CRLF line ends leave a carriage return on the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QList<QStringView> fields = line.split(u'\t');
        BonusRateRow row;
        row.rateMicros = ParseMicros(fields.at(0)).value_or(0);
        for (int d = 0; d < columns; ++d) {
            row.from[d] = BoundYen(fields, 2 * d + 1);
            row.below[d] = BoundYen(fields, 2 * d + 2);
        }
        rows.append(row);
    }
    return rows;
}

QString FilePath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The largest bound a rate file holds, in thousands of yen: the 未満 of a
// sound file's top row.
constexpr qint64 kBonusBoundTop = 2'147'483;

// Names a bound field for the messages. Fields come in pairs after the rate, so with 8 columns
// index 5 gives (5 - 1) / 2 = 2 dependants and, being odd, 以上; index 6 is the 未満 of the same pair.
QString BoundName(int index, int columns)
{
    const int d = (index - 1) / 2;
    const QString bound = index % 2 == 1 ? QStringLiteral("以上") : QStringLiteral("未満");
    if (columns == 1)
        return bound;
    return QStringLiteral("扶養親族等%1人の%2").arg(d).arg(bound);
}

// Checks a rate file before any bonus is taxed by it: a cut, reordered or
// hand-damaged file would otherwise give some keys the rate of a wrong row,
// or none. Blank lines aside, every line is a rate row whose rate (0 to
// 100) and bounds (numbers not below 0) are all filled; in each column the
// first row starts at 0, each next one where the one before ends, every
// row's 以上 lies below its 未満, and the top row ends at kBonusBoundTop.
DbResult CheckRateFile(const QByteArray& bytes, const QString& path, int columns)
{
    const QString name = QFileInfo(path).fileName();
    const auto broken = [&](int line, const QString& why) {
        return DbResult::Fail(
            QStringLiteral("賞与の算出率の表のファイル（%1）の%2行目に誤りがあります。\n%3\n"
                           "この表では賞与の所得税を正しく計算できないため、使用しません。"
                           "正しい算出率の表のファイルに置き換えてください。\n%4")
                .arg(name)
                .arg(line)
                .arg(why, path));
    };
    const QString text = DecodeCp932(bytes);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    // The 未満 of the rate row before, one entry for each column, in yen.
    std::array<qint64, 8> lastBelow{};
    int rows = 0;
    int lastLine = 0;
    for (int n = 0; n < lines.size(); ++n) {
        QStringView line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Blank lines are counted too, so the number matches what a text editor shows.
        const int lineNo = n + 1;
        const QList<QStringView> fields = line.split(u'\t');
        // Checks the rate and both bounds of each column, 17 fields for 8 columns and 3 for one;
        // further fields are ignored. This has to come before the bracket checks below, because
        // BoundYen turns a bad field into 0, which could pass there as a real bound.
        for (int i = 0; i <= 2 * columns; ++i) {
            const QString field = i == 0 ? QStringLiteral("率") : BoundName(i, columns);
            if (i >= fields.size() || fields.at(i).trimmed().isEmpty())
                return broken(lineNo, QStringLiteral("「%1」の欄が空です。").arg(field));
            const std::optional<qint64> micros = ParseMicros(fields.at(i));
            if (!micros) {
                return broken(lineNo, QStringLiteral("「%1」の欄が数値ではありません（%2）。")
                                          .arg(field, fields.at(i).trimmed()));
            }
            if (*micros < 0)
                return broken(lineNo, QStringLiteral("「%1」の欄が負の値です。").arg(field));
            if (i == 0 && *micros > 100 * kMicro)
                return broken(lineNo, QStringLiteral("「率」の欄が100%を超えています。"));
            // One thousand more, 2147484, would be 2,147,484,000 yen, beyond the 32-bit range, and
            // BoundYen would read it as 0.
            if (i > 0 && DivideToYen(*micros, kMicro, YenRounding::HalfEven) > kBonusBoundTop)
                return broken(lineNo, QStringLiteral("「%1」の欄が大きすぎます。").arg(field));
        }
        for (int d = 0; d < columns; ++d) {
            const qint64 from = BoundYen(fields, 2 * d + 1);
            const qint64 below = BoundYen(fields, 2 * d + 2);
            const QString who = columns == 1 ? QString() : QStringLiteral("扶養親族等%1人の").arg(d);
            if (from >= below) {
                return broken(lineNo, QStringLiteral("%1未満（%2千円）が以上（%3千円）より大きくありません。")
                                          .arg(who)
                                          .arg(below / 1000)
                                          .arg(from / 1000));
            }
            if (rows == 0 && from != 0) {
                return broken(lineNo, QStringLiteral("最初の行の%1以上が0ではありません（%2千円）。")
                                          .arg(who)
                                          .arg(from / 1000));
            }
            // If one row ends at 68 and the next starts at 70, a key of 69,000 yen would have no
            // row. If the next starts at 67, two rows would hold 67,500 and file order would
            // decide.
            if (rows > 0 && from != lastBelow[d]) {
                return broken(lineNo, QStringLiteral("%1以上（%2千円）が前の行の未満（%3千円）と続いていません。"
                                                     "行が抜けているか、行の順序が入れ替わっています。")
                                          .arg(who)
                                          .arg(from / 1000)
                                          .arg(lastBelow[d] / 1000));
            }
            lastBelow[d] = below;
        }
        lastLine = lineNo;
        ++rows;
    }
    if (rows == 0) {
        return DbResult::Fail(
            QStringLiteral("賞与の算出率の表のファイル（%1）に率の行がありません。\n%2").arg(name, path));
    }
    // The loop above compares neighbouring rows only, so a file cut off after a complete row shows
    // up only here. The message names the last rate row, not a blank line after it.
    for (int d = 0; d < columns; ++d) {
        if (lastBelow[d] != kBonusBoundTop * 1000) {
            const QString who = columns == 1 ? QString() : QStringLiteral("扶養親族等%1人の").arg(d);
            return broken(lastLine, QStringLiteral("最後の行の%1未満が%2千円ではありません（%3千円）。"
                                                   "それ以上の金額に当たる行がなく、表の終わりが欠けています。")
                                        .arg(who)
                                        .arg(kBonusBoundTop)
                                        .arg(lastBelow[d] / 1000));
        }
    }
    return DbResult::Ok();
}

DbResult ReadFile(const QString& folder, const QString& name, QByteArray& bytes)
{
    const QString path = FilePath(folder, name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DbResult::Fail(QStringLiteral("賞与の算出率の表のファイル（%1）を読み込めませんでした。\n%2").arg(name, path));
    bytes = file.readAll();
    return DbResult::Ok();
}

QString Yen(qint64 amount)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(amount);
}

// Looks up one amount in the monthly table. `found` is only ever lowered, so a caller can pass the
// same flag through several lookups and test it once at the end.
qint64 MonthlyTax(const MonthlyTaxTable& monthly, const BonusFigures& f, qint64 amount,
                  qint64 secondaryRatePercentMicros, bool& found)
{
    WithholdingRequest request;
    request.taxable = amount;
    request.column = TaxColumnOf(f.taxColumnText);
    request.dependants = f.dependants;
    request.secondaryRatePercentMicros = secondaryRatePercentMicros;
    const Withholding w = MonthlyWithholding(monthly, request);
    found = found && w.Found();
    return w.tax;
}

}  // namespace

BonusRateTable BonusRateTable::FromFileBytes(const QByteArray& primary, const QByteArray& secondary)
{
    BonusRateTable table;
    table.primary_ = ReadRows(primary, 8);
    table.secondary_ = ReadRows(secondary, 1);
    return table;
}

// Scans in file order and returns a pointer into the table's own list, so it must not be used
// after the table is replaced or destroyed. The secondary table has a single column, and there
// `dependants` plays no part.
const BonusRateRow* BonusRateTable::Find(bool secondary, int dependants, qint64 key) const
{
    const QList<BonusRateRow>& rows = secondary ? secondary_ : primary_;
    // The table's last column stands for seven dependants or more.
    const int d = secondary ? 0 : std::clamp(dependants, 0, 7);
    for (const BonusRateRow& row : rows) {
        // The upper bound is exclusive: with brackets 0 to 68 and 68 to 79, a key of 68,000 yen
        // belongs to the second.
        if (row.from[d] <= key && key < row.below[d])
            return &row;
    }
    // Keys at or above the top row's 未満 land here. A key below 0 finds no row in a table whose
    // columns start at 0.
    if (!rows.isEmpty() && rows.last().from[d] <= key)
        return &rows.last();
    return nullptr;
}

DbResult LoadBonusRateTables(const QString& folder, BonusRateTable& table)
{
    QByteArray primary, secondary;
    if (DbResult r = ReadFile(folder, kPrimaryBonusRateFileName, primary); !r)
        return r;
    if (DbResult r = ReadFile(folder, kSecondaryBonusRateFileName, secondary); !r)
        return r;
    if (DbResult r = CheckRateFile(primary, FilePath(folder, kPrimaryBonusRateFileName), 8); !r)
        return r;
    if (DbResult r = CheckRateFile(secondary, FilePath(folder, kSecondaryBonusRateFileName), 1); !r)
        return r;
    // Parsing cannot report a problem, so it runs only after both files have passed the check. The
    // caller's table is replaced as the last step, with both halves together.
    BonusRateTable loaded = BonusRateTable::FromFileBytes(primary, secondary);
    table = std::move(loaded);
    return DbResult::Ok();
}

BonusTax ComputeBonusTax(const BonusRateTable& rates, const MonthlyTaxTable& monthly, const BonusFigures& f,
                         const std::optional<qint64>& previousMonthPay, qint64 secondaryRatePercentMicros)
{
    BonusTax out;
    out.previousMonthPay = previousMonthPay;
    out.taxable = f.bonus - f.pension - f.socialInsurance;
    // Every return goes through here, so the net is always worked out from the tax set so far,
    // which is 0 on the paths that find none.
    const auto finish = [&] {
        out.net = f.bonus - f.pension - f.socialInsurance - out.tax + f.adjustment;
        return out;
    };
    // The net may still be negative: a bonus of 100,000 with deductions of 120,000 gives -20,000
    // plus the adjustment.
    if (f.bonus <= 0 || out.taxable <= 0) {
        out.method = BonusTaxMethod::NothingTaxable;
        return finish();
    }

    const qint64 key = previousMonthPay.value_or(0);
    // Exactly ten times still uses the rate table: with a key of 300,000, a taxable 3,000,000 goes
    // by rate and 3,000,001 by the monthly table.
    const bool byMonthlyTable = !previousMonthPay || *previousMonthPay <= 0 || out.taxable > 10 * key;
    if (byMonthlyTable) {
        // The monthly table on a sixth of the bonus laid on top of the key.
        const qint64 base = std::max<qint64>(0, key);
        bool found = true;
        // With a key of 200,000 and a taxable 2,400,000, this looks up 200,000 + 400,000 =
        // 600,000; the tax is six times what that exceeds the tax on 200,000 by. The division by 6
        // drops any remainder.
        const qint64 withBonus = MonthlyTax(monthly, f, base + out.taxable / 6, secondaryRatePercentMicros, found);
        // Without a key there is nothing to subtract, and skipping the lookup keeps a table with
        // no row for 0 from ending in NoRow.
        const qint64 alone = base > 0 ? MonthlyTax(monthly, f, base, secondaryRatePercentMicros, found) : 0;
        if (!found) {
            out.method = BonusTaxMethod::NoRow;
            return finish();
        }
        out.tax = std::max<qint64>(0, 6 * (withBonus - alone));
        out.method = previousMonthPay && *previousMonthPay > 0 ? BonusTaxMethod::MonthlyOverTenTimes
                                                              : BonusTaxMethod::MonthlyNoPreviousPay;
        return finish();
    }

    const BonusRateRow* row = rates.Find(TaxColumnOf(f.taxColumnText) == TaxColumn::Secondary, f.dependants, key);
    if (!row) {
        out.method = BonusTaxMethod::NoRow;
        return finish();
    }
    out.rateMicros = row->rateMicros;
    // At 4.084 percent, a taxable 500,001 gives 20,420.04, so the tax is 20,420.
    out.tax = std::max<qint64>(0, PercentOfTruncated(out.taxable, row->rateMicros));
    out.method = BonusTaxMethod::RateTable;
    return finish();
}

QString BonusTaxMethodText(const BonusTax& tax)
{
    // Empty only when no pay was stored, and ComputeBonusTax reaches the two methods that print it
    // unconditionally only with a pay above 0.
    const QString key = tax.previousMonthPay ? Yen(*tax.previousMonthPay) : QString();
    switch (tax.method) {
    case BonusTaxMethod::NothingTaxable:
        return QStringLiteral("課税対象額がないため、所得税は0円です。");
    case BonusTaxMethod::RateTable:
        return QStringLiteral("前月の社会保険料等控除後の給与 %1円 による算出率で計算しました。").arg(key);
    case BonusTaxMethod::MonthlyNoPreviousPay:
        // A previous pay of 0 or less is there but counts as 0: say so, not
        // that there was none.
        if (tax.previousMonthPay)
            return QStringLiteral("前月の社会保険料等控除後の給与（%1円）が0円以下のため、0円として月額表で計算しました。")
                .arg(key);
        return QStringLiteral("前月の給与がないため、月額表で計算しました。");
    case BonusTaxMethod::MonthlyOverTenTimes:
        return QStringLiteral("賞与が前月の給与（%1円）の10倍を超えるため、月額表で計算しました。").arg(key);
    case BonusTaxMethod::NoRow:
        return QStringLiteral("税額表に当たる行がないため、所得税を0円としました。税額表を確認してください。");
    }
    return {};
}

QString BonusRateText(qint64 rateMicros)
{
    return MicrosText(rateMicros);
}

}  // namespace divez
