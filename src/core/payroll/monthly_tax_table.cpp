/*
 * Reads the withholding table in two passes over the same decoded text: a strict check that can
 * refuse it, then a lenient read that turns unusable amounts into 0. LoadMonthlyTaxTable runs them
 * in that order and hands out a table only when the check has passed. Both passes split lines and
 * fields with the same helpers, so they see the same brackets. Field indexes count from 0 here,
 * with the unread label at 0. The only shared state is the last accepted file content and its
 * table, kept under a mutex.
 */
#include "core/payroll/monthly_tax_table.h"

#include "core/payroll/exact_money.h"
#include "data/text_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace divez {

namespace {

qint64 AmountMicros(const QList<QStringView>& fields, int index)
{
    if (index >= fields.size())
        return 0;
    return ParseMicros(fields.at(index)).value_or(0);
}

qint64 WholeYen(const QList<QStringView>& fields, int index)
{
    return DivideToYen(AmountMicros(fields, index), kMicro, YenRounding::HalfEven);
}

// Unlike an amount, a missing or unreadable rate stays absent instead of becoming 0, because a
// rate of 0 still counts as a rate when FromFileText sets hasRates_.
std::optional<qint64> Rate(const QList<QStringView>& fields, int index)
{
    if (index >= fields.size())
        return std::nullopt;
    return ParseMicros(fields.at(index));
}

// The lines of a decoded file, without their line ends.
QList<QStringView> TableLines(const QString& text)
{
    // The lines are views into the caller's text, not copies, so that text must outlive the list.
    // Empty text splits into one empty line, which is then removed, leaving no lines.
    QList<QStringView> lines = QStringView(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the line end of the last line starts no line
    for (QStringView& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// The names of fields 2 to 14 as the messages call them.
QString FieldName(int index)
{
    if (index == 1)
        return QStringLiteral("以上");
    if (index == 2)
        return QStringLiteral("未満");
    // Indexes 3 to 10 stand for 0 to 7 dependants, so index 5 is named as the column for 2.
    if (index <= 10)
        return QStringLiteral("甲欄（扶養親族等%1人）").arg(index - 3);
    if (index == 11)
        return QStringLiteral("乙欄");
    return index == 12 ? QStringLiteral("甲欄の税率") : QStringLiteral("乙欄の税率");
}

QString YenText(qint64 yen)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(yen) + QStringLiteral("円");
}

bool Filled(const QList<QStringView>& fields, int index)
{
    return index < fields.size() && !fields.at(index).trimmed().isEmpty();
}

// Why a field of a bracket line is unusable; empty when it is sound.
QString FieldFault(const QList<QStringView>& fields, int index, bool optional)
{
    // Blank is tested before parsing, because ParseMicros gives nothing for blank and for
    // malformed text alike, and only a blank may be excused in an optional field.
    if (!Filled(fields, index))
        return optional ? QString() : QStringLiteral("「%1」の欄が空です。").arg(FieldName(index));
    const std::optional<qint64> micros = ParseMicros(fields.at(index));
    if (!micros)
        return QStringLiteral("「%1」の欄が数値ではありません（%2）。").arg(FieldName(index), fields.at(index).trimmed());
    if (*micros < 0)
        return QStringLiteral("「%1」の欄が負の値です。").arg(FieldName(index));
    // Indexes 12 and 13 are percentages held in millionths, so the limit of 100% is 100,000,000;
    // exactly 100 is accepted.
    if (index >= 12 && *micros > 100 * kMicro)
        return QStringLiteral("「%1」の欄が100%を超えています。").arg(FieldName(index));
    return {};
}

}  // namespace

MonthlyTaxTable MonthlyTaxTable::FromFileBytes(const QByteArray& bytes)
{
    return FromFileText(DecodeCp932(bytes));
}

MonthlyTaxTable MonthlyTaxTable::FromFileText(const QString& text)
{
    MonthlyTaxTable table;
    const QList<QStringView> lines = TableLines(text);
    for (int n = 0; n < lines.size() && n < kMonthlyTaxTableMaxRows; ++n) {
        // Each line read gives a row, usable or not. A blank line becomes the range 0 to 0, which
        // holds no amount, so Find passes over it.
        const QList<QStringView> fields = lines.at(n).split(u'\t');
        MonthlyTaxRow row;
        row.from = WholeYen(fields, 1);
        row.below = WholeYen(fields, 2);
        for (int d = 0; d < 8; ++d)
            row.primaryMicros[d] = AmountMicros(fields, 3 + d);
        row.secondaryMicros = AmountMicros(fields, 11);
        row.primaryRateMicros = Rate(fields, 12);
        row.secondaryRateMicros = Rate(fields, 13);
        if (row.primaryRateMicros || row.secondaryRateMicros)
            table.hasRates_ = true;
        // Only the first match is kept. The range test leaves out rows that can hold no amount,
        // and a 以上 of 0 still counts as found because the optional is then set.
        if (!table.firstSecondaryFrom_ && row.secondaryMicros != 0 && row.from < row.below)
            table.firstSecondaryFrom_ = row.from;
        table.rows_.append(row);
    }
    return table;
}

const MonthlyTaxRow* MonthlyTaxTable::Find(qint64 amount) const
{
    // Ranges include 以上 and exclude 未満, so an amount equal to one row's 未満 belongs to the row that
    // starts there. The pointer refers into this table's rows and must not be used after the table
    // is gone.
    for (const MonthlyTaxRow& row : rows_) {
        if (row.Holds(amount))
            return &row;
    }
    return nullptr;
}

QString MonthlyTaxTablePath(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + kMonthlyTaxTableFileName;
    return folder + QLatin1Char('/') + kMonthlyTaxTableFileName;
}

namespace {

DbResult CheckMonthlyTaxTableText(const QString& text, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The reason and the path go in with one arg call, so a percent sign followed by a digit in a
    // field quoted by the reason is not taken for a placeholder.
    const auto broken = [&](int line, const QString& why) {
        return DbResult::Fail(
            QStringLiteral("源泉徴収税額表のファイル（%1）の%2行目に誤りがあります。\n%3\n"
                           "この表では所得税を正しく計算できないため、使用しません。"
                           "正しい源泉徴収税額表のファイルに置き換えてください。\n%4")
                .arg(name)
                .arg(line)
                .arg(why, path));
    };
    const QList<QStringView> lines = TableLines(text);
    int brackets = 0;
    int lastLine = 0;
    qint64 lastBelow = 0;
    bool anyRate = false;
    bool lastHasBothRates = false;
    bool headingAllowed = true;
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        if (lines.at(n).trimmed().isEmpty())
            continue;
        // This comes after the blank test, so blank lines beyond the limit do no harm. A filled
        // one is refused, since FromFileText would stop before it and lose its bracket.
        if (n >= kMonthlyTaxTableMaxRows) {
            return broken(lineNo, QStringLiteral("行が多すぎます。税額表として読むのは%1行目までです。")
                                      .arg(kMonthlyTaxTableMaxRows));
        }
        const QList<QStringView> fields = lines.at(n).split(u'\t');
        // A line of column titles may come first; its 以上 is no number.
        const bool heading = headingAllowed && Filled(fields, 1) && !ParseMicros(fields.at(1));
        // Cleared at the first line that is not blank, whether or not it was a heading, so a later
        // line with an unreadable 以上 is refused.
        headingAllowed = false;
        if (heading)
            continue;
        for (int i = 1; i <= 13; ++i) {
            if (const QString fault = FieldFault(fields, i, i >= 12); !fault.isEmpty())
                return broken(lineNo, fault);
        }
        // The bounds are compared after the same rounding to whole yen that FromFileText applies,
        // so the continuity proved here is that of the rows Find will search.
        const qint64 from = WholeYen(fields, 1);
        const qint64 below = WholeYen(fields, 2);
        if (from >= below) {
            return broken(lineNo, QStringLiteral("未満（%1）が以上（%2）より大きくありません。")
                                      .arg(YenText(below), YenText(from)));
        }
        if (brackets == 0 && from != 0) {
            return broken(lineNo, QStringLiteral("最初の行の以上が0円ではありません（%1）。"
                                                 "それより下の金額に当たる行がありません。")
                                      .arg(YenText(from)));
        }
        // If one bracket ends at 90,000 and the next starts at 91,000, the amounts between would
        // find no row; a start of 89,000 would overlap, and Find would take the earlier row.
        if (brackets > 0 && from != lastBelow) {
            return broken(lineNo, QStringLiteral("以上（%1）が前の行の未満（%2）と続いていません。"
                                                 "行が抜けているか、行の順序が入れ替わっています。")
                                      .arg(YenText(from), YenText(lastBelow)));
        }
        const bool primaryRate = Filled(fields, 12);
        const bool secondaryRate = Filled(fields, 13);
        anyRate = anyRate || primaryRate || secondaryRate;
        // Overwritten by each bracket, so after the loop it describes the last one, while anyRate
        // remembers a rate seen in any bracket.
        lastHasBothRates = primaryRate && secondaryRate;
        lastBelow = below;
        lastLine = lineNo;
        ++brackets;
    }
    if (brackets == 0) {
        return DbResult::Fail(QStringLiteral("源泉徴収税額表のファイル（%1）に税額の行がありません。\n%2")
                                  .arg(name, path));
    }
    if (lastBelow != kMonthlyTaxTableTop) {
        return broken(lastLine, QStringLiteral("最後の行の未満が%1ではありません（%2）。"
                                               "それ以上の金額に当たる行がなく、表の終わりが欠けています。")
                                    .arg(YenText(kMonthlyTaxTableTop), YenText(lastBelow)));
    }
    if (anyRate && !lastHasBothRates) {
        return broken(lastLine, QStringLiteral("最後の行に甲欄と乙欄の税率がありません。"
                                               "この行の以上を超える部分の税額を計算できません。"));
    }
    return DbResult::Ok();
}

}  // namespace

// The path serves only for the messages; nothing is opened here, so bytes can be checked before
// they are stored anywhere.
DbResult CheckMonthlyTaxTable(const QByteArray& bytes, const QString& path)
{
    return CheckMonthlyTaxTableText(DecodeCp932(bytes), path);
}

DbResult LoadMonthlyTaxTable(const QString& folder, MonthlyTaxTable& table)
{
    const QString path = MonthlyTaxTablePath(folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return DbResult::Fail(QStringLiteral("源泉徴収税額表のファイル（%1）を読み込めませんでした。\n%2")
                                  .arg(kMonthlyTaxTableFileName, path));
    }
    const QByteArray bytes = file.readAll();
    // Every screen that prices pay reads the file as it opens. The same
    // bytes check and read the same way wherever they lie, so the table
    // last accepted is taken again when the file still holds exactly its
    // bytes; any other content is checked and read afresh.
    static QMutex acceptedLock;
    static QByteArray acceptedBytes;
    static MonthlyTaxTable accepted;
    {
        const QMutexLocker locker(&acceptedLock);
        // A null byte array compares equal to an empty one, so without the isNull test an empty
        // file would be taken as accepted before any table had been.
        if (!acceptedBytes.isNull() && acceptedBytes == bytes) {
            table = accepted;
            return DbResult::Ok();
        }
    }
    // Decoded once for the check and the read alike.
    const QString text = DecodeCp932(bytes);
    // Decoding and checking run outside the lock, so a slow read does not hold up other threads.
    // Two threads may both do the work, and the later one replaces the stored pair.
    if (DbResult checked = CheckMonthlyTaxTableText(text, path); !checked)
        return checked;
    MonthlyTaxTable loaded = MonthlyTaxTable::FromFileText(text);
    bool usable = false;
    for (const MonthlyTaxRow& row : loaded.Rows())
        usable = usable || row.from < row.below;
    if (!usable) {
        return DbResult::Fail(QStringLiteral("源泉徴収税額表のファイル（%1）に税額の行がありません。\n%2")
                                  .arg(kMonthlyTaxTableFileName, path));
    }
    {
        // The bytes and their table change under one lock, so a reader never pairs one file's
        // bytes with another's table. Refused content returns earlier and leaves the last accepted
        // pair in place.
        const QMutexLocker locker(&acceptedLock);
        acceptedBytes = bytes;
        accepted = loaded;
    }
    table = std::move(loaded);
    return DbResult::Ok();
}

}  // namespace divez
