#pragma once

// Writing of the tab-separated table files of the exports (the reading side
// is table_text.h) and the names the export files take.

#include "data/file_writer.h"
#include "data/result.h"
#include "core/transfer/table_text.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace divez {

// The three layouts of the tab-separated table files the exports write and
// the imports read back: heading line, one row a line, CP932, CR LF.
enum class TableLayout { Ledger, Shifts, Attendance };

// The headings of a layout in file order ("給料(月給)", "ＩＤ", …).
QStringList LayoutHeadings(TableLayout layout);
// The stored columns behind the headings, same order.
QStringList LayoutColumns(TableLayout layout);

// How a table file writes a column's stored values (see TableFieldText):
// 日付 as a date, the four hour columns as hours, 退職 and 送信区分 as
// yes/no, any other as it is.
enum class TableColumnKind { Plain, Date, Hours, YesNo };
TableColumnKind KindOfTableColumn(const QString& column);

// The text of one stored value in a table file: Null empty, whole numbers
// plain, the hour columns with at most 15 significant digits and no trailing
// zeros, yes/no as True/False, dates as yyyy/MM/dd. A Tab, CR or LF inside a
// value becomes a blank, so every row stays one line with its own fields.
QString TableFieldText(const QString& column, const QVariant& value);

// The bytes of a whole table file.
QByteArray TableTextBytes(TableLayout layout, const QList<QSqlRecord>& rows);

// Writes a table file through the careful writer (data/file_writer.h):
// to a temporary name beside `path`, on the disk and checked before it is
// renamed over the target, so a failure leaves an older file of that name
// whole.
[[nodiscard]] Result<> WriteTableTextFile(const QString& path, TableLayout layout, const QList<QSqlRecord>& rows);

// Writes any bytes the same careful way.
[[nodiscard]] Result<> WriteFileAtomically(const QString& path, const QByteArray& bytes);

// An export file written in pieces the same careful way: bytes gather in
// Buffer() and go to the file whenever a chunk is full, so a long export
// never holds its whole file; Commit() writes the rest, puts the file on the
// disk and renames it over `path`. Without a Commit() (a failure on the way,
// an early return), the temporary file is removed and an older file of that
// name stays whole. The failures carry the text the user is shown: the
// heading, the path and the cause.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    [[nodiscard]] Result<> Open();
    QByteArray& Buffer() { return file_.Buffer(); }
    // Hands the buffer to the file once it holds a chunk.
    [[nodiscard]] Result<> WriteIfFull() { return Told(file_.WriteIfFull()); }
    [[nodiscard]] Result<> Commit();

    static constexpr qsizetype kChunk = FileWriter::kChunk;

private:
    Result<> Told(const Result<>& result) const;

    FileWriter file_;
};

// The kind words of the export file names.
QString LedgerKind();      // "(従業員台帳)"
QString ShiftKind();       // "(シフト表)"
QString AttendanceKind();  // "(出勤簿)"

// The workplace file's name without folder and ".qrd".
QString DatabaseBaseName(const QString& databasePath);
// database base + "_" + yyyy_MM_dd: the stem every export name starts with.
QString ExportStem(const QString& databasePath, const QDate& date);
// stem + kind + employee part + extension (".txt", ".xlsx", or none).
QString ExportFileName(const QString& databasePath, const QDate& date, const QString& kind,
                       const QString& employeePart, const QString& extension);

// The chosen employee's name without full- and half-width blanks.
QString SpacelessEmployeeName(const QString& name);
// A name part that is safe inside one file name on disk and on an FTP
// server: path separators, control characters and :*?"<>| are dropped, and
// a name of dots only becomes empty.
QString ExportNamePart(const QString& text);

}  // namespace divez
