#include "ui/number_typing.h"

#include "data/half_width.h"
#include "ui/date_typing.h"
#include "ui/messages.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QTimeEdit>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr const char* kWatcherName = "divezNumberTyping";

// The spin or date box a widget is, or whose text field it is.
QAbstractSpinBox* SpinBoxOf(QWidget* w)
{
    if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
        return box;
    if (qobject_cast<QLineEdit*>(w))
        return qobject_cast<QAbstractSpinBox*>(w->parentWidget());
    return nullptr;
}

bool TakesNumbers(QWidget* w)
{
    if (!w || qobject_cast<QAbstractItemView*>(w))
        return false;
    if (SpinBoxOf(w))
        return true;
    constexpr Qt::InputMethodHints numeric = Qt::ImhPreferNumbers | Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly |
                                             Qt::ImhDialableCharactersOnly | Qt::ImhDate | Qt::ImhTime;
    return (w->inputMethodHints() & numeric) != 0;
}

Qt::Key KeyOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return Qt::Key(Qt::Key_0 + (c.unicode() - u'0'));
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
        return Qt::Key(c.toUpper().unicode());  // Qt's keys of printable ASCII are their upper-case codes
    return Qt::Key_unknown;
}

// Separators of a typed date (after ToHalfWidthNumber): what the input
// method gives between the parts, the kanji of a converted date and Mozc's
// middle dot (U+30FB, half-width U+FF65) included.
bool IsDateSeparator(QChar c) { return QStringLiteral("/-. :,年月日\u30FB\uFF65").contains(c); }

bool IsTimeBox(QWidget* w)
{
    if (qobject_cast<QTimeEdit*>(SpinBoxOf(w)))
        return true;
    return !qobject_cast<QDateTimeEdit*>(SpinBoxOf(w)) && (w->inputMethodHints() & Qt::ImhTime);
}

class NumberTypingWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (busy_ || (event->type() != QEvent::InputMethod && event->type() != QEvent::KeyPress))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!TakesNumbers(widget))
            return false;
        if (event->type() == QEvent::KeyPress)
            return RetypeKey(widget, static_cast<QKeyEvent*>(event));
        return RetypeCommit(widget, static_cast<QInputMethodEvent*>(event));
    }

private:
    // A key that carries a full-width character (some input methods send
    // committed characters as keys) arrives as its half-width key.
    bool RetypeKey(QWidget* to, QKeyEvent* key)
    {
        const QString half = ToHalfWidthNumber(key->text());
        if (key->text().isEmpty() || half == key->text())
            return false;
        const Qt::Key code = half.size() == 1 ? KeyOf(half.at(0)) : Qt::Key_unknown;
        QKeyEvent retyped(key->type(), code, key->modifiers(), half, key->isAutoRepeat(), key->count());
        Send(to, &retyped);
        return true;
    }

    bool RetypeCommit(QWidget* to, QInputMethodEvent* im)
    {
        const QString commit = im->commitString();
        if (commit.isEmpty())
            return false;
        auto* dateBox = qobject_cast<QDateTimeEdit*>(SpinBoxOf(to));
        if (dateBox && qobject_cast<QTimeEdit*>(dateBox))
            dateBox = nullptr;
        const QString half = dateBox ? ToTypedDateText(commit)
                                     : (IsTimeBox(to) ? ToTypedTimeText(commit) : ToHalfWidthNumber(commit));
        if (!dateBox) {
            if (half != commit)
                im->setCommitString(half, im->replacementStart(), im->replacementLength());
            return false;
        }
        // A date box reads the text its own way: the composition ends with
        // nothing committed, and the text is then taken whole or as keys.
        im->setCommitString(QString(), im->replacementStart(), im->replacementLength());
        QPointer<QDateTimeEdit> box(dateBox);
        Send(to, im);
        if (!box || TakeTypedDate(box, half))
            return true;
        AcceptTypedDates(box);
        for (const QChar c : half) {
            if (!box)
                break;
            QKeyEvent press(QEvent::KeyPress, KeyOf(c), Qt::NoModifier, QString(c));
            Send(box, &press);
            QKeyEvent release(QEvent::KeyRelease, KeyOf(c), Qt::NoModifier, QString(c));
            Send(box, &release);
        }
        return true;
    }

    void Send(QObject* to, QEvent* event)
    {
        const bool was = busy_;
        busy_ = true;
        QCoreApplication::sendEvent(to, event);
        busy_ = was;
    }

    bool busy_ = false;
};

}  // namespace

QString BadTypedDateMessage() { return u"日付に誤りがあります。年月日を数字で入力してください。"_s; }

QString ToTypedDateText(const QString& typed)
{
    QString text = ToHalfWidthNumber(typed);
    for (QChar& c : text)
        if (IsDateSeparator(c))
            c = QLatin1Char('/');
    // A blank after a kanji or beside a mark ("2026年 12月") is one separator.
    QString out;
    for (const QChar c : std::as_const(text))
        if (!(c == QLatin1Char('/') && out.endsWith(QLatin1Char('/'))))
            out += c;
    return out;
}

QString ToTypedTimeText(const QString& typed)
{
    QString text = ToHalfWidthNumber(typed).trimmed();
    if (text.endsWith(u"分"_s))
        text.chop(1);
    if (text.endsWith(u"時"_s))
        text = text.left(text.size() - 1) + u":00"_s;
    text.replace(u"時"_s, u":"_s);
    return text;
}

bool TakeTypedDate(QDateTimeEdit* box, const QString& typed)
{
    if (!box)
        return false;
    const QString text = ToTypedDateText(typed.trimmed());
    if (text.isEmpty())
        return false;
    const QDateTimeEdit::Sections sections = box->displayedSections();
    const bool hasDay = sections.testFlag(QDateTimeEdit::DaySection);
    if (!sections.testFlag(QDateTimeEdit::YearSection) || !sections.testFlag(QDateTimeEdit::MonthSection))
        return false;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isDigit() && c != u'/'; })) {
        TellBadTypedDate(box);
        return true;
    }
    // Year, month and day: as one run of digits (20261218, or 202612 for a
    // box of months) or as separated parts (2026/12/18, 2026年12月).
    const int parts = hasDay ? 3 : 2;
    const int width = hasDay ? 8 : 6;
    const QStringList runs = text.split(u'/', Qt::SkipEmptyParts);
    const qsizetype digits = runs.join(QString()).size();
    const bool whole = (runs.size() == 1 && runs.first().size() == width) || runs.size() == parts;
    if (!whole) {
        if (runs.size() > parts || digits > width) {
            TellBadTypedDate(box);
            return true;
        }
        return false;  // a part of a date: typed into the box key by key
    }
    const QDate date = ReadTypedDate(box, text, 0, box->date());
    if (!date.isValid()) {
        TellBadTypedDate(box);
        return true;
    }
    box->setDate(date);
    return true;
}

void AcceptFullWidthNumbersEverywhere(QCoreApplication* app)
{
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new NumberTypingWatcher(app);
    watcher->setObjectName(QString::fromLatin1(kWatcherName));
    app->installEventFilter(watcher);
}

}  // namespace divez
