#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace divez {

// Whether another program holds the workplace file so that a read of it
// would wait now (a long write of another divez, a time card's backup).
// Looked at once, without waiting; false on a server or without a file.
bool WorkplaceFileRefusesReads(const QSqlDatabase& db);

// 「他のプログラムがこのファイルを使用中です。使用が終わるのを待っています…」
QString HeldFileWaitText();
// What the program says once the user stopped such a wait before an action.
QString HeldFileStoppedText();

// 「データベースサーバーの応答を待っています…」
QString ServerAnswerWaitText();
// What the program says when an action was not carried out because the
// server did not answer (`cause`, in the user's words) or the user stopped
// the wait for it.
QString ServerActionNotDoneText(const QString& cause, bool stopped);

// Stands before what the window's thread is about to do with a workplace
// file: while another program holds the file, every read would wait the
// whole busy wait on the window's thread, one after the other, the window
// frozen and saying nothing. The wait here is made once, the window painting
// (its timers fire, its frames are drawn; the user's input waits its turn),
// with a box that says what it waits for once the wait is noticeable and
// that can be stopped (中止). Should the file still be held when the busy
// wait has passed, or the user stopped the wait, the window's connection
// refuses at once instead of waiting, so each read says it could not read
// (and the screen shows it as not read); as soon as the file is free again
// the usual wait comes back.
//
// On a server there is no file to wait for, but a server that has stopped
// answering (hung, or a network cut that leaves the connection open) would
// hold the window's thread for the whole answer limit at the action's first
// statement. So before the action uses the window's connection, the server
// is asked beside the window whether it answers (one short statement on a
// connection of its own: ServerAnswerLook); a connection that had an answer
// a moment ago needs none. Meanwhile the window paints, with the same box
// and 中止 once the wait is noticeable. A server that does not answer within
// the limit, or a wait the user stopped, leaves the action undone and the
// user told why. A server that refuses at once (down, not reachable) holds
// nothing up: the action goes on and its statements tell their cause. One
// that answers has a connection an outage left closed renewed before the
// action (or the screen) uses it, so the first action after the server is
// back does not fail on it. A look that found the server silent cuts the
// window's connection, so what the action would still send on it (a box
// left as the focus moved) fails at once and is told by its screen.
//
// The look before an action is left out for a connection that answered in
// the last second: enough for an action that only reads. A write is asked
// about again right before it goes out, unless the server answered within a
// tenth of a second (SetServerWriteWait), and so is a box left by a click or
// Tab (its screen may store it by a statement of its own): a box left a
// while after the last answer, or a write after a question the user took a
// while over, then waits here with the same box and 中止 instead of holding
// the window, and a write the server would not answer fails with that
// cause, nothing sent.
//
// One lives with the main window. WatchActions() puts it before every
// action the user starts in that window and in every screen over it (a
// click, Enter, a space on a button, an access key, a box left by a click or
// Tab), so a screen's 更新, a step to another month or a calculation waits
// here, not in the file's busy handler.
class HeldFileWait : public QObject {
public:
    explicit HeldFileWait(QWidget* window);
    ~HeldFileWait() override;

    enum class Outcome {
        Free,     // the file is free (or was never held): go on
        Passed,   // still held after the busy wait: go on, the reads refuse at once
        Stopped,  // the user stopped the wait: do nothing
        Unanswered,  // the server did not answer (the user is told): do nothing
    };
    // Waits while the file is held, as described above.
    Outcome Wait(const QSqlDatabase& db);

    // For a screen about to open: true when it may open (the file free, or
    // the wait passed); false when the user stopped the wait or the server
    // did not answer.
    bool WaitBeforeOpening(const QSqlDatabase& db);

    // From now on, every user action in `window_` and in the windows over
    // it waits first while the file `connection()` names is held. An action
    // whose wait the user stopped is not carried out, and the program says
    // so.
    void WatchActions(std::function<QSqlDatabase()> connection);

    // Whether reads on the window's connection currently refuse at once.
    bool Refusing() const { return refusing_; }

    // The one living with the main window, for a screen that starts a read
    // by itself (a timer); null in programs without one.
    static HeldFileWait* OfProgram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ServerLook {
        bool goOn = false;    // the server answered, or refused at once
        bool stopped = false; // the user stopped the wait
        QString cause;        // unanswered: why, in the user's words
        qint64 waitedMs = 0;
    };
    // Asks the server beside the window, the window painting, the box with
    // 中止 once the wait is noticeable. Unanswered, the window's connection
    // is cut (CutUnansweredServerConnection).
    ServerLook LookForServer(const QSqlDatabase& db);
    // The look before an action, left out when the server answered within
    // `freshMs`.
    Outcome WaitForServer(const QSqlDatabase& db, int freshMs);
    // Before a write on the window's thread (SetServerWriteWait): empty when
    // it may go out, else the cause it fails with, told by its screen.
    QString WaitBeforeWrite(const QSqlDatabase& db);
    void StartRefusing(const QSqlDatabase& db);
    void LookAgain();
    bool StartsAnAction(QObject* watched, QEvent* event) const;

    QWidget* window_;
    QString connection_;  // by name: the window may close or renew it meanwhile
    std::function<QSqlDatabase()> actions_;
    QTimer look_;
    bool refusing_ = false;
    bool waiting_ = false;
    bool delivering_ = false;
    // The wait a box left by a click was stopped in: the click that moved
    // the focus is the action stopped, and is not carried out.
    bool clickStopped_ = false;
    // An action refused for a server that did not answer, told already: the
    // rest of the click (the press after a box was left, the release) is not
    // delivered either.
    bool swallowPress_ = false;
    bool swallowRelease_ = false;
    bool swallowKeys_ = false;
    // When a look found the server answering: the actions of the next moment
    // do not ask again.
    QElapsedTimer serverAnswered_;
    // When a look last found the server silent (or was stopped), and why:
    // a write of the next moment is refused at once.
    QElapsedTimer serverSilent_;
    QString silentCause_;
};

}  // namespace divez
