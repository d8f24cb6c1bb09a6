#pragma once

#include "core/attendance/attendance_row.h"
#include "data/database.h"
#include "data/day_pages.h"
#include "core/shifts/hour_options.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <optional>

namespace divez {

struct AttendanceCorrection;
struct PayrollRules;

// A hand-entered row before it has a key.
struct NewAttendanceRow {
    QDate date;
    int employeeId = 0;
    QString name;
    QString start;
    QString end;
    int breakMinutes = 0;
};

// What the book lists: the rows of a period (both ends included), of one
// employee or of all, that were stored when the listing was made (keys up to
// `lastKey`), less the ones set apart.
struct AttendanceListing {
    QDate from;
    QDate to;
    std::optional<int> employeeId;
    qint64 lastKey = 0;
    QList<qint64> setApart;
};

// The attendance book's reads and writes of 出勤簿 and its reads of
// 従業員情報. The time-card program writes the same table from its own
// process at the same time, so every read is finished before the call
// returns (no statement stays open while the user works), every key is
// handed out inside the immediate transaction that inserts the row, and a
// busy file is waited for by the connection's busy timeout and otherwise
// reported, never taken for success. One store per connection, UI thread.
class AttendanceStore {
public:
    explicit AttendanceStore(const QSqlDatabase& db);

    const QSqlDatabase& Database() const { return db_; }

    // The rows of a period (both ends included), of one employee or of all,
    // ordered by date, start, end, employee and key.
    [[nodiscard]] DbResult List(const QDate& from, const QDate& to, std::optional<int> employeeId,
                                QList<AttendanceRow>& rows) const;
    // The highest key in the table (0 when it is empty).
    [[nodiscard]] DbResult LastKey(qint64& key) const;
    // How many rows the listing holds in all, from the date index alone.
    [[nodiscard]] DbResult CountListed(const AttendanceListing& listing, int& total) const;
    // How many rows of the listing each day holds, by date. With
    // `openKeys`, the same read also gives the keys of the rows of the
    // listing's period still open, of all employees (as ListOpen finds
    // them): a long period's rows are then looked at once for both.
    [[nodiscard]] DbResult CountByDay(const AttendanceListing& listing, QList<DayRows>& days,
                                      QList<qint64>* openKeys = nullptr) const;
    // Up to `limit` rows of the listing in the order of List, from the row
    // that comes after `skip` rows of the day `day` on.
    [[nodiscard]] DbResult ListPage(const AttendanceListing& listing, const QVariant& day, int skip, int limit,
                                    QList<AttendanceRow>& rows) const;
    // The rows of the period still open (end time empty or missing), of all
    // employees, ordered by date, start, employee and key.
    [[nodiscard]] DbResult ListOpen(const QDate& from, const QDate& to, QList<AttendanceRow>& rows) const;
    // The rows of `keys` still open, in the order of ListOpen.
    [[nodiscard]] DbResult ListOpenByKeys(const QList<qint64>& keys, QList<AttendanceRow>& rows) const;
    // One employee's rows of a period in the order of the printed book run:
    // date, then key.
    [[nodiscard]] DbResult ListByDateAndKey(int employeeId, const QDate& from, const QDate& to,
                                            QList<AttendanceRow>& rows) const;
    // One row; nothing when it is gone.
    [[nodiscard]] DbResult Read(qint64 id, std::optional<AttendanceRow>& row) const;
    // Whether the employee has a row dated on that business day.
    [[nodiscard]] DbResult HasRowOn(int employeeId, const QDate& date, bool& found) const;

    // Adds a hand-entered row: the key, the row and its hours (computed by
    // the shared row calculation from the stored times) in one transaction.
    [[nodiscard]] DbResult AddEntry(const NewAttendanceRow& row, const HourOptions& options,
                                    const PayrollRules& rules, AttendanceRow& stored);
    // Stores a correction the rules accepted (StoreField or StoreWithHours)
    // in one transaction and gives back the row as stored. The screen's copy
    // of the row may be old (the time card closes rows from its own
    // process), so the edit is planned again, inside the transaction, on
    // the row as stored: only the edited field is taken from the screen, and
    // the hours follow the stored times. `applied`, when given, receives that
    // plan; when the stored row refuses the edit (a break longer than the
    // time now worked), nothing is written, the call fails with the rules'
    // message and `applied->action` is Refuse.
    [[nodiscard]] DbResult StoreCorrection(qint64 id, const AttendanceCorrection& correction,
                                           const HourOptions& options, const PayrollRules& rules,
                                           AttendanceRow& stored, AttendanceCorrection* applied = nullptr);
    // Moves a row to another business day without computing its hours.
    [[nodiscard]] DbResult SetDate(qint64 id, const QDate& date);
    // Deletes one row; a row already gone is no error.
    [[nodiscard]] DbResult Delete(qint64 id);
    // Deletes, in one transaction, the listed rows that still lie in the
    // period (and belong to the employee, when one is given). Rows added
    // since the listing was built are left alone: only what was shown goes.
    [[nodiscard]] DbResult DeleteListed(const QList<qint64>& ids, const QDate& from, const QDate& to,
                                        std::optional<int> employeeId, int& deleted);

    // Employees with a key other than 0 that are not retired, by key.
    [[nodiscard]] DbResult ActiveEmployees(QList<AttendanceEmployee>& employees) const;
    // Active employees whose name contains the text (an empty text matches
    // every name), by key.
    [[nodiscard]] DbResult ActiveEmployeesContaining(const QString& text,
                                                     QList<AttendanceEmployee>& employees) const;
    // Active employees whose name is exactly the text.
    [[nodiscard]] DbResult ActiveEmployeesNamed(const QString& name,
                                                QList<AttendanceEmployee>& employees) const;
    // Every employee, retired ones included, by key.
    [[nodiscard]] DbResult AllEmployees(QList<AttendanceEmployee>& employees) const;
    // Every employee, retired ones included, whose name contains the text.
    [[nodiscard]] DbResult AllEmployeesContaining(const QString& text,
                                                  QList<AttendanceEmployee>& employees) const;

private:
    QSqlDatabase db_;
};

}  // namespace divez
