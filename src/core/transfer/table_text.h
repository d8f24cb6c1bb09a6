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
// Characters that CP932 cannot hold are written as '?'.
QByteArray EncodeCp932(const QString& text);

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
// The same from bytes already read.
TableText ParseTableText(const QByteArray& bytes);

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
