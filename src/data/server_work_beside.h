#pragma once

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
// ended; a server that does not answer holds up that thread until the
// answer limit, never the window. Input given during a wait of a second or
// more comes in afterwards marked as such (InputMayHaveWaitedForServer), so
// a time clock never stores a press with a later time. On a file, or inside
// a transaction of the window's connection, the work runs at once on the
// window's own connection.
class ServerWorkBeside {
public:
    ServerWorkBeside();
    ~ServerWorkBeside();
    ServerWorkBeside(const ServerWorkBeside&) = delete;
    ServerWorkBeside& operator=(const ServerWorkBeside&) = delete;

    // Runs `work` with the connection to use; returns once it has ended.
    void Run(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work);

private:
    QThread* thread_ = nullptr;  // started with the first work on a server
    QObject* worker_ = nullptr;  // lives on thread_
};

}  // namespace divez
