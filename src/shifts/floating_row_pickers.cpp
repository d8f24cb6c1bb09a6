#include "shifts/floating_row_pickers.h"

#include "shifts/shift_screen_base.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/typing_guards.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Why a typed text put nobody on the row; empty when it did.
QString WhyUndecided(NameBoxOutcome outcome, const QString& text)
{
    if (text.isEmpty())
        return {};
    if (outcome == NameBoxOutcome::Several)
        return u"「"_s + text + u"」に当てはまる従業員が複数います。このシフトの氏名は未定です。一覧から氏名を選んでください。"_s;
    if (outcome == NameBoxOutcome::Unknown)
        return u"「"_s + text + u"」に当てはまる在籍中の従業員はいません。このシフトの氏名は未定です。"_s;
    return {};
}

bool IsTimeField(ShiftField f) { return f == ShiftField::Start || f == ShiftField::End; }

}  // namespace

// ---- NamePickerTyping -------------------------------------------------------------

NamePickerTyping::NamePickerTyping(ShiftScreenBase* screen, EmployeeNameBox* names,
                                   std::function<void(const QString&)> assign)
    : QObject(screen), screen_(screen), names_(names), assign_(std::move(assign))
{
    screen_->FollowNameTyping(this);
    // A composition is typing on the row current as it begins; one the
    // user cancels gives back what it replaced and counts as no typing.
    FollowCompositions(
        names_->lineEdit(), this,
        [this] {
            editedBefore_ = edited_;
            typedForRowBefore_ = typedForRow_;
            if (!edited_)
                typedForRow_ = CurrentRowId();
            edited_ = true;
        },
        [this] {
            edited_ = editedBefore_;
            typedForRow_ = typedForRowBefore_;
        });
    connect(names_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!edited_)
            typedForRow_ = CurrentRowId();
        edited_ = true;
    });
    connect(names_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        edited_ = false;
        assign_(names_->itemText(index));
    });
    // Enter and every way of leaving end in the box's own check.
    connect(names_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) {
        if (edited_)
            Assign(outcome);
    });
    // Another row made current while the picker kept the focus (a click on
    // the chart, which takes no focus): the typing goes on the row it was
    // typed for, before the picker shows the new row's name.
    connect(screen_->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // A composition still open is typed into the picker first.
                EndComposition(names_->lineEdit());
                if (!edited_ || !previous.isValid() || previous.row() >= screen_->model()->rowCount() ||
                    screen_->model()->Row(previous.row()).id != typedForRow_)
                    return;
                edited_ = false;
                const NameBoxOutcome outcome = names_->Resolve();
                const QString text = names_->currentText();
                // A name of nobody is refused there, and said so, by the
                // grid's own rule.
                if (screen_->EditCell(previous.row(), ShiftField::Name, text))
                    SayWhyUndecided(outcome, text);
            });
}

qint64 NamePickerTyping::CurrentRowId() const
{
    const int row = screen_->CurrentRow();
    return row >= 0 ? screen_->model()->Row(row).id : 0;
}

void NamePickerTyping::ShowName(const QString& name)
{
    const QSignalBlocker block(names_);
    names_->setEditText(name);
    edited_ = false;
}

void NamePickerTyping::Commit()
{
    EndComposition(names_->lineEdit());
    if (edited_)
        Assign(names_->Resolve());
}

bool NamePickerTyping::CommitOnClosing()
{
    EndComposition(names_->lineEdit());
    if (!edited_)
        return true;
    edited_ = false;
    const int row = screen_->CurrentRow();
    if (typedForRow_ == 0 || row < 0 || CurrentRowId() != typedForRow_)
        return true;
    const QString text = names_->currentText();
    // A closing screen leaves no row to come back to for a name of nobody
    // or of several: it is refused now, said now (a message put off would
    // go with the screen), and the row keeps its person.
    if (screen_->NameRefused(row, text)) {
        screen_->EditCell(row, ShiftField::Name, text);
        ShowName(screen_->model()->Row(row).name.value_or(QString()));
        return false;
    }
    const NameBoxOutcome outcome = names_->Resolve();
    assign_(text);
    if (const QString why = WhyUndecided(outcome, text); !why.isEmpty()) {
        Inform(screen_, why);
        return false;
    }
    return true;
}

void NamePickerTyping::Assign(NameBoxOutcome outcome)
{
    edited_ = false;
    // The typing belongs to the row it began on; a row made current since
    // by the program (a reload) never takes it.
    if (typedForRow_ == 0 || CurrentRowId() != typedForRow_)
        return;
    const QString text = names_->currentText();
    assign_(text);
    SayWhyUndecided(outcome, text);
}

void NamePickerTyping::SayWhyUndecided(NameBoxOutcome outcome, const QString& text)
{
    const QString why = WhyUndecided(outcome, text);
    if (why.isEmpty())
        return;
    // Said once the focus has settled: the picker may be losing it just now.
    // (A closing screen says its refusal at once, see CommitOnClosing.)
    QTimer::singleShot(0, screen_, [screen = screen_, why] { Inform(screen, why); });
}

// ---- FloatingRowPickers -----------------------------------------------------------

FloatingRowPickers::FloatingRowPickers(ShiftScreenBase* screen, EmployeeNameBox* names, QComboBox* basics,
                                       Actions actions)
    : QObject(screen), screen_(screen), names_(names), basics_(basics), grid_(screen->grid()),
      view_(screen->grid()->viewport()), actions_(std::move(actions)),
      typing_(new NamePickerTyping(screen, names, actions_.assignName))
{
    names_->hide();
    basics_->hide();
    QTableView* grid = screen_->grid();
    names_->installEventFilter(this);
    basics_->installEventFilter(this);
    // The grid's cell editors open on its viewport; its size and scroll
    // move the rows the pickers stand over.
    grid->viewport()->installEventFilter(this);

    // Enter in the name picker: what was typed goes on (the box's own check
    // ran first), and the typing goes back to the grid.
    connect(names_->lineEdit(), &QLineEdit::returnPressed, this, [this] { screen_->grid()->setFocus(); });
    connect(basics_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && actions_.applyBasicShift)
            actions_.applyBasicShift(basics_->itemText(index));
    });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowRowName();
        // The basic shifts stood under the row that was left.
        basics_->hide();
    });
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // The name picker belongs to the name column only, the basic shifts
        // to the two time columns.
        const ShiftField field = current.isValid() ? screen_->model()->FieldAt(current.column()) : ShiftField::Id;
        if (field != ShiftField::Name)
            names_->hide();
        if (!IsTimeField(field))
            basics_->hide();
        Place();
    });
    connect(grid, &QAbstractItemView::clicked, this, &FloatingRowPickers::ShowCellPicker);
    // A name typed into the grid's cell: once stored, the picker stands over
    // the row again with the row's new name.
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const QModelIndex current = screen_->grid()->currentIndex();
        if (nameCellEditing_ && current.isValid() &&
            current.column() == screen_->model()->ColumnOf(ShiftField::Name) && screen_->CanEdit()) {
            ShowRowName();
            names_->show();
            Place();
        }
        nameCellEditing_ = false;
    });
    // Scrolling the grid takes the pickers away: they belong to a row the
    // user was looking at, and a click on a row brings them back over it.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &FloatingRowPickers::Hide);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FloatingRowPickers::Hide);
}

void FloatingRowPickers::Hide()
{
    names_->hide();
    basics_->hide();
}

void FloatingRowPickers::ShowRowName()
{
    const int row = screen_->CurrentRow();
    typing_->ShowName(row >= 0 ? screen_->model()->Row(row).name.value_or(QString()) : QString());
}

void FloatingRowPickers::Place()
{
    // The name picker over the current row's name cell, the basic-shift
    // picker one row lower over its two time cells, as the grid shows them.
    QTableView* grid = screen_->grid();
    const ShiftRowsModel* model = screen_->model();
    const int row = screen_->CurrentRow();
    const int nameColumn = model->ColumnOf(ShiftField::Name);
    const int startColumn = model->ColumnOf(ShiftField::Start);
    const int endColumn = model->ColumnOf(ShiftField::End);
    if (row < 0 || nameColumn < 0 || startColumn < 0 || endColumn < 0) {
        Hide();
        return;
    }
    QWidget* view = grid->viewport();
    // A screen not shown yet has no rows in sight: the pickers keep their
    // state until it is laid out.
    if (!view->isVisible())
        return;
    const QRect nameCell = grid->visualRect(model->index(row, nameColumn));
    const int pitch = grid->rowHeight(row);
    const bool rowInSight = nameCell.top() >= 0 && nameCell.top() + pitch <= view->height();
    const bool nameInSight = nameCell.left() >= 0 && nameCell.left() < view->width();
    if (!nameCell.isValid() || !rowInSight || !nameInSight) {
        Hide();
        return;
    }
    const QPoint nameAt = view->mapTo(screen_, nameCell.topLeft());
    names_->setGeometry(nameAt.x(), nameAt.y(), grid->columnWidth(nameColumn), pitch);
    const int startLeft = grid->columnViewportPosition(startColumn);
    const int timesWidth = grid->columnWidth(startColumn) + grid->columnWidth(endColumn);
    const QPoint basicAt = view->mapTo(screen_, QPoint(startLeft, nameCell.top() + pitch));
    basics_->setGeometry(basicAt.x(), basicAt.y(), timesWidth, pitch);
    names_->raise();
    basics_->raise();
}

void FloatingRowPickers::ShowForNewRow()
{
    basics_->setCurrentIndex(-1);
    basics_->show();
    typing_->ShowName(QString());
    names_->show();
    Place();
    names_->setFocus();
}

void FloatingRowPickers::ShowCellPicker(const QModelIndex& index)
{
    if (!index.isValid() || screen_->model()->rowCount() == 0 || !screen_->CanEdit())
        return;
    const ShiftField field = screen_->model()->FieldAt(index.column());
    if (field == ShiftField::Name) {
        ShowRowName();
        names_->show();
        Place();
        if (names_->isVisible())
            names_->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (IsTimeField(field)) {
        basics_->setCurrentIndex(-1);
        basics_->show();
        Place();
        return;
    }
    basics_->hide();
}

bool FloatingRowPickers::eventFilter(QObject* watched, QEvent* event)
{
    // Torn down: whatever still reports is going too.
    if (!grid_ || !view_)
        return false;
    QTableView* grid = grid_;
    if (watched == view_) {
        if (event->type() == QEvent::ChildAdded && grid->currentIndex().isValid() &&
            grid->currentIndex().column() == screen_->model()->ColumnOf(ShiftField::Name)) {
            // The cell's own editor opens under the picker: the picker steps
            // aside while the name is typed in the cell.
            nameCellEditing_ = true;
            names_->hide();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            Place();
        }
        return false;
    }
    if ((watched == names_ || watched == basics_) && event->type() == QEvent::FocusOut) {
        // A picker that loses the focus to another control of this screen
        // goes away; its own list or a message box is no leaving.
        const auto* focus = static_cast<QFocusEvent*>(event);
        QWidget* now = QApplication::focusWidget();
        const bool withinScreen = now && now->window() == screen_;
        if (focus->reason() != Qt::PopupFocusReason && !QApplication::activePopupWidget() && withinScreen)
            static_cast<QWidget*>(watched)->hide();
        return false;
    }
    if (watched == names_ && event->type() == QEvent::ShortcutOverride) {
        // A command key of the screen (Alt with a letter or digit) may
        // change the rows: what was typed goes on its row first. Alt+Down
        // only opens the picker's own list.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool mnemonic = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                              (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
        if ((key->modifiers() & Qt::AltModifier) && mnemonic)
            typing_->Commit();
        return false;
    }
    if (watched == names_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool listOpen = names_->view() && names_->view()->isVisible();
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && !listOpen) {
            // The picker stands in for the name cell: Tab moves on to the
            // row's start, and leaving puts the typed name on the row.
            const int row = screen_->CurrentRow();
            grid->setFocus(Qt::TabFocusReason);
            if (row >= 0 && row < screen_->model()->rowCount())
                screen_->SetCurrentCell(row, ShiftField::Start);
            return true;
        }
    }
    return false;
}

}  // namespace divez
