#pragma once

// The printed shift list in its four page layouts: A4 portrait, A4 portrait
// with the schedule-book column, A4 landscape with that column, and A4
// landscape with the hour columns. One renderer walks the shift rows day by
// day over any PrintCanvas (printer, PDF or the recording canvas of the
// tests); the layouts differ only in the numbers of ShiftListGeometry. The
// shift rows come from the caller and each day's reservations and schedule
// entries from a ShiftListDayData, so nothing here reads the database.

#include "data/shift_row.h"
#include "core/printing/print_canvas.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <utility>

namespace divez {

enum class ShiftListLayout {
    Portrait,            // A4縦
    PortraitWithDiary,   // A4縦 with 予定表を印刷
    LandscapeWithDiary,  // A4横 with 予定表を印刷
    LandscapeHours,      // A4横: break and hour columns
};

// The layout a print run uses: 予定表を印刷(&D) and A４縦 chosen or not.
ShiftListLayout ChooseShiftListLayout(bool diaryColumn, bool portrait);

// Every number that tells the four layouts apart, in millimetres. A line
// printed at cursor c has its top at c + 15.
struct ShiftListGeometry {
    ShiftListLayout layout = ShiftListLayout::Portrait;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Page header: frame (7, 10)-(frameRight, frameBottom), column rules,
    // hour labels from hourLabelStart (hourLabelCount + 1 of them), stamp.
    double frameRight = 197;
    double frameBottom = 275;
    QList<double> columnRules;
    double hourLabelStart = 80;
    int hourLabelCount = 24;
    double stampX = 155;
    QList<std::pair<double, QString>> captions;
    // Page tests: a shift row starts a page above rowLimit; a day, a gap day,
    // a carry-over bar and a reservation row above blockLimit.
    int rowLimit = 253;
    int blockLimit = 251;
    // Diary column (schedule-book entries).
    bool diary = false;
    double diaryX = 0;
    int gapDiaryLimit = 0;
    int newDayDiaryLimit = 0;
    // Time axis and bars.
    double axisX = 82;
    double barLimit = 197;  // an end beyond it is set to clippedEnd
    int clippedEnd = 113;
    double barTextDx = 1;   // bar text at axisX + barTextDx + start
    // The bar text shows the times when start + timesBefore < barLimit;
    // unset: always.
    std::optional<int> timesBefore = 108;
    // Shift line columns.
    bool nameColumns = true;
    double startX = 52;
    double endX = 67;
    bool hourColumns = false;
    double dutyX = 82;
    bool carryOver = true;      // continuation bars of after-midnight shifts
    bool gapDaysAlways = false; // days without shifts printed without 予約表
    double dayRuleRight = 197;
    double reservationRuleRight = 197;
};

const ShiftListGeometry& GeometryOf(ShiftListLayout layout);

// One reservation of a day as the list prints it. A time that is missing
// (Null, empty) is unset.
struct ShiftListReservation {
    std::optional<QString> start;  // 開始時刻, may carry the marker
    std::optional<QString> end;    // 終了時刻
    QString name;                  // ご予約名
};

// One schedule-book entry of a day.
struct ShiftListDiaryEntry {
    std::optional<QString> start;    // 開始時刻, may carry the marker
    std::optional<QString> end;      // 終了時刻
    std::optional<QString> content;  // 内容
};

// Where the list gets each printed day's reservations and schedule entries,
// in the order they print.
class ShiftListDayData {
public:
    virtual ~ShiftListDayData() = default;
    virtual QList<ShiftListReservation> Reservations(const QDate& day) const = 0;
    virtual QList<ShiftListDiaryEntry> DiaryEntries(const QDate& day) const = 0;
};

// A day source without reservations or entries.
class NoDayData final : public ShiftListDayData {
public:
    QList<ShiftListReservation> Reservations(const QDate&) const override { return {}; }
    QList<ShiftListDiaryEntry> DiaryEntries(const QDate&) const override { return {}; }
};

// What the print dialog hands to the renderer.
struct ShiftListPrintOptions {
    int baseHour = 0;
    bool perEmployee = false;       // 従業員別に印刷: no continuation bars
    bool reservations = false;      // 予約表を印刷
    bool dutyIds = false;           // 勤務担当IDを印刷
    bool standardReservations = true;  // 標準 (else 簡易表示: bars only)
    QDate from;
    QDate to;
    bool perDutyMode = false;       // the duty caption leads the title
    QString dutyCaption;            // "≪　…　≫"
    QString fontName = QStringLiteral("ＭＳ ゴシック");
    QDateTime printedAt;            // the stamp; now when unset
};

// ---- Pieces of arithmetic and text (tested on their own) -------------------

// Minutes × 0.075 in whole millimetres, a half to the even neighbour.
int ListMm(int minutes);

// A bar's start and end in whole millimetres from the axis origin.
struct ListBar {
    int start = 0;
    int end = 0;
    friend bool operator==(const ListBar&, const ListBar&) = default;
};

// The bar of a shift before the layout's right limit: counted from the base
// hour, a start before it on the next day, an end before the start on the
// next day, equal times ten minutes.
ListBar ShiftListBar(const QString& start, const QString& end, int baseHour);

// The bar of a reservation before the right limit: a missing end lasts two
// hours, equal times one hour, an end left of the start 10 mm. No bar when
// neither time is given (missing, empty or "00:00").
std::optional<ListBar> ReservationBar(const std::optional<QString>& start, const std::optional<QString>& end,
                                      int baseHour);

// A bar end past the layout's right limit is pulled back to its clipped end.
int ClipBarEnd(const ShiftListGeometry& g, int end);

// "05/03(金)" of a date.
QString ListDateLine(const QDate& date);

// The three-character label of hour h of the header's hour row.
QString ListHourLabel(int hour);

// The title line of the header.
QString ListTitle(const ShiftListPrintOptions& options);

// The printed line of a schedule-book entry: "09:00-10:30　会議".
QString DiaryLineText(const ShiftListDiaryEntry& entry);

// The printed text of a reservation row (standard form): the name, then a
// blank and the times unless none is given.
QString ReservationRowText(const ShiftListReservation& reservation);

// ---- Drawing ----------------------------------------------------------------

// The page header of a layout on the current page.
void DrawShiftListHeader(PrintCanvas& canvas, const ShiftListGeometry& geometry,
                         const ShiftListPrintOptions& options);

// One copy of the list of `rows` (sorted by day, start, end). Starts with the
// header on the current page, starts further pages itself, never ends the
// document and never adds a page after its closing rule. No rows draw
// nothing.
void RenderShiftList(PrintCanvas& canvas, ShiftListLayout layout, const QList<ShiftRow>& rows,
                     const ShiftListDayData& days, const ShiftListPrintOptions& options);

}  // namespace divez
