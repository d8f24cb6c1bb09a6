#pragma once

#include <QObject>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QThread;
class QTimer;

namespace divez {

// What one connection has seen of the file's content. It moves with every
// row written on this connection and with every commit another connection
// or program has made since, so two equal marks taken on one connection mean
// nothing was written in between: what was read from the file then still
// holds. Lists read once per screen are kept against it.
//
// On a server the counter moves as a write is made, before it commits: a
// mark taken while another connection holds the writer lock is unsettled,
// since rows read with it may lack that write. An unsettled mark equals no
// mark, so what was read with it is read again.
struct ContentMark {
    qint64 ownChanges = 0;
    qint64 othersVersion = 0;
    bool settled = true;
    bool operator==(const ContentMark& other) const
    {
        return settled && other.settled && ownChanges == other.ownChanges && othersVersion == other.othersVersion;
    }
};

// The connection's mark now; nothing when the file cannot be asked (closed,
// or held beyond the busy wait): the caller then reads afresh.
std::optional<ContentMark> ReadContentMark(const QSqlDatabase& db);

// On a workplace file: the mark of the file as the connection's last read
// found it, taken right after that read with no look of its own at the
// file, so it stands for exactly the rows that read gave (a write that came
// after the read is not in it, and moves the next mark). It equals what
// ReadContentMark would have given at that read. Nothing on a server or a
// closed connection.
std::optional<ContentMark> ContentMarkOfLastRead(const QSqlDatabase& db);

// Follows a workplace that other programs (on this PC or another) write:
// every few seconds it compares the connection's mark with the last one and
// calls `changed` when someone wrote, so a viewer shows the day as it now
// stands. When nothing changed a look costs one small read (a file's
// data_version, the server's change counter). Never inside a transaction of
// the connection, and a server connection lost meanwhile is renewed first.
// On a server the look runs on a thread and a connection of its own: a
// server that does not answer holds up that thread (until the answer
// limit), never the window.
class ContentFollower : public QObject {
public:
    ContentFollower(QObject* parent, std::function<QSqlDatabase()> database, std::function<void()> changed,
                    int intervalMs = kIntervalMs);
    ~ContentFollower() override;
    // The mark now becomes the one compared with: the viewer calls it just
    // before it reads, so a write made after that read is seen next time.
    void Rebase();
    // The same with a mark the caller took itself just before its read (on
    // a server: beside the window, so the window never waits for it).
    void Rebase(const std::optional<ContentMark>& mark);
    static constexpr int kIntervalMs = 2000;

    // A look that does not reach the workplace (a server down or silent, a
    // file another program holds) is looked at again next time. Once none
    // has reached it for kTroubleAfterMs (a silent server's look ends only
    // at the answer limit, so that one at once), `trouble` is called at each
    // failed look with the cause in Japanese: a viewer then says that what
    // it shows is what it read last. The first look that reaches the
    // workplace again calls `changed` whether or not anybody wrote, so what
    // was kept up meanwhile is read anew.
    void SetLookTrouble(std::function<void(const QString& cause)> trouble) { trouble_ = std::move(trouble); }
    static constexpr int kTroubleAfterMs = 5000;
    // Tests only: how long looks go unanswered before the trouble is told.
    void SetTroubleAfterMs(int ms) { troubleAfterMs_ = ms; }

private:
    void Look();
    void LookBeside(const QSqlDatabase& db);
    void Compare(const std::optional<ContentMark>& mark, const QString& connection, const QString& cause = {});

    std::function<QSqlDatabase()> database_;
    std::function<void()> changed_;
    std::optional<ContentMark> last_;
    QString lastConnection_;
    QTimer* timer_ = nullptr;
    QThread* lookThread_ = nullptr;  // a server's looks, started with the first
    QObject* looker_ = nullptr;      // lives on lookThread_
    bool looking_ = false;           // a look beside is under way
    std::function<void(const QString&)> trouble_;
    qint64 lastReachedMs_ = -1;      // when a look last reached the workplace (steady ms)
    bool missedSinceReached_ = false;
    int troubleAfterMs_ = kTroubleAfterMs;
};

}  // namespace divez
