#include "data/workplace_copy.h"

#include "data/database.h"
#include "data/paths.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaType>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <optional>

namespace divez {

namespace {

// Rows sent in one statement: far fewer bound values than either side
// allows for the widest table, few enough round trips on a server.
constexpr int kRowsPerStatement = 200;

// The facts the workplace keeps beside its ten tables (the hour its times
// follow), made by the base-hour rewrite; copied when the source has it.
const QString kFactsTable = QStringLiteral("ファイル情報");

// A named connection closed when the copy ends, however it ends.
class CopyConnection {
public:
    CopyConnection() : name_(QStringLiteral("divez-copy-") + QString::number(QRandomGenerator::global()->generate64())) {}
    ~CopyConnection() { CloseWorkplaceFile(name_); }
    CopyConnection(const CopyConnection&) = delete;
    CopyConnection& operator=(const CopyConnection&) = delete;
    const QString& name() const { return name_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// The file a copy into `target` is written as until it is whole: beside the
// target, so the last step is a rename on the same disk.
QString WorkFileOf(const QString& target) { return target + QStringLiteral(".copying"); }

// A work file and what SQLite kept beside it; false when one stays.
bool RemoveWorkFile(const QString& work)
{
    bool removed = true;
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = work + suffix;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            removed = false;
    }
    return removed;
}

QString PlaceName(const QString& pathOrUri)
{
    return IsServerAddress(pathOrUri) ? WorkplaceDisplayName(pathOrUri) : pathOrUri;
}

// A value as the target's column type holds it; nothing when it cannot
// (text in a yen column of an old file).
std::optional<QVariant> Fitted(const QVariant& value, QMetaType::Type target)
{
    if (value.isNull())
        return value;
    const int type = value.typeId();
    const bool integral = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                          type == QMetaType::ULongLong || type == QMetaType::Bool;
    switch (target) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        if (integral)
            return QVariant(value.toLongLong());
        if (type == QMetaType::Double) {
            const double d = value.toDouble();
            if (d == double(qint64(d)))
                return QVariant(qint64(d));
            return std::nullopt;
        }
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return QVariant(n);
        return std::nullopt;
    }
    case QMetaType::Double: {
        if (integral || type == QMetaType::Double)
            return QVariant(value.toDouble());
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return QVariant(d);
        return std::nullopt;
    }
    default:
        if (type == QMetaType::QString)
            return value;
        return QVariant(value.toString());
    }
}

QString UnfitText(const QString& table, const QString& keyColumn, const QVariant& key, const QString& column,
                  const QVariant& value)
{
    const QString where = keyColumn.isEmpty() ? QString()
                                              : QStringLiteral("%1=%2 の行の").arg(keyColumn, key.toString());
    return QStringLiteral("「%1」の%2「%3」列の値「%4」はこの列の種類（数値）に合わないため、コピーできません。"
                          "コピー元のワークプレースでこの値を直してから、もう一度コピーしてください。")
        .arg(table, where, column, value.toString().left(40));
}

}  // namespace

Result<CopyOutcome> CopyWorkplace(const QString& source, const QString& target, const CopyProgressFn& progress,
                                  const QByteArray& expectedSource)
{
    using R = Result<CopyOutcome>;
    const bool toServer = IsServerAddress(target);
    if (source.trimmed() == target.trimmed())
        return R::Fail(QStringLiteral("コピー元とコピー先が同じです。別の場所を指定してください。"));

    CopyConnection from;
    if (const DbResult opened = OpenWorkplaceFile(source, from.name(), true, expectedSource); !opened)
        return R::Fail(QStringLiteral("コピー元のワークプレース（%1）を開けませんでした。\n").arg(PlaceName(source)) +
                       opened.error);

    bool madeFile = false;
    // A file is written under a work name and renamed to the target only
    // once every row is in and committed: a copy stopped on the way (killed,
    // the machine off) leaves no target, so the same copy can run again.
    const QString work = toServer ? QString() : WorkFileOf(target);
    std::optional<QLockFile> workLock;
    // An empty database gets its tables in the copy's own transaction: a
    // copy that stops (killed, a full disk, a lost connection) leaves it
    // empty, never a workplace without rows.
    bool makeTables = false;
    if (toServer) {
        const Result<ServerContent> content = ProbeServer(target);
        if (!content)
            return R::Fail(QStringLiteral("コピー先のデータベースサーバーに接続できませんでした。\n") + content.error);
        if (*content == ServerContent::Other)
            return R::Fail(QStringLiteral("コピー先のデータベースには、このプログラムのワークプレースではないデータがあります。"
                                          "空のデータベースを指定してください。"));
        makeTables = *content == ServerContent::Empty;
    } else {
        if (QFileInfo::exists(target))
            return R::Fail(QStringLiteral("コピー先のファイル「%1」が既にあります。別の名前を指定してください。").arg(target));
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return R::Fail(QStringLiteral("コピー先のフォルダー「%1」がありません。").arg(QFileInfo(target).absolutePath()));
        // One copy into a target at a time; a lock left by a copy that was
        // killed is stale and taken over, with the work file it left.
        workLock.emplace(work + QStringLiteral(".lock"));
        workLock->setStaleLockTime(0);
        if (!workLock->tryLock(0)) {
            if (workLock->error() == QLockFile::LockFailedError)
                return R::Fail(QStringLiteral("同じファイル「%1」へのコピーが、別に実行中です。"
                                              "そのコピーが終わってから、もう一度実行してください。").arg(target));
            return R::Fail(FileFailureText(work, QStringLiteral("lock file: %1").arg(int(workLock->error())),
                                           QStringLiteral("ワークプレースのコピー")));
        }
        if (!RemoveWorkFile(work))
            return R::Fail(FileFailureText(work, QStringLiteral("stale work file"), QStringLiteral("ワークプレースのコピー")));
        if (const DbResult made = CreateWorkplaceFile(work, {ProgramFile(QStringLiteral("schema.sql"))}); !made) {
            RemoveWorkFile(work);
            return R::Fail(made.error);
        }
        madeFile = true;
    }
    auto failed = [](const QString& why) { return R::Fail(why); };

    R outcome = [&]() -> R {
        CopyConnection to;
        if (const DbResult opened = makeTables ? OpenServerDatabase(target, to.name())
                                               : OpenWorkplaceFile(toServer ? target : work, to.name());
            !opened)
            return failed(opened.error);
        const QSqlDatabase src = from.db();
        const QSqlDatabase dst = to.db();

        QStringList tables = WorkplaceTables();
        if (HasTable(src, kFactsTable))
            tables << kFactsTable;
        // Counts first, so the progress can say how far along the copy is.
        CopyProgress shown;
        QList<qint64> counts;
        for (const QString& table : tables) {
            QSqlQuery q(src);
            if (!HasTable(src, table)) {
                counts << 0;
                continue;
            }
            if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + QuotedName(src, table)) || !q.next())
                return failed(StorageFailureText(q, QStringLiteral("ワークプレースのコピー")));
            counts << q.value(0).toLongLong();
            shown.rowsTotal += counts.last();
        }

        WriteTransaction tx(dst);
        if (!tx.Started())
            return failed(tx.Error());
        if (makeTables)
            if (const DbResult made = MakeServerWorkplaceTables(dst); !made)
                return failed(made.error);
        if (tables.contains(kFactsTable) && !HasTable(dst, kFactsTable))
            if (const DbResult made = Exec(dst, QStringLiteral("CREATE TABLE ") + QuotedName(dst, kFactsTable) +
                                                    QStringLiteral(" (項目 TEXT PRIMARY KEY, 値 TEXT)"));
                !made)
                return failed(made.error);
        for (int t = 0; t < tables.size(); ++t) {
            const QString& table = tables.at(t);
            QSqlQuery any(dst);
            if (!any.exec(QStringLiteral("SELECT 1 FROM ") + QuotedName(dst, table) + QStringLiteral(" LIMIT 1")))
                return failed(StorageFailureText(any, QStringLiteral("ワークプレースのコピー")));
            if (any.next())
                return failed(QStringLiteral("コピー先のワークプレースには既にデータがあります（「%1」）。"
                                             "空のデータベースか、新しいファイルを指定してください。").arg(table));
        }

        for (int t = 0; t < tables.size(); ++t) {
            const QString& table = tables.at(t);
            shown.table = table;
            if (progress && !progress(shown))
                return failed(QStringLiteral("コピーを中止しました。コピー先は変更されていません。"));
            if (counts.at(t) == 0)
                continue;
            // The columns both sides have, in the target's order (an older
            // file may lack the newest columns; they keep their defaults).
            const QStringList fromColumns = TableColumns(src, table);
            const QStringList toColumns = TableColumns(dst, table);
            QStringList columns;
            for (const QString& c : toColumns)
                if (fromColumns.contains(c))
                    columns << c;
            const QSqlRecord shape = dst.record(table);
            QList<QMetaType::Type> types;
            QStringList selectList;
            QStringList insertList;
            for (const QString& c : columns) {
                const int at = shape.indexOf(c);  // names compare without case
                types << (at >= 0 ? QMetaType::Type(shape.field(at).metaType().id()) : QMetaType::QString);
                selectList << QuotedName(src, c);
                insertList << QuotedName(dst, c);
            }
            const QString keyColumn = columns.value(0);
            const bool keyed = table != QStringLiteral("給料支払者");
            QSqlQuery read(src);
            read.setForwardOnly(true);
            const QString order = keyed ? QuotedName(src, keyColumn) : StoredOrderColumn(src);
            if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(selectList.join(QLatin1Char(',')), QuotedName(src, table), order)))
                return failed(StorageFailureText(read, QStringLiteral("ワークプレースのコピー")));

            const QString rowMarks =
                QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                QLatin1Char(')');
            const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                     .arg(QuotedName(dst, table), insertList.join(QLatin1Char(',')));
            QSqlQuery full(dst);
            bool fullPrepared = false;
            QVariantList pending;
            int pendingRows = 0;
            auto flush = [&]() -> DbResult {
                if (pendingRows == 0)
                    return DbResult::Ok();
                QSqlQuery partial(dst);
                QSqlQuery* q = &full;
                if (pendingRows == kRowsPerStatement) {
                    if (!fullPrepared) {
                        if (!full.prepare(head + QStringList(kRowsPerStatement, rowMarks).join(QLatin1Char(','))))
                            return DbResult::Fail(StorageFailureText(full, QStringLiteral("ワークプレースのコピー")));
                        fullPrepared = true;
                    }
                } else {
                    q = &partial;
                    if (!partial.prepare(head + QStringList(pendingRows, rowMarks).join(QLatin1Char(','))))
                        return DbResult::Fail(StorageFailureText(partial, QStringLiteral("ワークプレースのコピー")));
                }
                for (int i = 0; i < pending.size(); ++i)
                    q->bindValue(i, pending.at(i));
                if (!q->exec())
                    return DbResult::Fail(StorageFailureText(*q, QStringLiteral("ワークプレースのコピー")));
                shown.rowsDone += pendingRows;
                pending.clear();
                pendingRows = 0;
                if (progress && !progress(shown))
                    return DbResult::Fail(QStringLiteral("コピーを中止しました。コピー先は変更されていません。"));
                return DbResult::Ok();
            };
            while (read.next()) {
                for (int c = 0; c < columns.size(); ++c) {
                    const QVariant value = read.value(c);
                    // A file keeps any value in any column; the server's typed
                    // columns take only what their type holds.
                    const std::optional<QVariant> fitted =
                        toServer ? Fitted(value, types.at(c)) : std::optional<QVariant>(value);
                    if (!fitted)
                        return failed(UnfitText(table, keyed ? keyColumn : QString(), read.value(0), columns.at(c), value));
                    pending << *fitted;
                }
                if (++pendingRows == kRowsPerStatement)
                    if (const DbResult sent = flush(); !sent)
                        return failed(sent.error);
            }
            if (read.lastError().isValid())
                return failed(StorageFailureText(read, QStringLiteral("ワークプレースのコピー")));
            if (const DbResult sent = flush(); !sent)
                return failed(sent.error);
        }
        if (const DbResult committed = tx.Commit(); !committed)
            return failed(committed.error);
        return R::Ok(CopyOutcome{shown.rowsDone});
    }();

    if (madeFile && outcome) {
        // The connection is closed: the work file is whole on the disk. A
        // file that appeared at the target meanwhile is never replaced.
        QFile whole(work);
        if (!whole.rename(target)) {
            const QString why = QFileInfo::exists(target)
                                    ? QStringLiteral("コピー先のファイル「%1」が既にあります。別の名前を指定してください。").arg(target)
                                    : FileFailureText(target, whole.errorString(), QStringLiteral("ワークプレースのコピー"));
            outcome = R::Fail(why);
        }
    }
    if (madeFile && !outcome)
        RemoveWorkFile(work);
    return outcome;
}

}  // namespace divez
