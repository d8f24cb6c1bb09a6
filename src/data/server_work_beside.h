#pragma once

#include "data/result.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QThread;
class QObject;

namespace divez {

// Runs a window's exchanges with a server beside its thread: the work gets
// a connection of its own with the settings of the window's, on a thread of
// its own, while the window's event loop goes on (its clock drawn, its
// frames painted) with the user's input held back until the work has
// ended (or, with an input gate, given to the gate as it comes); a server
// that does not answer holds up that thread until the answer limit, never
// the window. Inside a transaction of the window's connection the work
// runs at once on it.
//
// A workplace file is held by another program for as long as its write
// lasts (another time card, a long save of the main program): made with
// `filesToo`, the work on a file goes beside as well, on a connection of
// its own to the same file, so the wait for that lock never stops the
// window either. Without it the work on a file runs at once on the
// window's connection.
class ServerWorkBeside {
public:
    explicit ServerWorkBeside(bool filesToo = false);
    ~ServerWorkBeside();
    ServerWorkBeside(const ServerWorkBeside&) = delete;
    ServerWorkBeside& operator=(const ServerWorkBeside&) = delete;

    // Runs `work` with the connection to use; returns once it has ended.
    void Run(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work);

    // Called with true once a work has kept the window waiting a moment
    // (kNoticeAfterMs), and with false when it has ended: the window says
    // what it waits for.
    void SetWaitNotice(std::function<void(bool waiting)> notice) { notice_ = std::move(notice); }
    static constexpr int kNoticeAfterMs = 400;

    // Whether a work is under way (the window's loop runs meanwhile).
    bool Busy() const { return running_ > 0; }

    // The window's input gate for the waits (see InputGateScope): a time
    // clock sees each press as it is given, not once the wait is over.
    // Without one the input waits its turn.
    void SetInputGate(QObject* gate) { gate_ = gate; }

private:
    bool filesToo_ = false;
    int running_ = 0;
    std::function<void(bool)> notice_;
    QThread* thread_ = nullptr;  // started with the first work beside
    QObject* worker_ = nullptr;  // lives on thread_
    QPointer<QObject> gate_;
};

// Opens a workplace as OpenWorkplaceFile does, with the wait for a server
// that does not take the connection (up to its connect limit) spent beside
// the calling thread: a connection is first tried on a thread of its own
// while the caller's event loop goes on (its window painted, input held
// back, or given to `inputGate` as it comes); once that one was made, the
// caller's own is opened, at once, the server having just answered. A file
// is opened at once.
DbResult OpenWorkplaceBeside(const QString& path, const QString& connectionName, bool readOnly = false,
                             QObject* inputGate = nullptr);

}  // namespace divez
