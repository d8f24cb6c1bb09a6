#pragma once

// Connecting the main program to a workplace file, as steps the main window
// runs in order: lock and backup copy, connection, active employees, payroll
// rules, duty list, schema upgrade. Each step is a function of its own; the
// sequence ConnectWorkplace() says which step failed so the screen shows the
// right message (workplace_messages.h).

#include "data/database.h"
#include "data/payroll_rules.h"
#include "workplace/file_lock.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace divez {

// The employees still employed (退職 <> -1), in 氏名ID order. Element i is
// the old program's slot i + 1. A Null name or nickname reads "".
struct ActiveEmployees {
    QList<int> ids;
    QStringList names;
    QStringList nicknames;
    QStringList mailAddresses;
    int count() const { return int(ids.size()); }
};

// The employee lists hold at most this many active employees.
inline constexpr int kMaxActiveEmployees = 3000;

// Refills `out` from 従業員情報 (cleared first, so nothing of a previously
// open file survives, also on failure). More than kMaxActiveEmployees fails.
DbResult LoadActiveEmployees(const QSqlDatabase& db, ActiveEmployees* out);

// One entry of the duty list behind the duty pickers.
struct Duty {
    int id = 0;
    QString name;
};

// "SELECT * FROM 担当 WHERE 担当ID <> 0 ORDER BY 担当ID ASC" as (id, name)
// pairs. Fails on a file without the 担当 table (an older layout: the main
// window then asks for a repair).
DbResult DutyRecordset(const QSqlDatabase& db, QList<Duty>* out);

// Adds the columns older files lack, each checked and added on its own
// (with Nulls set to 0), so one failure does not keep the other back, and the
// index of shift rows without a duty.
struct [[nodiscard]] SchemaUpgradeResult {
    QStringList added;   // "table.column" (or the index's name) added in this run
    QStringList failed;  // "table.column: reason"
    bool ok() const { return failed.isEmpty(); }
};
SchemaUpgradeResult UpgradeSchema(const QSqlDatabase& db);

// A workplace file opened after a check of every page.
struct [[nodiscard]] CheckedOpen {
    DbResult result;        // the connection is open when ok
    bool damaged = false;   // pages are damaged: the connection is read-only
    QStringList findings;   // what the check found (damaged only)
    bool readOnly = false;  // the connection is read-only (asked for, or damaged)
};

// Opens `path` on the named connection (read-only when asked) and checks
// every page. A damaged file is opened again read-only, so nothing of this
// program can write into it: a write into a damaged file spreads the damage
// and the next backup would carry it. A file whose check could not run (held
// by a writer too long) is not opened.
CheckedOpen OpenCheckedWorkplaceFile(const QString& path, const QString& connectionName,
                                     bool readOnly);

// What the three programs say of a damaged file: that it is damaged, that it
// was opened for reading only, and where the last good backup copy is (the
// automatic copy only ever replaces it by a copy of a sound file).
// `opened`: the file is open for reading (false: it could not be read at all).
QString DamagedFileMessage(const QString& path, bool opened = true);

// The step of ConnectWorkplace that failed.
enum class ConnectStep {
    None,             // connected
    EmptyPath,        // kMsgNoFileName
    Connection,       // kMsgConnectFailed (also: the file is locked by a whole-file command)
    ActiveEmployees,  // kMsgConnectFailed
    PayrollRules,     // kMsgConnectFailed
    DutyList,         // kMsgNeedsRepair, then kMsgConnectFailed
};

struct ConnectRequest {
    QString path;
    QString connectionName;
    // The automatic backup copy is made unless switched off; it is never made
    // of a file named Backup.qrd (the backup-file state).
    bool makeBackup = true;
    QString backupTarget;  // empty: BackupCopyPath()
    // The copy is left to the caller (ConnectOutcome::backupPending), which
    // takes it in the background so the window shows at once.
    bool backupLater = false;
    // Replaces the loading of the payroll rules into ConnectOutcome::rules
    // (tests, or a caller that keeps them elsewhere); empty: LoadPayrollRules.
    std::function<DbResult(const QSqlDatabase&)> loadPayrollRules;
    int lockWaitMs = 3000;
    // The check of every page (which reads the whole file) is left to
    // FinishConnect, so that the caller can show its window first; the
    // backup copy and the schema upgrade wait for it too. Should a load
    // fail meanwhile, the file is checked at once, as without this.
    bool checkPagesLater = false;
};

struct [[nodiscard]] ConnectOutcome {
    ConnectStep failedStep = ConnectStep::None;
    QString error;
    // The file or its folder is not writable for this user: the connection
    // is read-only and the schema upgrade is left out.
    bool readOnly = false;
    // The check at open found damaged pages: the connection is read-only,
    // nothing is upgraded and no backup copy is taken of it.
    bool damaged = false;
    QStringList damageFindings;
    bool isBackupFile = false;  // opened in the backup-file state
    bool backupAttempted = false;
    bool backupFailed = false;  // kMsgBackupFailed; the open goes on regardless
    // The file lacks tables of the workplace layout, or is damaged: it is not
    // copied over the last good backup.
    bool backupSkipped = false;
    bool backupPending = false;  // backupLater: the caller takes the copy
    ActiveEmployees employees;
    // Loaded from scratch, so nothing of the previously open file's rules
    // (its company name above all) survives a Null column of this one.
    PayrollRules rules;
    QList<Duty> duties;
    SchemaUpgradeResult upgrade;
    // checkPagesLater: the page check, the backup and the upgrade are still
    // to come (FinishConnect).
    bool checkPending = false;
    bool ok() const { return failedStep == ConnectStep::None; }
};

// A server URI (data/server_address.h) connects without a lock file and
// without the page check (the server keeps its own pages); its backup copy
// is a workplace file of its rows (MakeBackupCopyOfFile).
//
// Takes the shared lock on the file (into `lock`), opens the named
// connection, runs the loads in order and, once the file has proved sound,
// makes the backup copy (then the schema upgrade). A failure at the
// connection releases the lock; after that the connection and the lock stay
// as they are (the caller may DisconnectWorkplace()).
ConnectOutcome ConnectWorkplace(const ConnectRequest& request, WorkplaceFileLock& lock);

// The rest of a connect made with checkPagesLater (nothing otherwise): the
// page check, and then as ConnectWorkplace goes on: a damaged file is opened
// again read-only, the backup copy is decided, the schema upgraded. A check
// that cannot run, or a file that cannot be opened again, fails at the
// connection, which is then closed and the lock given up.
// With `checked`, the verdict of a check that ran beside the screen
// (BackgroundPageCheck), nothing is read here and a damaged file keeps its
// connection, made read-only in place, since screens opened meanwhile hold it.
void FinishConnect(const ConnectRequest& request, ConnectOutcome& outcome, WorkplaceFileLock& lock,
                   const std::optional<Result<QStringList>>& checked = std::nullopt);

// True when this user cannot write `path`: the file itself, or its folder
// (where SQLite keeps the journal of every write).
bool IsReadOnlyWorkplace(const QString& path);

// Closes the connection and gives up the lock.
void DisconnectWorkplace(const QString& connectionName, WorkplaceFileLock& lock);

}  // namespace divez
