#pragma once

// The column mappings of the three imports: for each target field the heading
// of the file column assigned to it and that column's number (1-based; 0 =
// not assigned). Each kind lives in its own file (TABN.log, TABS.log,
// TABE.log): two lines per entry, the heading text and the column number
// written as " n ", CP932, CR LF. The shipped defaults sit in ProgramFolder();
// the user's copies, the ones read and written, in UserFolder().

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace divez {

enum class MappingKind { Employee, Shift, Attendance };

struct MappingEntry {
    QString heading;  // empty: the field is not assigned
    int column = 0;   // 1-based column of the import file; 0: none

    bool operator==(const MappingEntry&) const = default;
};

using ColumnMapping = QList<MappingEntry>;

// Number of entries: 36, 7, 12.
int MappingSize(MappingKind kind);
// "TABN.log", "TABS.log", "TABE.log".
QString MappingFileName(MappingKind kind);
// The field labels the mapping dialogs show, in entry order.
QStringList MappingLabels(MappingKind kind);
// How many leading entries a mapping dialog requires (8, 7, 6).
int RequiredEntries(MappingKind kind);
// The message for a required entry k (1-based) that is not assigned.
QString MissingEntryMessage(MappingKind kind, int entry);
// The employee mapping's "既定値": entry k on column k with its default heading.
ColumnMapping DefaultEmployeeMapping();

// The user's mapping file; on first use it is copied from the program
// folder's default when there is one. Empty when neither exists.
QString MappingFilePath(MappingKind kind);
bool MappingFileExists(MappingKind kind);

// Reads a mapping file's text: each heading item is the whole line (a
// comma or quote in a heading reads back as written); blanks around a column
// number are ignored and a column line that is not a number reads as 0.
// `complete` tells whether all `size` pairs were there; missing entries are
// left as `base` had them.
ColumnMapping ParseMapping(const QString& text, int size, const ColumnMapping& base, bool* complete);
QString FormatMapping(const ColumnMapping& mapping);

// Loads the kind's file for an import: it must hold all entries, and no
// column may lie above the most fields a line may have.
Result<ColumnMapping> LoadColumnMapping(MappingKind kind);
// Loads what can be read for a mapping dialog; unread entries stay empty.
ColumnMapping LoadMappingForEditing(MappingKind kind);
// Writes all entries of the kind to the user's file (written beside it and
// renamed into place, so a failed write keeps the old file).
Result<> SaveColumnMapping(MappingKind kind, const ColumnMapping& mapping);

}  // namespace divez
