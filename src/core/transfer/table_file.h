#pragma once

// Writing of the tab-separated table files of the exports (the reading side
// is table_text.h) and the names the export files take.

#include "data/result.h"
#include "core/transfer/table_text.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;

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

// Writes a table file: to a temporary name beside `path`, renamed over it
// only once complete, so a failure leaves an older file of that name whole.
[[nodiscard]] Result<> WriteTableTextFile(const QString& path, TableLayout layout, const QList<QSqlRecord>& rows);

// Writes any bytes the same careful way (temporary name, then rename).
[[nodiscard]] Result<> WriteFileAtomically(const QString& path, const QByteArray& bytes);

// A file written in pieces the same careful way: bytes gather in Buffer()
// and go to the temporary file whenever a chunk is full, so a long export
// never holds its whole file; Commit() writes the rest and renames the file
// over `path`. Without a Commit() (a failure on the way, an early return),
// the temporary file is removed and an older file of that name stays whole.
// The failures carry the Japanese text the user is shown.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    [[nodiscard]] Result<> Open();
    QByteArray& Buffer() { return buffer_; }
    // Hands the buffer to the file once it holds a chunk.
    [[nodiscard]] Result<> WriteIfFull()
    {
        return buffer_.size() >= kChunk ? WriteBuffer() : Result<>::Ok();
    }
    [[nodiscard]] Result<> Commit();

    static constexpr qsizetype kChunk = 256 * 1024;

private:
    Result<> WriteBuffer();

    QString path_;
    QByteArray buffer_;
    std::unique_ptr<QSaveFile> file_;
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
