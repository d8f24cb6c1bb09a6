/*
 * Converts text to and from CP932 or UTF-8 bytes and cuts tables into lines and fields. Writing
 * swaps characters for their CP932 counterparts, tries the whole text at once and falls back to
 * single characters; EncodeCp932 and Cp932Unwritable apply the same tests, so what the second
 * lists is what the first turns into "?". Reading runs from ReadTableTextFile to DecodeTableText,
 * which refuses bytes that do not fit the encoding and otherwise yields a heading and records.
 * SplitImportLine cuts one such record and FieldAt picks from the result.
 */
#include "core/transfer/table_text.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace divez {

namespace {

// The characters CP932 holds under another code point, and that one.
char16_t WindowsCounterpart(char16_t c)
{
    switch (c) {
    case 0x301C: return 0xFF5E;  // WAVE DASH → FULLWIDTH TILDE (0x8160)
    case 0x2016: return 0x2225;  // DOUBLE VERTICAL LINE → PARALLEL TO (0x8161)
    case 0x2212: return 0xFF0D;  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS (0x817C)
    case 0x2014: return 0x2015;  // EM DASH → HORIZONTAL BAR (0x815C)
    case 0x00A2: return 0xFFE0;  // CENT SIGN (0x8191)
    case 0x00A3: return 0xFFE1;  // POUND SIGN (0x8192)
    case 0x00A6: return 0xFFE4;  // BROKEN BAR (0xFA55)
    case 0x00AC: return 0xFFE2;  // NOT SIGN (0x81CA)
    default: return 0;
    }
}

QString WithWindowsCounterparts(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (const char16_t other = WindowsCounterpart(c.unicode()))
            c = QChar(other);
    }
    return out;
}

bool HasCounterpart(const QString& text)
{
    for (const QChar c : text)
        if (WindowsCounterpart(c.unicode()))
            return true;
    return false;
}

// The bytes of one character (one or two UTF-16 units); empty when the code
// page lacks it.
QByteArray OneCharacter(const QString& piece)
{
    // A fresh encoder for each piece, so an error on one character does not carry over to the
    // next.
    QStringEncoder one("windows-31j");
    QByteArray bytes = one.encode(piece);
    // An unwritable character may show up as an error, as no bytes or as a "?" put in its place; a
    // "?" that was in the text itself is accepted.
    if (one.hasError() || bytes.isEmpty() || (bytes == "?" && piece != QStringLiteral("?")))
        return {};
    return bytes;
}

template <class Each>
void ForEachCharacter(const QString& text, Each each)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        // A surrogate pair is handed over as one piece and so becomes one "?", not two.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        each(text.mid(i, len));
        i += len - 1;
    }
}

}  // namespace

QByteArray EncodeCp932(const QString& given)
{
    const QString text = HasCounterpart(given) ? WithWindowsCounterparts(given) : given;
    QStringEncoder encoder("windows-31j");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    // Most texts encode whole; only a text with a character the code page
    // lacks goes character by character.
    const QByteArray whole = encoder.encode(text);
    // A surplus "?" betrays a replaced character even when no error was raised. Counting bytes
    // works because the second byte of a CP932 character is never 0x3F, the code of "?".
    if (!encoder.hasError() && whole.count('?') == text.count(u'?'))
        return whole;
    QByteArray out;
    out.reserve(text.size() * 2);
    // Character by character, so one character the code page lacks becomes
    // "?" instead of spoiling the rest.
    ForEachCharacter(text, [&out](const QString& piece) {
        const QByteArray bytes = OneCharacter(piece);
        out.append(bytes.isEmpty() ? QByteArray("?") : bytes);
    });
    return out;
}

// Each missing character is listed once, in order of first appearance. Without the encoder the
// list is empty, as if everything could be written.
QStringList Cp932Unwritable(const QString& given)
{
    QStringList lacking;
    const QString text = HasCounterpart(given) ? WithWindowsCounterparts(given) : given;
    QStringEncoder encoder("windows-31j");
    if (!encoder.isValid())
        return lacking;
    const QByteArray whole = encoder.encode(text);
    if (!encoder.hasError() && whole.count('?') == text.count(u'?'))
        return lacking;
    ForEachCharacter(text, [&lacking](const QString& piece) {
        if (OneCharacter(piece).isEmpty() && !lacking.contains(piece))
            lacking << piece;
    });
    return lacking;
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    // No byte-order mark is added here, so texts can be encoded piece by piece; FileStart supplies
    // the mark for the head of the file.
    return encoding == TextEncoding::Utf8WithBom ? text.toUtf8() : EncodeCp932(text);
}

QByteArray FileStart(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8WithBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
}

QList<UnwritableLine> UnwritableLines(const QStringList& lines, int firstLine)
{
    QList<UnwritableLine> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList lacking = Cp932Unwritable(lines.at(i));
        if (!lacking.isEmpty())
            out << UnwritableLine{firstLine + int(i), lines.at(i), lacking};
    }
    return out;
}

QString UnwritableQuestionText(const QList<UnwritableLine>& lines)
{
    constexpr qsizetype kShown = 10;
    QString text = QStringLiteral("次の文字は Shift_JIS（CP932）のファイルに書けません。"
                                  "このまま書き出すと「?」に変わります。\n\n");
    for (qsizetype i = 0; i < lines.size() && i < kShown; ++i) {
        const UnwritableLine& l = lines.at(i);
        // Both texts go in through one arg call, so a "%3" inside the line's own text is not taken
        // for a placeholder.
        text += QStringLiteral("　%1行目「%2」：%3\n").arg(l.line).arg(l.text, l.characters.join(QStringLiteral("、")));
    }
    if (lines.size() > kShown)
        text += QStringLiteral("　ほか %1 行\n").arg(lines.size() - kShown);
    text += QStringLiteral("\nUTF-8（BOM付き）で書き出しますか？ 文字はそのまま残り、Excel でも開けます。\n"
                           "「いいえ」で Shift_JIS のまま書き出します（上の文字は「?」になります）。");
    return text;
}

// A CR ends a line and takes a following LF with it; a lone LF stays inside the line. "a\r\nb\r\n"
// gives "a" and "b" with no empty line at the end, while "a\r\rb" keeps the empty line between
// them.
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

Result<TableText> DecodeTableText(const QByteArray& bytes)
{
    // A file saved as UTF-8 with a byte-order mark (as the exports offer
    // when CP932 cannot hold a name) is read as UTF-8.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = utf8 ? bytes.mid(3) : bytes;
    const char* name = utf8 ? "UTF-8" : "windows-31j";
    // Stateless: a character cut off at the end is an error too.
    QStringDecoder whole(name, QStringDecoder::Flag::Stateless);
    if (!whole.isValid())
        return Result<TableText>::Ok(ParseTableText(bytes));
    const QString text = whole.decode(body);
    if (!whole.hasError()) {
        TableText table;
        QStringList lines = SplitTableLines(text);
        if (lines.isEmpty())
            return Result<TableText>::Ok(table);
        table.heading = lines.takeFirst();
        if (table.heading.isNull())
            table.heading = QLatin1String("");
        table.records = std::move(lines);
        return Result<TableText>::Ok(std::move(table));
    }
    // Name the first line that is not text of the encoding: read as "?"
    // it would put wrong names into the workplace without a word.
    int line = 1;
    qsizetype start = 0;
    // Running up to and including body.size() also tests a last line without CR. Raw bytes can be
    // cut at CR because neither encoding uses 0x0D inside a longer character. The break comes
    // before line is raised, so a bad third line reports 3.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body.at(i) != '\r')
            continue;
        QStringDecoder one(name, QStringDecoder::Flag::Stateless);
        const QString piece = one.decode(QByteArrayView(body).sliced(start, i - start));
        if (one.hasError())
            break;
        ++line;
        if (i + 1 < body.size() && body.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    return Result<TableText>::Fail(
        utf8 ? QStringLiteral("%1 行目に UTF-8 として読めない文字があります。ファイルが壊れていないか確かめてください。")
                   .arg(line)
             : QStringLiteral("%1 行目に Shift_JIS（CP932）として読めない文字があります。"
                              "このファイルは Shift_JIS（CP932）で保存されていません。"
                              "Shift_JIS（CP932）か UTF-8（BOM付き）で保存し直してからインポートしてください。")
                   .arg(line));
}

Result<TableText> ReadTableTextFile(const QString& path)
{
    if (path.isEmpty())
        return Result<TableText>::Fail(QStringLiteral("ファイル名が指定されていません。"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<TableText>::Fail(QStringLiteral("ファイルを開けませんでした：") + path);
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error; without this test a cut-off file would pass for
    // a whole one.
    if (file.error() != QFileDevice::NoError)
        return Result<TableText>::Fail(QStringLiteral("ファイルを読み込めませんでした：") + path);
    return DecodeTableText(bytes);
}

// Empty fields are kept so that column numbers hold: "a\t\tb" gives three fields, and an empty
// line gives one empty field.
Result<QStringList> SplitImportLine(QStringView line)
{
    QStringList fields;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        // Tested before each append: exactly kMaxImportFields fields pass, one more fails.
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

// Columns count from 1. Zero, a negative number or a column past the end of a short row gives a
// null QString instead of an out-of-range access.
QString FieldAt(const QStringList& fields, int column)
{
    if (column <= 0 || column > fields.size())
        return QString();
    return fields.at(column - 1);
}

// An empty list means the file could not be opened; an empty file gives a list with one empty
// string.
QStringList ReadSampleHeadings(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // The heading line alone; a sample may be large.
    QByteArray head;
    // Reads up to 64 KiB at a time and stops after the chunk with the first CR, or at 1 MiB when
    // none turns up. The last chunk may end in half a character, which does not matter once a CR
    // was found, since only the first line is used.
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
