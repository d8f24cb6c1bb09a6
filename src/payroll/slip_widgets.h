#pragma once

// Small pieces the slip, bonus, history and envelope screens share: twips
// geometry, period pickers, Enter moving the focus on, reading an amount box.

#include "data/result.h"
#include "core/payroll/slip_store.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QWidget;

namespace divez {

class EmployeeNameBox;
struct SessionState;

inline constexpr int kSlipTwipsPerPixel = 15;
inline const QDate kSlipEarliestDate(2001, 1, 1);

// A rectangle in twips as pixels.
QRect SlipRect(int x, int y, int w, int h);

// A date picker of the screens: yyyy/MM/dd, calendar pop-up, from 2001/01/01.
QDateEdit* MakeSlipDateEdit(const QString& objectName, QWidget* parent);

// The employee name picker of the screens: the shared name box, listing the
// employees of `scope` by a part of the name while typing and by the whole
// of it on leaving, every one of them listed to begin with.
EmployeeNameBox* MakeNamePicker(const QString& objectName, QRect geometry, const QSqlDatabase& db, PickScope scope,
                                QWidget* parent);

// The pay inputs of the chosen employee. Nothing when they cannot be read
// (the user is told why) or when the employee has retired or been deleted:
// then `whenGone` runs first and the user is told so.
std::optional<PayrollEmployee> ReadChosenEmployee(const QSqlDatabase& db, int employeeId, QWidget* parent,
                                                  const std::function<void()>& whenGone);

// A label at a position in twips.
QLabel* MakeSlipLabel(const QString& text, int x, int y, QWidget* parent);

// An amount box (right-aligned, input method off); read-only ones keep the
// window colour and take no input at all (keys, paste, input method),
// editable ones get `editableColour`, select their text when they get the
// focus and show what they hold as it is read when an edit ends.
QLineEdit* MakeAmountBox(const QString& objectName, QRect geometry, bool editable, const QString& editableColour,
                         QWidget* parent);

// A read-only text box that takes no input at all, as the read-only amounts.
QLineEdit* MakeShownBox(const QString& objectName, QWidget* parent);

// While `box` (a line or text edit) is read-only it takes nothing from an
// input method and tells the input method so (a read-only edit would still
// take a commit).
void TakeNoInputWhileReadOnly(QWidget* box);

// An editable amount box that holds an amount shows it as it is read
// (1,200 → 1200, 1200.4 → 1200); false when it holds no amount (it is left
// as typed for the user to mend).
bool SettleAmountBox(QLineEdit* box);

// The editable caption of the adjustment amount ("調整額" to begin with),
// printed on the slip as typed; ordinary text input.
QLineEdit* MakeAdjustmentCaption(QRect geometry, const QString& editableColour, QWidget* parent);

// Shows an amount box as holding a bad amount (pink) or as usual (its
// `normalColour`). The style changes once the edit that caused it has
// finished: a line edit must not be restyled while it emits a text change.
void MarkAmountBox(QLineEdit* box, bool bad, const QString& normalColour);

// Enter (or Return) in `from` moves the focus to `to`.
void MoveFocusOnEnter(QWidget* from, QWidget* to);

// The amount a box holds as whole yen: digits with an optional sign and
// thousands commas; a fraction rounds to the nearest yen, halves to even.
// An empty box is 0. Nothing for anything else or beyond the stored range.
std::optional<qint64> ReadYenBox(const QString& text);

// Whole yen as the boxes show them: plain digits, a leading minus sign.
QString YenBoxText(qint64 yen);

// Hours as the boxes show them (17.5, 8).
QString HoursBoxText(double hours);

// The pay rules the session holds (grace rounding, the special allowance per
// unit, the secondary column's tax rate) with the commuter pass as given;
// the defaults without a session.
PayRunRules SessionPayRunRules(const SessionState* session, bool payCommuterPass);

}  // namespace divez
