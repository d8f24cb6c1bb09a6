#pragma once

// What the shift list print reads from the workplace file: the shifts of a
// period, the employees its name box offers, and each printed day's
// reservations (予約表, through the reservation book's store) and
// schedule-book entries (予定表). Every value reaches SQL as a bound
// parameter.

#include "data/result.h"
#include "data/shift_row.h"
#include "printing/shift_list_print.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// Which shifts a list prints.
struct ShiftListSelection {
    QDate from;
    QDate to;
    int dutyId = 0;                      // 0: all duties
    bool undecidedOnly = false;          // only 氏名ID 0 (the all-shifts list)
    std::optional<int> employeeId;       // one employee's list
};

// The shifts of the selection by day, start text, end text (and 氏名ID in
// the all-shifts list, so undecided shifts come first on equal times). A
// start with the after-midnight marker sorts after every plain start.
[[nodiscard]] Result<QList<ShiftRow>> LoadShiftListRows(const QSqlDatabase& db, const ShiftListSelection& s);

// Whether the period (of the duty) holds any shift at all, undecided ones too.
[[nodiscard]] Result<bool> PeriodHasShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                           int dutyId);

// One employee the name box offers.
struct PrintEmployeeChoice {
    int id = 0;
    QString name;
    friend bool operator==(const PrintEmployeeChoice&, const PrintEmployeeChoice&) = default;
};

// "すべての従業員分": the text that stands for every employee in the name box
// of the shift list and the calendar print dialogs.
QString AllEmployeesChoiceText();

// The active employees the name box offers for its text, by 氏名ID: every
// one (氏名ID 0 left out) for "すべての従業員分", else those whose name
// contains the text (an empty text matches all).
[[nodiscard]] Result<QList<PrintEmployeeChoice>> FindEmployeeChoices(const QSqlDatabase& db, const QString& text);

// Reads a printed day's reservations and schedule entries on demand, one
// query per day. A day whose query fails prints nothing for it; the list
// goes on, and the first failure is kept for the print run to report.
class ShiftListDayStore final : public ShiftListDayData {
public:
    explicit ShiftListDayStore(QSqlDatabase db) : db_(std::move(db)) {}
    QList<ShiftListReservation> Reservations(const QDate& day) const override;
    QList<ShiftListDiaryEntry> DiaryEntries(const QDate& day) const override;
    const QString& FirstError() const { return error_; }

private:
    QSqlDatabase db_;
    mutable QString error_;
};

}  // namespace divez
