#pragma once

#include "data/result.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace divez {

// Where a period's rows lie in a workplace file's table (the shifts, the
// attendance: any with a day column 日付 and an index on it). A shop's rows
// mostly lie in the file in the order of their days, as months are planned
// and days are kept one after another: the period's rows then lie between
// the first day's first row and the last day's last, and a long read walks
// them there in the order the file keeps them, without a look from the index
// into the table for each. How many rows the period holds comes from the
// index alone; any that lie elsewhere (a day added to later) are then read
// through it:
//   ... NOT INDEXED WHERE rowid >= first AND rowid <= last AND <the period>
//   ... WHERE <the period> AND (+rowid < first OR +rowid > last)
// (the unary plus keeps the planner from walking the rest of the table by
// its keys). A walk is worth it only for rows that lie close together.
struct DaySpan {
    bool walkable = false;  // the rows lie close enough together to be walked by their keys
    qint64 rows = 0;        // the period's rows
    qint64 first = 0;       // the key of the first day's first row
    qint64 last = 0;        // the key of the last day's last row
};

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

// The period from `from` to `to` (stored day texts) of `table`, read in
// the caller's state of the file. Never walkable on a server.
Result<DaySpan> ProbeDaySpan(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to);

}  // namespace divez
