#include "workplace/workplace_connect.h"

#include "data/active_employees.h"
#include "data/database.h"
#include "data/program_log.h"
#include "data/server_address.h"
#include "data/workplace_kind.h"
#include "workplace/file_trouble.h"
#include "workplace/workplace_file.h"
#include "data/storage_failure.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

DbResult LoadActiveEmployees(const QSqlDatabase& db, ActiveEmployees* out)
{
    *out = ActiveEmployees{};
    const auto read = ReadActiveEmployees(db);
    if (!read)
        return DbResult::FailFrom(read);
    if (read->size() > kMaxActiveEmployees)
        return DbResult::Fail(QStringLiteral("在職中の従業員が多すぎます。"));
    ActiveEmployees loaded;
    for (const ActiveEmployee& e : *read) {
        loaded.ids << e.id;
        loaded.names << e.name;
        loaded.mailAddresses << e.mail;
        loaded.nicknames << e.nickname;
    }
    *out = std::move(loaded);
    return DbResult::Ok();
}

DbResult DutyRecordset(const QSqlDatabase& db, QList<Duty>* out)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM 担当 WHERE 担当ID <> 0 ORDER BY 担当ID ASC")))
        return DbResult::Fail(StorageFailureText(q));
    while (q.next())
        out->append(Duty{q.value(QStringLiteral("担当ID")).toInt(),
                         q.value(QStringLiteral("担当")).toString()});
    return DbResult::Ok();
}

namespace {

// Whether the table has the column. A server may hold the names of the
// mixed columns folded to lower case ("担当id"), so the comparison is blind
// to letter case, as both kinds of workplace are when they look names up.
bool HasColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return TableColumns(db, table).contains(column, Qt::CaseInsensitive);
}

// A statement that defines tables or indexes. The server takes no such
// statement as a prepared one: it runs as it stands (all its names are this
// program's own); a file's runs as any other, waiting while the file is busy.
DbResult ExecDefinition(const QSqlDatabase& db, const QString& sql)
{
    return OnServer(db) ? ExecScript(db, sql) : Exec(db, sql);
}

// The column quoted as the table spells it, whichever letter case that is.
QString StoredColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    for (const QString& stored : TableColumns(db, table)) {
        if (stored.compare(column, Qt::CaseInsensitive) == 0)
            return QuotedName(db, stored);
    }
    return QuotedName(db, column);
}

// The steps after the loads of a file found sound (or damaged and opened
// read-only): the backup copy's decision, then the schema upgrade.
void FinishSoundOpen(const ConnectRequest& request, ConnectOutcome& outcome, const QSqlDatabase& db);

// Every table of the workplace layout is there (the file is complete enough
// to stand in as the backup copy).
bool HasWorkplaceTables(const QSqlDatabase& db)
{
    for (const QString& table : WorkplaceTables()) {
        if (!HasTable(db, table))
            return false;
    }
    return true;
}

}  // namespace

SchemaUpgradeResult UpgradeSchema(const QSqlDatabase& db)
{
    struct Column {
        QString table;
        QString column;
    };
    // Table and column names are this program's own, never taken from input.
    static const Column kAdded[] = {
        {QStringLiteral("従業員情報"), QStringLiteral("雇用保険料率")},
        {QStringLiteral("出勤簿"), QStringLiteral("担当ID")},
    };
    SchemaUpgradeResult result;
    for (const Column& c : kAdded) {
        const QString name = c.table + QLatin1Char('.') + c.column;
        if (!HasTable(db, c.table)) {
            result.failed << name + QStringLiteral(": テーブルがありません");
            continue;
        }
        if (HasColumn(db, c.table, c.column))
            continue;
        WriteTransaction transaction(db);
        DbResult r = transaction.Started() ? DbResult::Ok() : DbResult::Fail(transaction.Error());
        if (r)
            r = ExecDefinition(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER DEFAULT 0")
                             .arg(QuotedName(db, c.table), QuotedName(db, c.column)));
        if (r)
            r = Exec(db, QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL")
                             .arg(QuotedName(db, c.table), QuotedName(db, c.column)));
        if (r)
            r = transaction.Commit();
        if (r)
            result.added << name;
        else
            result.failed << name + QStringLiteral(": ") + r.error;
    }
    // The index of rows without a duty, which files made before it lack:
    // without it every opening of the shift export or the duty changes reads
    // the whole shift table to learn that no such row is left.
    const QString blankDuties = QStringLiteral("シフト表_担当なし");
    const QString shifts = QStringLiteral("シフト表");
    if (HasTable(db, shifts) && !HasIndex(db, blankDuties)) {
        const QString duty = StoredColumn(db, shifts, QStringLiteral("担当ID"));
        const DbResult r = ExecDefinition(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %3 IS NULL")
                                        .arg(QuotedName(db, blankDuties), QuotedName(db, shifts), duty));
        if (r)
            result.added << blankDuties;
        else
            result.failed << blankDuties + QStringLiteral(": ") + r.error;
    }
    return result;
}

ConnectOutcome ConnectWorkplace(const ConnectRequest& request, WorkplaceFileLock& lock)
{
    ConnectOutcome outcome;
    auto fail = [&outcome](ConnectStep step, const QString& why) {
        outcome.failedStep = step;
        outcome.error = why;
        return outcome;
    };
    if (request.path.isEmpty())
        return fail(ConnectStep::EmptyPath, {});
    const bool onServer = IsServerAddress(request.path);
    outcome.isBackupFile = !onServer && IsBackupFileName(request.path);
    if (onServer) {
        // A server keeps its own pages and serves every program at once:
        // there is no lock file beside it and no file of it to replace.
        lock.Release();
    } else if (!QFileInfo(request.path).isFile()) {
        // A missing path is refused before anything is created beside it.
        lock.Release();
        return fail(ConnectStep::Connection,
                    QStringLiteral("ファイルが見つかりません: ") + request.path);
    }
    if (!onServer && lock.AcquireShared(request.path, request.lockWaitMs) ==
        WorkplaceFileLock::Outcome::Busy)
        return fail(ConnectStep::Connection,
                    QStringLiteral("他のプログラムがファイルを置き換え中です: ") + request.path);
    // A folder where no lock file can be made (read-only) cannot be replaced
    // by anybody either; the file is opened without the lock.

    // The file is opened and read before it is copied: an empty file, one
    // that is no database or one of an older layout must never take the
    // place of the last good backup copy.
    CheckedOpen opened;
    if (request.checkPagesLater) {
        opened.readOnly = IsReadOnlyWorkplace(request.path);
        opened.result = OpenWorkplaceFile(request.path, request.connectionName, opened.readOnly);
    } else {
        opened = OpenCheckedWorkplaceFile(request.path, request.connectionName, IsReadOnlyWorkplace(request.path));
    }
    outcome.damaged = opened.damaged;
    outcome.damageFindings = opened.findings;
    if (!opened.result) {
        lock.Release();
        return fail(ConnectStep::Connection, opened.result.error);
    }
    outcome.readOnly = opened.readOnly;
    const QSqlDatabase db = QSqlDatabase::database(request.connectionName, false);
    ConnectStep failedLoad = ConnectStep::None;
    QString loadError;
    if (const DbResult r = LoadActiveEmployees(db, &outcome.employees); !r) {
        failedLoad = ConnectStep::ActiveEmployees;
        loadError = r.error;
    } else if (const DbResult rules = request.loadPayrollRules ? request.loadPayrollRules(db)
                                                                : LoadPayrollRules(db, outcome.rules);
               !rules) {
        failedLoad = ConnectStep::PayrollRules;
        loadError = rules.error;
    } else if (const DbResult d = DutyRecordset(db, &outcome.duties); !d) {
        failedLoad = ConnectStep::DutyList;
        loadError = d.error;
    }
    if (failedLoad != ConnectStep::None && request.checkPagesLater && !onServer) {
        // A load that fails may be a damaged page: checked at once, the
        // file is then reported as the check finds it.
        CloseWorkplaceFile(request.connectionName);
        ConnectRequest now = request;
        now.checkPagesLater = false;
        return ConnectWorkplace(now, lock);
    }
    if (failedLoad == ConnectStep::PayrollRules && onServer) {
        // Tables without a single row: what a stopped copy of an earlier
        // version left, told as such rather than as a missing rule.
        if (const Result<bool> bare = WorkplaceHoldsNoRows(db); bare && *bare)
            loadError = UnfinishedCopyText();
    }
    if (failedLoad != ConnectStep::None)
        return fail(failedLoad, loadError);
    if (request.checkPagesLater) {
        outcome.checkPending = true;
        return outcome;
    }
    FinishSoundOpen(request, outcome, db);
    return outcome;
}

namespace {

// What a page check's verdict leaves of a connect: a failed check fails at
// the connection; a damaged file is opened again read-only (or, with
// `inPlace`, made read-only on the connection screens may already hold);
// then the backup copy is decided and the schema upgraded.
void ApplyPageVerdict(const ConnectRequest& request, ConnectOutcome& outcome, WorkplaceFileLock& lock,
                      const Result<QStringList>& checked, bool inPlace)
{
    if (!checked) {
        DisconnectWorkplace(request.connectionName, lock);
        outcome.failedStep = ConnectStep::Connection;
        outcome.error = checked.error;
        return;
    }
    if (!checked->isEmpty()) {
        outcome.damaged = true;
        outcome.damageFindings = *checked;
        if (!outcome.readOnly && inPlace) {
            outcome.readOnly = true;
            // SQLite refuses every write on the connection from here on.
            QSqlQuery query(QSqlDatabase::database(request.connectionName, false));
            if (!query.exec(QStringLiteral("PRAGMA query_only=1"))) {
                LogFailure(QStringLiteral("読み取り専用への切り替え"), query.lastError().text());
                query = QSqlQuery();
                DisconnectWorkplace(request.connectionName, lock);
                outcome.failedStep = ConnectStep::Connection;
                outcome.error = StorageCauseText(StorageCause::Damaged);
                return;
            }
        } else if (!outcome.readOnly) {
            // Opened again, it must be the file that was checked.
            const QByteArray checkedFile = OpenedWorkplaceIdentity(request.connectionName);
            CloseWorkplaceFile(request.connectionName);
            outcome.readOnly = true;
            if (const DbResult reopened = OpenWorkplaceFile(request.path, request.connectionName, true, checkedFile);
                !reopened) {
                DisconnectWorkplace(request.connectionName, lock);
                outcome.failedStep = ConnectStep::Connection;
                outcome.error = reopened.error;
                return;
            }
        }
    }
    FinishSoundOpen(request, outcome, QSqlDatabase::database(request.connectionName, false));
}

}  // namespace

void FinishConnect(const ConnectRequest& request, ConnectOutcome& outcome, WorkplaceFileLock& lock,
                   const std::optional<Result<QStringList>>& checked)
{
    if (!outcome.checkPending || !outcome.ok())
        return;
    outcome.checkPending = false;
    if (IsServerAddress(request.path)) {
        // The server checks its own pages; what is left is the backup copy
        // and the upgrade.
        FinishSoundOpen(request, outcome, QSqlDatabase::database(request.connectionName, false));
        return;
    }
    if (checked) {
        // Screens opened while the check ran hold this connection.
        ApplyPageVerdict(request, outcome, lock, *checked, true);
        return;
    }
    ApplyPageVerdict(request, outcome, lock, CheckPages(QSqlDatabase::database(request.connectionName, false)),
                     false);
}

namespace {

void FinishSoundOpen(const ConnectRequest& request, ConnectOutcome& outcome, const QSqlDatabase& db)
{
    // The copy is of the file as it was found, before the upgrade below.
    if (request.makeBackup && !outcome.isBackupFile) {
        if (outcome.damaged || !HasWorkplaceTables(db)) {
            outcome.backupSkipped = true;
        } else if (request.backupLater) {
            outcome.backupPending = true;
        } else {
            outcome.backupAttempted = true;
            const QString target =
                request.backupTarget.isEmpty() ? BackupCopyPath() : request.backupTarget;
            // A server's copy is read from the server by its own connection.
            outcome.backupFailed = IsServerAddress(request.path)
                                       ? !MakeBackupCopyOfFile(request.path, target).ok()
                                       : !MakeBackupCopy(db, target).ok();
        }
    }
    if (!outcome.readOnly)
        outcome.upgrade = UpgradeSchema(db);
}

}  // namespace

CheckedOpen OpenCheckedWorkplaceFile(const QString& path, const QString& connectionName,
                                     bool readOnly)
{
    CheckedOpen opened;
    opened.readOnly = readOnly;
    // Opened as asked first: a journal left by a program that crashed while
    // writing is rolled back by a writable connection, and only then do the
    // pages show what was really committed.
    opened.result = OpenWorkplaceFile(path, connectionName, readOnly);
    if (!opened.result || IsServerAddress(path))
        return opened;  // a server checks its own pages
    const auto checked = CheckPages(QSqlDatabase::database(connectionName, false));
    if (!checked) {
        CloseWorkplaceFile(connectionName);
        opened.result = DbResult::FailFrom(checked);
        return opened;
    }
    if (checked->isEmpty())
        return opened;
    opened.damaged = true;
    opened.findings = *checked;
    if (!readOnly) {
        const QByteArray checkedFile = OpenedWorkplaceIdentity(connectionName);
        CloseWorkplaceFile(connectionName);
        opened.readOnly = true;
        opened.result = OpenWorkplaceFile(path, connectionName, true, checkedFile);
    }
    return opened;
}

QString DamagedFileMessage(const QString& path, bool opened)
{
    if (IsServerAddress(path))
        return QStringLiteral("サーバー上のワークプレースを読み取れませんでした。\n") +
               WorkplaceDisplayName(path) +
               QStringLiteral("\n\nサーバーの管理者に連絡してください。");
    QString text = QStringLiteral("ファイルが破損しています。\n");
    // A copy that stopped half way reads as damaged pages; saying so tells
    // the user where to look for the whole file.
    const FileTroubleFinding trouble = ClassifyFileTrouble(path);
    if (trouble.kind == FileTrouble::Truncated)
        text += FileTroubleText(trouble) + QLatin1Char('\n');
    text += path + QStringLiteral("\n\n");
    if (opened)
        text += QStringLiteral("これ以上傷めないよう、読み取り専用で開きました。"
                               "このファイルには書き込みません（変更や打刻はできません）。\n\n");
    const QString backup = BackupCopyPath();
    const QFileInfo copy(backup);
    if (copy.isFile() && !SameFile(path, backup)) {
        text += QStringLiteral("最後に正常だったときのバックアップ: ") + backup +
                QStringLiteral("（") +
                copy.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm")) +
                QStringLiteral(" 作成）\n"
                               "「ﾌｧｲﾙ」メニューの「バックアップファイルを開く」で開き、"
                               "「名前を付けて保存」で別のファイルとして保存してからお使いください。");
    } else {
        text += QStringLiteral("正常だったときのバックアップファイルはありません。");
    }
    return text;
}

bool IsReadOnlyWorkplace(const QString& path)
{
    // The rights on a server are the server's to give; a write it refuses
    // says so when it is made.
    if (IsServerAddress(path))
        return false;
    const QFileInfo file(path);
    return !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
}

void DisconnectWorkplace(const QString& connectionName, WorkplaceFileLock& lock)
{
    CloseWorkplaceFile(connectionName);
    lock.Release();
}

}  // namespace divez
