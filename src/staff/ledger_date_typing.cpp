#include "staff/ledger_date_typing.h"

#include "ui/date_typing.h"
#include "ui/number_typing.h"

#include <QDateEdit>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kStoredForm = u"yyyy/MM/dd"_s;
constexpr int kPartWidths[] = {4, 2, 2};

// The parts from `firstPart` on read as a date box in the stored form reads
// its typing, the parts not typed kept from `base`. The box is only a
// reader: never shown, it holds the form and the range of the dates.
QDate ReadAsDateBox(const QString& typed, int firstPart, const QDate& base)
{
    QDateEdit reader;
    reader.setDisplayFormat(kStoredForm);
    reader.setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));
    return ReadTypedDate(&reader, typed, firstPart, base.isValid() ? base : QDate(2000, 1, 1));
}

// Half-width digits and '/' between the parts; a mark after the last part
// (the 日 of 2011年5月2日) dropped. Empty when anything else was typed.
QString TypedDateText(const QString& typed)
{
    QString t = ToTypedDateText(typed.trimmed());
    while (t.endsWith(u'/'))
        t.chop(1);
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !c.isDigit() && c != u'/'; }))
        return {};
    return t;
}

// The date part of a stored date's text at `position`: the parts are
// counted by the '/' before it.
int PartAt(const QString& text, int position)
{
    return std::min(2, int(text.left(position).count(u'/')));
}

// Digits typed into the part `part` of `before` (and on into the next
// parts when separated): the date with those parts replaced. A year must
// be typed with its four digits.
std::optional<QDate> ReadTypedParts(const QString& typed, int part, const QDate& before)
{
    const QString t = TypedDateText(typed);
    if (t.isEmpty() || part < 0 || part > 2 || !before.isValid())
        return std::nullopt;
    const QStringList values = t.split(u'/');
    if (values.contains(QString()) || values.size() > 3 - part)
        return std::nullopt;
    if (values.size() == 1 && t.size() > kPartWidths[part])
        return std::nullopt;  // more than the part holds: only a whole date counts
    if (part == 0 && values.first().size() != 4)
        return std::nullopt;
    const QDate d = ReadAsDateBox(t, part, before);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool IsTypingKey(const QKeyEvent* key, const QString& text)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return text.size() == 1 && (text.at(0).isDigit() || text.at(0) == u'/');
}

}  // namespace

std::optional<QDate> ReadLedgerDate(const QString& typed, const QDate& shown)
{
    const QString t = TypedDateText(typed);
    if (t.isEmpty())
        return std::nullopt;
    const QStringList values = t.split(u'/');
    if (values.contains(QString()))
        return std::nullopt;
    QDate d;
    if (values.size() == 1 && t.size() == 8)
        d = ReadAsDateBox(t, 0, shown);
    else if (values.size() == 3 && values.first().size() == 4)
        d = ReadAsDateBox(t, 0, shown);
    else if (values.size() == 2 && shown.isValid() && values.first().size() <= 2 && values.last().size() <= 2)
        d = ReadAsDateBox(t, 1, shown);  // a month and day in the shown year
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString LedgerDateMessage(const QString& caption)
{
    return caption + u"に誤りがあります。年月日を数字で入力してください。"_s;
}

LedgerDateTyping::LedgerDateTyping(QObject* parent) : QObject(parent) {}

void LedgerDateTyping::Watch(QLineEdit* box)
{
    if (!box || runs_.contains(box))
        return;
    runs_.insert(box, Run{});
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, [this, box] { runs_.remove(box); });
}

void LedgerDateTyping::Forget(QLineEdit* box)
{
    if (runs_.contains(box))
        runs_[box] = Run{};
}

std::optional<QString> LedgerDateTyping::Take(QLineEdit* box, const QString& stored)
{
    const Run run = runs_.value(box);
    Forget(box);
    if (!box)
        return std::nullopt;
    const QDate storedDate = ReadLedgerDate(stored).value_or(QDate());
    std::optional<QDate> date;
    if (!run.typed.isEmpty() && !run.corrected) {
        const QDate before = ReadLedgerDate(run.before).value_or(storedDate);
        date = ReadLedgerDate(run.typed, before);
        if (!date)
            date = ReadTypedParts(run.typed, run.part, before);
    }
    if (!date)
        date = ReadLedgerDate(box->text(), storedDate);
    if (!date)
        return std::nullopt;
    return date->toString(kStoredForm);
}

void LedgerDateTyping::StartRun(QLineEdit* box)
{
    Run& run = runs_[box];
    run = Run{};
    run.open = true;
    run.before = box->text();
    // A part is replaced only in a date of the stored form, and not when
    // the whole text is selected (what is typed then is the whole date).
    const bool all = box->hasSelectedText() && box->selectedText() == box->text();
    const std::optional<QDate> shown = ReadLedgerDate(run.before);
    if (shown && shown->toString(kStoredForm) == run.before && !all)
        run.part = PartAt(run.before, box->hasSelectedText() ? box->selectionStart() : box->cursorPosition());
}

void LedgerDateTyping::Type(QLineEdit* box, const QString& typed)
{
    if (!runs_[box].open)
        StartRun(box);
    runs_[box].typed += typed;
}

std::optional<QString> LedgerDateTyping::TextBefore(QLineEdit* box) const
{
    const auto run = runs_.constFind(box);
    if (run == runs_.cend() || (!run->open && run->typed.isEmpty()))
        return std::nullopt;
    return run->before;
}

bool LedgerDateTyping::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || !runs_.contains(box))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        Forget(box);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        runs_[box].open = false;  // the next digit begins a new run where the caret now stands
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = ToTypedDateText(key->text());
        if (IsTypingKey(key, text)) {
            Type(box, text);
            break;
        }
        Run& run = runs_[box];
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Corrected by hand: the text as it stands counts.
            run.open = false;
            run.corrected = run.corrected || !run.typed.isEmpty();
            break;
        default:
            run.open = false;
            if (key->modifiers() & Qt::ControlModifier) {
                if (key->key() != Qt::Key_A && key->key() != Qt::Key_C)
                    run.corrected = run.corrected || !run.typed.isEmpty();  // pasted, cut or undone
            } else if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                run.corrected = run.corrected || !run.typed.isEmpty();  // a letter or a blank typed
            }
            // Enter, Tab and the keys that only move the caret: what was
            // typed stands; the next digit begins a new run.
            break;
        }
        break;
    }
    case QEvent::InputMethod: {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        // The composition begins over the selection, which the box removes
        // at once: the run begins with the text it replaces.
        if (!im->preeditString().isEmpty() && !runs_[box].open)
            StartRun(box);
        const QString commit = im->commitString();
        if (commit.isEmpty())
            break;
        const QString text = ToTypedDateText(commit);
        if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'/'; }))
            Type(box, text);
        else
            runs_[box].corrected = true;
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace divez
