#pragma once

// The export files written straight from their reads: each row goes from
// the query into the file's buffer and on to a temporary file beside the
// target in chunks, so memory stays the same for ten rows or a million. The
// bytes are those of the in-memory writers (TableTextBytes, ShiftCsvBytes,
// ShiftHtmlBytes, CalendarCsvBytes) for the same rows. A failure (the file, the disk, the
// read) leaves an older file of that name whole and says why in Japanese.

#include "data/result.h"
#include "core/transfer/calendar_csv.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_file.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace divez {

// A table file of `layout`: the heading line, then the rows of each read in
// turn (the shifts, then the weekday templates, for one).
[[nodiscard]] Result<> StreamTableTextFile(const QSqlDatabase& db, const QString& path, TableLayout layout,
                                           const QList<ExportQuery>& sources,
                                           TextEncoding encoding = TextEncoding::Cp932);

// The shift rows as a comma-separated file (see ShiftCsvBytes).
[[nodiscard]] Result<> StreamShiftCsvFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                                          TextEncoding encoding = TextEncoding::Cp932);

// The values of `columns` in the rows of `sources` that CP932 cannot hold,
// with the line of the file each would be on (the heading is line 1), so
// the screen can say so before anything is written.
[[nodiscard]] Result<QList<UnwritableLine>> FindUnwritableValues(const QSqlDatabase& db,
                                                                 const QStringList& columns,
                                                                 const QList<ExportQuery>& sources);

// The shift rows as an HTML page (see ShiftHtmlBytes).
[[nodiscard]] Result<> StreamShiftHtmlFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                                           const QString& title);

// The calendar file of the shifts of `source` (a CalendarShiftsQuery; see
// CalendarCsvBytes).
[[nodiscard]] Result<> StreamCalendarCsvFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                                             CalendarTarget target, bool useNickname, bool perDutyMode,
                                             TextEncoding encoding = TextEncoding::Cp932);

// A workbook of `columns` under `headings` (see WorkbookRows), its rows
// taken from the read one at a time, so only the workbook holds them.
[[nodiscard]] Result<> StreamWorkbookFile(const QSqlDatabase& db, const QString& path, const QStringList& headings,
                                          const QStringList& columns, const ExportQuery& source);

}  // namespace divez
