#include "data/storage_failure.h"

#include "data/database.h"
#include "data/program_log.h"
#include "data/server_address.h"
#include "data/workplace_kind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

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
    {StorageCause::Moved, u"開いていたファイルが、別のファイルに置き換えられています（置き換えたファイルには書き込んでいません）。"},
    {StorageCause::Busy, u"他のプログラムがこのファイルを使用中です。"},
    {StorageCause::Damaged, u"ファイルが破損しています（読み取れない部分があります）。"},
    {StorageCause::MissingTable, u"（古い形式のファイルの可能性があります）。"},
    {StorageCause::IoError, u"ファイルの読み書き中にエラーが発生しました"},
    {StorageCause::Other, u"予期しないエラーが発生しました。"},
    // Refusals whose advice is not the repair: a file that is no database,
    // one a newer program wrote.
    {StorageCause::Damaged, u"このファイルはデータベースではありません（中身が別の形式のデータです）。"},
    {StorageCause::ReadOnly, u"このファイルは、このプログラムより新しい形式のデータベースです"},
    {StorageCause::ServerUnreachable, u"データベースサーバーに接続できません"},
    {StorageCause::ServerLogin, u"データベースサーバーにログインできません"},
    {StorageCause::ServerNoDatabase, u"データベースサーバーに指定のデータベースがありません"},
    {StorageCause::ServerNoRights, u"このユーザーには、データベースでこの操作を行なう権限がありません。"},
    {StorageCause::ServerTls, u"データベースサーバーとの暗号化（TLS）接続ができません"},
    {StorageCause::ServerLost, u"データベースサーバーとの接続が切れました"},
    {StorageCause::ServerNeedsTls, u"データベースサーバーは暗号化（TLS）した接続だけを受け付けます"},
    {StorageCause::ServerNoPassword, u"データベースサーバーのパスワードが指定されていません"},
    {StorageCause::ServerSilent, u"データベースサーバーが応答しません"},
    // The same causes as a file's, in a server's words.
    {StorageCause::DiskFull, u"データベースサーバーのディスクの空き容量が足りないため、"},
    {StorageCause::Busy, u"他の端末がこのワークプレースを使用中です。"},
    {StorageCause::MissingTable, u"（このプログラムのワークプレースではない可能性があります）。"},
    {StorageCause::ReadOnly, u"ワークプレースは読み取り専用で開かれているため、"},
    {StorageCause::Damaged, u"データベースサーバーのデータが破損しています。"},
    {StorageCause::IoError, u"データベースサーバーでディスクの読み書きのエラーが発生しました。"},
    {StorageCause::Moved, u"接続先のデータベースが、開いていたワークプレースとは別のデータベースに置き換えられています"
                          u"（置き換えたデータベースには書き込んでいません）。"},
};

// Whether a native error code is a server's SQLSTATE (five characters)
// rather than one of SQLite's numbers.
bool IsSqlState(const QString& code)
{
    if (code.size() != 5)
        return false;
    bool numeric = false;
    const int n = code.toInt(&numeric);
    // SQLite's extended codes stay below 10000; a SQLSTATE such as "23505"
    // is numeric too, but five characters long with a class before it.
    return !numeric || n >= 10000 || code.startsWith(QLatin1Char('0'));
}

bool IsServerDriver(const QSqlDriver* driver)
{
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL;
}

// The first sentence of a cause; `nth` picks a later one of the same cause.
QString Opening(StorageCause cause, int nth = 0)
{
    for (const CauseLine& line : kOpenings) {
        if (line.cause == cause && nth-- == 0)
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
    // A file a newer program wrote is refused for that reason, whatever
    // the refusal's code says (read-only, not a database); one that is no
    // database at all is not damaged, and no repair makes it one.
    if ((cause == StorageCause::ReadOnly || cause == StorageCause::Damaged) && IsFilePath(path)) {
        if (const NewerFormat newer = NewerFormatOf(path); newer != NewerFormat::None)
            return NewerFormatText(newer);
        if ((code & 0xff) == SQLITE_NOTADB)
            return Opening(StorageCause::Damaged, 1);
    }
    // SQLite says "moved" also when another file now lies at the path (a
    // copy moved over it): telling the user to put the file back would be
    // wrong, as a file is there.
    if (cause == StorageCause::Moved && IsFilePath(path) && QFileInfo::exists(path))
        return ReplacedFileText(path);
    return StorageCauseText(cause == StorageCause::None ? StorageCause::Other : cause, detail,
                            code != 0 ? QString::number(code) : u"-"_s);
}

QString Translate(const QSqlError& error, sqlite3* handle, const QString& action, const QString& statement,
                  bool server = false)
{
    if (!error.isValid())
        return {};
    if (server || (!handle && IsSqlState(error.nativeErrorCode())))
        return ServerFailureText(error, action, statement);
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
    // Turned back by the page check running beside the screen: the file's
    // pages are not sound (the check's own verdict follows on the screen).
    if (sqliteCode == SQLITE_CONSTRAINT_COMMITHOOK)
        return StorageCause::Damaged;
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
    // Another program kept changing the file's tables through every retry.
    case SQLITE_SCHEMA:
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
    case StorageCause::ServerUnreachable:
        return Opening(cause) + u"（サーバーが起動していないか、ホスト名・ポート番号が違うか、ネットワークが"
                                u"つながっていない可能性があります）。サーバーの名前とポート番号、ネットワークを確認してから、"
                                u"もう一度実行してください。"_s;
    case StorageCause::ServerLogin:
        return Opening(cause) + u"（ユーザー名またはパスワードが違います）。ユーザー名とパスワードを確認してください。"_s;
    case StorageCause::ServerNoDatabase:
        return Opening(cause) + (detail.isEmpty() ? QString() : u"（"_s + detail + u"）"_s) +
               u"。データベース名を確認するか、サーバーの管理者にデータベースの作成を依頼してください。"_s;
    case StorageCause::ServerNoRights:
        return Opening(cause) + u"サーバーの管理者に、このユーザーの権限を確認してもらってください。"_s;
    case StorageCause::ServerTls:
        return Opening(cause) + u"（サーバーが暗号化に対応していないか、証明書を確認できません）。"
                                u"暗号化の設定と証明書ファイルを確認してください。"_s;
    case StorageCause::ServerNeedsTls:
        return Opening(cause) + u"（この接続は暗号化なしでした）。接続の設定で暗号化を「使用する」"
                                u"または「使用して証明書を確認する」にしてください"
                                u"（アドレスでは sslmode=require または sslmode=verify-full）。"_s;
    case StorageCause::ServerNoPassword:
        return Opening(cause) + u"（サーバーはパスワードを求めていますが、渡されていません）。"
                                u"「サーバーに接続」でパスワードを入力してください"
                                u"（「パスワードを保存する」を選ぶと、次回から入力は不要です）。"_s;
    case StorageCause::ServerLost:
        return Opening(cause) + u"（サーバーの再起動またはネットワークの障害の可能性があります）。"
                                u"書きかけの変更は保存されていません。サーバーとネットワークを確認してから、"
                                u"もう一度実行してください。"_s;
    case StorageCause::ServerSilent:
        return Opening(cause) + u"（"_s + detail + u"。"_s + code +
               u" 秒待っても応答がありませんでした。サーバーが止まっているか、ネットワークが途切れている可能性があります）。"
               u"サーバーとネットワークを確認してから、もう一度実行してください。"_s;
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
    case StorageCause::ServerLogin:
    case StorageCause::ServerNoDatabase:
    case StorageCause::ServerNoRights:
    case StorageCause::ServerTls:
    case StorageCause::ServerNeedsTls:
    case StorageCause::ServerNoPassword:
        return true;
    case StorageCause::None:
    case StorageCause::Busy:
    case StorageCause::Other:
    case StorageCause::ServerUnreachable:
    case StorageCause::ServerLost:
    case StorageCause::ServerSilent:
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

QString ReplacedFileText(const QString& path)
{
    return Opening(StorageCause::Moved, 1) + u"ファイル「"_s + QDir::toNativeSeparators(path) +
           u"」を使うときは、開き直してください。"_s;
}

QString ReplacedServerDatabaseText(const QString& database)
{
    return Opening(StorageCause::Moved, 2) + u"データベース「"_s + database +
           u"」を使うときは、ワークプレースを開き直してください。"_s;
}

QString StorageFailureText(int sqliteCode, const QString& driverText, const QString& path, const QString& action)
{
    return TextAndLog(sqliteCode, driverText, path, action, {});
}

namespace {

// The nearest folder of `path` that exists: where a new file would go.
QString ExistingFolderOf(const QString& path)
{
    QFileInfo at(QFileInfo(path).absolutePath());
    while (!at.exists() && !at.isRoot() && at.absoluteFilePath() != at.absolutePath())
        at = QFileInfo(at.absolutePath());
    return at.absoluteFilePath();
}

// The cause a system error text names: Qt words a few errors itself and
// hands the rest over as the system's own text, so both are compared.
StorageCause CauseOfSystemText(const QString& text)
{
    struct Known {
        int code;
        StorageCause cause;
    };
    static constexpr Known kKnown[] = {
        {ENOSPC, StorageCause::DiskFull}, {EDQUOT, StorageCause::DiskFull}, {EFBIG, StorageCause::DiskFull},
        {EROFS, StorageCause::ReadOnly},  {EACCES, StorageCause::ReadOnly}, {EPERM, StorageCause::ReadOnly},
        {EIO, StorageCause::IoError},
    };
    if (text.isEmpty())
        return StorageCause::None;
    for (const Known& k : kKnown) {
        if (text.contains(qt_error_string(k.code), Qt::CaseInsensitive) ||
            text.contains(QString::fromLocal8Bit(std::strerror(k.code)), Qt::CaseInsensitive))
            return k.cause;
    }
    return StorageCause::None;
}

}  // namespace

NewerFormat NewerFormatOf(const QString& path)
{
    if (!IsFilePath(path) || IsServerAddress(path))
        return NewerFormat::None;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return NewerFormat::None;
    // The header: its magic, then at bytes 18 and 19 the versions a writer
    // and a reader must know (1 rollback journal, 2 WAL; higher: newer).
    const QByteArray head = file.read(64);
    static const QByteArray magic("SQLite format 3", 16);  // with its NUL
    if (head.size() < 20 || !head.startsWith(magic))
        return NewerFormat::None;
    if (quint8(head.at(19)) > 2)
        return NewerFormat::Unreadable;
    if (quint8(head.at(18)) > 2)
        return NewerFormat::ReadOnly;
    // At byte 60 the layout version a workplace records (PRAGMA
    // user_version, big-endian): a newer program's tables may mean what
    // this one does not know, so it reads them but writes nothing.
    if (head.size() >= 64) {
        const quint32 layout = (quint32(quint8(head.at(60))) << 24) | (quint32(quint8(head.at(61))) << 16) |
                               (quint32(quint8(head.at(62))) << 8) | quint32(quint8(head.at(63)));
        if (layout > kWorkplaceLayoutVersion)
            return NewerFormat::ReadOnly;
    }
    return NewerFormat::None;
}

QString NewerFormatText(NewerFormat kind)
{
    const QString opening = Opening(StorageCause::ReadOnly, 1) + u"（新しい版のプログラムで書き込まれています）。"_s;
    switch (kind) {
    case NewerFormat::None:
        return {};
    case NewerFormat::ReadOnly:
        return opening + u"このプログラムでは表示はできますが、書き込めません。変更するには、新しい版のプログラムを使ってください。"_s;
    case NewerFormat::Unreadable:
        return opening + u"このプログラムでは開けません。新しい版のプログラムで開いてください。"_s;
    }
    return {};
}

QString FileFailureText(const QString& path, const QString& systemText, const QString& action)
{
    LogFailure(action.isEmpty() ? u"ファイルの読み書き"_s : action, systemText + u" "_s + path);
    // A folder of that name: no file can be read or written there, whatever
    // the system's words for it.
    if (QFileInfo(path).isDir())
        return u"指定の名前はフォルダーの名前のため、ファイルとして読み書きできません。"
               u"別のファイル名を指定してから、もう一度実行してください。"_s;
    StorageCause cause = CauseOfSystemText(systemText);
    const QString folder = ExistingFolderOf(path);
    if (cause == StorageCause::None) {
        const QStorageInfo disk(folder);
        const QFileInfo file(path);
        if (disk.isValid() && disk.isReadOnly())
            cause = StorageCause::ReadOnly;
        else if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()))
            cause = StorageCause::ReadOnly;
        else if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
            cause = StorageCause::DiskFull;
    }
    if (cause == StorageCause::None) {
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return u"保存先のフォルダーが見つかりません。保存先を確認してから、もう一度実行してください。"_s;
        return StorageCauseText(StorageCause::Other, {}, u"ファイル"_s);
    }
    return StorageCauseText(cause);
}

QString StorageFailureText(sqlite3* handle, const QString& action)
{
    if (!handle)
        return StorageCauseText(StorageCause::Other, {}, u"-"_s);
    return TextAndLog(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)), PathOf(handle),
                      action, {});
}

namespace {

// A failure met on a broken server connection renews the connection (when
// no transaction is open on it), so the user's next try works without a
// restart of the program.
void RenewBrokenConnection(const QSqlDriver* driver)
{
    // A connection cut for silence is renewed at the user's next action,
    // not at once: a server that does not answer would hold this one too.
    if (!IsServerDriver(driver) || !ServerSilenceText(driver).isEmpty())
        return;
    if (const QSqlDatabase db = ServerConnectionOfDriver(driver); db.isValid())
        EnsureConnected(db).Ignore();
}

// A statement that met a server connection which is not there (an earlier
// renewal failed and left it closed: Qt then says only "database not open"
// or "connection pointer is NULL") is told by the cause that keeps it
// closed: the connection is tried again now, and its own refusal (the
// server down: "cannot connect", as at start-up) is the text. Empty when
// the connection is open.
QString ClosedConnectionText(const QSqlDriver* driver)
{
    if (!IsServerDriver(driver) || driver->isOpen())
        return {};
    const QSqlDatabase db = ServerConnectionOfDriver(driver);
    if (!db.isValid())
        return {};
    const DbResult again = EnsureConnected(db);
    return again ? StorageCauseText(StorageCause::ServerLost) : again.error;
}

// The cause of a failure on a server connection the program cut because
// the server did not answer: the driver's words ("server closed the
// connection") would tell it as a restart. Empty for any other failure.
QString SilenceOf(const QSqlDriver* driver, const QSqlError& error, const QString& action)
{
    if (!IsServerDriver(driver))
        return {};
    QString text = ServerSilenceText(driver);
    if (!text.isEmpty())
        LogFailure(action.isEmpty() ? u"データベースサーバー"_s : action,
                   error.text() + u" (応答がないため打ち切り)"_s);
    return text;
}

}  // namespace

QString StorageFailureText(const QSqlQuery& query, const QString& action)
{
    if (QString silent = SilenceOf(query.driver(), query.lastError(), action); !silent.isEmpty())
        return silent;
    if (QString closed = ClosedConnectionText(query.driver()); !closed.isEmpty())
        return closed;
    const QString text = Translate(query.lastError(), HandleOf(query.driver()), action, query.lastQuery(),
                                   IsServerDriver(query.driver()));
    RenewBrokenConnection(query.driver());
    return text;
}

QString StorageFailureText(const QSqlDatabase& db, const QString& action)
{
    if (QString silent = SilenceOf(db.driver(), db.lastError(), action); !silent.isEmpty())
        return silent;
    if (QString closed = ClosedConnectionText(db.driver()); !closed.isEmpty())
        return closed;
    const QString text = Translate(db.lastError(), HandleOf(db.driver()), action, {}, IsServerDriver(db.driver()));
    RenewBrokenConnection(db.driver());
    return text;
}

QString StorageFailureText(const QSqlError& error, const QString& action)
{
    return Translate(error, nullptr, action, {});
}

QString StorageFailureText(const QSqlError& error, const QSqlDatabase& connection, const QString& action)
{
    if (QString silent = SilenceOf(connection.driver(), error, action); !silent.isEmpty())
        return silent;
    if (QString closed = ClosedConnectionText(connection.driver()); !closed.isEmpty())
        return closed;
    return Translate(error, HandleOf(connection.driver()), action, {}, IsServerDriver(connection.driver()));
}

StorageCause ServerCauseOf(const QString& sqlState, const QString& driverText)
{
    const QString t = driverText.toLower();
    const QString c = sqlState.toUpper();
    // A plain connection refused by a server that takes only encrypted ones
    // carries the login refusal's code: its own words tell it apart. In
    // libpq's default mode a login refused over TLS is tried once more
    // without it, and that second refusal follows the first one's words:
    // the first attempt's cause is the true one.
    // The server words it by its rules: no line for a plain connection, or
    // a line that rejects one.
    qsizetype plain = t.indexOf(u"no pg_hba.conf entry");
    if (plain < 0)
        plain = t.indexOf(u"pg_hba.conf rejects connection");
    if (plain >= 0 && t.contains(u"no encryption")) {
        switch (const StorageCause first = ServerCauseOf({}, t.left(plain)); first) {
        case StorageCause::ServerLogin:
        case StorageCause::ServerNoDatabase:
        case StorageCause::ServerNoRights:
        case StorageCause::ServerNoPassword:
            return first;
        default:
            return StorageCause::ServerNeedsTls;
        }
    }
    // libpq's own refusal before it asks the server: no password to give.
    if (t.contains(u"no password supplied") || t.contains(u"password is required"))
        return StorageCause::ServerNoPassword;
    if (c == u"28P01" || c == u"28000")
        return StorageCause::ServerLogin;
    if (c == u"3D000")
        return StorageCause::ServerNoDatabase;
    if (c == u"42501")
        return StorageCause::ServerNoRights;
    if (c == u"53100")
        return StorageCause::DiskFull;
    if (c == u"40001" || c == u"40P01" || c == u"55P03" || c == u"55006")
        return StorageCause::Busy;
    if (c == u"42P01" || c == u"42703")
        return StorageCause::MissingTable;
    if (c == u"25006")
        return StorageCause::ReadOnly;
    if (c == u"XX001" || c == u"XX002")
        return StorageCause::Damaged;
    if (c == u"58030")
        return StorageCause::IoError;
    if (c.startsWith(u"08") || c == u"57P01" || c == u"57P02" || c == u"57P03")
        return StorageCause::ServerLost;
    // Refusals before any exchange carry no SQLSTATE, only libpq's words.
    // The names it quotes (a host, a socket's folder, a user, a database)
    // are the user's own: a server called "atlas" or a folder "/srv/ssl-db"
    // says nothing of encryption, so the words are looked for outside them.
    static const QRegularExpression quoted(u"\"[^\"]*\""_s);
    const QString w = QString(t).remove(quoted);
    if (w.contains(u"password authentication failed") ||
        (w.contains(u"role ") && w.contains(u"does not exist")) || w.contains(u"no pg_hba.conf entry") ||
        w.contains(u"pg_hba.conf rejects connection") ||
        w.contains(u"authentication failed"))
        return StorageCause::ServerLogin;
    if (w.contains(u"database ") && w.contains(u"does not exist"))
        return StorageCause::ServerNoDatabase;
    if (w.contains(u"permission denied"))
        return StorageCause::ServerNoRights;
    // Each at a word's start: SSL, sslmode, TLS, but not "atlas".
    static const QRegularExpression encryptionWord(u"\\b(ssl|tls)|certificate"_s);
    if (w.contains(encryptionWord))
        return StorageCause::ServerTls;
    if (w.contains(u"server closed the connection") || w.contains(u"terminating connection") ||
        w.contains(u"no connection to the server") || w.contains(u"connection to server was lost") ||
        w.contains(u"server conn crashed") || w.contains(u"could not send data") ||
        w.contains(u"could not receive data") || w.contains(u"the database system is shutting down") ||
        w.contains(u"the database system is starting up") || w.contains(u"database not open") ||
        w.contains(u"driver not loaded"))
        return StorageCause::ServerLost;
    if (w.contains(u"connection refused") || w.contains(u"no such file or directory") ||
        w.contains(u"could not connect") || w.contains(u"timeout expired") ||
        w.contains(u"could not translate host name") || w.contains(u"network is unreachable") ||
        w.contains(u"no route to host") || w.contains(u"connection to server") || w.contains(u"unable to connect"))
        return StorageCause::ServerUnreachable;
    if (w.contains(u"no space left on device") || w.contains(u"disk full"))
        return StorageCause::DiskFull;
    return StorageCause::Other;
}

QString ServerFailureText(const QSqlError& error, const QString& action, const QString& statement)
{
    const QString code = error.nativeErrorCode();
    // The driver's sentence and the server's: both go to the log only.
    const QString words = QString(error.driverText() + u" "_s + error.databaseText()).trimmed();
    QString logged = words;
    if (!code.isEmpty())
        logged += u" (SQLSTATE "_s + code + u")"_s;
    if (!statement.isEmpty())
        logged += u" ["_s + statement.simplified().left(200) + u"]"_s;
    LogFailure(action.isEmpty() ? u"データベースサーバー"_s : action, logged);
    const StorageCause cause = ServerCauseOf(code, words);
    switch (cause) {
    case StorageCause::ServerTls: {
        // Which check failed tells what to mend: the name, the authority or
        // the authority's file.
        static const QRegularExpression host(u"does not match host name \"([^\"]*)\""_s);
        static const QRegularExpression rootFile(u"root certificate file \"([^\"]*)\" does not exist"_s);
        if (const auto m = host.match(words); m.hasMatch())
            return Opening(cause) + u"（サーバーの証明書は、接続先のホスト名「"_s + m.captured(1) +
                   u"」のものではありません）。接続先には証明書に書かれた名前を指定するか、"
                   u"サーバーの管理者に証明書を確認してもらってください。"_s;
        if (const auto m = rootFile.match(words); m.hasMatch()) {
            // No file named: libpq looked for its own in the user's home.
            if (m.captured(1).endsWith(u"/.postgresql/root.crt"_s))
                return Opening(cause) + u"（サーバーの証明書を確認する設定ですが、認証局（CA）の証明書ファイルが"
                                        u"指定されていません。既定の「"_s + m.captured(1) +
                       u"」もありません）。接続の設定の「CA 証明書」に認証局の証明書ファイルを指定してください"
                       u"（アドレスでは sslrootcert=ファイルの場所）。"_s;
            return Opening(cause) + u"（認証局（CA）の証明書ファイル「"_s + m.captured(1) +
                   u"」がありません）。証明書ファイルの場所を確認してください。"_s;
        }
        if (words.contains(u"certificate verify failed"_s, Qt::CaseInsensitive))
            return Opening(cause) + u"（サーバーの証明書を、指定の認証局（CA）の証明書で確認できません）。"
                                    u"証明書ファイルがこのサーバーの認証局のものか、サーバーの管理者に確認してください。"_s;
        return StorageCauseText(cause);
    }
    case StorageCause::DiskFull:
        return u"データベースサーバーのディスクの空き容量が足りないため、書き込めませんでした。"
               u"サーバーの管理者に空き容量を増やすよう依頼してから、もう一度実行してください。"_s;
    case StorageCause::Busy:
        return u"他の端末がこのワークプレースを使用中です。しばらく待ってから、もう一度実行してください。"_s;
    case StorageCause::MissingTable: {
        // The server names what is missing: relation "予約表" / column "x".
        static const QRegularExpression relation(u"relation \"(?:public\\.)?([^\"]+)\" does not exist"_s);
        static const QRegularExpression column(u"column \"([^\"]+)\" does not exist"_s);
        QString detail = u"必要なテーブルまたは列"_s;
        if (const auto m = relation.match(words); m.hasMatch())
            detail = u"「"_s + m.captured(1) + u"」テーブル"_s;
        else if (const auto m2 = column.match(words); m2.hasMatch())
            detail = u"「"_s + CanonicalColumnName(m2.captured(1).section(QLatin1Char('.'), -1)) + u"」列"_s;
        return u"ワークプレースに"_s + detail +
               u"がありません（このプログラムのワークプレースではない可能性があります）。"
               u"サーバーの管理者に確認してください。"_s;
    }
    case StorageCause::ReadOnly:
        return u"ワークプレースは読み取り専用で開かれているため、書き込めません。"_s;
    case StorageCause::Damaged:
        return u"データベースサーバーのデータが破損しています。サーバーの管理者に連絡してください。"_s;
    case StorageCause::IoError:
        return u"データベースサーバーでディスクの読み書きのエラーが発生しました。サーバーの管理者に連絡してください。"_s;
    case StorageCause::Other:
    case StorageCause::None:
        return StorageCauseText(StorageCause::Other, {}, code.isEmpty() ? u"-"_s : code);
    default:
        return StorageCauseText(cause);
    }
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

QString KnownStorageCause(const QString& error, const QString& action)
{
    if (StorageCauseIn(error) != StorageCause::None)
        return error;
    return StorageFailureText(SQLITE_ERROR, error, {}, action);
}

}  // namespace divez
