/*
 * Keeps a pair list in a throwaway SQLite file with one table. Create makes a uniquely named file
 * and connection and builds the table; Replace swaps the whole content for a new list; Read gives
 * it back in the same order; the destructor closes the connection and deletes the file. The object
 * holds only the path and the connection name, and each method looks the connection up by that
 * name. The date is stored on the first line of a day group only, so Read has to carry it down to
 * the lines below.
 */
#include "shifts/pair_scratch_db.h"

#include "data/paths.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

namespace divez {
namespace {

// The list keeps its own order column: the copied shift keys are not in list
// order, and the date stands only on a group's first line.
const char kScratchSchema[] =
    "CREATE TABLE シフト表 ("
    " 順番 INTEGER PRIMARY KEY, ID INTEGER, 日付 TEXT, 担当ID INTEGER, 氏名ID INTEGER, 氏名 TEXT,"
    " 出勤時刻 TEXT, 退勤時刻 TEXT, 休憩時間 INTEGER, 勤務時間 REAL, 残業時間 REAL, 早朝時間 REAL,"
    " 深夜時間 REAL, 特別手当 INTEGER, 通勤 INTEGER)";

// A typed null is bound as SQL NULL, which Read tells apart from an empty text; the date column
// depends on that difference.
QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant NullInt() { return QVariant(QMetaType::fromType<int>()); }

}  // namespace

PairScratchDb::PairScratchDb(QString path, QString connection)
    : path_(std::move(path)), connection_(std::move(connection))
{
}

std::unique_ptr<PairScratchDb> PairScratchDb::Create(DbResult* result)
{
    QTemporaryFile file(QDir(UserFolder()).filePath(QStringLiteral("CheckFile-XXXXXX.qrd")));
    // The temporary file object serves only to reserve a unique name. Without this its destructor
    // would delete the file that SQLite opens below.
    file.setAutoRemove(false);
    if (!file.open()) {
        *result = DbResult::Fail(file.errorString());
        return nullptr;
    }
    const QString path = file.fileName();
    file.close();

    // Qt keeps connections in one table by name, and adding a name twice replaces the first one,
    // so each scratch file needs a name of its own.
    const QString connection = QStringLiteral("pair-scratch-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The handle lives in an inner block so that it is gone before a failed Create runs the
        // destructor, which removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            *result = DbResult::Fail(StorageFailureText(db));
        } else {
            *result = Exec(db, QString::fromUtf8(kScratchSchema));
        }
    }
    std::unique_ptr<PairScratchDb> scratch(new PairScratchDb(path, connection));
    if (!*result)
        return nullptr;  // the destructor closes and removes what was made
    return scratch;
}

PairScratchDb::~PairScratchDb()
{
    {
        // The false keeps the lookup from opening the connection. The handle must be out of scope
        // before removeDatabase, which expects no copy still in use.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    QFile::remove(path_);
    QFile::remove(path_ + QStringLiteral("-journal"));
}

DbResult PairScratchDb::Replace(const QList<PairLine>& lines)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The delete and the inserts share one transaction, so a failure at any line returns before
    // the commit and the former list stays.
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    const DbResult cleared = Exec(db, QStringLiteral("DELETE FROM シフト表"));
    if (!cleared)
        return cleared;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO シフト表 (順番, ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, "
        "勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    int seq = 0;
    for (const PairLine& line : lines) {
        const ShiftRow& r = line.row;
        // The sequence number starts at 1 and is the only record of the list order, because the
        // shift IDs may come in any order.
        const QVariantList values{++seq,
                                  r.id,
                                  line.opensDay ? QVariant(ToStoredDate(r.date)) : NullText(),
                                  r.dutyId ? QVariant(*r.dutyId) : NullInt(),
                                  r.employeeId,
                                  r.name ? QVariant(*r.name) : NullText(),
                                  r.start,
                                  r.end,
                                  r.breakMinutes,
                                  r.workedHours,
                                  r.overtimeHours,
                                  r.earlyHours,
                                  r.nightHours,
                                  r.specialAllowance,
                                  r.commute};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            return DbResult::Fail(StorageFailureText(q));
    }
    return tx.Commit();
}

DbResult PairScratchDb::Read(QList<PairLine>* lines) const
{
    lines->clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM シフト表 ORDER BY 順番")))
        return DbResult::Fail(StorageFailureText(q));
    // Holds the day of the group being read. Stored dates of May 1, NULL, NULL, May 2 come back as
    // May 1 three times and then May 2, with opensDay true on the first and the last line only.
    QDate groupDay;
    ShiftRowReader reader;
    while (q.next()) {
        PairLine line;
        line.row = reader.Read(q);
        line.opensDay = !q.value(QStringLiteral("日付")).isNull();
        if (line.opensDay)
            groupDay = line.row.date;
        else
            line.row.date = groupDay;
        lines->append(line);
    }
    return DbResult::Ok();
}

}  // namespace divez
