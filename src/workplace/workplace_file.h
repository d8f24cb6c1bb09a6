#pragma once

// Whole-file operations on a workplace file: the automatic backup copy, a new
// file from the template, save-as, compaction and repair.
//
// Every operation writes into a work file beside its target, checks it, and
// only then renames it over the target in one step, so the target is either
// the old file or the complete new one, never a half-written or missing one.
// A target that another program holds open (see WorkplaceFileLock) is not
// replaced: the operation answers InUse and changes nothing.
//
// None of these functions asks or shows anything; the main window asks its
// questions (overwrite?) first and words the result (workplace_messages.h).
//
// A workplace on a server (a URI, data/server_address.h) has no file of its
// own here: its backup copy and save-as write a workplace file of its rows
// (CopyWorkplace, one consistent state of the server), a new workplace on a
// server is the template's rows in an empty database, and compaction and
// repair are the server administrator's work (FileOpStatus::ServerWork).

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace divez {

enum class FileOpStatus {
    Ok,
    InUse,             // another program holds the target (or the source) open
    SameAsOpenFile,    // the chosen target is the open file itself
    TemplateChosen,    // the chosen target is the template divez.qrd
    SourceIncomplete,  // repair: the file lacks one of the tables it copies
    SourceDamaged,     // the file to copy has damaged pages; nothing was written
    ServerWork,        // compaction or repair of a workplace on a server: the
                       // server's administrator does it (kMsgServerMaintenance)
    Failed,            // anything else; `error` says what
};

struct [[nodiscard]] FileOpResult {
    FileOpStatus status = FileOpStatus::Ok;
    QString error;

    bool ok() const { return status == FileOpStatus::Ok; }
    explicit operator bool() const { return ok(); }
    static FileOpResult Ok() { return {}; }
    static FileOpResult Fail(FileOpStatus s, const QString& why = {}) { return {s, why}; }
};

// Fixed file names.
inline const QString kBackupFileName = QStringLiteral("Backup.qrd");
inline const QString kTemplateFileName = QStringLiteral("divez.qrd");
inline const QString kSampleFileName = QStringLiteral("sample.qrd");

QString BackupCopyPath();  // UserFolder()/Backup.qrd
QString TemplatePath();    // ProgramFolder()/divez.qrd
QString SamplePath();      // ProgramFolder()/sample.qrd

// A file named exactly "Backup.qrd" (letter case counts), in any folder: it
// opens in the backup-file state.
bool IsBackupFileName(const QString& path);
// The template: "divez.qrd" in any letter case in the program folder, or any
// other name (a link) for the same file.
bool IsTemplatePath(const QString& path);
// The sample file in the program folder.
bool IsSamplePath(const QString& path);
// Two names of one file: the same device and inode when both exist, else the
// same canonical folder and file name. "./x", "a/../x" and links are caught.
bool SameFile(const QString& a, const QString& b);

// Access rights. Every file made beside a workplace file starts as its
// owner's alone, whatever the umask (the user may widen it afterwards); a
// file that replaces another keeps the rights the user gave that one; and a
// copy is never readable by more users than its original.
//
// Copies `source` to `target` (which must not exist) through a file that is
// private from its first byte. False, with nothing left behind, on failure.
bool CopyPrivateFile(const QString& source, const QString& target);

// Replaces `target` (default the automatic backup copy) by a consistent copy
// of the live database behind `source`, through SQLite's backup API, so a
// copy taken while another program writes is never torn. Does nothing (Ok)
// when the source is the target itself. A source with damaged pages is never
// copied (SourceDamaged): the last good copy stays as it is.
FileOpResult MakeBackupCopy(const QSqlDatabase& source, const QString& target = BackupCopyPath());
// The same from a file that is not open here (opened read-only for the copy),
// or from a workplace on a server (its URI): a workplace file of its rows,
// written beside the target and renamed over it only once it is whole. A
// source connection on a server is refused by MakeBackupCopy: its URI says
// where to copy from.
// With `expected` (the identity the workplace opened with, see
// OpenWorkplaceFile), only that file is copied: another one put at its path
// since is refused as a replaced file, never copied over the last backup.
FileOpResult MakeBackupCopyOfFile(const QString& sourcePath,
                                  const QString& target = BackupCopyPath(), const QByteArray& expected = {});

// How such a copy reads its source: kBackupStepPages pages at a time, with a
// short pause between steps in which it holds no lock on the source, so a
// program that writes meanwhile waits for one step, never for the whole copy.
// A write through another connection makes the copy start over from the
// first page (it must never mix two states). After kBackupCopyRestarts such
// restarts the rest is copied in one step, holding the read lock to the end
// as a one-step copy always did: a file written without pause still gets its
// copy, and a writer then waits no longer than it did before the copy was
// stepped.
inline constexpr int kBackupStepPages = 256;
inline constexpr int kBackupCopyRestarts = 3;

// Tests only: called on the copying thread after each step that leaves pages
// to copy, with the pages still to copy and the source's page count at that
// step; no lock on the source is held during the call. An empty function
// removes it.
using BackupStepObserver = std::function<void(int remaining, int pageCount)>;
void SetBackupStepObserver(BackupStepObserver observer);

// Creates `target` as a copy of the template, checked to open as a workplace
// file. `openPath` is the file open now (may be empty): the template and the
// open file are refused as targets. An existing target is replaced (the
// caller has asked), unless another program holds it. A server `target`
// (an empty database) gets the template's rows in one transaction.
FileOpResult NewFileFromTemplate(const QString& target, const QString& openPath);

// Copies the open database `db` (whose file is `openPath`) to `target`; the
// open file stays open and unchanged. The open file and the template are
// refused as targets, in that order. `openPath` may name a server (the copy
// is then a workplace file of its rows), and `target` may name an empty
// database on a server.
FileOpResult SaveAsCopy(const QSqlDatabase& db, const QString& openPath, const QString& target);

// Compacts the file at `path` in place: VACUUM INTO a work file beside it,
// check it, rename it over the original. A work file left by an earlier
// failure is removed first. On any failure the original is untouched. The
// caller closes its own connection and releases its own lock first, and
// reconnects afterwards whatever the outcome. A server is refused
// (ServerWork): it keeps its own storage.
FileOpResult CompactWorkplaceFile(const QString& path);

// Clears what the program's own writes left in `folder` when the program
// was ended part way (killed, a power cut): the work files of the whole-file
// commands ("<file>.copying", "<file>.compacting", with their journals) once
// no command holds their file, and the careful writer's hidden temporary
// files (".divez-write-…") and a copy's private folders (".divez-copy-…")
// once nothing has written to them for kLeftoverMinutes. Only those
// patterns, only in that folder (no sub-folder), and a work file only when
// it is what such a command makes (empty, or an SQLite file): another
// running instance's live work is never touched. Returns what was removed.
inline constexpr int kLeftoverMinutes = 10;
QStringList ClearLeftoverWorkFiles(const QString& folder);

// Rebuilds the file at `currentPath` on the template's layout, keeping the
// user's data: first a checked copy of it at `userCopyPath` (replacing a file
// there, which the caller has asked about); then a work file beside it made
// from the template, into which go the shifts with their duty set to 0 and
// the rows of 出勤簿, 休日, 給料支払者, 給料明細履歴, 従業員情報, 予約表 and
// 予定表 (the columns both layouts have); 担当 and 給料支払予定 stay the
// template's. The counts are checked and the work file replaces the
// original in one rename. A file that lacks one of the copied tables fails
// with SourceIncomplete before the original is touched. The caller closes
// its connection and releases its lock first, and reconnects afterwards.
// A server is refused (ServerWork) before anything is written.
FileOpResult RepairWorkplaceFile(const QString& currentPath, const QString& userCopyPath);

// The tables the repair copies from the user's file, besides シフト表.
const QStringList& RepairCopiedTables();

}  // namespace divez
