#include "ui/employee_name_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace divez {

namespace {

using HintSettings = EmployeeNameBox::HintSettings;

struct KeptHint {
    QStringList texts;
    bool icons = false;
    HintSettings settings;
    QSize hint;
};

// The sizes measured lately, the latest first: the same screens open again
// and again on the same names, and each would measure every name twice
// (before its first show and again at it) for a size that comes out the same.
QList<KeptHint>& KeptHints()
{
    static QList<KeptHint> kept;
    return kept;
}
constexpr qsizetype kMostKeptHints = 16;

}  // namespace

EmployeeNameBox::EmployeeNameBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's inline completion fills in the first name that starts with the
    // typed text, with several people still matching: never here.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, &EmployeeNameBox::HandleTextChange);
    connect(this, qOverload<int>(&QComboBox::activated), this, &EmployeeNameBox::HandleActivated);
    lineEdit()->installEventFilter(this);
}

EmployeeNameBox::HintSettings EmployeeNameBox::HintSettingsOf(const QComboBox& box)
{
    HintSettings in;
    in.font = box.font().key();
    in.families = box.font().families();
    in.dpiX = box.logicalDpiX();
    in.dpiY = box.logicalDpiY();
    in.style = box.style();
    in.styleName = QString::fromLatin1(box.style()->metaObject()->className());
    in.policy = int(box.sizeAdjustPolicy());
    in.minimumChars = box.minimumContentsLength();
    in.iconSize = box.iconSize();
    in.placeholder = box.placeholderText();
    in.editable = box.isEditable();
    in.frame = box.hasFrame();
    in.direction = box.layoutDirection();
    return in;
}

QSize EmployeeNameBox::sizeHint() const
{
    // The combo measures its names at its first ask and keeps that size
    // until its font, its style or one of its settings changes (and once at
    // its first show); a size it is about to measure afresh is taken from a
    // box measured on the very same names and settings, and then kept as
    // the combo would keep its own. Under a style sheet the rules may differ
    // from one box to the next, so such a box always measures.
    if (answered_) {
        if (HintSettingsOf(*this) == answeredSettings_)
            return *answered_;
        // A setting changed: the combo, which has measured nothing yet,
        // measures now.
        answered_.reset();
        hintUnmeasured_ = true;
    }
    if (!hintUnmeasured_)
        return QComboBox::sizeHint();
    const bool keeps = qstrcmp(style()->metaObject()->className(), "QStyleSheetStyle") != 0;
    QList<KeptHint>& kept = KeptHints();
    KeptHint mine;
    if (keeps) {
        const int count = this->count();
        mine.texts.reserve(count);
        for (int i = 0; i < count; ++i) {
            mine.texts << itemText(i);
            mine.icons = mine.icons || !itemIcon(i).isNull();
        }
        mine.settings = HintSettingsOf(*this);
        for (const KeptHint& k : kept)
            if (k.icons == mine.icons && k.settings == mine.settings && k.texts == mine.texts) {
                answered_ = k.hint;
                answeredSettings_ = k.settings;
                return k.hint;
            }
    }
    const QSize hint = QComboBox::sizeHint();
    hintUnmeasured_ = false;
    ++nameMeasures_;
    if (keeps) {
        mine.hint = hint;
        kept.prepend(std::move(mine));
        if (kept.size() > kMostKeptHints)
            kept.removeLast();
    }
    return hint;
}

void EmployeeNameBox::ForgetHint()
{
    hintUnmeasured_ = true;
    answered_.reset();
}

void EmployeeNameBox::showEvent(QShowEvent* event)
{
    const bool first = !shownOnce_;
    shownOnce_ = true;
    QComboBox::showEvent(event);
    // The combo forgets its size at its first show and measures again.
    if (first && sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        ForgetHint();
}

void EmployeeNameBox::MeasureAhead()
{
    if (shownOnce_)
        return;
    // The combo drops the size it measured before its names came at its
    // first show, which is sent here without the box being shown.
    QShowEvent first;
    QCoreApplication::sendEvent(this, &first);
    (void)sizeHint();
}

void EmployeeNameBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    // A new font or style makes the combo measure its names again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ForgetHint();
}

void EmployeeNameBox::SetLookups(Lookup containing, Lookup exact)
{
    containing_ = std::move(containing);
    exact_ = std::move(exact);
}

void EmployeeNameBox::SetLookup(Lookup containing)
{
    Lookup exact = [containing](const QString& text) -> Result<QList<NameBoxEmployee>> {
        const Result<QList<NameBoxEmployee>> found = containing(text);
        if (!found.ok)
            return found;
        QList<NameBoxEmployee> whole;
        for (const NameBoxEmployee& e : found.value) {
            if (e.name == text)
                whole.append(e);
        }
        return Result<QList<NameBoxEmployee>>::Ok(whole);
    };
    SetLookups(std::move(containing), std::move(exact));
}

std::optional<int> EmployeeNameBox::ChosenId() const
{
    if (!chosen_)
        return std::nullopt;
    return chosen_->id;
}

bool EmployeeNameBox::StandsForEveryone(const QString& text) const
{
    return !text.isEmpty() && listTexts_.contains(text);
}

Result<QList<NameBoxEmployee>> EmployeeNameBox::Find(const Lookup& lookup, const QString& text)
{
    if (!lookup)
        return Result<QList<NameBoxEmployee>>::Ok({});
    Result<QList<NameBoxEmployee>> found = lookup(StandsForEveryone(text) ? QString() : text);
    lookupError_ = found.ok ? QString() : found.error;
    return found;
}

void EmployeeNameBox::Choose(std::optional<NameBoxEmployee> employee) { chosen_ = std::move(employee); }

void EmployeeNameBox::SetTextQuietly(const QString& text)
{
    const bool was = quiet_;
    quiet_ = true;
    lineEdit()->setText(text);
    quiet_ = was;
    lastText_ = text;
}

void EmployeeNameBox::ShowStartUnlessTyping()
{
    // A box nobody types in shows a long name from its start (a line edit
    // scrolls to the caret, which a set text leaves at the end).
    if (!hasFocus() && !lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
}

void EmployeeNameBox::FillList()
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = int(edit->selectedText().size());
    const bool was = quiet_;
    quiet_ = true;
    {
        const QSignalBlocker block(this);
        clear();
        for (const NameBoxEmployee& e : matches_)
            addItem(e.name, e.id);
        setCurrentIndex(-1);
        // Refilling the list empties the text; the typist's text, caret and
        // selection come back as they were.
        if (edit->text() != text) {
            edit->setText(text);
            if (selectionLength > 0 && cursor == selectionStart) {
                edit->setCursorPosition(selectionStart + selectionLength);
                edit->cursorBackward(true, selectionLength);
            } else if (selectionLength > 0) {
                edit->setSelection(selectionStart, selectionLength);
            } else {
                edit->setCursorPosition(cursor);
            }
        }
    }
    quiet_ = was;
    listStale_ = false;
}

void EmployeeNameBox::HandleTextChange(const QString& text)
{
    if (quiet_)
        return;
    // A key or a commit that replaced the selected completed rest changed
    // what was typed, not the completion: the text before it is what was
    // typed, so the new key is no deletion and completes again.
    const bool typed = typedBefore_.has_value();  // a key or a commit, not the program
    bool completed = false;  // the completed rest stands selected after the caret
    const QString previous = typedBefore_ && typedFrom_ == lastText_ ? *typedBefore_ : lastText_;
    typedBefore_.reset();
    lastText_ = text;
    resolvedText_.reset();
    // A row picked from the list is current while its text arrives here; the
    // list is rebuilt below before Qt reports the pick, so the row is taken
    // now: that employee, even when the name is part of another.
    std::optional<NameBoxEmployee> picked;
    if (const int row = currentIndex(); row >= 0 && itemText(row) == text)
        picked = NameBoxEmployee{itemData(row).toInt(), text};
    const Result<QList<NameBoxEmployee>> found = Find(containing_, text);
    matches_ = found.ok ? found.value : QList<NameBoxEmployee>{};
    if (composing_)
        listStale_ = true;
    else
        FillList();
    // An empty box chooses nobody, however few people are listed.
    if (picked) {
        Choose(picked);
        // The picked row stays current in the rebuilt list, so that Qt's
        // report of the pick (activated) names that row to the screen.
        if (!composing_) {
            for (int row = 0; row < count(); ++row) {
                if (itemData(row).toInt() == picked->id && itemText(row) == picked->name) {
                    const bool was = quiet_;
                    quiet_ = true;
                    {
                        const QSignalBlocker block(this);
                        setCurrentIndex(row);
                    }
                    quiet_ = was;
                    break;
                }
            }
        }
    } else if (matches_.size() == 1 && !text.isEmpty() && !StandsForEveryone(text)) {
        Choose(matches_.first());
        const QString full = matches_.first().name;
        // Not completed when the change deleted part of the text, so that
        // deleting can empty the box, and never under an input method's
        // preedit.
        const bool deleting = previous.contains(text);
        if (!composing_ && !deleting && text != full && full.contains(text)) {
            CompleteTo(text, full);
            completed = true;
        }
    } else {
        Choose(std::nullopt);
    }
    if (!typed && !completed)
        ShowStartUnlessTyping();
    emit nameChanged();
}

void EmployeeNameBox::CompleteTo(const QString& typed, const QString& full)
{
    QLineEdit* edit = lineEdit();
    const int caret = edit->cursorPosition();
    const int at = int(full.indexOf(typed));
    const int typedEnd = at + int(typed.size());
    SetTextQuietly(full);
    // The caret stays right after what was typed; the completed rest is
    // selected, so the next key replaces it.
    if (caret == typed.size() && typedEnd < full.size()) {
        edit->setCursorPosition(int(full.size()));
        edit->cursorBackward(true, int(full.size()) - typedEnd);
    } else {
        edit->setCursorPosition(at + caret);
    }
}

void EmployeeNameBox::HandleActivated(int index)
{
    if (quiet_ || index < 0)
        return;
    // A name picked from the list is that row's employee, even where two
    // people share the name.
    const NameBoxEmployee picked{itemData(index).toInt(), itemText(index)};
    Choose(picked);
    lastText_ = currentText();
    emit nameChanged();
}

void EmployeeNameBox::Relist()
{
    const QString text = currentText();
    const Result<QList<NameBoxEmployee>> found = Find(containing_, text);
    if (!found)
        return;
    matches_ = found.value;
    // The person already chosen stays chosen while the box still shows
    // their name.
    const bool keep = chosen_ && chosen_->name == text && matches_.contains(*chosen_);
    if (!keep)
        Choose(matches_.size() == 1 && !text.isEmpty() && !StandsForEveryone(text) ? std::optional(matches_.first())
                                                                                   : std::nullopt);
    if (composing_)
        listStale_ = true;
    else
        FillList();
}

void EmployeeNameBox::ShowChoices(const QList<NameBoxEmployee>& employees, const QString& text)
{
    SetTextQuietly(text);
    matches_ = employees;
    Choose(employees.size() == 1 && !text.isEmpty() && !StandsForEveryone(text) ? std::optional(employees.first())
                                                                                : std::nullopt);
    FillList();
    resolvedText_ = text;
    ShowStartUnlessTyping();
}

void EmployeeNameBox::Reset()
{
    SetTextQuietly(QString());
    resolvedText_.reset();
    Choose(std::nullopt);
    const Result<QList<NameBoxEmployee>> found = Find(containing_, QString());
    matches_ = found.ok ? found.value : QList<NameBoxEmployee>{};
    FillList();
    ShowStartUnlessTyping();
}

NameBoxOutcome EmployeeNameBox::PickName(const QString& name)
{
    lineEdit()->setText(name);
    return Resolve();
}

NameBoxOutcome EmployeeNameBox::Resolve()
{
    const QString text = currentText();
    NameBoxOutcome outcome = NameBoxOutcome::Empty;
    if (text.isEmpty() || StandsForEveryone(text)) {
        Choose(std::nullopt);
    } else if (const Result<QList<NameBoxEmployee>> exact = Find(exact_, text); !exact) {
        // Nobody new is chosen when the file cannot be read.
        if (!(chosen_ && chosen_->name == text))
            Choose(std::nullopt);
        outcome = NameBoxOutcome::Failed;
    } else if (!exact->isEmpty()) {
        // The exact name first: 田中 is chosen beside 田中一郎. Two people of
        // one name stay unchosen unless one was picked from the list.
        const bool pickedOne = chosen_ && exact->contains(*chosen_);
        if (!pickedOne)
            Choose(exact->size() == 1 ? std::optional(exact->first()) : std::nullopt);
        matches_ = pickedOne ? QList<NameBoxEmployee>{*chosen_} : exact.value;
        FillList();
        outcome = chosen_ ? NameBoxOutcome::Chosen : NameBoxOutcome::Several;
    } else if (const Result<QList<NameBoxEmployee>> found = Find(containing_, text); !found) {
        Choose(std::nullopt);
        outcome = NameBoxOutcome::Failed;
    } else if (found->size() == 1) {
        // The one person whose name holds the text: the box shows the full
        // name, so what is chosen is what is shown.
        matches_ = found.value;
        Choose(found->first());
        SetTextQuietly(found->first().name);
        FillList();
        outcome = NameBoxOutcome::Chosen;
    } else {
        matches_ = found.value;
        Choose(std::nullopt);
        FillList();
        outcome = found->isEmpty() ? NameBoxOutcome::Unknown : NameBoxOutcome::Several;
    }
    resolvedText_ = currentText();
    return outcome;
}

bool EmployeeNameBox::IsLeaving(const QFocusEvent* event) const
{
    // The box's own list and a message box over the window take the focus
    // for a moment; the typist has not left the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return false;
    // Opening the list with the mouse hands the focus to the list itself.
    const QWidget* to = QApplication::focusWidget();
    return !(to && view() && to->window() == view()->window() && to->window() != window());
}

void EmployeeNameBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Reached by Tab, the line edit takes the whole name with the caret at
    // its end and scrolls a long name to its end. The whole name stays
    // taken, so typing still replaces it, with the caret at its start so the
    // box shows the name from its start.
    const Qt::FocusReason reason = event->reason();
    QLineEdit* edit = lineEdit();
    if (edit && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !edit->text().isEmpty() && edit->selectedText() == edit->text()) {
        const int length = int(edit->text().size());
        edit->setSelection(length, -length);
    }
    // The screen may have put a text in quietly (a row's name) since.
    lastText_ = currentText();
    if (!IsLeaving(event))
        return;
    resolvedText_.reset();
    Relist();
}

void EmployeeNameBox::focusOutEvent(QFocusEvent* event)
{
    {
        // Qt activates the list row whose text equals the typed one when an
        // editable combo is left: that is no pick from the list, and the
        // check below decides who is chosen.
        const QSignalBlocker block(this);
        QComboBox::focusOutEvent(event);
    }
    if (!IsLeaving(event) || resolving_)
        return;
    // Left by Enter a moment ago and unchanged since: checked already.
    if (resolvedText_ && *resolvedText_ == currentText())
        return;
    resolving_ = true;
    const NameBoxOutcome outcome = Resolve();
    ShowStartUnlessTyping();
    emit left(outcome);
    resolving_ = false;
}

void EmployeeNameBox::NoteTextBeforeInput()
{
    const QLineEdit* edit = lineEdit();
    QString typed = edit->text();
    typedFrom_ = typed;
    if (edit->hasSelectedText())
        typed.remove(edit->selectionStart(), int(edit->selectedText().size()));
    typedBefore_ = typed;
}

bool EmployeeNameBox::eventFilter(QObject* watched, QEvent* event)
{
    // Keys and input-method text may reach the line edit directly.
    if (watched == lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
        NoteTextBeforeInput();
    // A double-click takes the whole name, not the one word of it under the
    // mouse (a family name apart from the given name).
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        lineEdit()->selectAll();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void EmployeeNameBox::keyPressEvent(QKeyEvent* event)
{
    NoteTextBeforeInput();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !resolving_ && !(view() && view()->isVisible())) {
        resolving_ = true;
        const NameBoxOutcome outcome = Resolve();
        emit left(outcome);
        resolving_ = false;
        // As on leaving: Enter is no pick from the list.
        const QSignalBlocker block(this);
        QComboBox::keyPressEvent(event);
        typedBefore_.reset();
        return;
    }
    QComboBox::keyPressEvent(event);
    typedBefore_.reset();
}

void EmployeeNameBox::inputMethodEvent(QInputMethodEvent* event)
{
    // The line edit changes its text while it handles the event; the text
    // change must know whether a preedit stays behind the caret.
    composing_ = !event->preeditString().isEmpty();
    NoteTextBeforeInput();
    QComboBox::inputMethodEvent(event);
    typedBefore_.reset();
    if (!composing_ && listStale_)
        FillList();
}

}  // namespace divez
