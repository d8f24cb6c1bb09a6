#include "ui/date_typing.h"

#include "ui/messages.h"
#include "ui/number_typing.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace divez {
namespace {

// The box's date parts (year, month, day) as indexes of its sections, in
// the order shown. Read from the display format, as the box reports a
// weekday ("ddd") as a day part too; the weekday, a month's name and any
// time parts are not typed as digits.
QList<int> DateParts(const QDateTimeEdit* box)
{
    QList<int> parts;
    const QString format = box->displayFormat();
    int section = 0;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {  // quoted text
            const qsizetype end = format.indexOf(u'\'', i + 1);
            i = end < 0 ? int(format.size()) : int(end) + 1;
            continue;
        }
        if (!QStringLiteral("yMdhHmszapAPt").contains(c)) {
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        if (c == u'y' || ((c == u'M' || c == u'd') && n <= 2))
            parts << section;
        ++section;
        i += n;
    }
    return parts;
}

int Width(QDateTimeEdit::Section s) { return s == QDateTimeEdit::YearSection ? 4 : 2; }

// The parts of a typed date, from the box's date part `firstPart` on: split
// at the separators, or one run of digits cut by the parts' widths. Empty
// when the typing cannot be parts of the box's date.
QStringList TypedParts(const QDateTimeEdit* box, const QString& typed, int firstPart)
{
    const QList<int> parts = DateParts(box);
    if (firstPart < 0 || firstPart >= parts.size())
        return {};
    QStringList values;
    if (typed.contains(QLatin1Char('/'))) {
        values = typed.split(QLatin1Char('/'));
        if (values.last().isEmpty())
            values.removeLast();  // "2026/12/" then Enter
        if (values.contains(QString()))
            return {};
    } else {
        QString rest = typed;
        for (int i = firstPart; i < parts.size() && !rest.isEmpty(); ++i) {
            const int width = Width(box->sectionAt(parts.at(i)));
            values << rest.left(width);
            rest = rest.mid(width);
        }
        if (!rest.isEmpty())
            return {};
    }
    if (values.size() > parts.size() - firstPart)
        return {};
    return values;
}

bool HasDayPart(const QDateTimeEdit* box, const QList<int>& parts)
{
    return std::any_of(parts.cbegin(), parts.cend(),
                       [box](int p) { return box->sectionAt(p) == QDateTimeEdit::DaySection; });
}

// "12/8", 「１２月８日」: a month and day typed alone from the year's place,
// in a box that has a day. Its first part is too short for a year.
bool MonthAndDayAlone(const QDateTimeEdit* box, const QString& typed)
{
    const QList<int> parts = DateParts(box);
    if (parts.size() < 3 || box->sectionAt(parts.first()) != QDateTimeEdit::YearSection ||
        !HasDayPart(box, parts) || !typed.contains(QLatin1Char('/')))
        return false;
    const QStringList values = TypedParts(box, typed, 0);
    return values.size() == 2 && values.first().size() <= 2;
}

// A pause this long ends a run: the user has stopped typing, and the screen
// is to hear of the date. Long enough for the next digit after an input
// method committed the first one alone.
constexpr int kPauseMs = 2500;

// While a run of typing is open: a click anywhere outside the box (a
// button that takes no focus, a menu) ends it before the click acts, and a
// click after which the typed date was refused does not act at all.
class ClickElsewhere final : public QObject {
public:
    ClickElsewhere(QWidget* box, std::function<bool()> take) : QObject(box), box_(box), take_(std::move(take)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w != box_ && !box_->isAncestorOf(w))
                return !take_();
        }
        return false;
    }

private:
    QWidget* box_;
    std::function<bool()> take_;  // false: the click is not to act
};

// A run of typing: the digits and separators typed one after another into
// a box, from a first digit to the key, click or focus change that ends it.
// While it runs the box shows the digits in its parts as it types them;
// when it ends the date is read from what was typed, not from what the
// box's part-by-part typing made of it, and taken or refused as a whole.
class DateTypingFilter final : public QObject {
public:
    explicit DateTypingFilter(QDateTimeEdit* edit) : QObject(edit), edit_(edit)
    {
        setObjectName(kName);
        elsewhere_ = new ClickElsewhere(edit, [this] {
            if (refusedByClick_) {
                refusedByClick_ = false;
                qApp->removeEventFilter(elsewhere_);
                return false;
            }
            return EndRun();
        });
        // Clicks land on the text field, not on the box.
        if (QLineEdit* line = Line())
            line->installEventFilter(this);
        pause_ = new QTimer(this);
        pause_->setSingleShot(true);
        pause_->setInterval(kPauseMs);
        connect(pause_, &QTimer::timeout, this, [this] {
            if (composing_)
                pause_->start();  // the input method still composes the run's next characters
            else
                EndRun();
        });
    }
    static constexpr const char* kName = "divezDateTyping";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (replaying_)
            return false;
        // A read-only box takes no date typed in keys or by an input method:
        // the run would set it past the box's own refusal.
        if (edit_->isReadOnly() && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
            return false;
        if (calendar_ && watched != edit_ && (watched == calendar_ || calendar_->isAncestorOf(qobject_cast<QWidget*>(watched))))
            return CalendarEvent(event);
        if (watched == edit_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            WatchCalendar();
        if (watched != edit_) {
            if (event->type() == QEvent::MouseButtonPress && watched == Line())
                EndRun();
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return Key(static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            // A shortcut (Alt+E) acts on the box's date: the run ends first,
            // and a refused date keeps the shortcut from acting at all. Every
            // key is offered as a shortcut first; plain keys end the run as
            // they are pressed.
            if (!(static_cast<QKeyEvent*>(event)->modifiers() &
                  (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                break;
            if (!EndRun()) {
                event->accept();
                return true;
            }
            break;
        case QEvent::FocusOut:
            composing_ = false;  // the input method ends its composition with the focus
            // A click elsewhere took the focus before it reaches its widget:
            // refused, that click is kept from acting.
            if (!EndRun() && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                refusedByClick_ = true;
                qApp->installEventFilter(elsewhere_);
                QTimer::singleShot(0, this, [this] {
                    if (refusedByClick_) {
                        refusedByClick_ = false;
                        qApp->removeEventFilter(elsewhere_);
                    }
                });
            }
            break;
        case QEvent::InputMethod:
            return InputMethod(static_cast<QInputMethodEvent*>(event));
        case QEvent::MouseButtonPress:
            EndRun();
            break;
        case QEvent::FocusIn:
            EndRun();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* Line() const { return edit_->findChild<QLineEdit*>(); }

    // The box's calendar, about to open (a click on its arrow, a key):
    // its keys are seen first here.
    void WatchCalendar()
    {
        if (calendar_ || !edit_->calendarPopup())
            return;
        calendar_ = edit_->calendarWidget();
        if (!calendar_)
            return;
        calendar_->installEventFilter(this);
        for (QWidget* child : calendar_->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // A digit typed, or a composition, while the calendar is open: the
    // calendar's own reading of digits would take 「12/5」 as a year. The
    // calendar closes and the box takes the typing as a run from its year,
    // read as every typed date is. Other keys (arrows, Enter on a day, Escape)
    // stay the calendar's.
    bool CalendarEvent(QEvent* event)
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = ToTypedDateText(key->text());
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!plain || text.size() != 1 || !(text.at(0).isDigit() || text == QStringLiteral("/")))
                return false;
            if (!TypingFromCalendar())
                return true;
            QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(edit_, &press);
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty() && im->preeditString().isEmpty())
                return false;
            if (!TypingFromCalendar())
                return true;
            QInputMethodEvent moved(im->preeditString(), im->attributes());
            moved.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
            QCoreApplication::sendEvent(edit_, &moved);
            return true;
        }
        return false;
    }

    // Closes the calendar and gives the box the focus, its whole date
    // selected, so the typing that follows is a date typed from its year.
    bool TypingFromCalendar()
    {
        QPointer<QDateTimeEdit> box(edit_);
        if (QWidget* popup = calendar_->window(); popup && popup != edit_->window())
            popup->hide();
        if (!box)
            return false;
        edit_->setFocus(Qt::OtherFocusReason);
        if (!typing_)
            edit_->selectAll();
        return true;
    }

    bool Key(QKeyEvent* key)
    {
        const QString text = ToTypedDateText(key->text());
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && text.size() == 1 && (text.at(0).isDigit() || (typing_ && text == QStringLiteral("/"))))
            return Type(text.at(0), text == key->text());
        if (!typing_)
            return false;
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // Corrected by hand: the box's own editing from here on.
            typing_ = false;
            Release(edit_->date());
            return false;
        }
        // Any other key ends the run; one that would act on a refused date
        // (Enter, Tab) does not reach the box or the screen.
        return !EndRun();
    }

    // One digit or separator of the run, typed by a key (`asKey`: the key
    // itself reaches the box) or from a commit. True when the box is not to
    // see the key.
    bool Type(QChar c, bool asKey)
    {
        if (c.isDigit()) {
            if (!typing_)
                StartRun();
            run_ += c;
            pause_->start();
            // More digits than the part under the cursor holds: the user
            // types a whole date, from its year.
            if (!whole_ && LastPart().size() > Width(edit_->sectionAt(parts_.value(first_))))
                return Retype();
            if (!asKey) {
                Press(QString(c));
                return true;
            }
            return false;
        }
        if (!typing_)
            return !asKey;
        run_ += c;
        pause_->start();
        if (!whole_ && run_.count(QLatin1Char('/')) >= parts_.size() - first_)
            return Retype();
        MoveToNextPart();
        return true;
    }

    // The input method's composition is shown as it grows and ends no run;
    // what it commits goes on the run as typed keys would. A composition
    // that begins a run begins it where the selection or the cursor is
    // before the composition replaces a selected part.
    bool InputMethod(QInputMethodEvent* im)
    {
        composing_ = !im->preeditString().isEmpty();
        const QString commit = im->commitString();
        if (commit.isEmpty()) {
            if (composing_) {
                if (!typing_)
                    StartRun();
                pause_->start();
            }
            return false;
        }
        const QString typed = ToTypedDateText(commit);
        // The box's text is typed part by part, never by the commit itself.
        im->setCommitString(QString(), im->replacementStart(), im->replacementLength());
        QPointer<QDateTimeEdit> box(edit_);
        replaying_ = true;
        QCoreApplication::sendEvent(edit_, im);
        if (!box)
            return true;
        replaying_ = false;
        if (std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return !c.isDigit() && c != u'/'; })) {
            // Words (あした) or an era date are no date of this box.
            if (typing_) {
                typing_ = false;
                Release(before_);
            }
            TellBadTypedDate(edit_);
            return true;
        }
        // The first character committed alone may be only the start of the
        // run (the input method commits early); more than that, a run that
        // now has every part it can take is done.
        const bool goesOn = typing_ && !run_.isEmpty();
        for (const QChar c : typed)
            Type(c, false);
        if ((goesOn || typed.size() > 1) && Complete())
            EndRun();
        return true;
    }

    // Every part from the one the run started in has been typed.
    bool Complete() const
    {
        if (!typing_)
            return false;
        const QStringList values = TypedParts(edit_, run_, first_);
        return !values.isEmpty() && values.size() == parts_.size() - first_;
    }

    void StartRun()
    {
        typing_ = true;
        run_.clear();
        before_ = edit_->date();
        // The screen hears of the date once, when the run ends: the dates
        // the box passes through part by part (2026/01/31 on the way to
        // 2026/12/20) would move a period's other end or reload a list.
        blocked_ = edit_->blockSignals(true);
        qApp->installEventFilter(elsewhere_);
        parts_ = DateParts(edit_);
        first_ = 0;
        QLineEdit* line = Line();
        if (line && !(line->hasSelectedText() && line->selectedText() == line->text())) {
            const int cursor = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            const int section = std::min(SectionAt(line->text(), cursor), edit_->sectionCount() - 1);
            for (int i = 0; i < parts_.size(); ++i)
                if (parts_.at(i) <= section)
                    first_ = i;
        }
        // Typing in the year is typing a date from its start.
        whole_ = first_ == 0;
        retyped_ = false;
        SelectPart(first_);
    }

    // Starts the run again from the year, the box back at its date, and
    // types what was typed so far into it as a whole date.
    bool Retype()
    {
        whole_ = true;
        retyped_ = true;
        first_ = 0;
        replaying_ = true;
        edit_->setDate(before_);
        SelectPart(0);
        for (const QChar c : std::as_const(run_)) {
            if (c == QLatin1Char('/'))
                MoveToNextPart();
            else
                Press(QString(c));
        }
        replaying_ = false;
        return true;
    }

    // The date read from the run is taken, whatever the box's parts made
    // of it; an impossible one is refused and the box keeps its date.
    // False when refused.
    bool EndRun()
    {
        if (!typing_)
            return true;
        typing_ = false;
        if (std::none_of(run_.cbegin(), run_.cend(), [](QChar c) { return c.isDigit(); })) {
            Release(before_);
            return true;
        }
        // Typing that outgrew the part it started in is a whole date: the
        // year, month and day all typed, or none taken.
        const QDate date = ReadTypedDate(edit_, run_, first_, before_);
        if (date.isValid() &&
            (!retyped_ || TypedParts(edit_, run_, 0).size() == parts_.size() || MonthAndDayAlone(edit_, run_))) {
            Release(date);
            return true;
        }
        Release(before_);
        TellBadTypedDate(edit_);
        return false;
    }

    // Ends the quiet of the run with the box at `date`, told once if it
    // differs from the date the run began with.
    void Release(const QDate& date)
    {
        pause_->stop();
        qApp->removeEventFilter(elsewhere_);
        edit_->setDate(before_);
        edit_->blockSignals(blocked_);
        edit_->setDate(date);
    }

    QString LastPart() const { return run_.section(QLatin1Char('/'), -1); }

    void Press(const QString& digit)
    {
        const bool was = replaying_;
        replaying_ = true;
        const auto code = Qt::Key(Qt::Key_0 + (digit.at(0).unicode() - u'0'));
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, digit);
        QCoreApplication::sendEvent(edit_, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, digit);
        QCoreApplication::sendEvent(edit_, &release);
        replaying_ = was;
    }

    void SelectPart(int part)
    {
        if (part < 0 || part >= parts_.size())
            return;
        edit_->setCurrentSectionIndex(parts_.at(part));
        edit_->setSelectedSection(edit_->sectionAt(parts_.at(part)));
    }

    // A separator after a part: the box has moved on by itself when the part
    // was full (the next part is selected); else the typing moves on to the
    // next part. The separator itself is never typed into the text.
    void MoveToNextPart()
    {
        QLineEdit* line = Line();
        if (!line || line->hasSelectedText())
            return;
        const int section = SectionAt(line->text(), line->cursorPosition());
        for (int i = 0; i < parts_.size(); ++i) {
            if (parts_.at(i) > section) {
                SelectPart(i);
                return;
            }
        }
    }

    // The sections are separated by characters that are not digits ("/"),
    // so the section before `position` is the count of such runs before it.
    static int SectionAt(const QString& text, int position)
    {
        int index = 0;
        for (int i = 0; i < position && i < text.size(); ++i) {
            if (!text.at(i).isDigit() && (i == 0 || text.at(i - 1).isDigit()))
                ++index;
        }
        return index;
    }

    QDateTimeEdit* edit_;
    QPointer<QCalendarWidget> calendar_;  // the box's calendar, once it may open
    ClickElsewhere* elsewhere_ = nullptr;
    QTimer* pause_ = nullptr;
    bool refusedByClick_ = false;
    bool composing_ = false;  // the input method shows a composition
    bool typing_ = false;
    bool whole_ = false;
    bool replaying_ = false;
    bool retyped_ = false;
    bool blocked_ = false;  // the box's signals were blocked before the run
    int first_ = 0;  // the date part (of parts_) the run started in
    QList<int> parts_;
    QString run_;
    QDate before_;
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

QDate ReadTypedDate(const QDateTimeEdit* box, const QString& typed, int firstPart, const QDate& base)
{
    if (!box || !base.isValid())
        return {};
    const QList<int> parts = DateParts(box);
    if (firstPart == 0 && MonthAndDayAlone(box, typed))
        return ReadTypedDate(box, typed, 1, base);
    // 261210 is no date: 2612/10 is nobody's year and month, and the year
    // is never made of fewer digits than its four.
    if (firstPart == 0 && HasDayPart(box, parts) && !typed.contains(QLatin1Char('/')) && typed.size() == 6)
        return {};
    const QStringList values = TypedParts(box, typed, firstPart);
    if (values.isEmpty())
        return {};

    int year = base.year(), month = base.month(), day = base.day();
    bool dayTyped = false;
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values.at(i);
        const QDateTimeEdit::Section s = box->sectionAt(parts.at(firstPart + i));
        if (v.size() > Width(s))
            return {};
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok)
            return {};
        if (s == QDateTimeEdit::YearSection) {
            // "26/12/1" or a lone "12" would give a year nobody typed.
            if (v.size() != 4)
                return {};
            year = n;
        } else if (s == QDateTimeEdit::MonthSection) {
            month = n;
        } else {
            day = n;
            dayTyped = true;
        }
    }
    if (month < 1 || month > 12)
        return {};
    // A month typed without its day keeps the day where the month has it,
    // else the month's last (a box of months shows no day at all).
    if (!dayTyped && QDate(year, month, 1).isValid())
        day = std::min(day, QDate(year, month, 1).daysInMonth());
    const QDate date(year, month, day);
    if (!date.isValid() || date < box->minimumDate() || date > box->maximumDate())
        return {};
    return date;
}

QString BadTypedDateMessage() { return QStringLiteral("日付に誤りがあります。年月日を数字で入力してください。"); }

bool TakeTypedDate(QDateTimeEdit* box, const QString& typed)
{
    if (!box)
        return false;
    const QString text = ToTypedDateText(typed.trimmed());
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isDigit() || c == u'/';
    });
    const QDate date = digits ? ReadTypedDate(box, text, 0, box->date()) : QDate();
    if (!date.isValid()) {
        TellBadTypedDate(box);
        return false;
    }
    box->setDate(date);
    return true;
}

void TellBadTypedDate(QDateTimeEdit* box)
{
    // Told once the current event has returned, and once: shown inside an
    // input method's event, the message takes the focus while the input
    // method still holds the composition, which it then commits again into
    // the box, refused again, deeper and deeper until the program falls.
    // What is typed while the message is pending or open keeps the old
    // date too.
    // A box gone before its message was shown (its window closed) leaves
    // the next box free to tell its own.
    static QPointer<QDateTimeEdit> telling;
    if (!box || telling)
        return;
    telling = box;
    QTimer::singleShot(0, qApp, [] {
        if (telling) {
            Inform(telling->window(), BadTypedDateMessage());
            if (telling) {
                telling->setFocus();
                telling->selectAll();
            }
        }
        telling = nullptr;
    });
}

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
