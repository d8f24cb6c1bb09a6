#pragma once

// The monthly withholding table file 2007_01.txt and its lookup.
//
// The file is plain text in CP932, one row per line (CR LF), fields separated
// by tabs without quoting:
//   1      a label, not read
//   2, 3   以上 and 未満: the row applies from field 2 (inclusive) up to
//          field 3 (exclusive), whole yen
//   4-11   甲欄 amounts for 0 to 7 dependants
//   12     乙欄 amount
//   13, 14 optional: the 甲欄 and 乙欄 rates in percent; when present, the
//          tax of an amount in the row is the row's amount plus that rate of
//          the part above the row's 以上
// Amounts may carry decimals (an amount that starts inside another rate
// bracket is exact only so); thousands separators are commas. A field that
// is not a number, and a missing field, reads as 0 (rates: as absent). Only
// the first 500 lines are read; a heading or empty line never matches.

#include "data/database.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace divez {

inline constexpr int kMonthlyTaxTableMaxRows = 500;
inline const QString kMonthlyTaxTableFileName = QStringLiteral("2007_01.txt");

struct MonthlyTaxRow {
    qint64 from = 0;   // 以上, yen
    qint64 below = 0;  // 未満, yen
    std::array<qint64, 8> primaryMicros{};  // 甲欄 by dependants, millionths of a yen
    qint64 secondaryMicros = 0;             // 乙欄
    std::optional<qint64> primaryRateMicros;    // percent, millionths
    std::optional<qint64> secondaryRateMicros;  // percent, millionths

    bool Holds(qint64 amount) const { return from <= amount && amount < below; }
};

// A loaded table: rows in the order of the file's lines. Immutable once
// loaded; copies are cheap to share between a window and its commands.
class MonthlyTaxTable {
public:
    MonthlyTaxTable() = default;

    // Reads the bytes of a table file (CP932). Never fails: what is not a
    // number reads as 0, as the file format says.
    static MonthlyTaxTable FromFileBytes(const QByteArray& bytes);
    // The same read of a table file's text once decoded.
    static MonthlyTaxTable FromFileText(const QString& text);

    const QList<MonthlyTaxRow>& Rows() const { return rows_; }
    bool IsEmpty() const { return rows_.isEmpty(); }

    // True when any row carries field 13 or 14: the table then continues by
    // its own rates; a table without them is an old one whose top rows are
    // computed by the fixed old rates.
    bool HasRates() const { return hasRates_; }

    // The first row, in file order, whose 以上 ≤ amount < 未満.
    const MonthlyTaxRow* Find(qint64 amount) const;

    // 以上 of the first row that carries a 乙欄 amount (not 0): below it the
    // 乙欄 tax is the workplace's percentage. Nothing when no row carries one.
    std::optional<qint64> FirstSecondaryAmountFrom() const { return firstSecondaryFrom_; }

private:
    QList<MonthlyTaxRow> rows_;
    bool hasRates_ = false;
    std::optional<qint64> firstSecondaryFrom_;
};

// The path of the table file in a folder (with or without a trailing
// separator, '/' or '\').
QString MonthlyTaxTablePath(const QString& folder);

// The largest amount a table file holds: the 未満 of a sound table's top row.
inline constexpr qint64 kMonthlyTaxTableTop = 2'147'483'647;

// Checks the bytes of a table file before any pay is computed from them. A
// cut, reordered or hand-damaged file would otherwise find no row (or a
// wrong one) for some amounts and withhold 0 yen without anyone noticing.
// Sound means: an optional heading first (a 以上 that is not a number);
// blank lines aside, every other line a bracket whose 以上, 未満, eight 甲欄
// and one 乙欄 fields are filled with numbers not below 0 (rate fields, when
// filled, numbers from 0 to 100); 以上 below 未満; the first bracket from 0
// and each next one starting where the one before ends; the top bracket
// ending at kMonthlyTaxTableTop and, in a table that carries rates, carrying
// both rates so that amounts beyond its 以上 still compute; no more lines
// than are read. A refusal names the file (`path`) and the line.
[[nodiscard]] DbResult CheckMonthlyTaxTable(const QByteArray& bytes, const QString& path);

// Reads 2007_01.txt from `folder`. A missing or unreadable file, one
// without a single usable row, or one that CheckMonthlyTaxTable refuses, is
// refused with a message for the user and leaves `table` as it was: pay
// must never be computed from an empty or broken table.
[[nodiscard]] DbResult LoadMonthlyTaxTable(const QString& folder, MonthlyTaxTable& table);

}  // namespace divez
