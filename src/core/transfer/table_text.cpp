#include "core/transfer/table_text.h"

#include <QFile>
#include <QStringEncoder>

namespace divez {

QByteArray EncodeCp932(const QString& text)
{
    QStringEncoder encoder("windows-31j");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    // Most texts encode whole; only a text with a character the code page
    // lacks goes character by character.
    const QByteArray whole = encoder.encode(text);
    if (!encoder.hasError() && whole.count('?') == text.count(u'?'))
        return whole;
    QByteArray out;
    out.reserve(text.size() * 2);
    // Character by character, so one character the code page lacks becomes
    // "?" instead of spoiling the rest.
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        const QString piece = text.mid(i, len);
        QStringEncoder one("windows-31j");
        QByteArray bytes = one.encode(piece);
        if (one.hasError() || bytes.isEmpty() || (bytes == "?" && piece != QStringLiteral("?")))
            out.append('?');
        else
            out.append(bytes);
        i += len - 1;
    }
    return out;
}

QStringList SplitTableLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

TableText ParseTableText(const QByteArray& bytes)
{
    TableText table;
    QStringList lines = SplitTableLines(DecodeCp932(bytes));
    if (lines.isEmpty())
        return table;
    table.heading = lines.takeFirst();
    if (table.heading.isNull())
        table.heading = QLatin1String("");
    table.records = std::move(lines);
    return table;
}

Result<TableText> ReadTableTextFile(const QString& path)
{
    if (path.isEmpty())
        return Result<TableText>::Fail(QStringLiteral("ファイル名が指定されていません。"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<TableText>::Fail(QStringLiteral("ファイルを開けませんでした：") + path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<TableText>::Fail(QStringLiteral("ファイルを読み込めませんでした：") + path);
    return Result<TableText>::Ok(ParseTableText(bytes));
}

Result<QStringList> SplitImportLine(QStringView line)
{
    QStringList fields;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (fields.size() >= kMaxImportFields) {
            return Result<QStringList>::Fail(QStringLiteral("一行の項目数が %1 を超えています。")
                                                 .arg(kMaxImportFields));
        }
        if (tab < 0) {
            fields.append(line.mid(start).toString());
            break;
        }
        fields.append(line.mid(start, tab - start).toString());
        start = tab + 1;
    }
    return Result<QStringList>::Ok(std::move(fields));
}

QString FieldAt(const QStringList& fields, int column)
{
    if (column <= 0 || column > fields.size())
        return QString();
    return fields.at(column - 1);
}

QStringList ReadSampleHeadings(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // The heading line alone; a sample may be large.
    QByteArray head;
    while (!file.atEnd() && head.size() < (1 << 20)) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        head += chunk;
        if (chunk.contains('\r'))
            break;
    }
    const QStringList lines = SplitTableLines(DecodeCp932(head));
    if (lines.isEmpty())
        return {QString()};
    return lines.first().split(QLatin1Char('\t'));
}

}  // namespace divez
