/*
 * Builds a workplace file that is bad in a chosen way, from raw bytes, from SQL run on it or from
 * a copy of a sound file. The constructor clears the target path, makes the file and leaves the
 * outcome in ok_, so a test has to check ok() before it relies on the file. Only the locked kind
 * keeps a connection open afterwards, under the name in holder_; Release ends it, at the latest on
 * destruction. The finished file is left on disk.
 */
#include "support/bad_files.h"

#include "data/database.h"
#include "support/fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace divez::test {
namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool RunOnFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite may hand out a handle even when opening fails, so it is closed on both paths; closing
    // a null handle does nothing.
    sqlite3_close(db);
    return ok;
}

// Copies `soundPath` and its journal while a write to it is under way: the
// copy's journal is hot, as after a program that died in the middle.
bool CopyMidWrite(const QString& soundPath, const QString& path)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(soundPath).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK &&
              // Without syncs the journal's header is complete from its first
              // write (otherwise it stays unmarked until the commit's sync).
              sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN IMMEDIATE; "
                               "UPDATE 従業員情報 SET 氏名 = 氏名 || '*';",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    const QString journal = soundPath + QStringLiteral("-journal");
    // Both copies have to be taken before the ROLLBACK below, which in DELETE mode removes the
    // journal. A missing or empty journal counts as failure, since the copy would then not look
    // interrupted.
    ok = ok && QFile::exists(journal) && QFile(journal).size() > 0 && QFile::copy(soundPath, path) &&
         QFile::copy(journal, path + QStringLiteral("-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

}  // namespace

const char* BadFileKindName(BadFileKind kind)
{
    switch (kind) {
    case BadFileKind::Empty: return "Empty";
    case BadFileKind::Truncated: return "Truncated";
    case BadFileKind::Random: return "Random";
    case BadFileKind::OtherSchema: return "OtherSchema";
    case BadFileKind::OlderLayout: return "OlderLayout";
    case BadFileKind::Damaged: return "Damaged";
    case BadFileKind::Locked: return "Locked";
    case BadFileKind::HotJournal: return "HotJournal";
    case BadFileKind::ReadOnly: return "ReadOnly";
    }
    return "?";
}

BadFile::BadFile(BadFileKind kind, const QString& soundPath, const QString& path) : path_(path)
{
    // QFile::copy refuses to overwrite an existing file, and SQLite could play a leftover journal
    // back into the new one.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    switch (kind) {
    case BadFileKind::Empty:
        ok_ = WriteBytes(path, {});
        break;
    case BadFileKind::Truncated: {
        const QByteArray sound = FileBytes(soundPath);
        // A sound file of 8192 bytes or less gives ok_ false; one of 40960 bytes is cut to 20480.
        ok_ = sound.size() > 8192 && WriteBytes(path, sound.left(sound.size() / 2));
        break;
    }
    case BadFileKind::Random: {
        QByteArray bytes(65536, '\0');
        // The fixed seed gives the same bytes on every run.
        QRandomGenerator random(52);
        for (char& c : bytes)
            c = char(random.bounded(256));
        ok_ = WriteBytes(path, bytes);
        break;
    }
    case BadFileKind::OtherSchema:
        ok_ = RunOnFile(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                              "INSERT INTO notes (body) VALUES ('買い物');");
        break;
    case BadFileKind::OlderLayout:
        // Without IF EXISTS the drop fails when the table is missing, and ok_ becomes false.
        ok_ = QFile::copy(soundPath, path) && RunOnFile(path, "DROP TABLE 担当;");
        break;
    case BadFileKind::Damaged:
        ok_ = QFile::copy(soundPath, path) && DamageTablePage(path, QStringLiteral("給料明細履歴")) > 2;
        break;
    case BadFileKind::Locked: {
        ok_ = QFile::copy(soundPath, path);
        holder_ = QStringLiteral("bad-file-holder-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ok_ = ok_ && OpenWorkplaceFile(path, holder_).ok;
        if (ok_) {
            QSqlQuery q(QSqlDatabase::database(holder_, false));
            // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first statement
            // that needs one.
            ok_ = q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        break;
    }
    case BadFileKind::HotJournal:
        ok_ = CopyMidWrite(soundPath, path);
        break;
    case BadFileKind::ReadOnly:
        ok_ = QFile::copy(soundPath, path) &&
              QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        break;
    }
}

BadFile::~BadFile() { Release(); }

void BadFile::Release()
{
    if (holder_.isEmpty())
        return;
    {
        // The block ends the query's life before its connection is closed below.
        QSqlQuery q(QSqlDatabase::database(holder_, false));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    CloseWorkplaceFile(holder_);
    holder_.clear();
}

}  // namespace divez::test
