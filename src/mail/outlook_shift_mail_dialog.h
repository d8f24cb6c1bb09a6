#pragma once

// DialogPrintS5 (OutlookShiftMailDialog): hands one shift list of a period
// — one employee's, all shifts, or the undecided shifts — to the user's mail
// program as a new mail (a mailto: address through the desktop), which the
// user checks and sends there. Sends nothing itself and writes nothing.

#include "core/mail/mail_store.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>
#include <QUrl>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace divez {

class ClickLabel;
class EmployeeNameBox;

// mailto:<address>?subject=…&body=… with UTF-8 percent-encoding (CR LF
// line ends in the body); no address part when `address` is empty.
QUrl ShiftMailtoUrl(const QString& address, const QString& subject, const QString& body);

// What the dialog's cancel keeps for its next opening: cancel only puts the
// dialog away, so the period, the options and the typed name come back as
// they were left until the main window closes.
struct OutlookDialogEntries {
    bool kept = false;
    QDate from;
    QDate to;
    QString name;
    bool allShifts = false;
    bool undecided = false;
    bool midnight = false;
};

class OutlookShiftMailDialog : public QDialog {
    Q_OBJECT
public:
    // `kept` (may be null) is filled by cancel and, once filled, replaces the
    // opening defaults; an opener's presets still apply over it.
    OutlookShiftMailDialog(const ScreenContext& context, const ShiftListPrintRequest& request, QWidget* parent = nullptr,
                           OutlookDialogEntries* kept = nullptr);

    // OK: builds the chosen list and hands it on; true when handed on.
    bool HandToMailProgram();

    // Cancel (and Esc) put the dialog away with what it holds (see
    // OutlookDialogEntries).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The row of the employee the name box has chosen; nothing for nobody
    // (and `error` set when the rows could not be read).
    std::optional<MailEmployee> ChosenEmployee(QString* error) const;

    ScreenContext context_;
    OutlookDialogEntries* kept_ = nullptr;
    SessionState session_;
    QDateEdit* from_ = nullptr;      // DTPicker1
    QDateEdit* to_ = nullptr;        // DTPicker2
    EmployeeNameBox* name_ = nullptr;  // dbcName
    QCheckBox* allShifts_ = nullptr; // Check3
    QCheckBox* undecided_ = nullptr; // Check2
    QCheckBox* midnight_ = nullptr;  // Check4
    ClickLabel* duty_ = nullptr;     // lblTantou
};

}  // namespace divez
