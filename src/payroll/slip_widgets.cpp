#include "payroll/slip_widgets.h"

#include "core/payroll/exact_money.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "workplace/session_state.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <limits>

namespace divez {

namespace {

class EnterMovesFocus : public QObject {
public:
    EnterMovesFocus(QWidget* next, QObject* parent) : QObject(parent), next_(next) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                next_->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* next_;
};

}  // namespace

QRect SlipRect(int x, int y, int w, int h)
{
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
    label->move(x / kSlipTwipsPerPixel, y / kSlipTwipsPerPixel + 2);
    return label;
}

QLineEdit* MakeAmountBox(const QString& objectName, QRect geometry, bool editable, const QString& editableColour,
                         QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setGeometry(geometry);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    box->setReadOnly(!editable);
    if (editable && !editableColour.isEmpty())
        box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(editableColour));
    return box;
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
    const qint64 yen = DivideToYen(*micros, kMicro, YenRounding::HalfEven);
    if (yen < std::numeric_limits<qint32>::min() || yen > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return yen;
}

QString YenBoxText(qint64 yen)
{
    return QString::number(yen);
}

QString HoursBoxText(double hours)
{
    return QString::number(hours, 'g', 10);
}

PayRunRules SessionPayRunRules(const SessionState* session, bool payCommuterPass)
{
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
