/*
 * Builds and wires the small input widgets of the payroll screens, and converts between the text
 * in their boxes and whole yen. The behaviour hangs on event filters installed on the widgets: one
 * passes the focus on at Enter, one keeps the input method out of read-only boxes, one selects an
 * amount when the focus arrives. Amount text goes through ReadYenBox to a number and back through
 * YenBoxText, which SettleAmountBox joins when an edit ends. The rest reads employees for the name
 * picker and gathers the session's pay rules. Each filter is a child of the widget it watches and
 * dies with it.
 */
#include "payroll/slip_widgets.h"

#include "core/payroll/exact_money.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "workplace/session_state.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <limits>

namespace divez {

namespace {

class EnterMovesFocus : public QObject {
public:
    // The parent is the watched widget; `next` is only pointed at, not owned, so it must stay
    // alive while the watched widget can still receive keys.
    EnterMovesFocus(QWidget* next, QObject* parent) : QObject(parent), next_(next) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                next_->setFocus(Qt::TabFocusReason);
                // Swallowing the key keeps it from the box and from the dialog, where Enter would
                // press the default button. A line edit still reports its edit as finished,
                // because it loses the focus.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* next_;
};

// A read-only box shows what the program computed or read: it takes
// nothing from an input method (line and text edits would take its commit
// even while read-only) and tells the input method it takes nothing, so a
// composition never starts in it and a commit that still arrives (it goes to
// whatever has the focus) is dropped instead of shown as if it counted. Keys
// and paste are already refused by the read-only box itself.
class ReadOnlyInputGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::InputMethod && event->type() != QEvent::InputMethodQuery)
            return false;
        // Asked at each event rather than once, so a box switched between read-only and editable
        // later is treated by its present state.
        if (!watched->property("readOnly").toBool())
            return false;
        if (event->type() == QEvent::InputMethod) {
            event->accept();
            return true;
        }
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // One event can carry several queries as bit flags, and each needs its own answer.
        // ImEnabled is answered with false; the others, such as the cursor rectangle, get the
        // widget's own answer. The unsigned 1u lets the shift reach bit 31.
        for (int bit = 0; bit < 32; ++bit) {
            const auto asked = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
            if (asked)
                query->setValue(asked, asked == Qt::ImEnabled ? QVariant(false) : widget->inputMethodQuery(asked));
        }
        query->accept();
        return true;
    }
};

// An editable amount box that gets the focus has its whole text selected,
// so a typed amount replaces the shown one ("0" and then "1200" is 1200,
// not "01200"). A click that brings the focus would put the cursor at the
// click, so the selection is made when that click ends, unless the user
// dragged a selection of their own.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box || box->isReadOnly())
            return false;
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            afterClick_ = reason == Qt::MouseFocusReason;
            // The filter runs before the box handles the event itself, so the selection waits for
            // the next pass of the event loop. The focus may have moved on by then, hence the
            // check; with the box as context, nothing runs once it is destroyed.
            if (!afterClick_)
                QTimer::singleShot(0, box, [box] {
                    if (box->hasFocus())
                        box->selectAll();
                });
        } else if (event->type() == QEvent::MouseButtonRelease && afterClick_) {
            // Cleared at the first release, so a second click in the focused box places the cursor
            // as usual.
            afterClick_ = false;
            if (!box->hasSelectedText())
                box->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            // A press whose release never reached the box must not count for a later visit.
            afterClick_ = false;
        }
        return false;
    }

private:
    bool afterClick_ = false;
};

}  // namespace

QRect SlipRect(int x, int y, int w, int h)
{
    // Each value is divided on its own and loses its fraction, so edges can fall a pixel short: x
    // = 10 and w = 10 both give 0, though 20 twips hold one whole pixel.
    return QRect(x / kSlipTwipsPerPixel, y / kSlipTwipsPerPixel, w / kSlipTwipsPerPixel, h / kSlipTwipsPerPixel);
}

QDateEdit* MakeSlipDateEdit(const QString& objectName, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(objectName);
    e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    e->setCalendarPopup(true);
    e->setMinimumDate(kSlipEarliestDate);
    e->setInputMethodHints(Qt::ImhPreferNumbers);
    return e;
}

EmployeeNameBox* MakeNamePicker(const QString& objectName, QRect geometry, const QSqlDatabase& db, PickScope scope,
                                QWidget* parent)
{
    auto* box = new EmployeeNameBox(parent);
    box->setObjectName(objectName);
    box->setGeometry(geometry);
    // The lookup outlives this call, so it captures by value; a copied QSqlDatabase refers to the
    // same connection. An empty text is passed on as no name part at all, and a failed read
    // returns its error instead of an empty list.
    auto read = [db, scope](const QString& text) {
        using R = Result<QList<NameBoxEmployee>>;
        QList<EmployeePick> picks;
        const std::optional<QString> part = text.isEmpty() ? std::nullopt : std::optional(text);
        if (const DbResult r = ReadEmployeePicks(db, scope, part, picks); !r)
            return R::Fail(r.error);
        QList<NameBoxEmployee> employees;
        for (const EmployeePick& p : std::as_const(picks))
            employees.append({p.id, p.name});
        return R::Ok(employees);
    };
    box->SetLookup(read);
    box->Reset();
    return box;
}

std::optional<PayrollEmployee> ReadChosenEmployee(const QSqlDatabase& db, int employeeId, QWidget* parent,
                                                  const std::function<void()>& whenGone)
{
    bool found = false;
    PayrollEmployee employee;
    // A failed read does not run `whenGone`: it says nothing about whether the employee still
    // exists.
    if (const DbResult r = ReadPayrollEmployee(db, employeeId, employee, found); !r) {
        Caution(parent, QStringLiteral("従業員情報を読み込めませんでした。\n") + r.error);
        return std::nullopt;
    }
    if (!found) {
        if (whenGone)
            whenGone();
        Inform(parent, QStringLiteral("この従業員は退職したか削除されています。"));
        return std::nullopt;
    }
    return employee;
}

QLabel* MakeSlipLabel(const QString& text, int x, int y, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Two pixels lower than the plain conversion: y = 240 gives 16 + 2 = 18.
    label->move(x / kSlipTwipsPerPixel, y / kSlipTwipsPerPixel + 2);
    return label;
}

QLineEdit* MakeAmountBox(const QString& objectName, QRect geometry, bool editable, const QString& editableColour,
                         QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setGeometry(geometry);
    TakeNoInputWhileReadOnly(box);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    box->setReadOnly(!editable);
    // Installed on read-only boxes too, where it does nothing until the box becomes editable. The
    // colour and the settling below are different: they depend on `editable` at creation, and a
    // later setReadOnly(false) does not add them.
    box->installEventFilter(new SelectAllOnFocus(box));
    if (editable) {
        if (!editableColour.isEmpty())
            box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(editableColour));
        // An amount typed in another form (1,200 or 1200.4) shows as it is
        // read once the edit is over, so the box shows what is stored.
        QObject::connect(box, &QLineEdit::editingFinished, box, [box] { SettleAmountBox(box); });
    }
    return box;
}

QLineEdit* MakeShownBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    TakeNoInputWhileReadOnly(box);
    return box;
}

void TakeNoInputWhileReadOnly(QWidget* box)
{
    // Each call adds another guard, so one call per box is enough.
    box->installEventFilter(new ReadOnlyInputGuard(box));
}

bool SettleAmountBox(QLineEdit* box)
{
    // An empty box reads as 0, so settling an editable one fills in "0".
    const std::optional<qint64> yen = ReadYenBox(box->text());
    if (!yen)
        return false;
    // Setting the text only when it differs avoids a needless change signal and keeps the cursor
    // where it is.
    if (!box->isReadOnly() && box->text() != YenBoxText(*yen))
        box->setText(YenBoxText(*yen));
    return true;
}

QLineEdit* MakeAdjustmentCaption(QRect geometry, const QString& editableColour, QWidget* parent)
{
    auto* caption = new QLineEdit(QStringLiteral("調整額"), parent);
    caption->setObjectName(QStringLiteral("Text22"));
    caption->setGeometry(geometry);
    caption->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(editableColour));
    caption->setInputMethodHints(Qt::ImhNone);
    return caption;
}

void MarkAmountBox(QLineEdit* box, bool bad, const QString& normalColour)
{
    // The property remembers the state last asked for; unset it reads as false, so marking a fresh
    // box as good does nothing. A new `normalColour` with an unchanged state is ignored as well.
    if (box->property("badAmount").toBool() == bad)
        return;
    box->setProperty("badAmount", bad);
    QTimer::singleShot(0, box, [box, bad, normalColour] {
        box->setStyleSheet(
            QStringLiteral("QLineEdit { background-color: %1; }").arg(bad ? QStringLiteral("#FFC0C0") : normalColour));
    });
}

void MoveFocusOnEnter(QWidget* from, QWidget* to)
{
    from->installEventFilter(new EnterMovesFocus(to, from));
}

std::optional<qint64> ReadYenBox(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const std::optional<qint64> micros = ParseMicros(trimmed);
    if (!micros)
        return std::nullopt;
    // Halves go to the even yen: 1200.5 becomes 1200 and 1201.5 becomes 1202. The range is checked
    // after rounding, so 2147483647.4 is still accepted while 2147483648 is not.
    const qint64 yen = DivideToYen(*micros, kMicro, YenRounding::HalfEven);
    if (yen < std::numeric_limits<qint32>::min() || yen > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return yen;
}

QString YenBoxText(qint64 yen)
{
    // No thousands separators in any locale, so settled text reads back to the same amount and
    // settles to itself.
    return QString::number(yen);
}

QString HoursBoxText(double hours)
{
    // Ten significant digits hide binary noise and drop trailing zeros: 0.1 + 0.2 shows as 0.3.
    return QString::number(hours, 'g', 10);
}

PayRunRules SessionPayRunRules(const SessionState* session, bool payCommuterPass)
{
    // The values are taken at the time of the call; a later change in the session needs a new
    // call. Without a session only the commuter pass is set.
    PayRunRules rules;
    rules.payCommuterPass = payCommuterPass;
    if (session) {
        rules.graceRounding = session->GraceRounding;
        rules.specialAllowanceAmount = session->Payroll.SpecialAllowanceAmount;
        rules.secondaryRatePercentMicros = MicrosOf(session->Payroll.SecondaryColumnTaxRate);
    }
    return rules;
}

}  // namespace divez
