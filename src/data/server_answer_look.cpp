/*
 * Finds out on a detached thread whether a PostgreSQL server answers, so the caller never waits
 * for the network. The constructor looks up the slot of the server's connection string and either
 * joins the look running there or starts a thread. That thread borrows the slot's kept connection,
 * asks, frees the slot for a new look, then publishes the outcome and queues the callbacks. Looks
 * on one server share an outcome, which stays alive through shared pointers. Where both locks are
 * held, the slot's is taken before the outcome's.
 */
#include "data/server_answer_look.h"

#include "data/database.h"
#include "data/program_log.h"
#include "data/storage_failure.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>

#include <libpq-fe.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace divez {

// Shared by the look's thread and every object that joined it; `lock` guards all the other fields.
// Waiters are added only while `ended` is false, and the list is emptied once they have been
// notified.
struct ServerAnswerLook::Outcome {
    std::mutex lock;
    bool ended = false;
    bool silent = false;
    QString refusal;
    struct Waiter {
        QObject* receiver;
        // Weak, so a callback already queued finds nothing to run once the owning ServerAnswerLook
        // is gone. The receiver is a plain pointer and must live at least as long as that object.
        std::weak_ptr<std::function<void()>> ended;
    };
    std::vector<Waiter> waiters;
};

namespace {

// The look's own connection to one server, and the look under way there.
struct LookSlot {
    std::mutex lock;
    // Null while a look is using the connection: the look takes it out and puts it back only after
    // an answer.
    PGconn* kept = nullptr;
    std::shared_ptr<ServerAnswerLook::Outcome> running;
};

// One slot per exact connection string, kept for the rest of the run. The map's lock covers only
// the lookup; each slot has its own.
std::shared_ptr<LookSlot> SlotFor(const QByteArray& conninfo)
{
    static std::mutex lock;
    static QHash<QByteArray, std::shared_ptr<LookSlot>> byServer;
    const std::lock_guard<std::mutex> hold(lock);
    std::shared_ptr<LookSlot>& slot = byServer[conninfo];
    if (!slot)
        slot = std::make_shared<LookSlot>();
    return slot;
}

// A steady clock, so setting the system time neither shortens nor stretches a deadline.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Broken is worth another try on a new connection; Silent has used up the time and ends the look.
enum class Asked { Answered, Broken, Silent };

// One `SELECT 1` on `conn`, its answer waited for until `deadline`.
Asked AskOnce(PGconn* conn, qint64 deadline)
{
    if (!PQsendQuery(conn, "SELECT 1"))
        return Asked::Broken;
    bool answered = false;
    for (;;) {
        if (!PQconsumeInput(conn))
            return Asked::Broken;
        // While libpq is not busy, PQgetResult returns without blocking. Its null marks the end of
        // the statement, and reading up to it is what makes the connection usable for the next
        // look.
        while (!PQisBusy(conn)) {
            PGresult* result = PQgetResult(conn);
            if (!result)
                return answered ? Asked::Answered : Asked::Broken;
            answered = answered || PQresultStatus(result) == PGRES_TUPLES_OK;
            PQclear(result);
        }
#ifndef _WIN32
        // Worked out anew on each pass, so partial input or an interrupted poll does not extend
        // the wait.
        const qint64 left = deadline - NowMs();
        if (left <= 0)
            return Asked::Silent;
        pollfd watched{PQsocket(conn), POLLIN, 0};
        if (watched.fd < 0)
            return Asked::Broken;
        const int ready = ::poll(&watched, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Asked::Silent;
        if (ready < 0)
            return Asked::Broken;
#else
        Q_UNUSED(deadline);
#endif
    }
}

QString SilentText(const QString& place, int limitMs)
{
    // Rounded up to whole seconds: 2500 ms gives (2500 + 999) / 1000 = 3, and 3000 ms stays 3.
    return StorageCauseText(StorageCause::ServerSilent, place, QString::number((limitMs + 999) / 1000));
}

enum class LookEnd { Answered, Silent, Refused };

// The look itself, on a thread of its own; unanswered, `refusal` holds the
// cause.
LookEnd Look(LookSlot& slot, const QByteArray& conninfo, const QString& place, int limitMs, QString* refusal)
{
    // One deadline covers both rounds, logging in included, so a reconnect gets only the time that
    // is left.
    const qint64 deadline = NowMs() + limitMs;
    PGconn* conn = nullptr;
    {
        const std::lock_guard<std::mutex> hold(slot.lock);
        // Taken out under the lock and used without it, so the slot is not blocked during network
        // waits.
        std::swap(conn, slot.kept);
    }
    // A kept connection the server closed (a restart) is made anew once.
    for (int round = 0; round < 2; ++round) {
        if (conn && !ServerConnectionIdleAlive(conn)) {
            PQfinish(conn);
            conn = nullptr;
        }
        if (!conn) {
            QString words;
            conn = ConnectServerWithin(conninfo, int(std::max<qint64>(1, deadline - NowMs())), &words);
            // A connect that fails in the last 50 ms counts as silence. With a limit of 3000 ms, a
            // failure after 2960 ms is silent, one after 200 ms is a refusal.
            if (!conn && NowMs() >= deadline - 50) {
                // It took the socket but never logged in: as silent as a
                // server that leaves a statement unanswered.
                LogFailure(QStringLiteral("サーバーの応答の確認"), words.trimmed() + QStringLiteral(" (") + place + u')');
                *refusal = SilentText(place, limitMs);
                return LookEnd::Silent;
            }
            if (!conn) {
                *refusal = ServerFailureText(
                    QSqlError(QStringLiteral("Unable to connect"), words.trimmed(), QSqlError::ConnectionError),
                    QStringLiteral("サーバーの応答の確認"));
                return LookEnd::Refused;
            }
        }
        switch (AskOnce(conn, deadline)) {
        case Asked::Answered: {
            // After the swap `conn` is null and nothing is closed; if the slot already holds a
            // connection, this one is closed instead.
            const std::lock_guard<std::mutex> hold(slot.lock);
            if (!slot.kept)
                std::swap(conn, slot.kept);
            if (conn)
                PQfinish(conn);
            return LookEnd::Answered;
        }
        case Asked::Silent:
            // Its socket is dropped: an answer coming later has nobody to
            // read it.
            PQfinish(conn);
            LogFailure(QStringLiteral("サーバーの応答の確認"),
                       QStringLiteral("%1 ミリ秒待っても応答がありません (%2)").arg(limitMs).arg(place));
            *refusal = SilentText(place, limitMs);
            return LookEnd::Silent;
        case Asked::Broken:
            // The message belongs to the connection, so it is read before PQfinish. The null
            // pointer then makes the next round connect anew; a second break falls through to the
            // lost-server text.
            LogFailure(QStringLiteral("サーバーの応答の確認"), QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed());
            PQfinish(conn);
            conn = nullptr;
            break;
        }
    }
    *refusal = StorageCauseText(StorageCause::ServerLost);
    return LookEnd::Refused;
}

}  // namespace

ServerAnswerLook::ServerAnswerLook(const QSqlDatabase& db, QObject* receiver, std::function<void()> ended)
    : ended_(std::make_shared<std::function<void()>>(std::move(ended)))
{
    const QByteArray conninfo = ServerConninfoOf(db);
    const std::shared_ptr<LookSlot> slot = SlotFor(conninfo);
    bool start = false;
    {
        const std::lock_guard<std::mutex> hold(slot->lock);
        if (!slot->running) {
            slot->running = std::make_shared<Outcome>();
            start = true;
        }
        outcome_ = slot->running;
        // The thread clears `running` under the slot's lock before it sets `ended`, so a look
        // found here can still take a waiter.
        const std::lock_guard<std::mutex> waiting(outcome_->lock);
        if (!outcome_->ended)
            outcome_->waiters.push_back({receiver, ended_});
    }
    if (!start)
        return;
    // The place and the limit are read here, on the calling thread; the new thread gets copies and
    // never touches `db`.
    std::thread([slot, outcome = outcome_, conninfo, place = ServerPlaceOf(db), limitMs = ServerAnswerLimitMs()] {
        QString refusal;
        const LookEnd end = Look(*slot, conninfo, place, limitMs, &refusal);
        {
            // Cleared before the outcome is published, so a look asked from now on starts afresh
            // instead of joining a finished one.
            const std::lock_guard<std::mutex> hold(slot->lock);
            slot->running.reset();
        }
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->ended = true;
        outcome->silent = end == LookEnd::Silent;
        if (end != LookEnd::Answered)
            outcome->refusal = refusal.isEmpty() ? StorageCauseText(StorageCause::ServerLost) : refusal;
        // The calls are only queued under the lock and run later on the receiver's thread, so a
        // callback can call Ended() or Refusal() without deadlock.
        for (const Outcome::Waiter& waiter : outcome->waiters) {
            // The waiter may be gone by the time this is handled: then
            // nothing runs.
            QMetaObject::invokeMethod(
                waiter.receiver,
                [ended = waiter.ended] {
                    if (const std::shared_ptr<std::function<void()>> call = ended.lock(); call && *call)
                        (*call)();
                },
                Qt::QueuedConnection);
        }
        outcome->waiters.clear();
    }).detach();
}

ServerAnswerLook::~ServerAnswerLook()
{
    // Once this lock is held, the thread has either queued its call or will no longer find this
    // waiter, so it does not touch the receiver afterwards. The look itself runs on for others who
    // share it.
    const std::lock_guard<std::mutex> hold(outcome_->lock);
    auto& waiters = outcome_->waiters;
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [this](const Outcome::Waiter& w) { return w.ended.lock() == ended_; }),
                  waiters.end());
}

bool ServerAnswerLook::Ended() const
{
    const std::lock_guard<std::mutex> hold(outcome_->lock);
    return outcome_->ended;
}

bool ServerAnswerLook::Silent() const
{
    const std::lock_guard<std::mutex> hold(outcome_->lock);
    return outcome_->silent;
}

// Also empty before the end, so Ended() must be true before an empty text means that the server
// answered.
QString ServerAnswerLook::Refusal() const
{
    const std::lock_guard<std::mutex> hold(outcome_->lock);
    return outcome_->refusal;
}

}  // namespace divez
