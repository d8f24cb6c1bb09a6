#include "ui/held_file_wait.h"

#include "data/database.h"
#include "data/server_answer_look.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

#include <sqlite3.h>

namespace divez {
namespace {

// Shorter waits pass unseen: a time card's stamp holds the file for a few
// milliseconds.
constexpr int kBoxAfterMs = 300;
constexpr int kLookEveryMs = 100;
// While the wait runs, what the window's timers read on its connection waits
// no longer than this for the file: the window goes on turning, and such a
// read that meets the file still held fails and is told as any.
constexpr int kTimersWaitMs = 50;
// A server connection that had an answer this recently is taken to answer
// still: the actions of one moment (a click's press and release, a box left
// by it, a few keys) ask at most once.
constexpr int kFreshAnswerMs = 1000;

HeldFileWait* g_ofProgram = nullptr;

sqlite3* FileHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || OnServer(db))
        return nullptr;
    return NativeHandle(db);
}

// The widget an event that may start an action reaches: the widget itself,
// or the one an action's shortcut belongs to.
QWidget* ActingWidget(QObject* watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched);
    if (auto* action = qobject_cast<QAction*>(watched))
        return qobject_cast<QWidget*>(action->parent());
    return nullptr;
}

// The box that says what a wait waits for, with 中止.
void SetUpWaitBox(QProgressDialog& box, const QString& text)
{
    box.setWindowTitle(QStringLiteral("Information"));
    box.setLabelText(text);
    box.setCancelButtonText(QStringLiteral("中止"));
    box.setRange(0, 0);
    box.setMinimumDuration(0);
    box.setAutoClose(false);
    box.setAutoReset(false);
    // Only the box takes input while it stands: nothing else starts meanwhile.
    box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

bool WorkplaceFileRefusesReads(const QSqlDatabase& db)
{
    sqlite3* handle = FileHandle(db);
    if (!handle)
        return false;
    // A read of the schema's first page takes the shared lock every read
    // needs: refused at once while another program holds the file.
    const int waitMs = BusyTimeoutOf(handle, BusyBudgetMs());
    sqlite3_busy_timeout(handle, 0);
    const int rc = sqlite3_exec(handle, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(handle, waitMs);
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

QString HeldFileWaitText()
{
    return QStringLiteral("他のプログラムがこのファイルを使用中です。使用が終わるのを待っています…");
}

QString HeldFileStoppedText()
{
    return QStringLiteral(
        "待つのを中止しました。他のプログラムがこのファイルを使用中のため、この操作は行っていません"
        "（何も変更していません）。\nしばらく待ってから、もう一度実行してください。");
}

QString ServerAnswerWaitText()
{
    return QStringLiteral("データベースサーバーの応答を待っています…");
}

QString ServerActionNotDoneText(const QString& cause, bool stopped)
{
    return (stopped ? QStringLiteral("待つのを中止しました。") : QString()) +
           QStringLiteral("データベースサーバーから応答がないため、この操作は行っていません（何も変更していません）。\n") +
           cause;
}

HeldFileWait::HeldFileWait(QWidget* window) : QObject(window), window_(window)
{
    look_.setInterval(kLookEveryMs);
    connect(&look_, &QTimer::timeout, this, &HeldFileWait::LookAgain);
    if (!g_ofProgram)
        g_ofProgram = this;
}

HeldFileWait::~HeldFileWait()
{
    if (actions_)
        SetServerWriteWait({});
    if (g_ofProgram == this)
        g_ofProgram = nullptr;
}

HeldFileWait* HeldFileWait::OfProgram() { return g_ofProgram; }

HeldFileWait::Outcome HeldFileWait::Wait(const QSqlDatabase& db)
{
    if (db.isValid() && OnServer(db))
        return waiting_ ? Outcome::Free : WaitForServer(db, kFreshAnswerMs);
    if (refusing_ || waiting_ || !WorkplaceFileRefusesReads(db))
        return Outcome::Free;
    waiting_ = true;
    sqlite3* handle = FileHandle(db);
    const int usualMs = BusyTimeoutOf(handle, BusyBudgetMs());
    if (handle)
        sqlite3_busy_timeout(handle, kTimersWaitMs);
    const int budgetMs = BusyBudgetMs();
    QElapsedTimer waited;
    waited.start();
    // Over the screen that asked, when a screen asked: a box under it would
    // take no click.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
    QProgressDialog box(over);
    SetUpWaitBox(box, HeldFileWaitText());
    box.hide();
    bool free = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kLookEveryMs / 2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!WorkplaceFileRefusesReads(db)) {
            free = true;
            loop.quit();
        } else if (waited.elapsed() >= budgetMs) {
            loop.quit();
        } else if (waited.elapsed() >= kBoxAfterMs && !box.isVisible()) {
            // From now on the user may stop the wait: the box takes the input.
            box.show();
            loop.quit();
        }
    });
    QObject::connect(&box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    poll.start();
    // Until the box shows, clicks and keys wait their turn.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!free && box.isVisible() && !box.wasCanceled() && waited.elapsed() < budgetMs)
        loop.exec();
    poll.stop();
    const bool stopped = box.wasCanceled();
    box.hide();
    waiting_ = false;
    if (handle && FileHandle(db) == handle)
        sqlite3_busy_timeout(handle, usualMs);
    if (free)
        return Outcome::Free;
    StartRefusing(db);
    return stopped ? Outcome::Stopped : Outcome::Passed;
}

HeldFileWait::ServerLook HeldFileWait::LookForServer(const QSqlDatabase& db)
{
    waiting_ = true;
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    // Made only once the wait is noticeable: an answering server costs the
    // action its round trip and nothing more.
    // (Under the screen that asked: a screen closed meanwhile takes it along.)
    QPointer<QProgressDialog> box;
    QTimer showBox;
    showBox.setSingleShot(true);
    QObject::connect(&showBox, &QTimer::timeout, &loop, [&] {
        QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
        box = new QProgressDialog(over);
        SetUpWaitBox(*box, ServerAnswerWaitText());
        QObject::connect(box.data(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        box->show();
        loop.quit();
    });
    // Made after the loop, so gone before it: an end reported later reaches
    // nothing.
    const ServerAnswerLook look(db, &loop, [&loop] { loop.quit(); });
    if (!look.Ended()) {
        showBox.start(kBoxAfterMs);
        // Until the box shows, clicks and keys wait their turn.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!look.Ended() && box && !box->wasCanceled())
            loop.exec();
    }
    showBox.stop();
    ServerLook seen;
    // A server that refused the look at once (down, not reachable) holds
    // nothing up: the action goes on, and its own statements fail at once
    // with their cause, as the screens tell it.
    seen.goOn = look.Ended() && (look.Refusal().isEmpty() || !look.Silent());
    seen.stopped = !look.Ended() && box && box->wasCanceled();
    seen.waitedMs = waited.elapsed();
    delete box.data();
    if (seen.goOn) {
        if (look.Refusal().isEmpty())
            serverAnswered_.start();
        serverSilent_.invalidate();
        // A connection an outage left closed, or one cut for silence, is
        // renewed before the action uses it.
        EnsureConnected(db).Ignore();
        waiting_ = false;
        return seen;
    }
    serverAnswered_.invalidate();
    seen.cause = seen.stopped ? StorageCauseText(StorageCause::ServerSilent, ServerPlaceOf(db),
                                                 QString::number(std::max<qint64>(1, seen.waitedMs / 1000)))
                              : look.Refusal();
    // What the action would send next on the window's connection fails at
    // once instead of waiting as long again; so does a write meanwhile.
    CutUnansweredServerConnection(db, seen.waitedMs);
    silentCause_ = seen.cause;
    serverSilent_.start();
    waiting_ = false;
    return seen;
}

HeldFileWait::Outcome HeldFileWait::WaitForServer(const QSqlDatabase& db, int freshMs)
{
    // Inside a transaction the statements belong to it: nothing to renew,
    // and its own exchanges are under the answer watch.
    if (InTransaction(db))
        return Outcome::Free;
    if (db.isOpen() && (ServerAnsweredWithin(db, freshMs) ||
                        (serverAnswered_.isValid() && serverAnswered_.elapsed() < freshMs)))
        return Outcome::Free;
    const ServerLook seen = LookForServer(db);
    if (seen.goOn)
        return Outcome::Free;
    waiting_ = true;
    Caution(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_,
            ServerActionNotDoneText(seen.cause, seen.stopped));
    // A box left as the message took the focus has been refused at once; so
    // is one left a moment after it closed.
    serverSilent_.start();
    waiting_ = false;
    return seen.stopped ? Outcome::Stopped : Outcome::Unanswered;
}

QString HeldFileWait::WaitBeforeWrite(const QSqlDatabase& db)
{
    // The server found silent a moment ago (its message may stand still),
    // and no answer since: the write is refused at once rather than asked
    // about again.
    if (serverSilent_.isValid() && serverSilent_.elapsed() < kFreshAnswerMs && !silentCause_.isEmpty() &&
        !ServerAnsweredWithin(db, int(serverSilent_.elapsed())))
        return silentCause_;
    // Asked a moment ago, for the action this write belongs to.
    if (waiting_ || (serverAnswered_.isValid() && serverAnswered_.elapsed() < kFreshBeforeWriteMs))
        return {};
    const ServerLook seen = LookForServer(db);
    if (seen.goOn)
        return {};
    return seen.stopped ? QStringLiteral("待つのを中止しました。") + seen.cause : seen.cause;
}

bool HeldFileWait::WaitBeforeOpening(const QSqlDatabase& db)
{
    const Outcome outcome = Wait(db);
    return outcome == Outcome::Free || outcome == Outcome::Passed;
}

void HeldFileWait::WatchActions(std::function<QSqlDatabase()> connection)
{
    const bool first = !actions_;
    actions_ = std::move(connection);
    if (first && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    if (first)
        SetServerWriteWait([self = QPointer<HeldFileWait>(this)](const QSqlDatabase& db) {
            return self ? self->WaitBeforeWrite(db) : QString();
        });
}

bool HeldFileWait::StartsAnAction(QObject* watched, QEvent* event) const
{
    switch (event->type()) {
    // The press too: it moves the focus, and a box left may store or read.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        // A modifier alone starts nothing: the key pressed with it may.
        if (k == Qt::Key_Alt || k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Meta ||
            k == Qt::Key_AltGr)
            return false;
        // Typing a text reads nothing; what leaves a box, presses a button or
        // chooses a command may.
        const bool command = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Tab ||
                             k == Qt::Key_Backtab || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                             (k >= Qt::Key_F1 && k <= Qt::Key_F35) ||
                             (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (!command)
            return false;
        break;
    }
    case QEvent::Shortcut:
        break;
    case QEvent::FocusOut: {
        // A box left by a click or a key may store or read what it holds:
        // the focus moves before the click itself arrives.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason)
            return false;
        break;
    }
    default:
        return false;
    }
    QWidget* widget = ActingWidget(watched);
    if (!widget)
        return false;
    // The main window and the screens and boxes over it: another program's
    // window in the same process (a test's time card) is not held up.
    for (QWidget* w = widget->window(); w;) {
        if (w == window_)
            return true;
        QWidget* parent = w->parentWidget();
        w = parent ? parent->window() : nullptr;
    }
    return false;
}

bool HeldFileWait::eventFilter(QObject* watched, QEvent* event)
{
    if (waiting_ || delivering_ || !actions_)
        return false;
    // The rest of a click whose action was refused and told.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (swallowRelease_ && event->type() == QEvent::MouseButtonRelease && StartsAnAction(watched, event)) {
        swallowRelease_ = false;
        event->accept();
        return true;
    }
    if (swallowPress_ && press && StartsAnAction(watched, event)) {
        swallowPress_ = false;
        swallowRelease_ = true;
        event->accept();
        return true;
    }
    if (press)
        swallowRelease_ = false;
    // The same keystroke met again (its shortcut, then the key itself),
    // until the key is let go.
    if (swallowKeys_ && event->type() == QEvent::KeyRelease)
        swallowKeys_ = false;
    if (swallowKeys_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut) &&
        StartsAnAction(watched, event)) {
        event->accept();
        return true;
    }
    if (clickStopped_ && event->type() == QEvent::MouseButtonPress && StartsAnAction(watched, event)) {
        clickStopped_ = false;
        event->accept();
        Inform(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_, HeldFileStoppedText());
        return true;
    }
    if (refusing_ || !StartsAnAction(watched, event))
        return false;
    const QSqlDatabase db = actions_();
    if (db.isValid() && OnServer(db)) {
        const QPointer<QObject> receiver(watched);
        // An answer of the last second is fresh enough for an action that
        // only reads: the data layer's writes ask again themselves unless an
        // answer came a moment ago (WaitBeforeServerWrite). A box left is
        // asked about as a write is: what it stores on leaving may be written
        // by a store of its own.
        const int freshMs = event->type() == QEvent::FocusOut ? kFreshBeforeWriteMs : kFreshAnswerMs;
        const Outcome outcome = waiting_ ? Outcome::Free : WaitForServer(db, freshMs);
        if (outcome == Outcome::Free || outcome == Outcome::Passed)
            return false;
        if (!receiver) {
            event->accept();
            return true;
        }
        // The focus has moved already; the click that moved it, next in
        // line, is not carried out.
        if (event->type() == QEvent::FocusOut) {
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                swallowPress_ = true;
                QTimer::singleShot(0, this, [this] { swallowPress_ = false; });
            }
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            swallowRelease_ = true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut)
            swallowKeys_ = true;
        event->accept();
        return true;
    }
    if (!WorkplaceFileRefusesReads(db))
        return false;
    const QPointer<QObject> receiver(watched);
    const Outcome outcome = Wait(db);
    if (!receiver) {
        event->accept();
        return true;
    }
    // The focus has moved already: the box left goes on, its reads refusing
    // at once, and tells what it could not do itself. The click that moved
    // it, next in line, is what the user stopped.
    if (outcome == Outcome::Stopped && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        clickStopped_ = true;
        QTimer::singleShot(0, this, [this] { clickStopped_ = false; });
    }
    if (outcome != Outcome::Stopped || event->type() == QEvent::FocusOut)
        return false;
    // The click is let go off the button, so nothing stays pressed.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        const auto* release = static_cast<QMouseEvent*>(event);
        const QPointF away(-100000.0, -100000.0);
        QMouseEvent elsewhere(QEvent::MouseButtonRelease, away, static_cast<QWidget*>(watched)->mapToGlobal(away),
                              release->button(), release->buttons(), release->modifiers());
        delivering_ = true;
        QCoreApplication::sendEvent(watched, &elsewhere);
        delivering_ = false;
    }
    event->accept();
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
    Inform(over, HeldFileStoppedText());
    return true;
}

void HeldFileWait::StartRefusing(const QSqlDatabase& db)
{
    sqlite3* handle = FileHandle(db);
    if (!handle)
        return;
    connection_ = db.connectionName();
    refusing_ = true;
    sqlite3_busy_timeout(handle, 0);
    look_.start();
}

void HeldFileWait::LookAgain()
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    sqlite3* handle = FileHandle(db);
    if (handle && WorkplaceFileRefusesReads(db))
        return;
    look_.stop();
    refusing_ = false;
    // A connection opened anew meanwhile came with its own wait.
    if (handle)
        sqlite3_busy_timeout(handle, BusyBudgetMs());
}

}  // namespace divez
