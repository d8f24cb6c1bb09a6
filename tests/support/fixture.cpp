/*
 * Gives tests throwaway workplaces, as files or as PostgreSQL databases, and helpers that damage,
 * read, compare or protect files from outside. TempWorkplace creates a workplace, opens it under a
 * connection name and runs SQL through that name until its destructor closes it; server workplaces
 * are cloned from a template kept for the process. Helpers that open a database themselves use a
 * fresh connection name, so they do not replace one a test has open. Some failures are reported
 * through gtest, others only as an empty, zero or false result.
 */
#include "support/fixture.h"

#include "data/database.h"
#include "data/server_address.h"
#include "data/workplace_copy.h"
#include "data/workplace_kind.h"
#include "support/server_cluster.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace divez::test {

namespace {

// A database of the workplace the shipped scripts make (with or without the
// sample), made once per process by copying such a file onto the server;
// each test's workplace is a copy of it the server makes (CREATE DATABASE
// … TEMPLATE), far quicker than copying the rows again.
QString ServerTemplate(bool withSample)
{
    // Index 0 is the template without the sample, 1 the one with it. A name is stored only after
    // the copy succeeded, so a failed attempt is repeated on the next call.
    static QString names[2];
    QString& name = names[withSample ? 1 : 0];
    if (!name.isEmpty())
        return name;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("template.qrd"));
    const DbResult created = CreateWorkplaceFile(file, WorkplaceScripts(withSample));
    EXPECT_TRUE(created.ok) << created.error.toStdString();
    const QString uri = NewServerDatabase();
    if (uri.isEmpty())
        return {};
    const Result<CopyOutcome> copied = CopyWorkplace(file, uri);
    EXPECT_TRUE(copied.ok) << copied.error.toStdString();
    if (copied.ok)
        name = ParseServerAddress(uri)->database;
    return name;
}

}  // namespace

QString NewServerWorkplace(bool withSample)
{
    const QString from = ServerTemplate(withSample);
    if (from.isEmpty())
        return {};
    // PostgreSQL refuses to clone a database while other sessions are connected to it, so nothing
    // may keep the template open.
    const QString uri = NewServerDatabase({}, from);
    EXPECT_FALSE(uri.isEmpty()) << "no PostgreSQL test server";
    return uri;
}

WorkplaceKind DefaultWorkplaceKind()
{
    // The variable is read once per process, so changing it later has no effect. Unset or any
    // value but "server" means File.
    static const WorkplaceKind kind = qEnvironmentVariable("DIVEZ_TEST_WORKPLACE") == QStringLiteral("server")
                                          ? WorkplaceKind::Server
                                          : WorkplaceKind::File;
    return kind;
}

// The path starts as a file in the temporary directory and is replaced by the server address for a
// server workplace. An empty connection name becomes a UUID, so several workplaces can be open at
// once. EXPECT records a failure but lets the constructor go on.
TempWorkplace::TempWorkplace(bool withSample, const QString& connection, WorkplaceKind kind)
    : path_(dir_.filePath(QStringLiteral("test.qrd"))),
      connection_(connection.isEmpty() ? QUuid::createUuid().toString() : connection),
      kind_(kind)
{
    if (kind_ == WorkplaceKind::Server) {
        path_ = NewServerWorkplace(withSample);
    } else {
        const DbResult created = CreateWorkplaceFile(path_, WorkplaceScripts(withSample));
        EXPECT_TRUE(created.ok) << created.error.toStdString();
    }
    const DbResult opened = OpenWorkplaceFile(path_, connection_);
    EXPECT_TRUE(opened.ok) << opened.error.toStdString();
}

TempWorkplace::~TempWorkplace()
{
    CloseWorkplaceFile(connection_);
}

QSqlDatabase TempWorkplace::db() const
{
    return QSqlDatabase::database(connection_, false);
}

void TempWorkplace::Run(const QString& sql) const
{
    // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
    // the failure.
    const DbResult r = ExecScript(db(), sql);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

QVariant TempWorkplace::Scalar(const QString& sql) const
{
    QSqlQuery q(db());
    // Failed SQL and a result without rows both give an invalid QVariant; rows after the first are
    // ignored.
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// Looks up the table's root page in the schema, then overwrites that whole page with raw file
// writes. Returns the page number, or 0 when the table is not found or a step fails.
int DamageTablePage(const QString& path, const QString& table)
{
    const QString connection = QUuid::createUuid().toString();
    if (!OpenWorkplaceFile(path, connection, true).ok)
        return 0;
    int page = 0;
    qint64 pageSize = 0;
    {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(table);
        if (q.exec() && q.next())
            page = q.value(0).toInt();
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            pageSize = q.value(0).toLongLong();
    }
    CloseWorkplaceFile(connection);
    // Page 1 also holds the file header and the schema, so overwriting it would spoil the whole
    // database instead of one table.
    if (page <= 1 || pageSize <= 0)
        return 0;
    QFile file(path);
    // Pages count from 1: with 4096-byte pages, page 5 starts at offset 16384.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * pageSize) ||
        file.write(QByteArray(int(pageSize), char(0xA5))) != pageSize)
        return 0;
    return page;
}

QVariant FirstActiveEmployee(const TempWorkplace& workplace, const QString& column)
{
    // The column is pasted into the SQL as it stands. A row whose 退職 is NULL is passed over too,
    // since NULL <> -1 is not true.
    return workplace.Scalar(QStringLiteral("SELECT %1 FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1 ORDER BY 氏名ID")
                                .arg(column));
}

bool HasDriverSentence(const QString& text)
{
    // Looks for two neighbouring English words, the second in lower case: "no such" matches, while
    // "SQL error" does not, as the first word needs a lower-case second letter.
    static const QRegularExpression sentence(QStringLiteral("\\b[A-Za-z][a-z]+ [a-z]{2,}\\b"));
    return sentence.match(text).hasMatch();
}

QStringList DumpedDataRows(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList rows;
    // Keeps only the row inserts, in dump order, so that schema statements do not enter a
    // comparison.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("INSERT INTO")))
            rows << line;
    return rows;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result here; FileDigest tells them apart,
    // as an empty file still has a 32-byte digest.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray FileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QVariant ScalarOfFile(const QString& path, const QString& sql)
{
    const QString connection = QStringLiteral("scalar-of-file-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant value;
    {
        // The database handle and the query must be gone before removeDatabase, hence the inner
        // block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (QFileInfo(path).isFile() && db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return value;
}

bool SetImmutable(const QString& path, bool on)
{
    // Read-only access is enough for the flag calls, and an immutable file could not be opened for
    // writing when the flag is to be cleared.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit and writes the file's other flags back as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Keeps its own connection open for its whole life: SQLite's data_version reports commits made by
// other connections, and its values can be compared only within one connection.
FileChangeWatch::FileChangeWatch(const QString& path)
    : connection_(QStringLiteral("watch-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (IsServerAddress(path)) {
        EXPECT_TRUE(OpenWorkplaceFile(path, connection_, true).ok);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    first_ = Version();
}

FileChangeWatch::~FileChangeWatch()
{
    // The temporary handle dies at the end of this statement, so none is left here when the
    // connection is removed.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

int FileChangeWatch::Version() const
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // On a server the workplace's change counter, which every statement
    // that changes a table moves.
    EXPECT_TRUE(q.exec(OnServer(db) ? QStringLiteral("SELECT last_value FROM divez_changes")
                                    : QStringLiteral("PRAGMA data_version")) &&
                q.next());
    return q.value(0).toInt();
}

}  // namespace divez::test
