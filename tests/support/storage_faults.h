#pragma once

// The faults a write of the workplace file meets, brought about for real on
// one connection or file: a full disk, the file moved away, the file
// write-protected. Each returns what undoes it, so a test can show the same
// action working once the cause is gone.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

namespace divez::test {

using UndoFault = std::function<void()>;

// The connection may not grow the file by a page (as a full disk stops it),
// and rows given by `fillerInsert` fill its last pages. Undoing gives the
// room back and deletes the filler rows with `fillerDelete`.
inline UndoFault FillTheFile(QSqlDatabase db, const QString& fillerInsert, const QString& fillerDelete)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toLongLong())));
    for (int i = 0; i < 20000; ++i) {
        if (!q.exec(fillerInsert))
            break;
    }
    EXPECT_EQ(q.lastError().nativeErrorCode().toInt() & 0xff, SQLITE_FULL);
    return [db, fillerDelete] {
        QSqlQuery undo(db);
        EXPECT_TRUE(undo.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        EXPECT_TRUE(undo.exec(fillerDelete));
    };
}

// Shift rows on a day far from any test's own.
inline UndoFault FillTheFileWithShifts(QSqlDatabase db)
{
    return FillTheFile(db,
                       QStringLiteral("INSERT INTO シフト表 (日付, 氏名ID, 出勤時刻, 退勤時刻, 休憩時間) "
                                      "VALUES ('2041-05-05', 0, '08:00', '09:00', 0)"),
                       QStringLiteral("DELETE FROM シフト表 WHERE 日付 = '2041-05-05'"));
}

// The file renamed away while open: SQLite refuses every write to it.
inline UndoFault MoveTheFileAway(const QString& path)
{
    EXPECT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
    return [path] { EXPECT_TRUE(QFile::rename(path + QStringLiteral(".moved"), path)); };
}

// The connection may read but not write.
inline UndoFault WriteProtect(QSqlDatabase db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA query_only = 1")));
    return [db] {
        QSqlQuery undo(db);
        EXPECT_TRUE(undo.exec(QStringLiteral("PRAGMA query_only = 0")));
    };
}

}  // namespace divez::test
