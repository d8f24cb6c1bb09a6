#pragma once

// The print-outs of the weekday templates: one weekday or all seven, on A4
// landscape (a table of hours beside the bars) or A4 portrait (a list with
// bars on a 24-hour axis). They draw on any PrintCanvas, so the printer, a
// PDF file and the recording canvas of the tests share one layout. The rows
// come from the caller; nothing here reads the database.

#include "data/result.h"
#include "data/shift_row.h"
#include "core/printing/print_canvas.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace divez {

struct TemplatePrintOptions {
    int baseHour = 0;            // the axes start here
    bool perDutyMode = false;    // the duty caption in the title and each row's duty
    QString dutyCaption;         // "≪　…　≫" as the screen shows it
    QString fontName = QStringLiteral("ＭＳ ゴシック");  // PrintFontName
    QDateTime printedAt;         // the date and time in the heading
};

// The weekday name of a template key date ("月曜日" … "日曜日"); empty for
// any other date.
QString TemplateWeekdayName(const QDate& keyDate);

// Minutes of a stored "hh:mm" counted from the base hour; with
// `allowMarker` an after-midnight "ehh:mm" reads the hour after the marker.
// Text that is no time counts as the base hour (0).
int MinutesFromBase(const QString& text, int baseHour, bool allowMarker);

// Moves a span that starts before the base hour, or ends before it starts,
// onto the next day so its bar runs forward along the axis.
void WrapPastMidnight(int& start, int& end);

// Where a bar lies on a print-out's axis, in whole millimetres from the axis
// origin: the start and end counted in minutes from the base hour (a start
// before it, and an end before the start, lie on the next day; an end equal
// to the start gives ten minutes), times 0.075 mm, halves to even. Text that
// is no time counts as the base hour.
struct PrintBar {
    int startMm = 0;
    int endMm = 0;
};
PrintBar TemplatePrintBar(const QString& start, const QString& end, int baseHour);

// A time as printed: without the after-midnight marker.
QString PrintedTime(const QString& stored);

// Hours as the print-outs show them ("#0.#0": two decimals) and break
// minutes ("##0").
QString PrintedHours(double hours);
QString PrintedMinutes(int minutes);

// The portrait list of the rows of one weekday, in the order given. False
// when the print job could not be written.
[[nodiscard]] Result<> PrintDayTemplatePortrait(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                                const TemplatePrintOptions& options);

// The portrait list of all weekdays: the rows in date order, weekday after
// weekday, each weekday headed by the parts of the previous weekday's
// after-midnight shifts that run past the base hour (`sundayRows` head the
// first weekday printed). No rows print nothing.
[[nodiscard]] Result<> PrintWeekTemplatePortrait(PrintCanvas& canvas, const QList<ShiftRow>& sundayRows,
                                                 const QList<ShiftRow>& weekRows,
                                                 const TemplatePrintOptions& options);

// The landscape table of one weekday, or of all weekdays with a rule before
// each new weekday. No rows print nothing.
[[nodiscard]] Result<> PrintDayTemplateLandscape(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                                 const TemplatePrintOptions& options);
[[nodiscard]] Result<> PrintWeekTemplateLandscape(PrintCanvas& canvas, const QList<ShiftRow>& rows,
                                                  const TemplatePrintOptions& options);

}  // namespace divez
