#pragma once

// The work-record comparison: planned shifts (シフト表) against actual
// attendance (出勤簿), day by day over a period. No widgets: the three
// layouts of the work-record screen and its print-out list exactly what this
// engine gives, in its order.

#include "data/database.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <memory>
#include <optional>

namespace divez {

struct AttendanceRow;
struct ShiftRow;

// What the comparison reads of one row of either table.
struct WorkRecordRow {
    qint64 id = 0;
    QDate date;
    int employeeId = 0;     // 0 for an undecided shift (or a row without one)
    QString name;           // null when the stored name is null
    QString start;          // stored start, may carry the after-midnight marker
    QString end;            // empty while the person is still at work
};
WorkRecordRow WorkRecordRowFrom(const AttendanceRow& row);
WorkRecordRow WorkRecordRowFrom(const ShiftRow& row);

enum class WorkRecordKind {
    Differs = 1,      // attendance that differs from its planned shift by the threshold or more
    NoShift = 2,      // attendance without any planned shift of its employee that day
    PlannedOnly = 3,  // a planned shift whose employee has no attendance that day
};

struct WorkRecordEntry {
    WorkRecordKind kind = WorkRecordKind::NoShift;
    WorkRecordRow row;                     // the attendance row, or the shift (PlannedOnly)
    std::optional<WorkRecordRow> planned;  // the matched shift (Differs)
};

}  // namespace divez

// A period of a year holds a hundred thousand of each: lists of them grow by
// moving their bytes, as lists of their texts and dates do.
Q_DECLARE_TYPEINFO(divez::WorkRecordRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(divez::WorkRecordEntry, Q_RELOCATABLE_TYPE);

namespace divez {

// ---- Threshold -------------------------------------------------------------------

// The eight choices of the threshold box, in their order.
const QStringList& WorkRecordThresholdChoices();
inline QString AllWorkRecordsChoice() { return QStringLiteral("すべての勤務実績"); }
// Whole minutes of a threshold text; any text that is not one of the
// choices counts as 0, so every compared row is listed.
int WorkRecordThresholdMinutes(const QString& text);
// The caption under the pickers that states the threshold; the narrow layout
// words its first half differently.
QString WorkRecordThresholdCaption(const QString& text, bool narrowWording = false);

// ---- Business-day axis -------------------------------------------------------------

// A time text read as clock hours and minutes: "hh:mm", "h:mm", with or
// without the marker. Nothing when it cannot be read.
struct WorkRecordClock {
    int hour = 0;
    int minute = 0;
    bool marked = false;
};
std::optional<WorkRecordClock> ReadWorkRecordClock(QStringView text);

// Minutes from midnight of the business day: a marked start, or one before
// the base hour, lies on the next morning (+24 hours).
std::optional<int> BusinessStartMinutes(QStringView start, int baseHour);
// An end before its start lies on the next day (+24 hours).
std::optional<int> BusinessEndMinutes(QStringView end, int startMinutes);

// Whether an attendance row is listed against its planned shift: the start
// or the end lies the threshold or more away (whole minutes, ≥), or one of
// the four times cannot be read (an attendance row still open).
bool WorkRecordReachesThreshold(const WorkRecordRow& actual, const WorkRecordRow& planned,
                                int thresholdMinutes, int baseHour);

// ---- The comparison ---------------------------------------------------------------

// One day's entries from that day's rows (any order): first the listed
// attendance rows, then the planned shifts without attendance, each in the
// order of their start on the business-day axis, ties by ID. The n-th
// attendance row of an employee is compared with that employee's n-th
// shift; rows beyond the last shift with the last shift. Undecided shifts
// (氏名ID 0) are never listed, and an attendance row without an employee has
// no planned shift.
QList<WorkRecordEntry> CompareWorkRecordDay(QList<WorkRecordRow> attendance, QList<WorkRecordRow> shifts,
                                            int thresholdMinutes, int baseHour);

// Every entry of a period (both ends included; none when the end lies before
// the start), day by day from the first day.
QList<WorkRecordEntry> CompareWorkRecordPeriod(const QList<WorkRecordRow>& attendance,
                                               const QList<WorkRecordRow>& shifts, const QDate& from,
                                               const QDate& to, int thresholdMinutes, int baseHour);

// The entries of a comparison as one screen keeps them: each row once, its
// texts shared with every other row holding the same, and an entry a few
// numbers naming its rows. A year of a large workplace lists a hundred
// thousand entries, of which a screen shows twenty at a time; an entry is
// made whole only when it is asked for. Copies share the same entries.
struct WorkRecordListData;
class WorkRecordList {
public:
    WorkRecordList();
    // The entries `data` holds now; any it is given later are not in this
    // list.
    explicit WorkRecordList(std::shared_ptr<const WorkRecordListData> data);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The entry numbered `i` (0 <= i < size()).
    WorkRecordEntry at(qsizetype i) const;
    // Every entry, in order.
    QList<WorkRecordEntry> Entries() const;

private:
    std::shared_ptr<const WorkRecordListData> data_;
    qsizetype size_ = 0;
};

struct WorkRecordQuery {
    QDate from;
    QDate to;
    std::optional<int> employeeId;  // unset: every employee
    int thresholdMinutes = 0;
    int baseHour = 0;
    bool operator==(const WorkRecordQuery&) const = default;
};

// A comparison made a few days at a time: a screen shows the first page of
// a long period while the rest is still to be read, and its window goes on
// between the runs. Each run reads both tables in one state of the file;
// another program may write between two runs (the caller's content mark
// tells). Lists taken from it share its rows: it and they stay on the
// thread that runs it.
class WorkRecordRun {
public:
    explicit WorkRecordRun(const WorkRecordQuery& query);
    ~WorkRecordRun();
    WorkRecordRun(const WorkRecordRun&) = delete;
    WorkRecordRun& operator=(const WorkRecordRun&) = delete;

    static constexpr qsizetype kRest = std::numeric_limits<qsizetype>::max();
    // Reads and compares the next days: as many as hold about `rows` rows
    // of both tables, looked up in the tables' day order before the read
    // (whatever the days before held), and one at least however many rows
    // it holds; kRest reads every day left. After a failure the run is done
    // and holds nothing.
    [[nodiscard]] DbResult Step(const QSqlDatabase& db, qsizetype rows);

    const WorkRecordQuery& Query() const;
    bool Done() const;
    int Days() const;      // days of the period (0 when it is empty)
    int DaysDone() const;  // days read and compared
    qsizetype RowsRead() const;
    // Whether every day compared has an attendance row in the scope.
    bool EveryDayAttended() const;
    // The entries of the days compared, in order.
    WorkRecordList List() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Reads the period's attendance and shifts and compares them. Only reads.
// everyDayAttended (when given) tells whether each day of the period has
// an attendance row in the scope.
[[nodiscard]] DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query,
                                               WorkRecordList& entries, bool* everyDayAttended = nullptr);
[[nodiscard]] DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query,
                                               QList<WorkRecordEntry>& entries, bool* everyDayAttended = nullptr);

// ---- Pages ------------------------------------------------------------------------

inline constexpr int kWorkRecordPageSize = 20;
inline constexpr int kNarrowWorkRecordPageSize = 15;

struct WorkRecordPage {
    int start = 0;       // number of the first entry on the page
    int end = 0;         // start + page size
    int total = 0;       // entries of the whole period
    QList<WorkRecordEntry> rows;  // the entries numbered start .. end - 1 that exist
    bool hasNext = false;         // an entry numbered end or higher exists
    QString nextCaption;          // "次の N 件(&N)", N = entries after the page
    QString countText;            // "N 件"
};
WorkRecordPage WorkRecordPageOf(const QList<WorkRecordEntry>& entries, int pageStart, int pageSize);
WorkRecordPage WorkRecordPageOf(const WorkRecordList& entries, int pageStart, int pageSize);

// ---- Texts ------------------------------------------------------------------------

// "mm/dd (aaa) " as the wide list shows a date (with the trailing blank).
QString WorkRecordListDate(const QDate& date);
// "MM/DD" as the narrow list shows it.
QString WorkRecordNarrowDate(const QDate& date);
// The start as lists, bars and the print-out show it: without the marker.
QString WorkRecordShownStart(const QString& stored);
// The hour caption of the wide chart: two blanks, then 33 hours from the
// base hour in four characters each (24 stays 24, later hours count again
// from 1).
QString WorkRecordHourCaption(int baseHour);
// The narrow chart's caption: three blanks, then every third hour as
// " h:00  " in eight characters, twelve labels.
QString NarrowWorkRecordHourCaption(int baseHour);

}  // namespace divez
