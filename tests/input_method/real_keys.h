#pragma once
// Keys and clicks made through the X server (XTest), so that they reach the
// program as a user's do: through the window manager, Qt's xcb platform and
// ibus with Mozc. Each one returns once the input method has answered
// everything sent so far (see Settle), so what a case reads afterwards is
// what the user would see; false when it never answered.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace divez::test {

// What the input method handed the program, and where the focus went, in
// order: the trail a failing case prints.
class InputMethodTrail : public QObject {
public:
    struct Commit {
        QString receiver;
        QString text;
    };

    static InputMethodTrail& Instance();

    // Forgets what was seen; from now on the trail sees each event before
    // any filter the program installed sees it (or takes it away).
    void Clear();
    // A step of the case, written into the trail between the events.
    void Note(const QString& step);
    QString Text() const { return lines_.join(QLatin1Char('\n')); }
    const QList<Commit>& Commits() const { return commits_; }
    // The preedit the focused box showed last (empty after a commit).
    QString LastPreedit() const { return lastPreedit_; }
    int SettleAnswers() const { return settled_; }
    // Button releases the program's windows have been handed so far.
    int ClicksArrived() const { return released_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputMethodTrail();

    QStringList lines_;
    QList<Commit> commits_;
    QString lastPreedit_;
    int settled_ = 0;
    int released_ = 0;
};

// A readable name of a widget for the trail: its object name, else its
// class, with the named widget it lies in.
QString TrailName(const QObject* object);

namespace real {

// Waits until the input method has answered every key and click sent
// before: a key no one uses (Pause) goes the whole way through ibus, and
// Qt hands it back only after everything ibus sent before it.
bool Settle();
// Types ASCII text key by key (with Shift where the key needs it).
bool Type(const QString& text);
// Presses one key by its X name ("Return", "Tab", "End", "Escape", "F4",
// "a"), with Control, Alt or Shift held as `modifiers` says. Without
// `settle` it returns at once (a key that closes the window, after which the
// window manager first has to give another window the keyboard).
bool Key(const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool settle = true);
// Moves the pointer onto `widget` (its middle, or `at`) and clicks (twice
// for a double click) with the left button. Returns once the program has
// been handed the click: the window manager holds a click on a window back
// until it has looked at it, while keys sent after it pass (so Settle alone
// can answer before the click arrives).
bool Click(QWidget* widget, QPoint at = QPoint(-1, -1), bool twice = false);
// Clicks the close button the window manager draws on `window`'s title bar
// (at its right end).
bool ClickTitleBarClose(QWidget* window);
// Clicks a grid's cell in its middle, the row scrolled into sight first.
bool ClickCell(QAbstractItemView* grid, const QModelIndex& cell, bool twice = false);
// After a gesture that left a composition of `composing` open: waits until
// the trail holds `times` commits of that text (Qt's own as the focus left,
// and the one ibus sends once more afterwards), at most `ms`. Gives whether
// they came; the trail says so when they did not.
bool AwaitLateCommit(const QString& composing, int times, int ms = 3000);
// Waits until the input method composes what is typed: a box of its own is
// focused and given a key until Mozc shows it as hiragana (the engine starts
// its converter on its first key, and a key it met before it was on came
// through as itself), then confirmed and closed. Empty once it composes,
// else what it did instead, at most `ms` later.
QString AwaitInputMethodReady(int ms);

}  // namespace real

}  // namespace divez::test
