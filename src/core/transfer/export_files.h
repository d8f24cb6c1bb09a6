#pragma once

#include "data/result.h"
#include "core/transfer/export_store.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace divez {

// The shifts as a comma-separated file: the 14 column names, then one line
// per row (RFC 4180 quoting, formula-safe texts), CP932, CR LF.
QByteArray ShiftCsvBytes(const RecordList& rows);
// The shifts as an HTML page holding one table (UTF-8).
QByteArray ShiftHtmlBytes(const RecordList& rows, const QString& title);
// The page up to and with the heading row of the table, and what follows
// the last row.
QString ShiftHtmlOpening(const QString& title);
QString ShiftHtmlClosing();
// Workbook rows of the given columns (numbers stay numbers, dates become
// yyyy/MM/dd, texts stay texts and never run as formulas).
QList<QVariantList> WorkbookRows(const RecordList& rows, const QStringList& columns);
// One such row.
QVariantList WorkbookRow(const QSqlRecord& record, const QStringList& columns);

// The shift columns in table order (ID … 通勤).
QStringList ShiftColumnNames();

// The Excel sheet of the employee ledger: the 36 columns, 氏名 headed
// "従業員氏名" and 給料 plain.
QStringList LedgerWorkbookHeadings();
// The Excel sheet of the attendance book: 日付 … 通勤 (12 columns).
QStringList AttendanceWorkbookColumns();

// What an export screen keeps after writing, for the mail hand-off.
struct ExportSummary {
    QString subject;
    QStringList files;  // full paths
    QString body;       // lines ended by CR LF
};

// The pieces the summary block is built from.
struct SummaryParts {
    QString company;
    std::optional<QString> dutyLabel;  // only while working per duty
    std::optional<QDate> from;         // the period line, when the screen has one
    QDate to;
    QString employeeText;
    QStringList fileLines;  // the lines after "添付ファイル：　", without their indent
    bool closingRule = true;
};

// The rule line (45 hyphens).
QString SummaryRule();
// The block, line by line (see SummaryParts); a fileLines entry that is
// empty stays an empty line, others get the two-blank indent.
QString SummaryBody(const SummaryParts& parts);

}  // namespace divez
