#include "ui/number_typing.h"

#include "core/shifts/time_cell.h"
#include "data/half_width.h"
#include "ui/typing_guards.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QTimeEdit>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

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

// A date box types its dates itself, keys and commits alike, as one run
// (ui/date_typing.h); a time box is typed here.
bool IsDateBox(QWidget* w)
{
    auto* box = qobject_cast<QDateTimeEdit*>(SpinBoxOf(w));
    return box && !qobject_cast<QTimeEdit*>(box);
}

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
        if (!TakesNumbers(widget) || IsDateBox(widget))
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
        const QString half = IsTimeBox(to) ? ToTypedTimeText(commit) : ToHalfWidthNumber(commit);
        if (half != commit)
            im->setCommitString(half, im->replacementStart(), im->replacementLength());
        return false;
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

QString ToTypedTimeText(const QString& typed) { return ToTypedTime(ToHalfWidthNumber(typed)); }

void AcceptFullWidthNumbersEverywhere(QCoreApplication* app)
{
    GuardTypingEverywhere(app);
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new NumberTypingWatcher(app);
    watcher->setObjectName(QString::fromLatin1(kWatcherName));
    app->installEventFilter(watcher);
}

}  // namespace divez
