#pragma once

// What the mail screens read and write of the workplace file: the
// employees who can receive mail (送信区分, メールアドレス) and the shifts
// of the mail texts. Every value reaches SQL as a bound parameter.
//
// An employee has an address when メールアドレス holds a text that is not
// empty; the ledger stores an empty text for "none", so an empty text never
// becomes a recipient "<>".

#include "data/result.h"
#include "core/mail/shift_mail_texts.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

struct MailEmployee {
    int id = 0;          // 氏名ID
    QString name;        // 氏名 ("" when NULL)
    bool nameIsNull = false;
    QString address;     // メールアドレス ("" when none)
    bool sendFlag = false;  // 送信区分

    bool HasAddress() const { return !address.isEmpty(); }
};

// The active employees with an address, in 氏名ID order; only those whose
// name contains `nameContaining` when given.
Result<QList<MailEmployee>> ReadMailEmployees(const QSqlDatabase& db,
                                              const std::optional<QString>& nameContaining = std::nullopt);

// Every active employee, with or without an address (address registration).
Result<QList<MailEmployee>> ReadActiveMailEmployees(const QSqlDatabase& db);

// Active employees whose name contains the text (any address), for the
// mail-program hand-off's name box.
Result<QList<MailEmployee>> SearchActiveEmployees(const QSqlDatabase& db, const QString& nameContaining);

// Switches one employee's send flag.
DbResult SetSendFlag(const QSqlDatabase& db, int employeeId, bool send);

// Stores an address; an empty one stores NULL. The flag follows: on with an
// address, off without.
DbResult SetMailAddress(const QSqlDatabase& db, int employeeId, const QString& address);

// Every active employee's flag on when he or she has an address, else off
// (only those with an address when `onlyWithAddress`).
DbResult MarkAllWithAddress(const QSqlDatabase& db, bool onlyWithAddress);

// Which shifts a text lists.
struct MailShiftQuery {
    QDate from;
    QDate to;
    int dutyId = 0;  // 0: every duty
    enum class Who { Everybody, Undecided, Employee } who = Who::Everybody;
    int employeeId = 0;  // with Who::Employee
};

// The dated shifts of the query, ordered by 日付, 出勤時刻, 退勤時刻, 氏名ID
// (a start with the after-midnight marker sorts after the plain ones).
Result<QList<MailShiftLine>> ReadMailShifts(const QSqlDatabase& db, const MailShiftQuery& query);

}  // namespace divez
