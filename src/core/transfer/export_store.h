#pragma once

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>

namespace divez {

using RecordList = QList<QSqlRecord>;

// One entry of an export screen's employee list.
struct PickerEmployee {
    int id = 0;
    QString name;
    bool retired = false;
};

// The text of the employee box that means "all employees".
QString ExportAllEmployeesText();

// The employee list for the box's text: every employee (retired ones left
// out when `excludeRetired`) for "すべての従業員", otherwise the ones whose
// 氏名 contains the text (taken literally: % and _ match only themselves).
[[nodiscard]] Result<QList<PickerEmployee>> QueryPickerEmployees(const QSqlDatabase& db, const QString& text,
                                                                 bool excludeRetired);

// A read an export takes its rows from: the SELECT and its bound values.
// The file writers step through it row by row, so no export holds its
// table in memory.
struct ExportQuery {
    QString sql;
    QVariantList values;
};

// The reads behind the export files. `employeeId` 0 means all employees;
// `dutyId` 0 all duties. Periods include both ends.
ExportQuery LedgerRowsQuery(bool excludeRetired, int employeeId);
ExportQuery ShiftRowsQuery(const QDate& from, const QDate& to, int dutyId, int employeeId);
ExportQuery AttendanceRowsQuery(const QDate& from, const QDate& to, int employeeId);
// The weekday template rows (dated 2000/01/01 to 2000/01/07).
ExportQuery WeekdayRowsQuery(int dutyId, int employeeId);

// A read a screen shows a page at a time, never holding the whole of it:
// how many rows it gives, the whole read (for the files), and the page that
// goes on after the rows already shown, found again from the last shown
// row's date and how many rows of that date came before it, so no page
// skips more than one day's rows whatever the period.
struct PagedExportRead {
    ExportQuery count;  // SELECT count(*) over the same rows
    ExportQuery all;    // every row, in the page order
    QString dateColumn;
    // `resumeDate` invalid: the first page.
    std::function<ExportQuery(const QVariant& resumeDate, int skipOfThatDate, int limit)> page;
};
// `dateColumn` is the column the order starts with: the date, or the
// ledger's 氏名ID.
PagedExportRead ShiftRowsPaged(const QDate& from, const QDate& to, int dutyId, int employeeId);
PagedExportRead AttendanceRowsPaged(const QDate& from, const QDate& to, int employeeId);
PagedExportRead LedgerRowsPaged(bool excludeRetired, int employeeId);

// Whether a read gives any row at all (without reading them).
[[nodiscard]] Result<bool> HasRows(const QSqlDatabase& db, const ExportQuery& query);

// The rows of those reads, all at once (for the previews).
[[nodiscard]] Result<RecordList> QueryLedgerRows(const QSqlDatabase& db, bool excludeRetired, int employeeId);
[[nodiscard]] Result<RecordList> QueryShiftRows(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                int dutyId, int employeeId);
[[nodiscard]] Result<RecordList> QueryAttendanceRows(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                     int employeeId);
// The weekday template rows (dated 2000/01/01 to 2000/01/07) of the duty and
// employee choice.
[[nodiscard]] Result<RecordList> QueryWeekdayRows(const QSqlDatabase& db, int dutyId, int employeeId);

// Stores フリガナ, メールアドレス, TEL and 携帯 of every employee but 氏名ID 0
// without leading and trailing blanks (half- and full-width). Null stays
// Null. One transaction: on failure nothing changes.
[[nodiscard]] Result<> TrimEmployeeContacts(const QSqlDatabase& db);

// Runs a query with bound values and gives back all its rows.
[[nodiscard]] Result<RecordList> QueryRecords(const QSqlDatabase& db, const QString& sql,
                                              const QVariantList& values = {});

}  // namespace divez

namespace divez {

// Gives every shift without a duty the duty 0 (basic shifts and weekday
// templates included), as the shift export expects. One statement.
[[nodiscard]] Result<> FillBlankShiftDuties(const QSqlDatabase& db);

}  // namespace divez
