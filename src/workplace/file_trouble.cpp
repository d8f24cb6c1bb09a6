#include "workplace/file_trouble.h"

#include "data/database.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "workplace/workplace_connect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <sqlite3.h>

#include <sys/stat.h>

namespace divez {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // followed by a NUL: 16 bytes

quint32 BigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// What the first 100 bytes say. `short`: the file ends inside the header or
// before the pages the header counts.
struct HeaderLook {
    bool database = false;
    bool truncated = false;
};

HeaderLook LookAtHeader(const QByteArray& head, qint64 fileSize)
{
    HeaderLook look;
    const QByteArray magic(kMagic, sizeof kMagic);  // with its NUL
    if (head.size() < 100) {
        // A copy that stopped inside the header still starts like one.
        look.database = !head.isEmpty() && magic.startsWith(head.left(magic.size()));
        look.truncated = look.database;
        return look;
    }
    if (!head.startsWith(magic))
        return look;
    look.database = true;
    quint32 pageSize = BigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const bool validPageSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if (!validPageSize) {
        look.database = false;
        return look;
    }
    // The page count is trusted only when written by the same change as the
    // header's change counter (as SQLite itself does).
    const quint32 changeCounter = BigEndian(head, 24, 4);
    const quint32 pageCount = BigEndian(head, 28, 4);
    const quint32 validFor = BigEndian(head, 92, 4);
    if (pageCount > 0 && validFor == changeCounter)
        look.truncated = fileSize < qint64(pageCount) * pageSize;
    else
        look.truncated = fileSize % pageSize != 0;
    return look;
}

// A read-only connection that neither waits for locks nor rolls back a
// journal, so looking changes nothing and returns at once.
class Peek {
public:
    explicit Peek(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        rc_ = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        if (db_) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, 0);
        }
    }
    ~Peek() { sqlite3_close_v2(db_); }
    Peek(const Peek&) = delete;
    Peek& operator=(const Peek&) = delete;

    int openCode() const { return rc_; }

    // The first column of every row of `sql`; the statement's final code.
    int Rows(const char* sql, QStringList* out)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                *out << QString::fromUtf8(text ? text : "");
            }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db_);
        sqlite3_finalize(statement);
        return rc;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

// The kind an SQLite refusal stands for; None when it names no file trouble.
FileTrouble TroubleOfCode(int code, bool truncated)
{
    if (code == SQLITE_READONLY_ROLLBACK)
        return FileTrouble::HotJournal;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileTrouble::Busy;
    case SQLITE_NOTADB:
        return truncated ? FileTrouble::Truncated : FileTrouble::NotDatabase;
    case SQLITE_CORRUPT:
        return truncated ? FileTrouble::Truncated : FileTrouble::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FileTrouble::NotReadable;
    case SQLITE_IOERR:
        return truncated ? FileTrouble::Truncated : FileTrouble::Damaged;
    default:
        return FileTrouble::None;
    }
}

// A reason of this program's own: Japanese, without a sentence of SQLite's
// English in it ("no such table: 担当").
bool IsOwnReason(const QString& text)
{
    static const QRegularExpression english(QStringLiteral("[A-Za-z][a-z]+ [a-z]{2,}"));
    bool japanese = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x3000)
            japanese = true;
    }
    return japanese && !english.match(text).hasMatch();
}

}  // namespace

FileTroubleFinding ClassifyFileTrouble(const QString& path, bool needsWrite)
{
    FileTroubleFinding finding;
    auto found = [&finding](FileTrouble kind) {
        finding.kind = kind;
        return finding;
    };
    // A server is no file to look at: its own refusal, already in
    // Japanese, names the cause (OpenFailureCause).
    if (IsServerAddress(path))
        return finding;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return found(FileTrouble::Missing);
    if (info.isDir())
        return found(FileTrouble::NotReadable);
    // A pipe would hold a reader forever; it is named, never opened.
    if (!info.isFile())
        return found(FileTrouble::NotAFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found(FileTrouble::NotReadable);
    const qint64 size = file.size();
    if (size == 0)
        return found(FileTrouble::Empty);
    const QByteArray head = file.read(100);
    file.close();
    const HeaderLook header = LookAtHeader(head, size);
    if (!header.database)
        return found(FileTrouble::NotDatabase);
    if (head.size() < 100)
        return found(FileTrouble::Truncated);
    // A newer program's file: SQLite reads it as no database at all, or
    // refuses every write to it as if it were read-only.
    const NewerFormat newer = NewerFormatOf(path);
    if (newer == NewerFormat::Unreadable)
        return found(FileTrouble::NewerFormat);

    Peek peek(path);
    if (peek.openCode() != SQLITE_OK)
        return found(TroubleOfCode(peek.openCode(), header.truncated) == FileTrouble::None
                         ? FileTrouble::NotReadable
                         : TroubleOfCode(peek.openCode(), header.truncated));
    QStringList tables;
    const int listed = peek.Rows("SELECT name FROM sqlite_master WHERE type = 'table'", &tables);
    if (listed != SQLITE_OK) {
        const FileTrouble kind = TroubleOfCode(listed, header.truncated);
        return found(kind == FileTrouble::None ? FileTrouble::Damaged : kind);
    }
    QStringList missing;
    for (const QString& table : WorkplaceTables()) {
        if (!tables.contains(table))
            missing << table;
    }
    if (missing.size() == WorkplaceTables().size())
        return found(FileTrouble::OtherSchema);
    if (header.truncated)
        return found(FileTrouble::Truncated);
    if (!missing.isEmpty()) {
        finding.missingTables = missing;
        return found(FileTrouble::OlderLayout);
    }
    QStringList checked;
    const int check = peek.Rows("PRAGMA quick_check(1)", &checked);
    if (check != SQLITE_OK) {
        const FileTrouble kind = TroubleOfCode(check, false);
        return found(kind == FileTrouble::None ? FileTrouble::Damaged : kind);
    }
    if (checked != QStringList{QStringLiteral("ok")})
        return found(FileTrouble::Damaged);
    if (needsWrite && newer == NewerFormat::ReadOnly)
        return found(FileTrouble::NewerWriter);
    if (needsWrite && IsReadOnlyWorkplace(path))
        return found(FileTrouble::ReadOnly);
    return finding;
}

QString FileTroubleText(const FileTroubleFinding& finding)
{
    switch (finding.kind) {
    case FileTrouble::None:
        return {};
    case FileTrouble::Missing:
        return QStringLiteral("ファイルが見つかりません（移動または削除された可能性があります）。");
    case FileTrouble::NotReadable:
        return QStringLiteral("ファイルを読み取れません（フォルダーであるか、読み取る権限がありません）。");
    case FileTrouble::NotAFile:
        return QStringLiteral("ワークプレースのファイルではありません（名前付きパイプや装置などの特殊なファイルです）。"
                              "ワークプレースのファイル（.qrd）を指定してください。");
    case FileTrouble::Empty:
        return QStringLiteral("ファイルが空です（0 バイト）。保存やコピーが最後まで終わらなかった可能性があります。");
    case FileTrouble::Truncated:
        return QStringLiteral("ファイルが途中で切れています（中身が足りません）。"
                              "コピーや保存が最後まで終わらなかった可能性があります。");
    case FileTrouble::NotDatabase:
        return QStringLiteral("このファイルはデータベースではありません（中身が別の形式のデータです）。");
    case FileTrouble::OtherSchema:
        return QStringLiteral("このファイルは別のプログラムのデータベースです（このシステムのテーブルがありません）。");
    case FileTrouble::OlderLayout:
        return QStringLiteral("古い形式のファイルです（次のテーブルがありません: ") +
               finding.missingTables.join(QStringLiteral("、")) +
               QStringLiteral("）。メインプログラムの「データベースの修復(R)」を行なってください。");
    case FileTrouble::Damaged:
        return QStringLiteral("ファイルが破損しています（読み取れない部分があります）。");
    case FileTrouble::Busy:
        return QStringLiteral("他のプログラムがこのファイルに書き込み中です。"
                              "しばらく待ってから、もう一度開いてください。");
    case FileTrouble::HotJournal:
        // SQLite counts a journal as hot only when no live connection holds
        // the file's write lock: the writer that left it has ended (a crash,
        // a killed program), and waiting never finishes it.
        return QStringLiteral("前回、プログラムが書き込みの途中で終了したため、ファイルは書き込みの途中です"
                              "（待っても終わりません）。メインプログラムかタイムカードでこのファイルを一度開くと、"
                              "途中の書き込みが取り消されて元に戻ります。");
    case FileTrouble::ReadOnly:
        return QStringLiteral("ファイルまたはそのフォルダーが読み取り専用のため、書き込めません。");
    case FileTrouble::NewerFormat:
        return NewerFormatText(NewerFormat::Unreadable);
    case FileTrouble::NewerWriter:
        return NewerFormatText(NewerFormat::ReadOnly);
    }
    return {};
}

QString OpenFailureCause(const QString& path, const QString& error, bool needsWrite)
{
    const QString classified = FileTroubleText(ClassifyFileTrouble(path, needsWrite));
    if (!classified.isEmpty())
        return classified;
    if (IsOwnReason(error))
        return error;
    if (IsServerAddress(path))
        return QStringLiteral("サーバー上のワークプレースを読み込めませんでした。");
    return QStringLiteral("ファイルの内容を読み込めませんでした。");
}

namespace {

const QString kFolderMissing =
    QStringLiteral("書き込み先のフォルダーが見つかりません（移動または削除された可能性があります）: ");

}  // namespace

QString CopyFailureCause(const QString& error, const QString& target)
{
    if (error.startsWith(kFolderMissing))
        return error;
    if (!NeedsItsOwnRemedy(StorageCauseIn(error)))
        return {};
    if (target.isEmpty())
        return error;
    return error + QStringLiteral("\n（書き込み先: ") + QDir::toNativeSeparators(target) + QStringLiteral("）");
}

QString OpenFailureHeading(const QString& heading, const QString& cause)
{
    // The causes for which checking the file name is the advice.
    static const FileTrouble kNameCauses[] = {FileTrouble::Missing, FileTrouble::NotReadable, FileTrouble::NotAFile,
                                              FileTrouble::Empty, FileTrouble::NotDatabase, FileTrouble::OtherSchema};
    static const QString kRepairAdvice = QStringLiteral("「データベースの修復(R)」");
    const QString text = cause.trimmed();
    // A damaged file's message points to the backup copy, whichever form it takes.
    bool otherAdvice = text.contains(kRepairAdvice) || text.startsWith(QStringLiteral("ファイルが破損しています"));
    for (const FileTrouble kind : {FileTrouble::Truncated, FileTrouble::Damaged, FileTrouble::Busy,
                                   FileTrouble::HotJournal, FileTrouble::ReadOnly, FileTrouble::NewerFormat,
                                   FileTrouble::NewerWriter}) {
        if (text.startsWith(FileTroubleText({kind, {}})))
            otherAdvice = true;
    }
    for (const FileTrouble kind : kNameCauses) {
        if (text.startsWith(FileTroubleText({kind, {}})))
            otherAdvice = false;
    }
    if (!otherAdvice)
        return heading;
    const qsizetype end = heading.indexOf(QChar(u'。'));
    return end < 0 ? heading : heading.left(end + 1);
}

QString RepairFailureCause(const QString& path, const QString& error, const QString& copy, bool copyWritten)
{
    const FileTroubleFinding finding = ClassifyFileTrouble(path);
    switch (finding.kind) {
    case FileTrouble::Missing:
    case FileTrouble::NotReadable:
    case FileTrouble::NotAFile:
    case FileTrouble::Empty:
    case FileTrouble::NotDatabase:
    case FileTrouble::OtherSchema:
        return FileTroubleText(finding) +
               QStringLiteral("データベースの修復で直せるのは、このシステムのワークプレースのファイルだけです。"
                              "ワークプレースのファイル（.qrd）を開いてください。");
    case FileTrouble::NewerFormat:
    case FileTrouble::NewerWriter:
        return FileTroubleText(finding);
    default:
        break;
    }
    // The repair's own failure: advising the repair again would send the
    // user round in a circle.
    static const QString kRunRepair = QStringLiteral("メインプログラムの「データベースの修復(R)」を行なってください。");
    QString cause = CopyFailureCause(error, copyWritten ? copy : QString());
    if (cause.isEmpty())
        cause = ShownFailure(error);
    cause.remove(kRunRepair);
    return cause;
}

QString FileWriteFailureText(const QString& path)
{
    // Less than this left on the disk is taken as the reason a write failed.
    constexpr qint64 kNearlyFullBytes = 1024 * 1024;
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return kFolderMissing + QDir::toNativeSeparators(folder);
    if (!folderInfo.isWritable())
        return StorageCauseText(StorageCause::ReadOnly);
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kNearlyFullBytes)
        return StorageCauseText(StorageCause::DiskFull);
    return QStringLiteral("ファイルを書き込めませんでした: ") + QDir::toNativeSeparators(path);
}

QString SettingsWriteFailureText(const QString& path)
{
    return QStringLiteral("設定ファイルに書き込めないため、設定を保存できませんでした"
                          "（このあとの変更も保存されません）。\n") +
           QDir::toNativeSeparators(path) +
           QStringLiteral("\n設定ファイルが読み取り専用や変更できない状態になっていないか、"
                          "フォルダーの書き込み権限とディスクの空き容量を確認してください。");
}

QByteArray FileIdentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

}  // namespace divez
