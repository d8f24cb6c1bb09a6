#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral("|")).toStdString(); }

namespace divez::test {

// Where a TempWorkplace lives: a file, or a database on the test process's
// own PostgreSQL cluster (server_cluster.h). The default is the file, or the
// server when DIVEZ_TEST_WORKPLACE=server (the server runs of the storage,
// core and time-card tests).
enum class WorkplaceKind { File, Server };
WorkplaceKind DefaultWorkplaceKind();
// True when the tests of this run use workplaces on the server.
inline bool ServerRun() { return DefaultWorkplaceKind() == WorkplaceKind::Server; }

// A new database on the test cluster holding the workplace the shipped
// scripts make (with the sample or not); its URI.
QString NewServerWorkplace(bool withSample);

// A workplace built from the shipped scripts (in a temporary folder, or
// copied from such a file onto a new server database) and opened on its own
// connection; closed and removed with the fixture. path() is the file's path
// or the server's URI, whichever opens it.
class TempWorkplace {
public:
    explicit TempWorkplace(bool withSample = false, const QString& connection = {},
                           WorkplaceKind kind = DefaultWorkplaceKind());
    ~TempWorkplace();

    QSqlDatabase db() const;
    const QString& path() const { return path_; }
    const QString& connection() const { return connection_; }
    QString folder() const { return dir_.path(); }
    bool onServer() const { return kind_ == WorkplaceKind::Server; }

    // Runs SQL (several statements allowed) and fails the test on error.
    void Run(const QString& sql) const;
    // The first column of the first row of a query, or an invalid value.
    QVariant Scalar(const QString& sql) const;

private:
    QTemporaryDir dir_;
    QString path_;
    QString connection_;
    WorkplaceKind kind_ = WorkplaceKind::File;
};

// A workplace that is a file in every run: for the cases about what only a
// file has (its locks and journal, its pages, its folder's rights, a file
// moved away).
class FileWorkplace : public TempWorkplace {
public:
    explicit FileWorkplace(bool withSample = false, const QString& connection = {})
        : TempWorkplace(withSample, connection, WorkplaceKind::File)
    {
    }
};

// Writes garbage over the page that holds the root of `table` in the file at
// `path`, as a failing disk would: the file still opens and the other tables
// read as before, but PRAGMA quick_check fails. Returns the damaged page's
// number (1-based), or 0 when the table was not found. Connections that are
// open on the file must be idle.
int DamageTablePage(const QString& path, const QString& table);

// A column (氏名 or 氏名ID) of the first employee still working: the
// smallest 氏名ID above 0 that is not retired.
QVariant FirstActiveEmployee(const TempWorkplace& workplace, const QString& column);

// True when a text holds a driver's sentence: two English words in a row
// ("disk is full", "could not connect"). A Japanese cause never does.
bool HasDriverSentence(const QString& text);

// The data rows of a workplace file as sqlite3's .dump writes them (its
// INSERT lines, in table and key order).
QStringList DumpedDataRows(const QString& path);

// A file's bytes (empty when it cannot be read).
QByteArray FileBytes(const QString& path);

// The SHA-256 of a file's bytes (empty when it cannot be read).
QByteArray FileDigest(const QString& path);

// The first column of a query's first row, read from the file at `path` on
// a read-only connection of its own (as another program reads it, whatever
// connections the test holds): an invalid value when it cannot be read.
QVariant ScalarOfFile(const QString& path, const QString& sql);

// Sets or clears a file's immutable flag (the administrator's alone): a
// file nobody may replace or change. False where the file system has none.
bool SetImmutable(const QString& path, bool on);

// The workplace's change counter as another program sees it (a file's
// PRAGMA data_version; on a server the counter every table change moves):
// unchanged while nobody else commits a change.
class FileChangeWatch {
public:
    explicit FileChangeWatch(const QString& path);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    int Version() const;
    // True when another connection committed a change since construction.
    bool Changed() const { return Version() != first_; }

private:
    QString connection_;
    int first_ = 0;
};

}  // namespace divez::test
