#pragma once

// Reading of the tab-separated import files (a heading line, then one record
// a line, CP932). Peers write these files on Windows, so a line ends at CR LF
// or at a CR alone; a line feed without a carriage return is part of the line.

#include "data/result.h"
#include "data/text_bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace divez {

// The most fields a line may have.
inline constexpr int kMaxImportFields = 1000;

// Text to CP932 bytes (DecodeCp932, in data/text_bytes.h, reads them back).
// Characters that CP932 holds under another code point are written as
// Windows writes them (the JIS wave dash U+301C as 0x8160, U+2016, U+2212,
// U+2014, U+00A2, U+00A3, U+00A6, U+00AC); a character CP932 cannot hold
// at all is written as '?': the screens ask first (Cp932Unwritable).
QByteArray EncodeCp932(const QString& text);
// How a text file that the user takes away is written: CP932, as the peers
// read it, or UTF-8 with a byte-order mark (which Japanese Excel opens as
// UTF-8) when CP932 cannot hold a name and the user would rather keep it.
enum class TextEncoding { Cp932, Utf8WithBom };
QByteArray EncodeText(const QString& text, TextEncoding encoding);
// The bytes a file of that encoding begins with (the mark, or none).
QByteArray FileStart(TextEncoding encoding);

// A line of a file to be written that holds characters CP932 cannot hold.
struct UnwritableLine {
    int line = 0;            // 1 = the heading line
    QString text;            // the value (or the line) that holds them
    QStringList characters;  // each once
};
// The lines among `lines` (the first of them is line `firstLine`) that hold
// such characters.
QList<UnwritableLine> UnwritableLines(const QStringList& lines, int firstLine);

// The question before a file with such lines is written: which lines and
// characters would become "?", and whether to write UTF-8 with a
// byte-order mark instead (Yes) or CP932 all the same (No).
QString UnwritableQuestionText(const QList<UnwritableLine>& lines);

// The characters of `text` that CP932 cannot hold even so, each once, in
// the order met (a character beyond U+FFFF as its two halves together).
QStringList Cp932Unwritable(const QString& text);

// Cuts text into lines: a line ends at CR LF or at a bare CR; a last line
// without an end is a line; an end at the very end of the text adds no line.
QStringList SplitTableLines(const QString& text);

// The lines of an import file: the heading line first, then the records.
struct TableText {
    QString heading;
    QStringList records;  // empty lines included
    int LineCount() const { return records.size() + (heading.isNull() ? 0 : 1); }
};

// Reads a whole import file. An empty file gives no heading and no records.
Result<TableText> ReadTableTextFile(const QString& path);
// The same from bytes already read, a character the code page lacks read
// as a replacement.
TableText ParseTableText(const QByteArray& bytes);
// The same, strictly: CP932, or UTF-8 after a byte-order mark; a file with
// bytes that are not text of that encoding is refused, naming the line.
Result<TableText> DecodeTableText(const QByteArray& bytes);

// The fields of one line: the text between tabs, unquoted and untrimmed. A
// line with t tabs has t + 1 fields. Fails on a line of more than
// kMaxImportFields fields.
Result<QStringList> SplitImportLine(QStringView line);

// The field of a 1-based column: column 0 and a column beyond the end of the
// line give empty text, so a short line never shows another line's values.
QString FieldAt(const QStringList& fields, int column);

// The headings of a sample file: the first line split at tabs, empty pieces
// included, so entry i names column i + 1. Empty when the file cannot be read.
QStringList ReadSampleHeadings(const QString& path);

}  // namespace divez
