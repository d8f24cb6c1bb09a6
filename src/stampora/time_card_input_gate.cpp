/*
 * Holds back the user's input during a wait and delivers it afterwards in the order it came. The
 * event filter sorts what arrives: a press on a stamp button is dropped and only noted by name,
 * while other input is cloned into a queue. Masks and key lists remember how each press was
 * treated, so that its release is treated alike; a release matching neither belongs to a press
 * from before the wait. HandOn later empties the queue, reporting the noted presses and sending
 * the clones, and a stamp clicked that way can ask for the moment it was really let go.
 */
#include "stampora/time_card_input_gate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace divez {

TimeCardInputGate::TimeCardInputGate(QWidget* window, std::vector<Stamp> stamps, std::function<QDateTime()> now)
    : QObject(window), window_(window), stamps_(std::move(stamps)), now_(std::move(now))
{
}

TimeCardInputGate::~TimeCardInputGate() = default;

QWidget* TimeCardInputGate::MouseTarget(QObject* watched, const QPointF& position) const
{
    // Delivered to a widget: that one. Delivered to a window, as the window
    // system does: the child under the pointer.
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched);
    if (!watched->isWindowType())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != watched)
            continue;
        QWidget* child = top->childAt(position.toPoint());
        // Over the window's bare surface childAt finds nothing, and the window itself is the
        // target.
        return child ? child : top;
    }
    return nullptr;
}

// Keys delivered to a window go on to the focus widget, which may be null; StampOf then finds no
// stamp.
QWidget* TimeCardInputGate::KeyTarget(QObject* watched) const
{
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched);
    return QApplication::focusWidget();
}

// Climbs the parents, so a press on something inside a stamp button counts as the button's. A
// disabled button doesn't match, and input on it is held like any other.
const TimeCardInputGate::Stamp* TimeCardInputGate::StampOf(const QWidget* widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        for (const Stamp& stamp : stamps_)
            if (stamp.button == widget && stamp.button->isEnabled())
                return &stamp;
    }
    return nullptr;
}

void TimeCardInputGate::Keep(QObject* watched, const QEvent* event, bool begunBefore, QAbstractButton* clicked)
{
    Held held;
    held.receiver = watched;
    // Qt's event lives only for its delivery, so the queue needs a copy of its own.
    held.event.reset(event->clone());
    held.begunBefore = begunBefore;
    held.clicked = clicked;
    if (clicked)
        held.moment = now_ ? now_() : QDateTime::currentDateTime();
    held_.push_back(std::move(held));
}

void TimeCardInputGate::NoteLatePress(const Stamp& stamp)
{
    // Told once, however often it was pressed.
    const bool noted = std::any_of(held_.begin(), held_.end(),
                                   [&stamp](const Held& h) { return h.latePress == stamp.name; });
    if (noted)
        return;
    Held held;
    held.latePress = stamp.name;
    held_.push_back(std::move(held));
}

// True swallows the event, false lets it through. Most kinds are held only when spontaneous, that
// is, from the window system; sendEvent clears that mark, so what HandOn sends of these kinds is
// not caught again.
bool TimeCardInputGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!event->spontaneous())
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const Stamp* stamp =
            mouse->button() == Qt::LeftButton ? StampOf(MouseTarget(watched, mouse->position())) : nullptr;
        if (stamp) {
            // Remembered so that the release goes the same way: a left press on a stamp sets the
            // left bit, and its release clears the bit and is not queued. Otherwise the button
            // would get a release without a press.
            droppedButtons_ |= mouse->button();
            NoteLatePress(*stamp);
        } else {
            keptButtons_ |= mouse->button();
            Keep(watched, event);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!event->spontaneous())
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (droppedButtons_ & mouse->button()) {
            droppedButtons_ &= ~mouse->button();
        } else if (keptButtons_ & mouse->button()) {
            keptButtons_ &= ~mouse->button();
            Keep(watched, event);
        } else {
            // Pressed before the wait: the click is completed after it, at
            // the moment it was let go.
            const Stamp* stamp = StampOf(MouseTarget(watched, mouse->position()));
            Keep(watched, event, true, stamp ? stamp->button : nullptr);
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!event->spontaneous())
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            return false;  // the pointer merely passing
        // A drag with a dropped button vanishes with its press. With both masks empty, a move with
        // the left button down is held as begun before the wait.
        if (!(mouse->buttons() & droppedButtons_))
            Keep(watched, event, !(mouse->buttons() & keptButtons_));
        return true;
    }
    case QEvent::KeyPress: {
        if (!event->spontaneous())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Stamp* stamp = nullptr;
        if (!key->isAutoRepeat()) {
            const Stamp* target = StampOf(KeyTarget(watched));
            if (target && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                stamp = target;
            // Its access key, should it come as a key (a window not active).
            for (const Stamp& s : stamps_)
                if (!stamp && s.button->isVisible() && s.button->isEnabled() &&
                    !s.button->shortcut().isEmpty() && QKeySequence(key->keyCombination()) == s.button->shortcut())
                    stamp = &s;
        }
        if (stamp) {
            droppedKeys_.push_back(key->key());
            NoteLatePress(*stamp);
        } else {
            // Repeats are queued without an entry here, so that one entry stands for one press and
            // its one release.
            if (!key->isAutoRepeat())
                keptKeys_.push_back(key->key());
            Keep(watched, event);
        }
        return true;
    }
    case QEvent::KeyRelease: {
        if (!event->spontaneous())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Some platforms send releases while a key is merely repeating. These must not use up the
        // entry of a key that is still down.
        if (key->isAutoRepeat()) {
            Keep(watched, event);
            return true;
        }
        if (const auto dropped = std::find(droppedKeys_.begin(), droppedKeys_.end(), key->key());
            dropped != droppedKeys_.end()) {
            droppedKeys_.erase(dropped);
        } else if (const auto kept = std::find(keptKeys_.begin(), keptKeys_.end(), key->key());
                   kept != keptKeys_.end()) {
            keptKeys_.erase(kept);
            Keep(watched, event);
        } else {
            // Pressed before the wait (Space on a button clicks as it is let go).
            const Stamp* stamp = key->key() == Qt::Key_Space ? StampOf(KeyTarget(watched)) : nullptr;
            Keep(watched, event, true, stamp ? stamp->button : nullptr);
        }
        return true;
    }
    // Qt sends shortcut events itself, so they are not spontaneous and that test would miss them.
    case QEvent::Shortcut: {
        // An access key the shortcut map matched: a stamp's is its press.
        const Stamp* stamp = watched->isWidgetType() ? StampOf(static_cast<QWidget*>(watched)) : nullptr;
        if (stamp)
            NoteLatePress(*stamp);
        else
            Keep(watched, event);
        return true;
    }
    case QEvent::InputMethod:
        // An input method's text comes as a plain event of the program's.
        Keep(watched, event);
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
        if (!event->spontaneous())
            return false;
        Keep(watched, event);
        return true;
    case QEvent::Close: {
        // The window manager's close (its button, Alt+F4): asked again once
        // the wait is over, when nothing is under way any more.
        if (!event->spontaneous() || !window_ || (watched != window_ && watched != window_->windowHandle()))
            return false;
        // Ignoring the event refuses the close for now; a close event is accepted by default.
        event->ignore();
        const bool asked = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.close; });
        if (!asked) {
            Held held;
            held.close = true;
            held_.push_back(std::move(held));
        }
        return true;
    }
    default:
        return false;
    }
}

// Forgets the pairings but keeps the queue. A button still down at this point counts in the next
// wait as pressed before it.
void TimeCardInputGate::WaitEnded()
{
    droppedButtons_ = Qt::NoButton;
    keptButtons_ = Qt::NoButton;
    droppedKeys_.clear();
    keptKeys_.clear();
}

void TimeCardInputGate::HandOn(const std::function<bool()>& waiting,
                               const std::function<void(const QString& stamp)>& tellLatePress)
{
    // Asked before each item, since delivering one may start a new wait; the rest then stays
    // queued in order.
    while (!held_.empty() && !waiting()) {
        // Taken out of the queue first, because the delivery may itself add or remove items.
        Held item = std::move(held_.front());
        held_.pop_front();
        if (!item.latePress.isEmpty()) {
            tellLatePress(item.latePress);
        } else if (item.close) {
            if (window_)
                window_->close();
        } else if (const Stamp* stamp = StampPressedBy(item)) {
            // Enter typed during the wait in the box the focus was leaving
            // goes to the button it has reached since: that press too was
            // given during the wait.
            tellLatePress(stamp->name);
        } else if (item.receiver && item.event) {
            // Set only around the synchronous send, so the button's click handler can call
            // MomentOfHandedOnClick while any later click gets nothing from it.
            handingOn_ = item.clicked;
            handingOnMoment_ = item.moment;
            QCoreApplication::sendEvent(item.receiver, item.event.get());
            handingOn_ = nullptr;
        }
    }
}

const TimeCardInputGate::Stamp* TimeCardInputGate::StampPressedBy(const Held& item) const
{
    if (item.begunBefore || !item.receiver || !item.event || item.event->type() != QEvent::KeyPress)
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(item.event.get());
    if (key->isAutoRepeat() ||
        (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return nullptr;
    // Looked up now rather than when the key was held: for a key delivered to a window this is the
    // widget that has the focus at this moment.
    return StampOf(KeyTarget(item.receiver));
}

// Discards what was begun during the wait and tells whether there was anything. Releases of
// earlier presses stay, as the widget that got the press would otherwise remain pressed; a
// requested close stays too.
bool TimeCardInputGate::DropGivenInput()
{
    const auto given = [](const Held& h) { return !h.begunBefore && !h.close; };
    const bool any = std::any_of(held_.begin(), held_.end(), given);
    held_.erase(std::remove_if(held_.begin(), held_.end(), given), held_.end());
    return any;
}

void TimeCardInputGate::ForgetLatePress(const QString& stamp)
{
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&stamp](const Held& h) { return h.latePress == stamp; }),
                held_.end());
}

// A button let go at 8:59:58 and handed on at 9:00:03 yields 8:59:58. Outside that delivery, or
// for another button, there is no value.
std::optional<QDateTime> TimeCardInputGate::MomentOfHandedOnClick(const QAbstractButton* button) const
{
    if (handingOn_ && handingOn_ == button)
        return handingOnMoment_;
    return std::nullopt;
}

}  // namespace divez
