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

// Separators of a typed date: what the input method gives between the
// parts, the kanji of a converted date included.
bool IsDateSeparator(QChar c) { return QStringLiteral("/-. :,年月日").contains(c); }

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
        const QString half = ToHalfWidthNumber(commit);
        auto* dateBox = qobject_cast<QDateTimeEdit*>(SpinBoxOf(to));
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

bool TakeTypedDate(QDateTimeEdit* box, const QString& typed)
{
    const QString text = ToHalfWidthNumber(typed).trimmed();
    if (!box || text.isEmpty())
        return false;
    const QDateTimeEdit::Sections sections = box->displayedSections();
    const bool hasDay = sections.testFlag(QDateTimeEdit::DaySection);
    const bool hasMonth = sections.testFlag(QDateTimeEdit::MonthSection);
    const bool hasYear = sections.testFlag(QDateTimeEdit::YearSection);
    if (!hasYear || !hasMonth)
        return false;

    QStringList runs;
    QString run;
    bool readable = true;
    for (const QChar c : text) {
        if (c.isDigit()) {
            run += c;
        } else if (IsDateSeparator(c)) {
            if (!run.isEmpty())
                runs << run;
            run.clear();
        } else {
            readable = false;
        }
    }
    if (!run.isEmpty())
        runs << run;

    const auto refuse = [box] {
        // Told once the input method's event has returned, and once: shown
        // inside it, the message takes the focus while the input method
        // still holds the composition, which it then commits again into the
        // box, refused again, deeper and deeper until the program falls.
        // What is committed while the message is pending or open keeps the
        // old date too.
        static bool telling = false;
        if (!telling) {
            telling = true;
            QTimer::singleShot(0, qApp, [guarded = QPointer<QDateTimeEdit>(box)] {
                if (guarded) {
                    Inform(guarded->window(), BadTypedDateMessage());
                    if (guarded) {
                        guarded->setFocus();
                        guarded->selectAll();
                    }
                }
                telling = false;
            });
        }
        return true;
    };
    if (!readable)
        return refuse();

    // Year, month and day: as one run of digits (20261218, or 202612 for a
    // box of months) or as separated parts (2026/12/18, 2026年12月).
    int year = 0, month = 0, day = hasDay ? 0 : std::min(box->date().day(), 28);
    const int parts = hasDay ? 3 : 2;
    if (runs.size() == 1 && runs.first().size() == (hasDay ? 8 : 6)) {
        const QString& r = runs.first();
        year = r.left(4).toInt();
        month = r.mid(4, 2).toInt();
        if (hasDay)
            day = r.mid(6, 2).toInt();
    } else if (runs.size() == parts) {
        year = runs.at(0).toInt();
        if (runs.at(0).size() <= 2)
            year += 2000;
        month = runs.at(1).toInt();
        if (hasDay)
            day = runs.at(2).toInt();
    } else if (runs.size() > parts || runs.join(QString()).size() > (hasDay ? 8 : 6)) {
        return refuse();
    } else {
        return false;  // a part of a date: typed into the box key by key
    }
    if (!hasDay) {
        const QDate first(year, month, 1);
        if (first.isValid())
            day = std::min(box->date().day(), first.daysInMonth());
    }
    const QDate date(year, month, day);
    if (!date.isValid() || date < box->minimumDate() || date > box->maximumDate())
        return refuse();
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
