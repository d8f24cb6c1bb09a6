#pragma once

// A throwaway PostgreSQL cluster for the test process: made with initdb in a
// temporary folder on first use, listening only on a Unix socket there (no
// TCP port), stopped and removed when the process ends. When the tests run
// as root the server runs as the postgres system user. The superuser
// "tester" connects without a password; other roles made by a test need
// theirs (scram-sha-256), so a wrong password can be tried.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QSqlDatabase;

namespace divez::test {

// Whether the PostgreSQL programs are installed and the cluster runs. Under
// CI=true a missing server fails the calling test loudly instead.
bool ServerAvailable();

// Skips the calling test (or fails it under CI=true) when no server runs.
#define DIVEZ_REQUIRE_SERVER()                                                           \
    do {                                                                                 \
        if (!::divez::test::ServerAvailable())                                           \
            GTEST_SKIP() << "PostgreSQL is not installed: server tests not run";         \
    } while (0)

// The socket folder of the cluster (the host of its URIs).
QString ServerSocketFolder();

// A new empty database owned by `owner` (default: the superuser), or a copy
// of the database `from`; its URI.
QString NewServerDatabase(const QString& owner = {}, const QString& from = {});

// Runs SQL as the superuser on the database `database` ("postgres" for the
// cluster's own); false with the reason in `error` on failure.
bool ServerAdminExec(const QString& sql, const QString& database = QStringLiteral("postgres"),
                     QString* error = nullptr);

// Stops the cluster (fast: connections are cut) and starts it again on the
// same folder and socket, as a server restart does; StopServer alone leaves
// it down until StartServer.
bool RestartServer();
bool StopServer();
bool StartServer();

// The server's process behind `db`'s connection (pg_backend_pid), or 0.
qint64 BackendPid(const QSqlDatabase& db);
// The server's main process behind `db` (the one that takes new
// connections: the parent of its own server process), or 0.
qint64 MainServerProcessOf(const QSqlDatabase& db);

// Stops a server process with SIGSTOP, as a hung server or a network cut
// without a reset leaves a connection: open, and nobody answering. It goes
// on (SIGCONT) when the object ends, or on its own after `safetyMs` so a
// wait that is not bounded fails the test instead of hanging it.
class StoppedServerProcess {
public:
    explicit StoppedServerProcess(qint64 pid, int safetyMs = 60000);
    ~StoppedServerProcess();
    StoppedServerProcess(const StoppedServerProcess&) = delete;
    StoppedServerProcess& operator=(const StoppedServerProcess&) = delete;
    bool stopped() const { return stopped_; }
    void Resume();

private:
    struct Safety;
    qint64 pid_;
    bool stopped_ = false;
    Safety* safety_ = nullptr;
};

// A second cluster of its own, for one test: it takes only TLS connections,
// on 127.0.0.1 at a free port (no Unix socket, nothing beyond the loopback),
// with the test certificate (localhost, 127.0.0.1). Every login needs a
// password (scram-sha-256); a connection without TLS is refused. It has the
// superuser "tester" and the role `user` with `password`, which owns the
// database `database`. Started by the constructor, stopped and removed with
// the object.
class TlsServerCluster {
public:
    TlsServerCluster(const QString& user, const QString& password, const QString& database);
    ~TlsServerCluster();
    TlsServerCluster(const TlsServerCluster&) = delete;
    TlsServerCluster& operator=(const TlsServerCluster&) = delete;

    bool running() const { return running_; }
    const QString& why() const { return why_; }
    int port() const { return port_; }
    // The folder of the cluster (gone once the object ends).
    QString folder() const;

private:
    bool Run(const QString& program, const QStringList& args);
    bool Start();

    QString bin_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString adminPassword_;
    bool asPostgres_ = false;
    bool running_ = false;
    int port_ = 0;
    QString why_;
    QString output_;
};

// Skips the calling test (or fails it under CI=true) when the TLS cluster
// `cluster` did not start.
bool TlsServerAvailable(const TlsServerCluster& cluster);
#define DIVEZ_REQUIRE_TLS_SERVER(cluster)                                                \
    do {                                                                                 \
        if (!::divez::test::TlsServerAvailable(cluster))                                 \
            GTEST_SKIP() << "PostgreSQL is not installed: TLS server tests not run";     \
    } while (0)

}  // namespace divez::test
