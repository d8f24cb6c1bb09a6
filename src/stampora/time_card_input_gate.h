#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QEvent;
class QWidget;

namespace divez {

// The time card's input while the window waits for the workplace, installed
// on the application only for such a wait (InputGateScope). It sees every
// click, key, wheel turn, input-method text and shortcut at the moment it is
// given. A press of a stamp button (a click, Enter or Space on it, its
// access key) is never handled after the wait as if given then: it is
// dropped and noted, to be told. The rest waits its turn as it always has
// (typing into the boxes loses nothing by coming a moment later) and is
// handed on in order once the wait is over. A button pressed before the wait
// and let go during it is a click begun before: its release is handed on
// with the moment it was let go. A close the window manager asked for
// meanwhile is asked again afterwards.
class TimeCardInputGate : public QObject {
public:
    struct Stamp {
        QAbstractButton* button = nullptr;
        QString name;  // 出勤, 退勤
    };
    TimeCardInputGate(QWidget* window, std::vector<Stamp> stamps, std::function<QDateTime()> now);
    ~TimeCardInputGate() override;

    // Whether anything waits to be handed on or told.
    bool Holds() const { return !held_.empty(); }
    // The last wait under way has ended: a key or button let go from now on
    // is no longer one pressed during it.
    void WaitEnded();
    // Hands on what was kept, oldest first, telling a dropped stamp press
    // through `tellLatePress` at its place; stops when a wait begins again
    // (what is left goes on after that one). `waiting` says whether one is
    // under way.
    void HandOn(const std::function<bool()>& waiting, const std::function<void(const QString& stamp)>& tellLatePress);
    // Drops what the user gave during the waits (a wait that failed and is
    // told as such: nothing typed meanwhile is taken); true when there was
    // any. Clicks begun before a wait are still handed on.
    bool DropGivenInput();
    // A press of `stamp` dropped during its own wait is the same wish as
    // the press that wait stored: nothing to tell.
    void ForgetLatePress(const QString& stamp);
    // While a click begun before a wait is handed on: the moment it was let
    // go, for the stamp it presses.
    std::optional<QDateTime> MomentOfHandedOnClick(const QAbstractButton* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;  // null: a note only
        QString latePress;              // a stamp press dropped
        bool close = false;             // the window's close asked
        bool begunBefore = false;       // the release of a press before the wait
        QPointer<QAbstractButton> clicked;
        QDateTime moment;
    };
    // The widget a mouse event at `position` of `watched` is for.
    QWidget* MouseTarget(QObject* watched, const QPointF& position) const;
    // The widget a key event to `watched` is for.
    QWidget* KeyTarget(QObject* watched) const;
    const Stamp* StampOf(const QWidget* widget) const;
    // The stamp a kept key would press if handed on now (Enter or Space
    // on a stamp button the focus has reached meanwhile).
    const Stamp* StampPressedBy(const Held& item) const;
    void Keep(QObject* watched, const QEvent* event, bool begunBefore = false, QAbstractButton* clicked = nullptr);
    void NoteLatePress(const Stamp& stamp);

    QPointer<QWidget> window_;
    std::vector<Stamp> stamps_;
    std::function<QDateTime()> now_;
    std::deque<Held> held_;
    // Pressed while the gate was in place: dropped (a stamp's press) or kept.
    Qt::MouseButtons droppedButtons_;
    Qt::MouseButtons keptButtons_;
    std::vector<int> droppedKeys_;
    std::vector<int> keptKeys_;
    // The click begun before a wait being handed on, and when it was let go.
    QPointer<QAbstractButton> handingOn_;
    QDateTime handingOnMoment_;
};

}  // namespace divez
