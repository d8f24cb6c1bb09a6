#pragma once

// The plain-text shift lists that the mail screens put into a subject and a
// body: one employee's shifts, the undecided shifts, all shifts with a name
// column, the notice for several recipients, the lists each employee gets
// in the personal run, and the lists handed to the user's mail program.
// Pure functions of their inputs; every line ends with CR LF.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace divez {

// One shift as the texts read it.
struct MailShiftLine {
    QDate date;                   // 日付 (the business day)
    QString start;                // 出勤時刻, possibly with the after-midnight "e"
    QString end;                  // 退勤時刻
    std::optional<int> dutyId;    // 担当ID
    std::optional<QString> name;  // 氏名, unset for an undecided shift
};

// What every text of one build shares.
struct ShiftTextFrame {
    QDate from;
    QDate to;
    QDate today;
    QString bodyHeader;  // the account's 本文見出し
    QString signature;   // the account's 署名
    // The duty line, set while the duty caption shows (per-duty mode).
    std::optional<QString> dutyLine;
    bool perDutyMode = false;    // the duty column
    bool midnightDates = false;  // date after-midnight shifts on the next day
};

struct MailText {
    QString subject;
    QString body;
};

QString ShiftsSubject(const QDate& today);     // "【" today " 日現在のシフト状況】"
QString UndecidedSubject(const QDate& today);  // "【" today " 日現在　未定のシフト状況】"
// The log subject of the personal run: the shifts subject + "　すべての従業員宛".
QString PersonalRunLogSubject(const QDate& today);

// One row: MM/dd, "  ", start without the marker, " - ", end, and with the
// duty column `dutyGap` and the duty ID.
QString ShiftRowText(const MailShiftLine& row, bool midnightDates, bool dutyColumn,
                     const QString& dutyGap = QStringLiteral("　　"));

MailText EmployeeShiftText(const ShiftTextFrame& frame, const QList<MailShiftLine>& rows);
MailText UndecidedShiftText(const ShiftTextFrame& frame, const QList<MailShiftLine>& rows);
MailText AllShiftsText(const ShiftTextFrame& frame, const QList<MailShiftLine>& rows);
MailText PerEmployeeNotice(const ShiftTextFrame& frame);
QString NoAddressText();  // "※メールアドレスが登録されていません。"

// The free-text body: header, three line breaks, signature, line break.
QString FreeTextBody(const QString& bodyHeader, const QString& signature);

// The addressee lines in front of each body (empty when `withName` is off).
QString AddresseeBlock(bool withName, bool noHonorific, const QString& name, const QString& secondLine);

// The body each employee gets in the personal run: the addressee block,
// the employee's list, a line break, the signature and two line breaks.
QString PersonalShiftBody(const ShiftTextFrame& frame, const QString& addressee,
                          const QList<MailShiftLine>& rows);

// The lists handed to the user's mail program.
enum class HandOffList { OneEmployee, AllShifts, Undecided };
MailText HandOffShiftList(HandOffList kind, const ShiftTextFrame& frame, const QString& nameText,
                          const QList<MailShiftLine>& rows);

}  // namespace divez
