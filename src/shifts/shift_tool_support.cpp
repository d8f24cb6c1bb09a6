/*
 * Supplies the parts the shift tools share: date pickers whose period stays in order, a grid of
 * shift rows that cannot be edited, and Enter handling. Stored periods pass through
 * PeriodInRange() before they reach the pickers, and changes made in a picker go through a handler
 * that repairs the order and then calls the owner's callback. The grid keeps all stored columns
 * and hides those of width zero, so a tool picks its columns by widths alone.
 */
#include "shifts/shift_tool_support.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <QPushButton>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace divez {
namespace {

// Fifteen twips make one pixel at 96 dpi: the grid's row height of 345.26 comes out as 23 pixels.
int Px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QDateEdit* MakePicker(QWidget* parent, const char* name)
{
    auto* p = new QDateEdit(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    p->setCalendarPopup(true);
    p->setMinimumDate(EarliestPeriodDate());
    p->setMaximumDate(QDate(9999, 12, 31));
    p->setInputMethodHints(Qt::ImhPreferNumbers);
    return p;
}

}  // namespace

QDate EarliestPeriodDate() { return QDate(2001, 1, 1); }

// An invalid start becomes today and an invalid end becomes the start. Days before the earliest
// date are raised to it, so a period lying wholly before 2001 shrinks to the single day
// 2001/01/01.
QPair<QDate, QDate> PeriodInRange(const QDate& from, const QDate& to)
{
    QDate f = from.isValid() ? std::max(from, EarliestPeriodDate()) : QDate::currentDate();
    QDate t = to.isValid() ? std::max(to, EarliestPeriodDate()) : f;
    if (t < f)
        t = f;
    return {f, t};
}

PeriodPickers::PeriodPickers(QWidget* parent, const char* fromName, const char* toName)
    : QObject(parent), from_(MakePicker(parent, fromName)), to_(MakePicker(parent, toName))
{
    connect(from_, &QDateEdit::dateChanged, this, [this] { FromChanged(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { ToChanged(); });
}

QDate PeriodPickers::From() const { return from_->date(); }
QDate PeriodPickers::To() const { return to_->date(); }

void PeriodPickers::Set(const QDate& from, const QDate& to)
{
    const auto [f, t] = PeriodInRange(from, to);
    // Both pickers are silenced before either date is set; otherwise FromChanged() could see the
    // new start beside the old end, move the end and run the callback on a half-set period.
    const QSignalBlocker a(from_);
    const QSignalBlocker b(to_);
    from_->setDate(f);
    to_->setDate(t);
}

void PeriodPickers::FromChanged()
{
    if (From() > To()) {
        // Without the blocker, moving the end would start ToChanged() and run the callback twice
        // for one change. Example: a start moved to the 10th with the end on the 3rd pulls the end
        // to the 10th.
        const QSignalBlocker b(to_);
        to_->setDate(From());
    }
    if (changed)
        changed();
}

void PeriodPickers::ToChanged()
{
    if (To() < From()) {
        const QSignalBlocker b(from_);
        from_->setDate(To());
    }
    if (changed)
        changed();
}

QList<ShiftColumn> ShiftColumnsWithWidths(const QList<QPair<ShiftField, int>>& widthsTwips)
{
    QList<ShiftColumn> columns = StoredShiftColumns();
    for (ShiftColumn& c : columns) {
        // A field the caller does not list keeps width 0 and is hidden later; for a field listed
        // twice the last width wins.
        c.widthTwips = 0;
        for (const auto& [field, width] : widthsTwips) {
            if (field == c.field)
                c.widthTwips = width;
        }
    }
    return columns;
}

void ApplyShiftGridLayout(QTableView* grid, const ShiftRowsModel* model)
{
    const QList<ShiftColumn>& cols = model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        grid->setColumnHidden(c, cols[c].widthTwips <= 0);
        // The stored widths were made for narrower fonts: a heading never
        // gets cut.
        if (cols[c].widthTwips > 0)
            grid->setColumnWidth(c, std::max(Px(cols[c].widthTwips), grid->horizontalHeader()->sectionSizeHint(c)));
    }
    grid->verticalHeader()->setDefaultSectionSize(Px(345.26));
}

QList<ShiftColumn> ToolPreviewColumns()
{
    return ShiftColumnsWithWidths({{ShiftField::Date, 1420},
                                   {ShiftField::Duty, 520},
                                   {ShiftField::Name, 1550},
                                   {ShiftField::Start, 820},
                                   {ShiftField::End, 820},
                                   {ShiftField::Break, 820},
                                   {ShiftField::Worked, 820}});
}

// The button comes back unconnected: the caller decides what a click does.
QPushButton* AddCloseRow(QVBoxLayout* root, QWidget* owner)
{
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), owner);
    close->setObjectName(QStringLiteral("cmdClose"));
    // In a dialog an auto-default button can take Enter as a click, which would close the window
    // from another field.
    close->setAutoDefault(false);
    bottom->addWidget(close);
    root->addLayout(bottom);
    return close;
}

QTableView* MakeShiftGrid(QWidget* parent, const char* name, ShiftRowsModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    model->SetEditable(false);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->setFrameShape(QFrame::Box);
    // The layout comes after setModel(), since the header has no sections to hide or size before
    // that.
    ApplyShiftGridLayout(grid, model);
    return grid;
}

EnterMovesFocus::EnterMovesFocus(QWidget* screen) : QObject(screen), screen_(screen) {}

void EnterMovesFocus::Watch(QWidget* control)
{
    // The inner widgets are collected at this moment, so a child created later is not watched.
    control->installEventFilter(this);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A picker's own line edit reports the key: walk up to the control.
    for (auto* w = qobject_cast<QWidget*>(watched); w && w != screen_; w = w->parentWidget()) {
        if (next_.contains(w)) {
            if (QWidget* target = next_.value(w))
                target->setFocus(Qt::TabFocusReason);
            // The key is swallowed even when the named target is null, so neither the picker nor a
            // default button acts on it.
            return true;
        }
    }
    // Enter acts as Tab: the focused control moves the focus on itself.
    if (QWidget* focus = QApplication::focusWidget()) {
        // If the focused control is watched, this Tab passes through the filter again and is let
        // through, as it is not Enter.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &tab);
    }
    return true;
}

QString ToolDutyCaption(const DutyScope& duty) { return DutyCaptionText(duty); }

QString RequestDayText(const QDate& date)
{
    static const QString kWeekdays[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                        QStringLiteral("日")};
    if (!date.isValid())
        return {};
    // Qt counts Monday as 1 and Sunday as 7: a Friday is 5 and takes index 4.
    return QStringLiteral("%1 / %2 (%3)").arg(date.month()).arg(date.day()).arg(kWeekdays[date.dayOfWeek() - 1]);
}

}  // namespace divez
