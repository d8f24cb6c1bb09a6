#pragma once

// Small pieces the attendance screens build their forms from: twips to
// pixels, named widgets, buttons that Enter never presses, date pickers and
// the shared period taken into a from/to pair.

#include "core/attendance/attendance_row.h"
#include "core/attendance/attendance_store.h"
#include "data/storage_failure.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "workplace/session_state.h"

#include <QDate>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRect>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <initializer_list>

namespace divez::attendance_form {

inline constexpr int kTwipsPerPixel = 15;
inline int Px(double twips) { return static_cast<int>(twips / kTwipsPerPixel + 0.5); }
inline QRect PxRect(const QRect& twips)
{
    return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height()));
}

// The name boxes of these screens list active employees, by a part of the
// name while typing and by the whole of it when the box is left.
inline void LookUpActiveEmployees(EmployeeNameBox* box, const QSqlDatabase& db)
{
    auto lookup = [db](DbResult (AttendanceStore::*find)(const QString&, QList<AttendanceEmployee>&) const) {
        return [db, find](const QString& text) {
            using R = Result<QList<NameBoxEmployee>>;
            QList<AttendanceEmployee> found;
            if (const DbResult r = (AttendanceStore(db).*find)(text, found); !r)
                return R::Fail(r.error);
            QList<NameBoxEmployee> employees;
            for (const AttendanceEmployee& e : found)
                employees.append({e.id, e.name});
            return R::Ok(employees);
        };
    };
    box->SetLookups(lookup(&AttendanceStore::ActiveEmployeesContaining), lookup(&AttendanceStore::ActiveEmployeesNamed));
}

// A read of the attendance book that failed, told with its cause in
// Japanese; driver words that came up instead go to the log under `action`.
// `kept` says what became of the user's input, where there was any.
inline void TellAttendanceUnread(QWidget* parent, const QString& error, const QString& action,
                                 const QString& kept = {})
{
    const QString cause = ShownFailure(error, action);
    Inform(parent, QStringLiteral("出勤簿を読み取れませんでした。") + kept + QStringLiteral("\n") + cause);
}

// The earliest date any picker of these screens accepts.
inline QDate EarliestDate() { return QDate(2001, 1, 1); }

template <class W>
W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = Make<QPushButton>(parent, name);
    b->setText(text);
    // Enter moves on as Tab does; it never presses a button by itself.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

inline QDateEdit* MakePicker(QWidget* parent, const char* name)
{
    auto* p = Make<QDateEdit>(parent, name);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    p->setInputMethodHints(Qt::ImhPreferNumbers);
    return p;
}

// Quietly replaces the names a name box lists, none of them chosen, and
// shows the given text.
inline void FillNames(QComboBox* box, const QList<AttendanceEmployee>& employees, const QString& text)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const AttendanceEmployee& e : employees)
        box->addItem(e.name, e.id);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A yes-or-no question under the warning icon and the title "Caution", No
// the default; true when Yes was chosen.
inline bool AskCaution(QWidget* parent, const QString& text)
{
    return ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("Caution"), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) == QMessageBox::Yes;
}

// Quietly puts the shared period (today where a day is unset) into a from/to
// pair, then sets the earliest date on the pair and on the others, so an
// earlier stored date is brought into range; the end never lies before the
// start.
inline void TakeSharedPeriod(const SharedPeriod& period, QDateEdit* from, QDateEdit* to,
                             std::initializer_list<QDateEdit*> others = {})
{
    const QDate today = QDate::currentDate();
    const QSignalBlocker a(from);
    const QSignalBlocker b(to);
    from->setDate(period.From.isValid() ? period.From : today);
    to->setDate(period.To.isValid() ? period.To : today);
    from->setMinimumDate(EarliestDate());
    to->setMinimumDate(EarliestDate());
    for (QDateEdit* p : others)
        p->setMinimumDate(EarliestDate());
    if (to->date() < from->date())
        to->setDate(from->date());
}

}  // namespace divez::attendance_form
