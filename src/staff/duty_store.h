#pragma once

#include "data/database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// The database side of the duty register (table 担当). The duty 0 is the
// default duty "指定なし": listed here, never deleted.

struct DutyRow {
    int id = 0;
    QString name;
    bool operator==(const DutyRow&) const = default;
};

inline constexpr int kDefaultDutyId = 0;
inline constexpr int kHighestDutyId = 32767;

DbResult LoadDuties(const QSqlDatabase& db, QList<DutyRow>* rows);

// Adds a duty with an empty name and the next number (highest + 1, 1 on an
// empty table), read and inserted in one immediate transaction.
DbResult AddDutyRow(const QSqlDatabase& db, int* newId);

DbResult RenameDuty(const QSqlDatabase& db, int id, const QString& name);

// Gives a duty another number. A number another duty holds is refused
// (DutyIdTaken), and nothing changes.
enum class DutyIdChange { Changed, Taken, Failed };
DutyIdChange ChangeDutyId(const QSqlDatabase& db, int oldId, int newId, QString* error = nullptr);

// Deletes one duty; the default duty is refused. Shifts keep the number.
DbResult DeleteDutyRow(const QSqlDatabase& db, int id);

enum class [[nodiscard]] DefaultDutyResult { Created, AlreadyThere, Failed };
DefaultDutyResult CreateDefaultDuty(const QSqlDatabase& db);

// The number typed into the grid's 担当ID cell: a number rounded to a whole
// number (halves to even) from 1 to 32767; nothing for anything else.
std::optional<int> DutyIdFromCellText(const QString& text);

}  // namespace divez
