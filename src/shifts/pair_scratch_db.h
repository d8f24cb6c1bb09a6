#pragma once

// The scratch file of the shift pair view: a small SQLite file of its own in
// the user's folder that holds the last pair list, one row per line in list
// order. Each screen creates a fresh file (a left-over file of another run is
// never opened) and removes it when it closes. UI thread only.

#include "data/database.h"
#include "core/shifts/shift_pairs.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace divez {

class PairScratchDb {
public:
    // Creates the file and its one table; nothing and the reason on failure.
    static std::unique_ptr<PairScratchDb> Create(DbResult* result);
    ~PairScratchDb();
    PairScratchDb(const PairScratchDb&) = delete;
    PairScratchDb& operator=(const PairScratchDb&) = delete;

    QString Path() const { return path_; }

    // Replaces the pair list in one transaction. Only the first line of a
    // day group stores its date, as the list shows it.
    DbResult Replace(const QList<PairLine>& lines);

    // The stored list in its order; each line takes its day from the first
    // line of its group.
    DbResult Read(QList<PairLine>* lines) const;

private:
    PairScratchDb(QString path, QString connection);

    QString path_;
    QString connection_;
};

}  // namespace divez
