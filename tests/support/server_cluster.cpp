/*
 * Runs throwaway PostgreSQL servers for tests and breaks or pauses them on demand. One cluster,
 * reached over a Unix socket, is shared by the whole process and made when first asked for; a TLS
 * cluster on a loopback port belongs to each TlsServerCluster object. Both follow one path: find
 * the programs, clear away folders left by dead runs, make a marked temporary folder, run initdb,
 * rewrite pg_hba.conf, start with pg_ctl. A failed step leaves its reason in why_, and the
 * availability functions turn that into a test failure under CI or a note on stderr elsewhere.
 */
#include "support/server_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <memory>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace divez::test {

namespace {

// Gives the folder that holds pg_ctl, the newest version's first, then whatever PATH offers. An
// empty string means no server can be made.
QString BinaryFolder()
{
    // Debian keeps the server programs out of PATH, one folder a version.
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9.6" would come before "15". A name that is no number
    // counts as 0 and sorts last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

// Whether the run that made a cluster folder has ended: its owner file names
// a process that is no longer there. A folder without one is left alone.
bool OwnerIsGone(const QString& folder)
{
    QFile owner(folder + QStringLiteral("/owner"));
    if (!owner.open(QIODevice::ReadOnly))
        return false;
    // Content that is not a number gives 0, which the test below refuses: kill() with 0 would ask
    // about the caller's own process group, not about one process.
    const qint64 pid = owner.readAll().trimmed().toLongLong();
    owner.close();
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH means it is
    // gone; a refusal with EPERM means it lives under another user, so its cluster stays.
    return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The shared cluster: its temporary folder, the server started in it and the reason when there is
// none. The constructor does not throw; it returns at the first failed step with running_ still
// false and why_ set.
class Cluster {
public:
    Cluster()
    {
        bin_ = BinaryFolder();
        if (bin_.isEmpty()) {
            why_ = QStringLiteral("no initdb/pg_ctl found (install postgresql)");
            return;
        }
        // The server programs refuse to run as root, so a root run passes them to the postgres
        // user. Run() reads this flag, so it must be set before the first Run(), which may already
        // come from the sweep on the next line.
        asPostgres_ = geteuid() == 0;
        StopClustersOfDeadRuns();
        // A short path: a Unix socket's path is limited to about 100 bytes.
        dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/divez-pg-XXXXXX"));
        if (!dir_->isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        // QTemporaryDir makes a folder only its owner may enter. Without this change of owner,
        // initdb running as postgres could not create its data folder inside.
        if (asPostgres_) {
            const passwd* pw = getpwnam("postgres");
            if (!pw) {
                why_ = QStringLiteral("running as root without a postgres user");
                return;
            }
            if (chown(QFile::encodeName(dir_->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                why_ = QStringLiteral("cannot hand the folder to postgres");
                return;
            }
        }
        // Whose cluster this is: a run that died without stopping its own
        // (a crash, a kill) has it stopped by the next run that starts one.
        QFile owner(dir_->filePath(QStringLiteral("owner")));
        // Written before initdb, so that a run killed at any later step leaves a folder the next
        // sweep can recognise. Root can still write here after the folder has changed hands.
        if (owner.open(QIODevice::WriteOnly))
            owner.write(QByteArray::number(qint64(getpid())));
        owner.close();
        const QString data = dir_->filePath(QStringLiteral("data"));
        if (!Run(bin_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tester"),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--encoding=UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")})) {
            why_ = QStringLiteral("initdb failed: ") + output_;
            return;
        }
        // The superuser needs no password; every other role needs its own.
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        // Replaces the rules initdb wrote. The server takes the first line that matches, so the
        // line for tester has to stand before the one for all roles, or tester would be asked for
        // a password as well.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            hba.write("local all tester trust\nlocal all all scram-sha-256\n") < 0) {
            why_ = QStringLiteral("cannot write pg_hba.conf");
            return;
        }
        hba.close();
        if (asPostgres_)
            Run(QStringLiteral("chown"), {QStringLiteral("postgres"), hba.fileName()});
        running_ = StartServer();
        if (!running_)
            why_ = QStringLiteral("pg_ctl start failed: ") + output_;
    }

    ~Cluster()
    {
        // "immediate" skips the closing checkpoint, which is no loss as the data is thrown away.
        // This body runs before dir_ is destroyed, so the server is down before its folder is
        // removed.
        if (running_)
            Run(bin_ + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Starts the server on the existing data folder, both for the constructor and after
    // StopServer(). The socket folder stays the same, so connection settings made earlier fit the
    // restarted server too.
    bool StartServer()
    {
        // No TCP at all: the socket in the temporary folder is the only way in, so no port can
        // clash with another server. The settings that guard data against a power cut are off for
        // speed, as nothing here has to survive one.
        const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                               "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                                               "-c shared_buffers=16MB -c max_connections=60")
                                    .arg(dir_->path());
        // -w makes pg_ctl return only once the server accepts connections, or after the 60 seconds
        // of -t. That is less than the 120 seconds Run() allows, so pg_ctl gives up first and its
        // own message reaches output_.
        running_ = Run(bin_ + QStringLiteral("/pg_ctl"),
                       {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-l"),
                        dir_->filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                        QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
        return running_;
    }

    bool StopServer()
    {
        // "fast" ends the open sessions and shuts down cleanly, so StartServer() can go on with
        // the same data without crash recovery.
        const bool stopped = Run(bin_ + QStringLiteral("/pg_ctl"),
                                 {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                                  QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        // Cleared only on success: after a failed stop the destructor still tries to bring the
        // server down.
        if (stopped)
            running_ = false;
        return stopped;
    }

    bool running() const { return running_; }

    void StopClustersOfDeadRuns()
    {
        const QDir tmp(QStringLiteral("/tmp"));
        for (const QString& name : tmp.entryList({QStringLiteral("divez-pg-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = tmp.filePath(name);
            if (!OwnerIsGone(folder))
                continue;
            // The server is stopped before its folder goes, as it may have outlived the run that
            // started it. The result is not looked at: often no server is left, and the folder is
            // to be removed either way.
            Run(bin_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), folder + QStringLiteral("/data"),
                                                   QStringLiteral("-m"), QStringLiteral("immediate"),
                                                   QStringLiteral("-w"), QStringLiteral("stop")});
            QDir(folder).removeRecursively();
        }
    }
    const QString& why() const { return why_; }
    // The folder doubles as the host name of a connection. Empty when the constructor gave up
    // before making one.
    QString socket() const { return dir_ ? dir_->path() : QString(); }

private:
    // Runs a program to its end and keeps what it printed, errors included, in output_. True only
    // for a normal exit with code 0; a program that cannot be started or takes over 120 seconds
    // gives false.
    bool Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // chown is left out of the switch to postgres because changing a file's owner needs root.
        if (asPostgres_ && program != QStringLiteral("chown"))
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                            QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        const bool finished = p.waitForFinished(120000);
        output_ = QString::fromLocal8Bit(p.readAll());
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString bin_;
    // Owns the folder and removes it with everything in it when the cluster is destroyed.
    std::unique_ptr<QTemporaryDir> dir_;
    bool asPostgres_ = false;
    bool running_ = false;
    QString why_;
    // Holds the output of the latest Run() only, so why_ has to be put together before another
    // one.
    QString output_;
};

Cluster& TheCluster()
{
    // Made on first use and kept to the end of the process; stopped then.
    static Cluster* cluster = [] {
        // Made with new, so no static destructor tries to use QProcess after the application has
        // gone. Without an application object no routine is registered, and the folder waits for
        // the sweep of a later run.
        auto* c = new Cluster();
        // Stopped while Qt still runs (QProcess), when the application ends.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { delete &TheCluster(); });
        return c;
    }();
    return *cluster;
}

}  // namespace

// Tells a test whether it can use the shared server, making the cluster on the first call. Also
// false while StopServer() has it down.
bool ServerAvailable()
{
    Cluster& c = TheCluster();
    if (c.running())
        return true;
    // Under CI a missing server must fail the run, or its tests would drop out unnoticed. On a
    // developer's machine a note on stderr is enough.
    if (qEnvironmentVariable("CI") == QStringLiteral("true"))
        ADD_FAILURE() << "PostgreSQL test server is not available under CI: " << c.why().toStdString();
    else
        fprintf(stderr, "\n*** PostgreSQL test server not available: %s ***\n", qPrintable(c.why()));
    return false;
}

QString ServerSocketFolder() { return TheCluster().socket(); }

namespace {

// Runs one statement as the cluster's administrator in a database; the first
// value of its first row, if any, goes to *first.
bool AdminStatement(const QString& sql, const QString& database, QString* error, QVariant* first)
{
    // A random name, because addDatabase() replaces a connection that already has the same name.
    const QString name = QStringLiteral("server-admin-") + QString::number(QRandomGenerator::global()->generate64());
    bool ok = false;
    {
        // The inner block destroys db and its query before removeDatabase(), which warns and
        // leaves users of the connection broken when any still exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A host that begins with a slash is taken by libpq as the folder of a Unix socket.
        db.setHostName(ServerSocketFolder());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("tester"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            if (ok && first && q.next())
                *first = q.value(0);
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The version as one number, 150004 for 15.4, asked once and kept for the process. A failed query
// gives 0, which callers treat as an old server.
int ServerVersionNumber()
{
    static const int number = [] {
        QVariant value;
        AdminStatement(QStringLiteral("SHOW server_version_num"), QStringLiteral("postgres"), nullptr, &value);
        return value.toInt();
    }();
    return number;
}

}  // namespace

// Sends the statement outside any transaction, which CREATE DATABASE requires. `error` may be null
// and is written only on failure.
bool ServerAdminExec(const QString& sql, const QString& database, QString* error)
{
    return AdminStatement(sql, database, error, nullptr);
}

// Makes an empty database, or a copy of `from`, and returns its connection URL; empty when there
// is no server or the statement failed. Both names go into the SQL unquoted, so they must be plain
// lower-case identifiers. PostgreSQL refuses to copy a database that others are connected to, so
// connections to `from` have to be closed first.
QString NewServerDatabase(const QString& owner, const QString& from)
{
    if (!ServerAvailable())
        return {};
    // The letter in front keeps the name valid without quotes, as an identifier may not begin with
    // a digit and the hexadecimal number may.
    const QString name = QStringLiteral("w%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    QString error;
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(name);
    if (!owner.isEmpty())
        sql += QStringLiteral(" OWNER %1").arg(owner);
    // A copy of the file system's blocks, not one logged block by block:
    // the copy a test starts from costs a fifth of the time (PostgreSQL 15
    // and newer; an older server makes its copies so anyway).
    if (!from.isEmpty())
        sql += QStringLiteral(" TEMPLATE %1%2")
                   .arg(from, ServerVersionNumber() >= 150000 ? QStringLiteral(" STRATEGY FILE_COPY") : QString());
    if (!ServerAdminExec(sql, QStringLiteral("postgres"), &error)) {
        ADD_FAILURE() << "CREATE DATABASE failed: " << error.toStdString();
        return {};
    }
    // The socket folder goes into the query part, since its slashes would end the host part. No
    // password is included, though pg_hba.conf asks one of every role but tester.
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(owner.isEmpty() ? QStringLiteral("tester") : owner, name, ServerSocketFolder());
}

// The server process that serves this connection, or 0 when the query fails.
qint64 BackendPid(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Every backend is a child of the main server process, so the parent recorded in Linux's /proc is
// the answer. 0 when it cannot be read, as happens when BackendPid() gave 0.
qint64 MainServerProcessOf(const QSqlDatabase& db)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(BackendPid(db)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // pid (name) state ppid ...: the name may hold blanks, never ')'.
    const QString line = QString::fromLatin1(stat.readAll());
    // For "812 (postgres) S 790 ..." the text from two places past the last ')' is "S 790 ...", so
    // item 0 is the state and item 1 the parent, 790.
    const QStringList after = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
    return after.size() > 1 ? after.at(1).toLongLong() : 0;
}

// What Resume() and the safety thread share. `done` is read and written under `lock`; the object
// that stopped the process deletes this, after joining the thread.
struct StoppedServerProcess::Safety {
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    std::thread thread;
};

// Freezes a process until Resume(), the destructor or the safety time, whichever comes first. An
// id of 0, the failure value of the functions above, does nothing; passed to kill() it would stop
// the test's own process group.
StoppedServerProcess::StoppedServerProcess(qint64 pid, int safetyMs) : pid_(pid)
{
    if (pid_ <= 0)
        return;
    stopped_ = ::kill(pid_t(pid_), SIGSTOP) == 0;
    if (!stopped_)
        return;
    safety_ = new Safety;
    // The thread gets copies of the pointer and the id, so it never reaches into the object
    // itself.
    safety_->thread = std::thread([s = safety_, pid = pid_, safetyMs] {
        std::unique_lock<std::mutex> hold(s->lock);
        // The condition is checked before waiting and after each wake-up, so a Resume() that comes
        // before the thread waits is not missed and a stray wake-up does not end the wait. False
        // means the time ran out with `done` unset.
        if (!s->over.wait_for(hold, std::chrono::milliseconds(safetyMs), [s] { return s->done; })) {
            ADD_FAILURE() << "the stopped server process was resumed by the safety after " << safetyMs << " ms";
            ::kill(pid_t(pid), SIGCONT);
        }
    });
}

// Can be called more than once: the first call clears stopped_ and safety_, so later ones, the
// destructor's included, find nothing to do. If the safety has already fired, the second SIGCONT
// has no effect on a running process.
void StoppedServerProcess::Resume()
{
    if (stopped_)
        ::kill(pid_t(pid_), SIGCONT);
    stopped_ = false;
    if (safety_) {
        {
            // The lock is let go before join(): the waiting thread must take it again to see
            // `done`, and would otherwise never end.
            const std::lock_guard<std::mutex> hold(safety_->lock);
            safety_->done = true;
        }
        safety_->over.notify_all();
        safety_->thread.join();
        delete safety_;
        safety_ = nullptr;
    }
}

StoppedServerProcess::~StoppedServerProcess() { Resume(); }

bool StopServer() { return TheCluster().StopServer(); }
bool StartServer() { return TheCluster().StartServer(); }
// The start is not tried when the stop failed. Sessions open before the restart are lost; the
// databases stay.
bool RestartServer() { return TheCluster().StopServer() && TheCluster().StartServer(); }

}  // namespace divez::test

#include "support/local_servers.h"

#include <QTcpServer>

#include <functional>
#include <utility>

namespace divez::test {

namespace {

// A port on the loopback nobody listens on now.
int FreeLoopbackPort()
{
    // Port 0 lets the system pick a free one. The probe is closed again so the server can bind it,
    // which leaves a short moment for someone else to take it. 0 is returned when no port could be
    // had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// The TLS clusters of runs that died without removing theirs.
void RemoveTlsClustersOfDeadRuns(const QString& bin, const std::function<bool(const QStringList&)>& pgCtl)
{
    const QDir tmp(QStringLiteral("/tmp"));
    for (const QString& name : tmp.entryList({QStringLiteral("divez-pgtls-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tmp.filePath(name);
        if (!OwnerIsGone(folder))
            continue;
        if (!bin.isEmpty())
            pgCtl({QStringLiteral("-D"), folder + QStringLiteral("/data"), QStringLiteral("-m"),
                   QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        QDir(folder).removeRecursively();
    }
}

}  // namespace

// Builds a server that takes only TLS logins with a password, then makes `user` and a `database`
// it owns. Each failure returns early with its reason in why_; once the server is up, a failure in
// making the role or database stops it again.
TlsServerCluster::TlsServerCluster(const QString& user, const QString& password, const QString& database)
{
    bin_ = BinaryFolder();
    if (bin_.isEmpty()) {
        why_ = QStringLiteral("no initdb/pg_ctl found (install postgresql)");
        return;
    }
    asPostgres_ = geteuid() == 0;
    RemoveTlsClustersOfDeadRuns(bin_, [this](const QStringList& args) {
        return Run(bin_ + QStringLiteral("/pg_ctl"), args);
    });
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/divez-pgtls-XXXXXX"));
    if (!dir_->isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    const passwd* pw = asPostgres_ ? getpwnam("postgres") : nullptr;
    if (asPostgres_ && !pw) {
        why_ = QStringLiteral("running as root without a postgres user");
        return;
    }
    // Does nothing and reports success unless running as root. Everything this process writes for
    // the server needs it, as the server then runs as postgres.
    const auto handOver = [&](const QString& path) {
        return !pw || chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
    };
    if (!handOver(dir_->path())) {
        why_ = QStringLiteral("cannot hand the folder to postgres");
        return;
    }
    QFile owner(dir_->filePath(QStringLiteral("owner")));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(qint64(getpid())));
    owner.close();

    // The superuser's password, in a file initdb reads and removed at once.
    adminPassword_ = QString::number(QRandomGenerator::global()->generate64(), 36);
    const QString pwfile = dir_->filePath(QStringLiteral("pwfile"));
    {
        // The block closes the file, so the buffered password is on disk before initdb reads it.
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly) || f.write(adminPassword_.toUtf8() + '\n') < 0) {
            why_ = QStringLiteral("cannot write the password file");
            return;
        }
    }
    handOver(pwfile);
    const QString data = dir_->filePath(QStringLiteral("data"));
    const bool made = Run(bin_ + QStringLiteral("/initdb"),
                          {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tester"),
                           QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth=scram-sha-256"),
                           QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"),
                           QStringLiteral("--no-sync")});
    // Before the result is checked, so the password file goes after a failed initdb too.
    QFile::remove(pwfile);
    if (!made) {
        why_ = QStringLiteral("initdb failed: ") + output_;
        return;
    }
    // Only TLS logins with a password; a plain connection is refused by a
    // line of its own, as a server that requires TLS is set up.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("hostssl all all 127.0.0.1/32 scram-sha-256\n"
                  "hostnossl all all 127.0.0.1/32 reject\n") < 0) {
        why_ = QStringLiteral("cannot write pg_hba.conf");
        return;
    }
    hba.close();
    handOver(hba.fileName());
    // The server reads its key only when no one else can.
    for (const auto& [from, to] : {std::pair{TestCertificatePath(), QStringLiteral("server.crt")},
                                   std::pair{TestCertificateKeyPath(), QStringLiteral("server.key")}}) {
        const QString target = data + QLatin1Char('/') + to;
        // Copied only now because initdb refuses a data folder that is not empty.
        if (!QFile::copy(from, target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !handOver(target)) {
            why_ = QStringLiteral("cannot copy the test certificate ") + from;
            return;
        }
    }
    // A port found free may be taken before the server binds it: a few tries.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt)
        running_ = Start();
    if (!running_) {
        why_ = QStringLiteral("pg_ctl start failed: ") + output_;
        return;
    }

    // The role and its database, made over TLS as any client would.
    const QString name = QStringLiteral("tls-admin-") + QString::number(QRandomGenerator::global()->generate64());
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port_);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("tester"));
        db.setPassword(adminPassword_);
        // The server has a reject rule for plain connections, so TLS is demanded outright. The
        // timeout, in seconds, keeps a silent server from holding up the test.
        db.setConnectOptions(QStringLiteral("sslmode=require;connect_timeout=10"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A quote inside an SQL string is doubled: o'k becomes o''k. The role and database
            // names stand in double quotes, which keeps their case, and must not contain one
            // themselves.
            const QString quoted = QString(password).replace(QLatin1Char('\''), QStringLiteral("''"));
            // The role comes first, as the database names it as owner. They are two calls because
            // statements sent together share a transaction, in which CREATE DATABASE is refused.
            if (!q.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, quoted)) ||
                !q.exec(QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, user)))
                error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) {
        why_ = QStringLiteral("cannot make the role and database: ") + error;
        // Stopped here and marked as not running, so that running() does not offer a server
        // without its role, and the destructor has nothing left to stop.
        Run(bin_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-m"),
                                                QStringLiteral("immediate"), QStringLiteral("-w"),
                                                QStringLiteral("stop")});
        running_ = false;
    }
}

bool TlsServerCluster::Start()
{
    // A new port on each call, so a retry does not meet the one that was just taken.
    port_ = FreeLoopbackPort();
    if (port_ <= 0)
        return false;
    const QString data = dir_->filePath(QStringLiteral("data"));
    // Loopback TCP only, with no Unix socket, so no connection can get round the TLS rules. Both
    // file options take the same data folder through %2.
    const QString options = QStringLiteral("-c listen_addresses='127.0.0.1' -c port=%1 -c unix_socket_directories='' "
                                           "-c ssl=on -c ssl_cert_file='%2/server.crt' -c ssl_key_file='%2/server.key' "
                                           "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                                           "-c shared_buffers=16MB -c max_connections=20")
                                .arg(port_)
                                .arg(data);
    return Run(bin_ + QStringLiteral("/pg_ctl"),
               {QStringLiteral("-D"), data, QStringLiteral("-l"), dir_->filePath(QStringLiteral("server.log")),
                QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                QStringLiteral("start")});
}

// The server is stopped here, while its folder still exists.
TlsServerCluster::~TlsServerCluster()
{
    if (running_)
        Run(bin_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    // The temporary folder goes with dir_.
}

QString TlsServerCluster::folder() const { return dir_ ? dir_->path() : QString(); }

// Works as the shared cluster's Run() does, but without an exception for chown: this class changes
// owners by direct calls, so each program run as root is handed to postgres.
bool TlsServerCluster::Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgres_)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                        QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    output_ = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TlsServerAvailable(const TlsServerCluster& cluster)
{
    if (cluster.running())
        return true;
    if (qEnvironmentVariable("CI") == QStringLiteral("true"))
        ADD_FAILURE() << "PostgreSQL TLS test server is not available under CI: " << cluster.why().toStdString();
    else
        fprintf(stderr, "\n*** PostgreSQL TLS test server not available: %s ***\n", qPrintable(cluster.why()));
    return false;
}

}  // namespace divez::test
