#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace divez {

// Asks, beside the calling thread, whether the server a connection goes to
// answers now: one `SELECT 1` on a connection of the program's own to that
// server, kept from one look to the next, so a server that answers costs a
// single round trip (the first look, or one after a restart, logs in too).
// A server that has not answered within the answer limit is given up on:
// the look's connection is dropped and the look ends with the cause. The
// look's thread bounds its own wait, so a look nobody waits for any more
// ends by itself; a look asked while one to the same server is under way
// shares it.
class ServerAnswerLook {
public:
    // Starts at once. When it ends, `ended` runs on `receiver`'s thread
    // (queued), unless this object is gone by then.
    ServerAnswerLook(const QSqlDatabase& db, QObject* receiver, std::function<void()> ended);
    ~ServerAnswerLook();
    ServerAnswerLook(const ServerAnswerLook&) = delete;
    ServerAnswerLook& operator=(const ServerAnswerLook&) = delete;

    bool Ended() const;
    // Once ended: empty when the server answered, else the cause in the
    // user's words (not reachable, not answering within the limit, ...).
    QString Refusal() const;
    // Once ended: whether the server left the look unanswered for the whole
    // limit (rather than refusing it at once: down, unreachable, a login
    // refused).
    bool Silent() const;

    struct Outcome;

private:
    std::shared_ptr<Outcome> outcome_;
    std::shared_ptr<std::function<void()>> ended_;
};

}  // namespace divez
