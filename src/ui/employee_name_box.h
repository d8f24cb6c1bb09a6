#pragma once

#include "data/result.h"

#include <QComboBox>
#include <QSize>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QStyle;

namespace divez {

// One employee as a name box lists it.
struct NameBoxEmployee {
    int id = 0;
    QString name;
    bool operator==(const NameBoxEmployee&) const = default;
};

// The employees a look-up found, from rows that carry an `id` and a `name`.
template <class Rows>
Result<QList<NameBoxEmployee>> NameBoxEmployeesOf(const Result<Rows>& rows)
{
    if (!rows.ok)
        return Result<QList<NameBoxEmployee>>::Fail(rows.error);
    QList<NameBoxEmployee> employees;
    for (const auto& row : rows.value)
        employees.append({row.id, row.name});
    return Result<QList<NameBoxEmployee>>::Ok(std::move(employees));
}

// How leaving the box (focus moved away, or Enter) ended.
enum class NameBoxOutcome {
    Empty,    // nothing typed: nobody chosen, nothing to say
    Chosen,   // an exact name, or the one employee whose name holds the text
    Unknown,  // no employee's name holds the text
    Several,  // several names hold it and none is exactly it: nobody chosen
    Failed,   // the file could not be read: nobody newly chosen, nothing to say
};

// The employee name box of every screen that lets a person type a name: an
// editable combo whose list narrows, key by key, to the employees whose name
// contains the typed text, and which tells its screen which employee (氏名ID)
// is chosen, so no screen reads a person back from the text.
//
// Completion: the text becomes a full name only when exactly one employee's
// name holds it, and not when the change deleted a part of the text (so
// deleting can empty the box). The caret stays right after what was typed,
// with the completed rest selected so the next key replaces it; nothing is
// completed while an input method is composing, so its preedit is never
// cut. Qt's own completer is off.
//
// Leaving the box runs on the combo itself (its own focus-out, not a filter
// on the line edit, which never sees the focus events): an exact name is
// chosen first; else the one match is completed and chosen; else nobody is
// chosen and `left` says why, for the screen's own check. Moving the focus
// to the box's own list or to a message box is no leaving.
//
// Which employees a screen lists is its own rule: it hands in the two
// lookups. Owned by its parent widget; UI thread only.
class EmployeeNameBox : public QComboBox {
    Q_OBJECT
public:
    // Employees whose name contains the text (every listed one for an empty
    // text), in list order; the text reaches the query only as a bound value.
    using Lookup = std::function<Result<QList<NameBoxEmployee>>(const QString& text)>;

    explicit EmployeeNameBox(QWidget* parent = nullptr);

    // `containing` lists by a part of the name; `exact` by the whole name.
    void SetLookups(Lookup containing, Lookup exact);
    // One reader for both: the whole name is what `containing` lists whose
    // name is exactly the text.
    void SetLookup(Lookup containing);
    // A text that stands for everybody ("すべての従業員"): it lists every
    // employee, chooses nobody and is never completed.
    void SetEveryoneText(const QString& text) { listTexts_ = QStringList{text}; }
    // Texts that name nobody but stand for a list (a placeholder such as
    // "従業員氏名", "すべての従業員"): each behaves as the everybody text.
    void SetListTexts(const QStringList& texts) { listTexts_ = texts; }

    // The chosen employee, if exactly one is.
    std::optional<NameBoxEmployee> Chosen() const { return chosen_; }
    std::optional<int> ChosenId() const;
    // The employees the last lookup found, in list order.
    const QList<NameBoxEmployee>& Matches() const { return matches_; }
    // The reason the last lookup failed, empty after a good one.
    const QString& LookupError() const { return lookupError_; }

    // Lists the employees the current text matches again (the screen's list
    // may have changed), without completing the text.
    void Relist();
    // Shows `text` and takes `employees` as the matches, without a lookup and
    // without `nameChanged`: for a screen that found the person otherwise
    // (by number). One employee shown by name is chosen; none or several
    // choose nobody.
    void ShowChoices(const QList<NameBoxEmployee>& employees, const QString& text);
    // Empties the box and lists every employee again; nobody is chosen.
    void Reset();
    // A name put in by the program (a click on a name elsewhere): the box
    // looks it up as if it had been typed and then left.
    NameBoxOutcome PickName(const QString& name);
    // Runs the leaving check now (the screen's own Enter or button handling).
    NameBoxOutcome Resolve();

    // The combo's own size, measured over every listed name only when no
    // box of the same names, font and style has been measured before.
    QSize sizeHint() const override;
    // How many times this box had every name measured (for its tests).
    int NameMeasures() const { return nameMeasures_; }
    // Measures the names listed now as the box's first show would, for a
    // box never shown (made at idle to measure ahead): the size is kept for
    // the first box shown with the same names in the same look.
    void MeasureAhead();

    // What the combo's own size comes from, but for the names it lists: the
    // font and screen they are measured in, and the style and settings
    // around them.
    struct HintSettings {
        QString font;
        QStringList families;
        int dpiX = 0;
        int dpiY = 0;
        const QStyle* style = nullptr;
        QString styleName;
        int policy = 0;
        int minimumChars = 0;
        QSize iconSize;
        QString placeholder;
        bool editable = false;
        bool frame = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const HintSettings&) const = default;
    };
    static HintSettings HintSettingsOf(const QComboBox& box);

signals:
    // The text changed (typed or set) and the box has looked it up and, with
    // one match, completed it.
    void nameChanged();
    // The box was left; the outcome of the check.
    void left(divez::NameBoxOutcome outcome);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HandleTextChange(const QString& text);
    void HandleActivated(int index);
    void CompleteTo(const QString& typed, const QString& full);
    void FillList();
    void SetTextQuietly(const QString& text);
    void Choose(std::optional<NameBoxEmployee> employee);
    Result<QList<NameBoxEmployee>> Find(const Lookup& lookup, const QString& text);
    bool IsLeaving(const QFocusEvent* event) const;
    void NoteTextBeforeInput();
    void ShowStartUnlessTyping();

    bool StandsForEveryone(const QString& text) const;
    // The combo measures its names afresh at its next ask.
    void ForgetHint();

    Lookup containing_;
    Lookup exact_;
    QStringList listTexts_;
    QList<NameBoxEmployee> matches_;
    std::optional<NameBoxEmployee> chosen_;
    QString lookupError_;
    QString lastText_;                   // the text before the last change
    std::optional<QString> typedBefore_;  // before a key or commit: the text without its selection
    QString typedFrom_;                  // the whole text then
    std::optional<QString> resolvedText_;  // the text the last leaving checked
    bool quiet_ = false;                 // the box itself is changing its text or list
    bool composing_ = false;             // an input method shows a preedit
    bool listStale_ = false;             // a list rebuild waits for the preedit to end
    bool resolving_ = false;
    // Whether the combo holds no size of its own (it measures the names
    // at its next ask): only then is a size kept from an earlier measure
    // the one it would give.
    mutable bool hintUnmeasured_ = true;
    // The size taken from an earlier box while the combo itself has measured
    // nothing, and the settings it was taken under.
    mutable std::optional<QSize> answered_;
    mutable HintSettings answeredSettings_;
    bool shownOnce_ = false;
    mutable int nameMeasures_ = 0;
};

}  // namespace divez
