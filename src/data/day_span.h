#pragma once

#include "data/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

struct sqlite3;

namespace divez {

// One state of a workplace file for every statement of a read while it
// lives: a row another program adds or moves meanwhile is met once or not
// at all. A transaction the caller holds open keeps one state already;
// nothing is done on a server, whose reads here are one statement each.
class FileReadState {
public:
    explicit FileReadState(const QSqlDatabase& db);
    ~FileReadState();
    FileReadState(const FileReadState&) = delete;
    FileReadState& operator=(const FileReadState&) = delete;

private:
    sqlite3* handle_ = nullptr;
    bool began_ = false;
};

// A long read of a period's rows of a workplace table with a day column
// 日付 and an index on it (the shifts, the attendance). A shop's rows mostly
// lie in the file in the order of their days, as months are planned and
// days are kept one after another: the period's rows then lie between the
// first day's first row and the last day's last, and are walked there in
// the order the file keeps them, without a look from the index into the
// table for each. How many rows the period holds comes from the index
// alone; any that lie elsewhere (a day added to later) are then read
// through it. Rows spread over much more of the file than the period holds,
// and a server's, are read through the index alone.
//
// The read is made of one part or, walked, two; the caller's statement for
// a part is
//   SELECT … FROM <table> [alias]<part.indexHint> WHERE <part.where> [AND …]
// with part.values bound in order after any the caller binds before them.
struct DayPart {
    // A walk by the keys: every row of the period in the keys' span comes,
    // whatever else the caller's statement asks of it, so the caller can
    // count them (and tell apart the ones it lists in a column of its own).
    bool walked = false;
    QString indexHint;  // " NOT INDEXED" for a walk, empty otherwise
    QString where;      // the part's rows of the period
    QVariantList values;
    // How many rows the whole period holds, as the index counted them
    // before the read (room for them can be made at once); -1 when not
    // counted.
    qint64 periodRows = -1;
};
// The whole period through the index, for a read that is not to walk.
DayPart PeriodByIndex(const QString& from, const QString& to);

// Reads the period from `from` to `to` (stored day texts) of `table` in
// its parts, in the caller's state of the file: `read` runs the caller's
// statement for a part and gives how many of the period's rows it met.
// `mostRows`, when the caller knows it (-1 otherwise), is the most rows the
// period can be expected to hold: where its first and last keys lie too far
// apart to be walked even then, the period is read through the index
// without being counted first (periodRows -1). `usualRows`, when known, is
// what such a period usually holds: where the keys lie as close together
// as that, the period is walked without being counted (periodRows -1) and
// the rows that lie elsewhere are then looked for through the index all
// the same. Too few or too many of either only costs speed.
DbResult ReadPeriodInParts(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to,
                           const std::function<Result<qint64>(const DayPart& part)>& read, qint64 mostRows = -1,
                           qint64 usualRows = -1);

}  // namespace divez
