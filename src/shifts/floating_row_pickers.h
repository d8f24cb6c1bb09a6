#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QComboBox;
class QModelIndex;
class QTableView;
class QWidget;

namespace divez {

class EmployeeNameBox;
class ShiftScreenBase;
enum class NameBoxOutcome;

// A name typed into a shift screen's name picker goes on the row it was
// typed for when the picker is left, however it is left: Enter, Tab, a click
// elsewhere, or the screen committing it before a command or its closing
// (with an input method the first Enter only ends the conversion, so Tab or
// a click is often what comes next). A pick from the list goes on at once.
// A text that fits several active employees or none leaves the row
// undecided and says why. A name the picker merely shows (the row's own)
// changes nothing, and typing never lands on another row than the one that
// was current when the typing began. An input-method composition belongs
// to the row current as it began and ends there, whatever ends it (the
// typing rule of ui/typing_guards.h); one the user cancels gives back the
// text it replaced and counts as no typing.
//
// Owned by the screen; UI thread only.
class NamePickerTyping : public QObject {
    Q_OBJECT
public:
    // `assign` puts the employee a text stands for on the current row (an
    // empty or unmatched text makes the row undecided).
    NamePickerTyping(ShiftScreenBase* screen, EmployeeNameBox* names,
                     std::function<void(const QString& text)> assign);

    // Shows `name` in the picker without assigning it; what was typed
    // before and not left is dropped.
    void ShowName(const QString& name);
    // Puts a name typed and not yet left on its row now.
    void Commit();
    // The same as the screen closes: a name of nobody or of several is
    // refused with its message and the row keeps its person. False when
    // refused (the screen then stays open).
    bool CommitOnClosing();
    // The user typed into the picker since it last showed a name.
    bool Typing() const { return edited_; }

private:
    void Assign(NameBoxOutcome outcome);
    void SayWhyUndecided(NameBoxOutcome outcome, const QString& text);
    qint64 CurrentRowId() const;

    ShiftScreenBase* screen_;
    EmployeeNameBox* names_;
    std::function<void(const QString&)> assign_;
    bool edited_ = false;
    qint64 typedForRow_ = 0;  // the row (ID) current when the typing began
    // Both as a composition found them, for its cancelling.
    bool editedBefore_ = false;
    qint64 typedForRowBefore_ = 0;
};

// The two pickers that float over a shift grid's current row on the day and
// weekday screens: the name picker over the row's name cell, the basic-shift
// picker one row lower over its two time cells. A click on the name cell
// brings the name picker with the row's name, a click on a time cell the
// basic shifts; moving to another column or row, scrolling the grid or a
// reload takes them away, and so does their losing the focus within the
// screen. Tab in the name picker moves on to the row's start, as Tab in the
// cell under it would; a command key of the screen (Alt with a letter)
// first puts what was typed on the row.
//
// Owned by the screen; UI thread only.
class FloatingRowPickers : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& text)> assignName;
        // Copies the named basic shift onto the current row.
        std::function<void(const QString& basicShiftName)> applyBasicShift;
    };

    // Both pickers must be children of `screen`; they start hidden.
    FloatingRowPickers(ShiftScreenBase* screen, EmployeeNameBox* names, QComboBox* basics, Actions actions);

    // Moves both over the current row as the grid shows it; a row or name
    // column out of sight hides them.
    void Place();
    void Hide();
    // The current row's stored name in the name picker, assigning nothing.
    void ShowRowName();
    // A row just added: both pickers over it, the name picker empty and
    // with the focus, so the name is typed next.
    void ShowForNewRow();
    // What a click on a cell brings: the name picker on the name column, the
    // basic shifts on a time column.
    void ShowCellPicker(const QModelIndex& index);
    // Puts a name typed and not yet left on its row now (before a command
    // that changes the rows, and before closing).
    void CommitTyping() { typing_->Commit(); }
    bool Typing() const { return typing_->Typing(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShiftScreenBase* screen_;
    EmployeeNameBox* names_;
    QComboBox* basics_;
    // The grid and its viewport as they were when the filters went on. A
    // screen being destroyed takes its children down one by one, and a
    // picker going with the focus or under the pointer still reports its
    // last events: the grid may be gone by then, so it is never reached
    // through the screen from the filter.
    QPointer<QTableView> grid_;
    QPointer<QWidget> view_;
    Actions actions_;
    NamePickerTyping* typing_;
    bool nameCellEditing_ = false;  // the grid's own name cell has its editor open
};

}  // namespace divez
