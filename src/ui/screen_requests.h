#pragma once
// The typed requests screens send each other through the screen opener. A
// request carries exactly the values the opening screen sets on the opened one
// before it shows; the opened screen's folder reads it, the opener's folder
// fills it, and neither includes the other.

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

// frmSplashA: choose the duty the session works on. `presetDuty` preselects a
// duty (0 selects none). The outcome is written to the session (Duty and
// NoDutyChosen), where the asking screen reads it back. With `forWholeProgram`
// the choice also becomes the main window's own duty, so it outlasts the
// asking screen.
struct DutyChoiceRequest {
    std::optional<int> presetDuty;
    bool forWholeProgram = false;
};

// frmTekiyoSub: the employee card of one employee (氏名ID).
struct EmployeeCardRequest {
    int employeeId = 0;
};

// frmTekiyo: the employee ledger, optionally on one employee, optionally
// searching for a name (the card's 変更 opens it on the card's name).
struct EmployeeLedgerRequest {
    std::optional<int> employeeId;
    QString searchText;
};

// frmCalenSplashX: the one-day shift editor on a date; `readOnly` opens it
// without rights whatever the session's rights are. The bars of the
// employee named `highlightName` are marked (empty: none).
struct DayEditorRequest {
    DayEditorRequest(const QDate& day = {}, bool readOnlyEditor = false, const QString& markedName = {})
        : date(day), readOnly(readOnlyEditor), highlightName(markedName)
    {
    }
    QDate date;
    bool readOnly = false;
    QString highlightName;
};

// frmCalenSplashZ: the read-only day status view, its hour caption in the
// opener's colour (invalid: the view's own).
struct DayStatusRequest {
    QDate date;
    QColor captionColor;
};

// frmShiftB*: the daily schedule on a business day.
struct DayScheduleRequest {
    QDate date;
};

// frmShiftC*: one employee's schedule over a period (invalid dates: the
// session's period).
struct EmployeeScheduleRequest {
    int employeeId = 0;
    QDate from;
    QDate to;
};

// frmShiftD*: the weekday template of one weekday (1 = Monday … 7 = Sunday,
// 0: the screen's own choice).
struct WeekdayTemplateRequest {
    int weekday = 0;
};

// frmCalendarD2: the weekday shift table with one weekday column current
// (0-6 in the table's column order).
struct WeekdayTableRequest {
    int column = 0;
    std::optional<QString> employeeText;  // the employee combo's text, when the opener has one
};

// DialogSyuukei: the hours summary over a period.
struct HoursSummaryRequest {
    QDate from;
    QDate to;
};

// DialogPrintS1 / DialogPrintS5: the shift list print dialog on a period.
// Unset options keep the dialog's own defaults.
struct ShiftListPrintRequest {
    QDate from;
    QDate to;
    std::optional<bool> undecidedOnly;  // 未定のシフト(&Z)
    std::optional<bool> allShifts;      // すべてのシフト(&A)
    std::optional<QString> employeeName;  // the employee picker's text
    std::optional<bool> perEmployee;      // 従業員別に印刷(&A)
    std::optional<bool> schedule;         // 予定表を印刷
    std::optional<bool> reservations;     // 予約表を印刷
};

// DialogPrintS11: the shift calendar print dialog on a month.
struct CalendarPrintRequest {
    QDate month;
    bool schedule = false;
    bool reservations = false;
    bool peopleOff = false;
    std::optional<QString> employeeName;  // set when one employee is chosen (従業員別に印刷)
    bool undecidedOnly = false;
    bool midnightNextDay = false;
};

// frmMailAll: the shift mail window on a period.
struct ShiftMailRequest {
    QDate from;
    QDate to;
    bool sendShifts = false;  // シフトの送信(&U)
    bool allShifts = false;   // すべてのシフト(&A)
    std::optional<QString> employeeName;  // "すべての従業員" or a name
    std::optional<bool> undecidedOnly;    // 未定のシフト(&Z)
};

// frmSplashName: hand one employee's shifts over to another, in a period.
struct ShiftReassignScreenRequest {
    int fromEmployeeId = 0;
    QDate from;
    QDate to;
    std::optional<QString> fromName;  // the source picker's text
    bool fromUndecided = false;       // the undecided shifts are the source
};

// DialogPrintD: the pay or bonus envelope dialog on a period (invalid dates:
// the session's period).
struct PayEnvelopeRequest {
    QDate from;
    QDate to;
    bool payEnvelopes = true;  // Check1: pay envelopes, else bonus envelopes
};

// DialogHagakiA: the address print screen preset with what the employee
// ledger shows (saved or not): the name box's text and the four fields that
// print. `employeeId` names the ledger's employee, so the name box's filter
// never puts another employee in its place.
struct AddressPrintRequest {
    int employeeId = 0;
    QString nameBoxText;
    QString name;
    QString zip;
    QString address1;
    QString address2;
};

// DialogExportD: the attendance export on a period (its first and last day).
struct AttendanceExportRequest {
    QDate from;
    QDate to;
};

// DialogExportE: the employee-ledger export with the ledger's name box text
// and its "退社した従業員は表示しない(&V)" state.
struct EmployeeExportRequest {
    QString nameText;
    bool excludeRetired = false;
};

// DialogExportC: the calendar file for Google Calendar or for Outlook.
struct CalendarExportRequest {
    bool outlook = false;
};

// DialogInport: the import dialog with its attendance option ("出勤簿")
// chosen.
struct AttendanceImportRequest {};

// DialogInport: the import dialog with one kind of data chosen and,
// optionally, its FTP download ticked (the single-purpose import screens
// hand over to it that way).
struct ImportRequest {
    enum class Kind { None, Employees, Shifts, Attendance };
    Kind kind = Kind::None;
    bool fromFtp = false;
};

// DialogExportMail: the data-transfer mail preset by an export screen with
// the files it has just written (full paths), its subject and its summary
// text block (lines ended by CR LF).
struct TransferMailRequest {
    QString subject;
    QStringList attachments;
    QString summary;
};

}  // namespace divez
