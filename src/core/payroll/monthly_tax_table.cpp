#include "core/payroll/monthly_tax_table.h"

#include "core/payroll/exact_money.h"

#include <QFile>
#include <QStringDecoder>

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

std::optional<qint64> Rate(const QList<QStringView>& fields, int index)
{
    if (index >= fields.size())
        return std::nullopt;
    return ParseMicros(fields.at(index));
}

}  // namespace

MonthlyTaxTable MonthlyTaxTable::FromFileBytes(const QByteArray& bytes)
{
    MonthlyTaxTable table;
    QStringDecoder decode("windows-31j");
    if (!decode.isValid())
        decode = QStringDecoder("Shift_JIS");
    const QString text = decode(bytes);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    int count = lines.size();
    if (count > 0 && lines.last().isEmpty())
        --count;  // the line end of the last line starts no line
    for (int n = 0; n < count && n < kMonthlyTaxTableMaxRows; ++n) {
        QStringView line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QList<QStringView> fields = line.split(u'\t');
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
        if (!table.firstSecondaryFrom_ && row.secondaryMicros != 0 && row.from < row.below)
            table.firstSecondaryFrom_ = row.from;
        table.rows_.append(row);
    }
    return table;
}

const MonthlyTaxRow* MonthlyTaxTable::Find(qint64 amount) const
{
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

DbResult LoadMonthlyTaxTable(const QString& folder, MonthlyTaxTable& table)
{
    const QString path = MonthlyTaxTablePath(folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return DbResult::Fail(QStringLiteral("源泉徴収税額表のファイル（%1）を読み込めませんでした。\n%2")
                                  .arg(kMonthlyTaxTableFileName, path));
    }
    MonthlyTaxTable loaded = MonthlyTaxTable::FromFileBytes(file.readAll());
    bool usable = false;
    for (const MonthlyTaxRow& row : loaded.Rows())
        usable = usable || row.from < row.below;
    if (!usable) {
        return DbResult::Fail(QStringLiteral("源泉徴収税額表のファイル（%1）に税額の行がありません。\n%2")
                                  .arg(kMonthlyTaxTableFileName, path));
    }
    table = std::move(loaded);
    return DbResult::Ok();
}

}  // namespace divez
