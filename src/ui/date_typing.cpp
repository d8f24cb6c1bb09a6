#include "ui/date_typing.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

#include <algorithm>

namespace divez {
namespace {

// Before the first digit of a run of typing, selects the part of the date
// under the cursor so that the box overtypes it; the box then moves on to
// the next part by itself once a part is full. Any other key, a click or a
// focus change ends the run.
class DateTypingFilter final : public QObject {
public:
    explicit DateTypingFilter(QDateTimeEdit* edit) : QObject(edit), edit_(edit)
    {
        setObjectName(kName);
    }
    static constexpr const char* kName = "divezDateTyping";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool digit = key->text().size() == 1 && key->text().at(0).isDigit() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            const bool separator = key->text().size() == 1 && !digit &&
                                   QStringLiteral("/-. ").contains(key->text().at(0));
            if (separator && typing_)
                return MoveToNextPart();
            if (!digit) {
                typing_ = false;
            } else if (!typing_) {
                typing_ = true;
                SelectPartAtCursor();
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            typing_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* Line() const { return edit_->findChild<QLineEdit*>(); }

    void SelectPartAtCursor()
    {
        QLineEdit* line = Line();
        if (!line || edit_->sectionCount() == 0)
            return;
        const QString text = line->text();
        int index = 0;
        // The whole text selected: the typing starts a whole date.
        if (!(line->hasSelectedText() && line->selectedText() == text)) {
            const int cursor = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            index = PartAt(text, cursor);
        }
        index = std::min(index, edit_->sectionCount() - 1);
        edit_->setCurrentSectionIndex(index);
        edit_->setSelectedSection(edit_->sectionAt(index));
    }

    // "/" after a part: the box has moved on by itself when the part was
    // full (the next part is selected); else the typing moves on to the next
    // part. The separator itself is never typed into the text.
    bool MoveToNextPart()
    {
        QLineEdit* line = Line();
        if (!line || line->hasSelectedText())
            return true;
        const int next = PartAt(line->text(), line->cursorPosition()) + 1;
        if (next < edit_->sectionCount()) {
            edit_->setCurrentSectionIndex(next);
            edit_->setSelectedSection(edit_->sectionAt(next));
        }
        return true;
    }

    // The parts are separated by characters that are not digits ("/"), so
    // the part before `position` is the count of such runs before it.
    static int PartAt(const QString& text, int position)
    {
        int index = 0;
        for (int i = 0; i < position && i < text.size(); ++i) {
            if (!text.at(i).isDigit() && (i == 0 || text.at(i - 1).isDigit()))
                ++index;
        }
        return index;
    }

    QDateTimeEdit* edit_;
    bool typing_ = false;
};

// Gives each date box the typing above when it is first polished.
class DateBoxWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* box = qobject_cast<QDateEdit*>(watched))
                AcceptTypedDates(box);
        }
        return false;
    }
};

}  // namespace

void AcceptTypedDatesEverywhere(QCoreApplication* app)
{
    if (!app || app->findChild<QObject*>(QStringLiteral("divezDateBoxWatcher"), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new DateBoxWatcher(app);
    watcher->setObjectName(QStringLiteral("divezDateBoxWatcher"));
    app->installEventFilter(watcher);
}

void AcceptTypedDates(QDateTimeEdit* edit)
{
    // Once per box (the filter has no meta-object of its own, so it is
    // found by its name).
    if (!edit || edit->findChild<QObject*>(QString::fromLatin1(DateTypingFilter::kName),
                                           Qt::FindDirectChildrenOnly))
        return;
    edit->installEventFilter(new DateTypingFilter(edit));
}

}  // namespace divez
