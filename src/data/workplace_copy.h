#pragma once

// Copying a whole workplace between a file and a server, either way: every
// row of the ten tables, value for value, in one transaction on the target,
// so a copy that stops half-way leaves the target as it was.

#include "data/result.h"

#include <QString>

#include <functional>

namespace divez {

struct CopyProgress {
    QString table;        // the table being copied
    qint64 rowsDone = 0;  // rows copied so far, all tables
    qint64 rowsTotal = 0; // rows in all tables of the source
};

// Return false to stop the copy (nothing is written then).
using CopyProgressFn = std::function<bool(const CopyProgress&)>;

struct CopyOutcome {
    qint64 rows = 0;  // rows copied, all tables
};

// Copies the workplace `source` (a file path or a server URI) to `target`.
// A target file must not exist yet: it is made with the workplace tables and
// removed again on failure. A target database must be empty or hold an
// empty workplace (its tables are made in the copy's own transaction, so a
// copy that stops leaves the database empty). Values that the
// server's column type cannot hold (text in a yen column of an old file)
// stop the copy with the table, row and column named. Success only when
// every row arrived. With `expectedSource` (the identity the open
// workplace took, see OpenWorkplaceFile) only that workplace is copied:
// another put at its path or under its name since is refused.
Result<CopyOutcome> CopyWorkplace(const QString& source, const QString& target,
                                  const CopyProgressFn& progress = {}, const QByteArray& expectedSource = {});

}  // namespace divez
