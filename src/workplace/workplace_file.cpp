#include "workplace/workplace_file.h"

#include "data/paths.h"
#include "data/program_log.h"
#include "data/server_address.h"
#include "data/workplace_copy.h"
#include "data/workplace_kind.h"
#include "workplace/file_lock.h"
#include "data/storage_failure.h"
#include "workplace/file_trouble.h"
#include "workplace/workplace_messages.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace divez {
namespace {

// A connection of its own for one operation, closed when it goes out of scope.
class PrivateConnection {
public:
    PrivateConnection(const QString& path, bool readOnly, const QByteArray& expected = {})
        : name_(QStringLiteral("divez-fileop-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        result_ = OpenWorkplaceFile(path, name_, readOnly, expected);
    }
    ~PrivateConnection() { Close(); }
    PrivateConnection(const PrivateConnection&) = delete;
    PrivateConnection& operator=(const PrivateConnection&) = delete;

    const DbResult& result() const { return result_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    void Close()
    {
        if (result_.ok && !closed_)
            CloseWorkplaceFile(name_);
        closed_ = true;
    }

private:
    QString name_;
    DbResult result_;
    bool closed_ = false;
};

QString Quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

FileOpResult Failed(const QString& why)
{
    return FileOpResult::Fail(FileOpStatus::Failed, why);
}

// The user tables of a database ("main" or an attached schema). A query that
// fails is a failure of its own: read as "no tables", it would be told as a
// file that lacks them, or would leave nothing to check.
Result<QStringList> TableNames(const QSqlDatabase& db, const QString& schema = QStringLiteral("main"))
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM ") + Quoted(schema) +
                QStringLiteral(".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\' ORDER BY name")))
        return Result<QStringList>::Fail(StorageFailureText(q, QStringLiteral("テーブルの一覧の読み取り")));
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().isValid())
        return Result<QStringList>::Fail(StorageFailureText(q, QStringLiteral("テーブルの一覧の読み取り")));
    return Result<QStringList>::Ok(names);
}

bool RowCount(const QSqlDatabase& db, const QString& schema, const QString& table, qint64* count)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + Quoted(schema) + QLatin1Char('.') +
                Quoted(table)) ||
        !q.next())
        return false;
    *count = q.value(0).toLongLong();
    return true;
}

Result<QMap<QString, qint64>> RowCounts(const QSqlDatabase& db)
{
    using Counts = Result<QMap<QString, qint64>>;
    const Result<QStringList> tables = TableNames(db);
    if (!tables)
        return Counts::FailFrom(tables);
    QMap<QString, qint64> counts;
    for (const QString& table : *tables) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM main.") + Quoted(table)) || !q.next())
            return Counts::Fail(StorageFailureText(q, QStringLiteral("行数の読み取り")));
        counts.insert(table, q.value(0).toLongLong());
    }
    return Counts::Ok(counts);
}

// Opens a finished work file on its own and checks that it is a sound
// database holding the expected tables (and, when given, row counts).
FileOpResult CheckCopy(const QString& path, const QStringList& expectedTables,
                       const QMap<QString, qint64>* expectedCounts)
{
    PrivateConnection copy(path, true);
    if (!copy.result())
        return Failed(copy.result().error);
    {
        QSqlQuery q(copy.db());
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
            q.value(0).toString() != QStringLiteral("ok"))
            return Failed(QStringLiteral("コピーしたファイルが壊れています: ") + path);
    }
    const Result<QStringList> tables = TableNames(copy.db());
    if (!tables)
        return Failed(tables.error);
    for (const QString& t : expectedTables) {
        if (!tables->contains(t))
            return Failed(QStringLiteral("コピーしたファイルにテーブルがありません: ") + t);
    }
    if (expectedCounts) {
        const Result<QMap<QString, qint64>> counts = RowCounts(copy.db());
        if (!counts)
            return Failed(counts.error);
        for (auto it = expectedCounts->cbegin(); it != expectedCounts->cend(); ++it) {
            if (counts->value(it.key(), -2) != it.value())
                return Failed(QStringLiteral("コピーしたファイルの行数が一致しません: ") + it.key());
        }
    }
    return FileOpResult::Ok();
}

bool SyncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The side files SQLite keeps beside a database file. A rollback journal
// left by a program that crashed while writing is "hot": the next open rolls
// it back into whatever file then carries the name, so it must never outlive
// the file it belongs to.
const QStringList& SideFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};
    return suffixes;
}

bool RemovePlainFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    return QFile::remove(path);
}

// Removes a work file left by an earlier failure, with its side files: a
// stale journal would otherwise be rolled into the next work file of that name.
bool RemoveStale(const QString& workPath)
{
    bool removed = RemovePlainFile(workPath);
    for (const QString& suffix : SideFileSuffixes())
        removed = RemovePlainFile(workPath + suffix) && removed;
    return removed;
}

bool HasSideFiles(const QString& path)
{
    for (const QString& suffix : SideFileSuffixes()) {
        if (QFileInfo::exists(path + suffix))
            return true;
    }
    return false;
}

// Settles what a crashed writer left beside the target before the target is
// replaced: opening it read-write rolls a hot journal back into the file it
// belongs to; whatever is still there (a target too damaged to open) goes,
// since the target is being replaced anyway. Runs under the exclusive lock,
// so none of the three programs is using these files.
bool SettleSideFiles(const QString& targetPath)
{
    if (!HasSideFiles(targetPath))
        return true;
    if (QFileInfo(targetPath).isFile()) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(targetPath).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
    bool removed = true;
    for (const QString& suffix : SideFileSuffixes())
        removed = RemovePlainFile(targetPath + suffix) && removed;
    return removed;
}

// The replaced file is checked the way the programs will open it (read-write,
// so a journal beside it would be rolled back first), not only as a work file.
FileOpResult CheckAsOpened(const QString& path)
{
    PrivateConnection opened(path, false);
    if (!opened.result())
        return Failed(opened.result().error);
    QSqlQuery q(opened.db());
    const bool sound = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                       q.value(0).toString() == QStringLiteral("ok");
    q.finish();
    if (!sound)
        return Failed(QStringLiteral("置き換えたファイルが壊れています: ") + path);
    return FileOpResult::Ok();
}

// Puts the finished work file in the target's place in one rename, so the
// target is always either the old file or the complete new one, and checks
// the result as it will be opened.
FileOpResult ReplaceWith(const QString& workPath, const QString& targetPath)
{
    // A file the user made read-only is not replaced behind their back (the
    // folder would let the rename through), as no other write replaces one.
    struct stat existing {};
    if (::stat(QFile::encodeName(targetPath).constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0)
        return Failed(FileFailureText(targetPath, qt_error_string(EACCES), QStringLiteral("ファイルの置き換え")));
    if (!SyncPath(workPath))
        return Failed(FileWriteFailureText(workPath));
    if (!SettleSideFiles(targetPath))
        return Failed(QStringLiteral("ジャーナルファイルを削除できません: ") + targetPath);
    // The system's reason is the cause (a file made immutable refuses the
    // rename as not permitted, a full folder as no room), told as any
    // other write's; its own words go to the log.
    if (::rename(QFile::encodeName(workPath).constData(),
                 QFile::encodeName(targetPath).constData()) != 0)
        return Failed(FileFailureText(targetPath, qt_error_string(errno), QStringLiteral("ファイルの置き換え")));
    RemoveStale(workPath);  // only side files can be left; the work file itself is gone
    SyncPath(QFileInfo(targetPath).absolutePath());
    return CheckAsOpened(targetPath);
}

constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;

// Creates `path` empty, readable and writable by its owner alone, before a
// byte of the workplace goes into it: a file made with the umask's rights and
// narrowed afterwards could be opened by another user in between.
bool CreatePrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;  // a umask may have taken the owner's bits
    ::close(fd);
    if (!ok)
        QFile::remove(path);
    return ok;
}

// The rights a finished work file takes before it is renamed into place:
// those of `basePath` when it exists (the file it replaces, or for a backup
// the original), else the owner's alone; never more than `limitPath`'s (the
// original of a copy) when given; always readable and writable by the owner.
void TakePermissions(const QString& workPath, const QString& basePath,
                     const QString& limitPath = {})
{
    QFileDevice::Permissions p =
        QFileInfo::exists(basePath) ? QFile::permissions(basePath) : kOwnerReadWrite;
    if (!limitPath.isEmpty() && QFileInfo::exists(limitPath))
        p &= QFile::permissions(limitPath) | kOwnerReadWrite;
    p |= kOwnerReadWrite;
    QFile::setPermissions(workPath, p);
}

// Copies the bytes of `source` into the private file `target` made here.
bool CopyIntoPrivateFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !CreatePrivateFile(target))
        return false;
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = in.error() == QFileDevice::NoError && out.write(chunk) == chunk.size();
    }
    ok = out.flush() && ok;
    out.close();
    if (!ok)
        QFile::remove(target);
    return ok;
}

FileOpResult LockForReplace(WorkplaceFileLock& lock, const QString& path)
{
    switch (lock.AcquireExclusive(path)) {
    case WorkplaceFileLock::Outcome::Locked:
        return FileOpResult::Ok();
    case WorkplaceFileLock::Outcome::Busy:
        return FileOpResult::Fail(FileOpStatus::InUse,
                                  QStringLiteral("他のプログラムが使用中です: ") + path);
    case WorkplaceFileLock::Outcome::Unavailable:
        break;
    }
    return Failed(FileWriteFailureText(WorkplaceFileLock::LockPathFor(path)));
}

// The test observer of the copy's steps; read by whichever thread copies.
std::mutex& StepObserverMutex()
{
    static std::mutex mutex;
    return mutex;
}

BackupStepObserver& StepObserverSlot()
{
    static BackupStepObserver observer;
    return observer;
}

BackupStepObserver CurrentStepObserver()
{
    const std::lock_guard<std::mutex> hold(StepObserverMutex());
    return StepObserverSlot();
}

// The pause between two steps of a copy: long enough for a writer waiting in
// its busy handler to take its turn, short enough to add little to the copy.
constexpr int kStepPauseMs = 2;
// The pause after a step that found the source locked by a writer.
constexpr int kBusyPauseMs = 50;

// The names of the tables of `source`, read on the handle the copy reads.
int ReadTableNames(sqlite3* source, QStringList* tables)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(source,
                                "SELECT name FROM main.sqlite_master WHERE type = 'table' AND "
                                "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                -1, &statement, nullptr);
    QStringList names;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            names << QString::fromUtf8(text ? text : "");
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return rc;
    *tables = names;
    return SQLITE_OK;
}

// The outcome of one step of a copy.
struct CopyStep {
    int rc = SQLITE_OK;
    bool sourceFailed = false;  // the read of the source's tables failed, not the step
    QString why;                // then its cause in Japanese (empty while it only waits)
};

// A failed read of the source, told in Japanese at once while the driver's
// words are still the source's own; a read that only has to wait (another
// program writing) is tried again and told, if ever, when the wait runs out.
void TakeSourceFailure(sqlite3* source, CopyStep* step)
{
    step->sourceFailed = true;
    step->rc = sqlite3_extended_errcode(source);
    const int primary = step->rc & 0xff;
    // A schema another program changed just then is read again, as a wait is.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_SCHEMA)
        return;
    step->why = StorageFailureText(step->rc, QString::fromUtf8(sqlite3_errmsg(source)),
                                   QString::fromUtf8(sqlite3_db_filename(source, "main")),
                                   QStringLiteral("ファイルのコピー"));
}

// A write SQLite gives up as an I/O error whose system cause is a full disk
// (or the user's file size limit, which the system tells the same way): the
// full disk it is, so the user is told what to do.
int WithFullDiskSeen(int code, sqlite3* db)
{
    if ((code & 0xff) == SQLITE_IOERR) {
        const int system = sqlite3_system_errno(db);
        if (system == ENOSPC || system == EDQUOT || system == EFBIG)
            return SQLITE_FULL;
    }
    return code;
}

// One step of the copy inside a read of the source begun here, with the
// names of the source's tables read in that same read: the step that ends
// the copy has copied the very state those names are of. Read after the
// copy, they would be those of a later state (another connection adding a
// table as the program starts), and a sound copy would be refused as
// lacking a table it never had. The read ends before the step returns, so
// writers still get in between two steps.
CopyStep StepWithTables(sqlite3* source, sqlite3_backup* backup, int pages, QStringList* tables)
{
    CopyStep step;
    // A transaction the caller holds open already keeps one state throughout.
    const bool ownRead = sqlite3_get_autocommit(source) != 0;
    if (ownRead) {
        step.rc = sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr);
        if (step.rc != SQLITE_OK) {
            TakeSourceFailure(source, &step);
            return step;
        }
    }
    step.rc = ReadTableNames(source, tables);
    if (step.rc != SQLITE_OK) {
        TakeSourceFailure(source, &step);
    } else {
        step.rc = sqlite3_backup_step(backup, pages);
    }
    if (ownRead && sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr);
    return step;
}

// Copies the live database behind `source` into a fresh file through the
// backup API, which reads one consistent state even while others write:
// when another connection writes between two steps, SQLite starts the copy
// over, so the finished copy never mixes the states before and after.
// `tables` gets the tables of the state copied, which the copy must hold.
DbResult BackupInto(sqlite3* source, const QString& workPath, QStringList* tables)
{
    if (!CreatePrivateFile(workPath))
        return DbResult::Fail(FileWriteFailureText(workPath));
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(workPath).constData(), &dest,
                             SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
        sqlite3_close(dest);
        return DbResult::Fail(StorageFailureText(rc, why, workPath, QStringLiteral("ファイルのコピー")));
    }
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
        const int code = sqlite3_extended_errcode(dest);
        sqlite3_close(dest);
        return DbResult::Fail(StorageFailureText(code, why, workPath, QStringLiteral("ファイルのコピー")));
    }
    const BackupStepObserver observer = CurrentStepObserver();
    // Another program holding a write lock makes the read wait; give up
    // after the same busy budget every connection waits.
    const int budgetMs = BusyBudgetMs();
    int waited = 0;
    int restarts = 0;
    int copied = 0;  // pages copied so far of the current pass
    int schemaChanges = 0;
    CopyStep step;
    for (;;) {
        const int pages = restarts < kBackupCopyRestarts ? kBackupStepPages : -1;
        step = StepWithTables(source, backup, pages, tables);
        rc = step.rc;
        const int primary = rc & 0xff;
        // Another program changed the tables as the step's read was made
        // ready: the step is taken again on the tables as they are now.
        if (primary == SQLITE_SCHEMA && schemaChanges < kSchemaChangeRetries) {
            ++schemaChanges;
            sqlite3_sleep(1);
            continue;
        }
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            if (waited >= budgetMs)
                break;
            sqlite3_sleep(kBusyPauseMs);
            waited += kBusyPauseMs;
            continue;
        }
        if (rc != SQLITE_OK)
            break;  // done, or failed
        // A pass that started over copies its first pages again: no more
        // copied than before this step means a write elsewhere restarted it.
        const int remaining = sqlite3_backup_remaining(backup);
        const int pageCount = sqlite3_backup_pagecount(backup);
        const int nowCopied = pageCount - remaining;
        if (nowCopied <= copied)
            ++restarts;
        copied = nowCopied;
        if (observer)
            observer(remaining, pageCount);
        sqlite3_sleep(kStepPauseMs);
    }
    sqlite3_backup_finish(backup);
    const int finished = WithFullDiskSeen(sqlite3_extended_errcode(dest), dest);
    if (!step.sourceFailed)
        rc = WithFullDiskSeen(rc, dest);
    const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
    sqlite3_close(dest);
    if (step.sourceFailed) {
        tables->clear();
        if (!step.why.isEmpty())
            return DbResult::Fail(step.why);
        return DbResult::Fail(StorageFailureText(rc, QString::fromUtf8(sqlite3_errstr(rc)),
                                                 QString::fromUtf8(sqlite3_db_filename(source, "main")),
                                                 QStringLiteral("ファイルのコピー")));
    }
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return DbResult::Fail(rc == SQLITE_DONE
                                  ? StorageFailureText(finished, why, workPath, QStringLiteral("ファイルのコピー"))
                                  : StorageFailureText(rc, QString::fromUtf8(sqlite3_errstr(rc)), workPath,
                                                       QStringLiteral("ファイルのコピー")));
    return DbResult::Ok();
}

// The one road of every copy of a live database: lock the target, back up
// into a work file beside it, check, rename into place.
// `modeFrom` names the file whose access rights the copy takes (empty: the
// target's own, as a replaced file keeps them, or the owner's alone for a new
// one); either way never more than the original's.
FileOpResult CopyLiveDatabase(const QSqlDatabase& source, const QString& target,
                              const QMap<QString, qint64>* expectedCounts = nullptr,
                              const QString& modeFrom = {})
{
    sqlite3* handle = NativeHandle(source);
    if (!handle || !source.isOpen())
        return Failed(QStringLiteral("データベースが開かれていません。"));
    // A damaged source is refused before anything is touched, and said so:
    // the backup API would copy its pages as they are, and the check of the
    // copy would only fail later with no word of the cause.
    const auto pages = CheckPages(source);
    if (!pages)
        return Failed(pages.error);
    if (!pages->isEmpty())
        return FileOpResult::Fail(FileOpStatus::SourceDamaged,
                                  QStringLiteral("ファイルが破損しています: ") +
                                      pages->join(QLatin1Char('\n')));
    WorkplaceFileLock lock;
    if (FileOpResult locked = LockForReplace(lock, target); !locked)
        return locked;
    const QString work = target + QStringLiteral(".copying");
    if (!RemoveStale(work))
        return Failed(QStringLiteral("作業ファイルを削除できません: ") + work);
    QStringList copiedTables;
    if (const DbResult copied = BackupInto(handle, work, &copiedTables); !copied) {
        RemoveStale(work);
        return Failed(copied.error);
    }
    FileOpResult checked = CheckCopy(work, copiedTables, expectedCounts);
    if (checked)
        TakePermissions(work, modeFrom.isEmpty() ? target : modeFrom, source.databaseName());
    if (checked)
        checked = ReplaceWith(work, target);
    if (!checked)
        RemoveStale(work);
    return checked;
}

// The workplace `source` (a server, or a file not open here) copied whole
// into the file `target` by CopyWorkplace: into a work file in a private
// folder beside the target, checked to open with every table and every row
// the copy reported, and only then renamed over the target, so the last
// good copy stays until the new one is whole.
FileOpResult CopyWorkplaceIntoFile(const QString& source, const QString& target, const QByteArray& expected = {})
{
    if (target.isEmpty())
        return Failed(QStringLiteral("ファイル名がありません。"));
    WorkplaceFileLock lock;
    if (FileOpResult locked = LockForReplace(lock, target); !locked)
        return locked;
    // Nobody else can reach into the folder (0700) while the copy is being
    // written, whatever rights the copy's own file starts with.
    QTemporaryDir work(QFileInfo(target).absolutePath() + QStringLiteral("/.divez-copy-XXXXXX"));
    if (!work.isValid())
        return Failed(FileWriteFailureText(target));
    const QString workPath = work.filePath(QStringLiteral("workplace.qrd"));
    const Result<CopyOutcome> copied = CopyWorkplace(source, workPath, {}, expected);
    if (!copied) {
        RemoveStale(workPath);
        return Failed(copied.error);
    }
    QMap<QString, qint64> counts;
    {
        PrivateConnection copy(workPath, true);
        if (!copy.result())
            return Failed(copy.result().error);
        const Result<QMap<QString, qint64>> read = RowCounts(copy.db());
        if (!read)
            return Failed(read.error);
        counts = *read;
    }
    qint64 rows = 0;
    for (const qint64 n : std::as_const(counts))
        rows += n;
    if (rows != copied->rows)
        return Failed(QStringLiteral("コピーしたファイルの行数が一致しません: ") + target);
    FileOpResult checked = CheckCopy(workPath, WorkplaceTables(), &counts);
    if (checked)
        TakePermissions(workPath, target);
    if (checked)
        checked = ReplaceWith(workPath, target);
    if (!checked)
        RemoveStale(workPath);
    return checked;
}

// A workplace copied whole into the server database `target` (which must be
// empty): CopyWorkplace writes it in one transaction, so a copy that fails
// leaves the database as it was.
FileOpResult CopyWorkplaceIntoServer(const QString& source, const QString& target, const QByteArray& expected = {})
{
    const Result<CopyOutcome> copied = CopyWorkplace(source, target, {}, expected);
    if (!copied)
        return Failed(copied.error);
    return FileOpResult::Ok();
}

// What a command that works on the file itself answers for a server.
FileOpResult ServerWorkRefused()
{
    return FileOpResult::Fail(FileOpStatus::ServerWork, kMsgServerMaintenance);
}

}  // namespace

void SetBackupStepObserver(BackupStepObserver observer)
{
    const std::lock_guard<std::mutex> hold(StepObserverMutex());
    StepObserverSlot() = std::move(observer);
}

bool CopyPrivateFile(const QString& source, const QString& target)
{
    return CopyIntoPrivateFile(source, target);
}

QString BackupCopyPath()
{
    return UserFile(kBackupFileName);
}

QString TemplatePath()
{
    return ProgramFile(kTemplateFileName);
}

QString SamplePath()
{
    return ProgramFile(kSampleFileName);
}

bool IsBackupFileName(const QString& path)
{
    return !path.isEmpty() && !IsServerAddress(path) && QFileInfo(path).fileName() == kBackupFileName;
}

namespace {

// The canonical folder of a path (which itself may not exist yet).
QString CanonicalFolder(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

}  // namespace

bool IsTemplatePath(const QString& path)
{
    if (path.isEmpty() || IsServerAddress(path))
        return false;
    const QFileInfo info(path);
    const QString folder = CanonicalFolder(path);
    const QString programFolder = QFileInfo(ProgramFolder()).canonicalFilePath();
    if (!folder.isEmpty() && folder == programFolder &&
        info.fileName().compare(kTemplateFileName, Qt::CaseInsensitive) == 0)
        return true;
    return QFileInfo::exists(path) && QFileInfo::exists(TemplatePath()) &&
           SameFile(path, TemplatePath());
}

bool IsSamplePath(const QString& path)
{
    return !path.isEmpty() && !IsServerAddress(path) && QFileInfo::exists(path) &&
           SameFile(path, SamplePath());
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (IsServerAddress(a) || IsServerAddress(b)) {
        // One database of one server, however its URI was written.
        if (!IsServerAddress(a) || !IsServerAddress(b))
            return false;
        const Result<ServerAddress> first = ParseServerAddress(a);
        const Result<ServerAddress> second = ParseServerAddress(b);
        return first && second && ServerUri(*first) == ServerUri(*second);
    }
    struct stat sa {};
    struct stat sb {};
    const bool hasA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    const QString folderA = CanonicalFolder(a);
    return !folderA.isEmpty() && folderA == CanonicalFolder(b) &&
           QFileInfo(a).fileName() == QFileInfo(b).fileName();
}

FileOpResult MakeBackupCopy(const QSqlDatabase& source, const QString& target)
{
    if (OnServer(source))
        return Failed(QStringLiteral("サーバー上のワークプレースは、そのアドレスからコピーしてください。"));
    if (SameFile(source.databaseName(), target))
        return FileOpResult::Ok();
    // The copy keeps the original's access rights: a file shared by a group
    // is backed up as shared, a private one stays private.
    return CopyLiveDatabase(source, target, nullptr, source.databaseName());
}

FileOpResult MakeBackupCopyOfFile(const QString& sourcePath, const QString& target, const QByteArray& expected)
{
    // The backup of a server workplace is a workplace file of its rows, which
    // opens like any other when the server cannot be reached.
    if (IsServerAddress(sourcePath)) {
        if (IsServerAddress(target))
            return Failed(QStringLiteral("バックアップはファイルに保存してください。"));
        return CopyWorkplaceIntoFile(sourcePath, target, expected);
    }
    if (SameFile(sourcePath, target))
        return FileOpResult::Ok();
    PrivateConnection source(sourcePath, true, expected);
    if (!source.result())
        return Failed(source.result().error);
    return CopyLiveDatabase(source.db(), target, nullptr, sourcePath);
}

FileOpResult NewFileFromTemplate(const QString& target, const QString& openPath)
{
    if (target.isEmpty())
        return Failed(QStringLiteral("ファイル名がありません。"));
    if (IsServerAddress(target)) {
        // A new workplace on a server: the template's rows into its empty
        // database. An open workplace is never its target.
        if (SameFile(target, openPath))
            return FileOpResult::Fail(FileOpStatus::SameAsOpenFile);
        if (!QFileInfo(TemplatePath()).isFile())
            return Failed(QStringLiteral("初期設定用のファイルがありません: ") + TemplatePath());
        return CopyWorkplaceIntoServer(TemplatePath(), target);
    }
    if (IsTemplatePath(target))
        return FileOpResult::Fail(FileOpStatus::TemplateChosen);
    if (SameFile(target, openPath))
        return FileOpResult::Fail(FileOpStatus::SameAsOpenFile);
    const QString templatePath = TemplatePath();
    if (!QFileInfo(templatePath).isFile())
        return Failed(QStringLiteral("初期設定用のファイルがありません: ") + templatePath);

    WorkplaceFileLock lock;
    if (FileOpResult locked = LockForReplace(lock, target); !locked)
        return locked;
    const QString work = target + QStringLiteral(".copying");
    if (!RemoveStale(work))
        return Failed(QStringLiteral("作業ファイルを削除できません: ") + work);
    if (!CopyIntoPrivateFile(templatePath, work))
        return Failed(FileWriteFailureText(work));
    TakePermissions(work, target);
    FileOpResult result = CheckCopy(work, WorkplaceTables(), nullptr);
    if (result)
        result = ReplaceWith(work, target);
    if (!result)
        RemoveStale(work);
    return result;
}

FileOpResult SaveAsCopy(const QSqlDatabase& db, const QString& openPath, const QString& target)
{
    if (target.isEmpty())
        return Failed(QStringLiteral("ファイル名がありません。"));
    if (SameFile(target, openPath) || SameFile(target, db.databaseName()))
        return FileOpResult::Fail(FileOpStatus::SameAsOpenFile);
    if (IsTemplatePath(target))
        return FileOpResult::Fail(FileOpStatus::TemplateChosen);
    // A server workplace, or a copy into a server, goes through
    // CopyWorkplace, which reads one consistent state of its source.
    const bool fromServer = OnServer(db) || IsServerAddress(openPath);
    // Read anew by its name: only the workplace the window opened.
    const QByteArray opened = OpenedWorkplaceIdentity(db.connectionName());
    if (IsServerAddress(target))
        return CopyWorkplaceIntoServer(fromServer ? openPath : db.databaseName(), target, opened);
    if (fromServer)
        return CopyWorkplaceIntoFile(openPath, target, opened);
    return CopyLiveDatabase(db, target);
}

FileOpResult CompactWorkplaceFile(const QString& path)
{
    if (IsServerAddress(path))
        return ServerWorkRefused();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Failed(QStringLiteral("ファイルが見つかりません: ") + path);
    WorkplaceFileLock lock;
    if (FileOpResult locked = LockForReplace(lock, path); !locked)
        return locked;
    const QString work = path + QStringLiteral(".compacting");
    if (!RemoveStale(work))
        return Failed(QStringLiteral("作業ファイルを削除できません: ") + work);

    QMap<QString, qint64> counts;
    QStringList tables;
    {
        PrivateConnection source(path, false);
        if (!source.result())
            return Failed(source.result().error);
        const Result<QMap<QString, qint64>> read = RowCounts(source.db());
        if (!read)
            return Failed(read.error);
        counts = *read;
        tables = counts.keys();
        // VACUUM INTO fills an empty file as it finds it, rights and all.
        if (!CreatePrivateFile(work))
            return Failed(FileWriteFailureText(work));
        QSqlQuery q(source.db());
        if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
            RemoveStale(work);
            return Failed(StorageFailureText(q));
        }
        q.addBindValue(work);
        if (!q.exec()) {
            // The work file onto a full disk (or past the user's file size
            // limit) fails as an I/O error in SQLite's words.
            sqlite3* handle = NativeHandle(source.db());
            const bool full = handle && WithFullDiskSeen(sqlite3_extended_errcode(handle), handle) == SQLITE_FULL;
            const QString why = full ? StorageCauseText(StorageCause::DiskFull) : StorageFailureText(q);
            if (full)
                LogFailure(QStringLiteral("データベースの最適化"), q.lastError().text() + QStringLiteral(" ") + work);
            q = QSqlQuery();
            RemoveStale(work);
            return Failed(why);
        }
    }
    TakePermissions(work, path);
    FileOpResult result = CheckCopy(work, tables, &counts);
    if (result)
        result = ReplaceWith(work, path);
    if (!result)
        RemoveStale(work);
    return result;
}

const QStringList& RepairCopiedTables()
{
    static const QStringList tables{
        QStringLiteral("出勤簿"),       QStringLiteral("休日"),       QStringLiteral("給料支払者"),
        QStringLiteral("給料明細履歴"), QStringLiteral("従業員情報"), QStringLiteral("予約表"),
        QStringLiteral("予定表")};
    return tables;
}

namespace {

const QString kShiftTable = QStringLiteral("シフト表");
const QString kDutyIdColumn = QStringLiteral("担当ID");

QStringList ColumnNames(const QSqlDatabase& db, const QString& schema, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA ") + Quoted(schema) + QStringLiteral(".table_info(") +
               Quoted(table) + QLatin1Char(')'))) {
        while (q.next())
            names << q.value(1).toString();
    }
    return names;
}

// Replaces the rows of main.<table> by those of src.<table>, over the
// columns both layouts have; `zeroColumn` (if any) is set to 0 in every row.
DbResult CopyTableRows(const QSqlDatabase& db, const QString& table, const QString& zeroColumn)
{
    const QStringList source = ColumnNames(db, QStringLiteral("src"), table);
    QStringList into, from;
    for (const QString& column : ColumnNames(db, QStringLiteral("main"), table)) {
        if (column == zeroColumn) {
            into << Quoted(column);
            from << QStringLiteral("0");
        } else if (source.contains(column)) {
            into << Quoted(column);
            from << Quoted(column);
        }
    }
    if (into.isEmpty())
        return DbResult::Fail(QStringLiteral("共通の列がありません: ") + table);
    if (DbResult r = Exec(db, QStringLiteral("DELETE FROM main.") + Quoted(table)); !r)
        return r;
    return Exec(db, QStringLiteral("INSERT INTO main.") + Quoted(table) + QLatin1Char('(') +
                        into.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") +
                        from.join(QLatin1Char(',')) + QStringLiteral(" FROM src.") +
                        Quoted(table));
}

FileOpResult FillRepairWorkFile(const QString& work, const QString& sourcePath)
{
    PrivateConnection rebuilt(work, false);
    if (!rebuilt.result())
        return Failed(rebuilt.result().error);
    const QSqlDatabase db = rebuilt.db();
    if (DbResult r = Exec(db, QStringLiteral("ATTACH DATABASE ? AS src"), {sourcePath}); !r)
        return Failed(r.error);
    QStringList copied = RepairCopiedTables();
    copied.prepend(kShiftTable);
    FileOpResult result;
    {
        WriteTransaction transaction(db);
        if (!transaction.Started())
            return Failed(transaction.Error());
        for (const QString& table : copied) {
            const DbResult r =
                CopyTableRows(db, table, table == kShiftTable ? kDutyIdColumn : QString());
            if (!r) {
                result = Failed(r.error);
                break;
            }
            qint64 inSource = -1, inCopy = -2;
            if (!RowCount(db, QStringLiteral("src"), table, &inSource) ||
                !RowCount(db, QStringLiteral("main"), table, &inCopy) || inSource != inCopy) {
                result = Failed(QStringLiteral("行数が一致しません: ") + table);
                break;
            }
        }
        if (result) {
            if (DbResult r = transaction.Commit(); !r)
                result = Failed(r.error);
        }
    }
    // The connection is closed after the repair; a failed detach goes with it.
    Exec(db, QStringLiteral("DETACH DATABASE src")).Ignore();
    return result;
}

}  // namespace

FileOpResult RepairWorkplaceFile(const QString& currentPath, const QString& userCopyPath)
{
    if (IsServerAddress(currentPath))
        return ServerWorkRefused();
    if (userCopyPath.isEmpty())
        return Failed(QStringLiteral("ファイル名がありません。"));
    if (IsServerAddress(userCopyPath))
        return Failed(QStringLiteral("修復の前のコピーはファイルに保存してください。"));
    if (SameFile(userCopyPath, currentPath))
        return FileOpResult::Fail(FileOpStatus::SameAsOpenFile);
    if (IsTemplatePath(userCopyPath))
        return FileOpResult::Fail(FileOpStatus::TemplateChosen);
    if (!QFileInfo(currentPath).isFile())
        return Failed(QStringLiteral("ファイルが見つかりません: ") + currentPath);
    const QString templatePath = TemplatePath();
    if (!QFileInfo(templatePath).isFile())
        return Failed(QStringLiteral("初期設定用のファイルがありません: ") + templatePath);

    WorkplaceFileLock lock;
    if (FileOpResult locked = LockForReplace(lock, currentPath); !locked)
        return locked;

    // The user's own copy comes first and is checked row for row: it is the
    // way back should anything below go wrong.
    {
        PrivateConnection source(currentPath, false);
        if (!source.result())
            return Failed(source.result().error);
        const Result<QMap<QString, qint64>> read = RowCounts(source.db());
        if (!read)
            return Failed(read.error);
        const QMap<QString, qint64>& counts = *read;
        if (FileOpResult copied = CopyLiveDatabase(source.db(), userCopyPath, &counts); !copied)
            return copied;
        QStringList needed = RepairCopiedTables();
        needed.prepend(kShiftTable);
        for (const QString& table : needed) {
            if (!counts.contains(table))
                return FileOpResult::Fail(FileOpStatus::SourceIncomplete,
                                          QStringLiteral("テーブルがありません: ") + table);
        }
    }

    const QString work = currentPath + QStringLiteral(".repairing");
    if (!RemoveStale(work))
        return Failed(QStringLiteral("作業ファイルを削除できません: ") + work);
    if (!CopyIntoPrivateFile(templatePath, work))
        return Failed(FileWriteFailureText(work));
    TakePermissions(work, currentPath);
    FileOpResult result = FillRepairWorkFile(work, currentPath);
    if (result)
        result = CheckCopy(work, WorkplaceTables(), nullptr);
    if (result)
        result = ReplaceWith(work, currentPath);
    if (!result)
        RemoveStale(work);
    return result;
}

namespace {

// A work file of a whole-file command starts empty and is an SQLite file
// from its first write; anything else with such a name is not the program's.
bool IsWorkFileContent(const QString& path)
{
    QFile file(path);
    if (file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// No whole-file command runs on `target` now: those hold its lock
// exclusively from before their work file is made until it is gone (a
// shared holder, a program that has the file open, is no command), and the
// copy between files holds a lock file of its work file's own.
bool NoCommandOn(const QString& target, const QString& work)
{
    {
        QLockFile copyLock(work + QStringLiteral(".lock"));
        if (QFileInfo::exists(work + QStringLiteral(".lock")) && !copyLock.tryLock(0))
            return false;
    }
    WorkplaceFileLock lock;
    return lock.AcquireShared(target, 0) == WorkplaceFileLock::Outcome::Locked;
}

// The last time anything was written at `path` (for a folder, to any file in it).
QDateTime LastWritten(const QFileInfo& info)
{
    QDateTime last = info.lastModified();
    if (info.isDir()) {
        QDirIterator it(info.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QDateTime when = it.nextFileInfo().lastModified();
            if (when > last)
                last = when;
        }
    }
    return last;
}

}  // namespace

QStringList ClearLeftoverWorkFiles(const QString& folder)
{
    QStringList removed;
    if (folder.isEmpty() || IsServerAddress(folder) || !QFileInfo(folder).isDir())
        return removed;
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60 * kLeftoverMinutes);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink())
            continue;
        // The careful writer's and the workbook's temporary files, and a
        // copy's private folder: six random characters after the prefix.
        const bool writerTemp = name.startsWith(QStringLiteral(".divez-write-")) &&
                                (name.size() == 19 || (name.size() == 24 && name.endsWith(QStringLiteral(".xlsx"))));
        const bool copyFolder = name.startsWith(QStringLiteral(".divez-copy-")) && name.size() == 18;
        if ((writerTemp && entry.isFile()) || (copyFolder && entry.isDir())) {
            if (LastWritten(entry) >= before)
                continue;
            const bool gone = entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                            : QFile::remove(entry.absoluteFilePath());
            if (gone)
                removed << entry.absoluteFilePath();
            continue;
        }
        QString suffix;
        for (const QString& s : {QStringLiteral(".copying"), QStringLiteral(".compacting")}) {
            if (name.endsWith(s) && name.size() > s.size())
                suffix = s;
        }
        if (suffix.isEmpty() || !entry.isFile())
            continue;
        const QString work = entry.absoluteFilePath();
        const QString target = work.chopped(suffix.size());
        if (!IsWorkFileContent(work) || !NoCommandOn(target, work))
            continue;
        if (RemoveStale(work))
            removed << work;
    }
    return removed;
}

}  // namespace divez
