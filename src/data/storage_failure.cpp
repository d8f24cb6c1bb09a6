#include "data/storage_failure.h"

#include "data/program_log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The sentence each cause opens with; StorageCauseIn() finds a cause by it,
// so a screen that only has a Result's text can still choose its advice.
struct CauseLine {
    StorageCause cause;
    const char16_t* opening;
};

constexpr CauseLine kOpenings[] = {
    {StorageCause::DiskFull, u"ディスクの空き容量が足りないため、"},
    {StorageCause::ReadOnly, u"ファイルまたはそのフォルダーが読み取り専用のため、"},
    {StorageCause::Moved, u"ファイルが見つかりません（移動または削除された可能性があります）。"},
    {StorageCause::Busy, u"他のプログラムがこのファイルを使用中です。"},
    {StorageCause::Damaged, u"ファイルが破損しています（読み取れない部分があります）。"},
    {StorageCause::MissingTable, u"（古い形式のファイルの可能性があります）。"},
    {StorageCause::IoError, u"ファイルの読み書き中にエラーが発生しました"},
    {StorageCause::Other, u"予期しないエラーが発生しました。"},
};

QString Opening(StorageCause cause)
{
    for (const CauseLine& line : kOpenings) {
        if (line.cause == cause)
            return QString::fromUtf16(line.opening);
    }
    return {};
}

// A path of a file on disk (not an in-memory or temporary database).
bool IsFilePath(const QString& path)
{
    return !path.isEmpty() && path != u":memory:" && !path.startsWith(u"file::memory:");
}

StorageCause CauseOfText(const QString& text)
{
    const QString t = text.toLower();
    if (t.contains(u"disk is full") || t.contains(u"database is full"))
        return StorageCause::DiskFull;
    if (t.contains(u"readonly database") || t.contains(u"read-only"))
        return StorageCause::ReadOnly;
    if (t.contains(u"database is locked") || t.contains(u"table is locked") || t.contains(u"busy"))
        return StorageCause::Busy;
    if (t.contains(u"malformed") || t.contains(u"not a database") || t.contains(u"corrupt"))
        return StorageCause::Damaged;
    if (t.contains(u"no such table") || t.contains(u"no such column") || t.contains(u"has no column named"))
        return StorageCause::MissingTable;
    if (t.contains(u"disk i/o error"))
        return StorageCause::IoError;
    if (t.contains(u"unable to open database file"))
        return StorageCause::ReadOnly;
    return StorageCause::Other;
}

// What the driver's text names for a missing table or column, in the file's
// own (Japanese) names: "no such table: 予定表" → 「予定表」テーブル.
QString MissingThing(const QString& text)
{
    static const QRegularExpression table(QStringLiteral("no such table: ([^\\s]+)"));
    static const QRegularExpression column(QStringLiteral("no such column: ([^\\s]+)"));
    static const QRegularExpression named(QStringLiteral("table (\\S+) has no column named (\\S+)"));
    if (const auto m = table.match(text); m.hasMatch())
        return u"「"_s + m.captured(1).remove(u"main."_s) + u"」テーブル"_s;
    if (const auto m = named.match(text); m.hasMatch())
        return u"「"_s + m.captured(1) + u"」テーブルの「"_s + m.captured(2) + u"」列"_s;
    if (const auto m = column.match(text); m.hasMatch())
        return u"「"_s + m.captured(1) + u"」列"_s;
    return {};
}

sqlite3* HandleOf(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

// The error's code, made extended from the connection where the error
// carries only the primary code of the same failure.
int CodeOf(const QSqlError& error, sqlite3* handle)
{
    bool numeric = false;
    int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        code = 0;
    if (handle) {
        const int extended = sqlite3_extended_errcode(handle);
        if (code == 0 || (code == (extended & 0xff) && extended > code))
            code = (code == 0 && (extended & 0xff) == SQLITE_OK) ? 0 : extended;
    }
    return code;
}

QString PathOf(sqlite3* handle)
{
    if (!handle)
        return {};
    const char* name = sqlite3_db_filename(handle, "main");
    return name ? QString::fromUtf8(name) : QString();
}

QString TextAndLog(int code, const QString& driverText, const QString& path, const QString& action,
                   const QString& statement)
{
    const StorageCause cause = StorageCauseOf(code, driverText, path);
    QString logged = driverText;
    if (code != 0)
        logged += QStringLiteral(" (SQLite %1)").arg(code);
    if (!path.isEmpty())
        logged += u" "_s + path;
    if (!statement.isEmpty())
        logged += u" ["_s + statement.simplified().left(200) + u"]"_s;
    LogFailure(action.isEmpty() ? u"データベース"_s : action, logged);
    QString detail;
    if (cause == StorageCause::MissingTable)
        detail = MissingThing(driverText);
    else if (cause == StorageCause::Moved && IsFilePath(path))
        detail = QDir::toNativeSeparators(path);
    return StorageCauseText(cause == StorageCause::None ? StorageCause::Other : cause, detail,
                            code != 0 ? QString::number(code) : u"-"_s);
}

QString Translate(const QSqlError& error, sqlite3* handle, const QString& action, const QString& statement)
{
    if (!error.isValid())
        return {};
    return TextAndLog(CodeOf(error, handle), error.text(), PathOf(handle), action, statement);
}

}  // namespace

StorageCause StorageCauseOf(int sqliteCode, const QString& driverText, const QString& path)
{
    if (sqliteCode == SQLITE_OK && driverText.isEmpty())
        return StorageCause::None;
    // A file gone from its path explains any refusal of a write to it.
    if (IsFilePath(path) && !QFileInfo::exists(path))
        return StorageCause::Moved;
    if (sqliteCode == SQLITE_READONLY_DBMOVED)
        return StorageCause::Moved;
    switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
        return StorageCause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:  // at a write: the journal cannot be made beside the file
        return StorageCause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StorageCause::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StorageCause::Damaged;
    case SQLITE_IOERR:
        // SQLite reports some full disks through the write that failed.
        return CauseOfText(driverText) == StorageCause::DiskFull ? StorageCause::DiskFull
                                                                 : StorageCause::IoError;
    default:
        break;
    }
    return CauseOfText(driverText);
}

QString StorageCauseText(StorageCause cause, const QString& detail, const QString& code)
{
    switch (cause) {
    case StorageCause::None:
        return {};
    case StorageCause::DiskFull:
        return Opening(cause) + u"ファイルに書き込めませんでした。"
                                u"ディスクの不要なファイルを削除して空き容量を増やしてから、もう一度実行してください。"_s;
    case StorageCause::ReadOnly:
        return Opening(cause) + u"書き込めません。ファイルとそのフォルダーの書き込み権限を確認してください。"_s;
    case StorageCause::Moved:
        return Opening(cause) + (detail.isEmpty() ? u"ファイル"_s : u"ファイル「"_s + detail + u"」"_s) +
               u"を元の場所に戻すか、移動先のファイルを開き直してください。"_s;
    case StorageCause::Busy:
        return Opening(cause) + u"しばらく待ってから、もう一度実行してください。"_s;
    case StorageCause::Damaged:
        return Opening(cause) + u"メインプログラムの「データベースの修復(R)」を行なってください。"_s;
    case StorageCause::MissingTable:
        return u"ファイルに"_s + (detail.isEmpty() ? u"必要なテーブルまたは列"_s : detail) +
               u"がありません"_s + Opening(cause) + u"メインプログラムの「データベースの修復(R)」を行なってください。"_s;
    case StorageCause::IoError:
        return Opening(cause) + u"（ディスクまたはネットワークの障害の可能性があります）。"
                                u"ディスクやネットワークの接続を確認してから、もう一度実行してください。"_s;
    case StorageCause::Other:
        return Opening(cause) + (code.isEmpty() ? QString() : u"（コード: "_s + code + u"）"_s);
    }
    return {};
}

bool NeedsItsOwnRemedy(StorageCause cause)
{
    switch (cause) {
    case StorageCause::DiskFull:
    case StorageCause::ReadOnly:
    case StorageCause::Moved:
    case StorageCause::Damaged:
    case StorageCause::MissingTable:
    case StorageCause::IoError:
        return true;
    case StorageCause::None:
    case StorageCause::Busy:
    case StorageCause::Other:
        return false;
    }
    return false;
}

StorageCause StorageCauseIn(const QString& text)
{
    for (const CauseLine& line : kOpenings) {
        if (text.contains(QString::fromUtf16(line.opening)))
            return line.cause;
    }
    return StorageCause::None;
}

QString StorageFailureText(int sqliteCode, const QString& driverText, const QString& path, const QString& action)
{
    return TextAndLog(sqliteCode, driverText, path, action, {});
}

QString StorageFailureText(sqlite3* handle, const QString& action)
{
    if (!handle)
        return StorageCauseText(StorageCause::Other, {}, u"-"_s);
    return TextAndLog(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)), PathOf(handle),
                      action, {});
}

QString StorageFailureText(const QSqlQuery& query, const QString& action)
{
    return Translate(query.lastError(), HandleOf(query.driver()), action, query.lastQuery());
}

QString StorageFailureText(const QSqlDatabase& db, const QString& action)
{
    return Translate(db.lastError(), HandleOf(db.driver()), action, {});
}

QString StorageFailureText(const QSqlError& error, const QString& action)
{
    return Translate(error, nullptr, action, {});
}

QString StorageFailureText(const QSqlError& error, const QSqlDatabase& connection, const QString& action)
{
    return Translate(error, HandleOf(connection.driver()), action, {});
}

QString ShownFailure(const QString& error, const QString& action)
{
    // Two lower-case English words in a row are a driver's sentence ("no
    // such table", "disk is full"); a Japanese cause never holds them.
    static const QRegularExpression sentence(u"\\b[A-Za-z][a-z]+ [a-z]{2,}\\b"_s);
    if (!sentence.match(error).hasMatch())
        return error;
    return StorageFailureText(SQLITE_ERROR, error, {}, action);
}

}  // namespace divez
