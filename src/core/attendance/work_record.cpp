#include "core/attendance/work_record.h"

#include "core/attendance/attendance_print.h"
#include "core/attendance/attendance_store.h"
#include "data/shift_row.h"
#include "data/stored_time.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace divez {

WorkRecordRow WorkRecordRowFrom(const AttendanceRow& row)
{
    return WorkRecordRow{row.id, row.date, row.employeeId, row.name, row.start, row.end};
}

WorkRecordRow WorkRecordRowFrom(const ShiftRow& row)
{
    return WorkRecordRow{row.id, row.date, row.employeeId, row.name ? *row.name : QString(), row.start, row.end};
}

// ---- Threshold -------------------------------------------------------------------

const QStringList& WorkRecordThresholdChoices()
{
    static const QStringList choices{u"すべての勤務実績"_s, u"１５分"_s,   u"３０分"_s,       u"１時間"_s,
                                     u"１時間３０分"_s,     u"２時間"_s,   u"２時間３０分"_s, u"３時間"_s};
    return choices;
}

int WorkRecordThresholdMinutes(const QString& text)
{
    static const int minutes[] = {0, 15, 30, 60, 90, 120, 150, 180};
    const qsizetype i = WorkRecordThresholdChoices().indexOf(text);
    return i < 0 ? 0 : minutes[i];
}

QString WorkRecordThresholdCaption(const QString& text, bool narrowWording)
{
    if (text == AllWorkRecordsChoice())
        return u"【 すべての勤務実績を表示 】"_s;
    const QString head = narrowWording ? u"【 勤務予定時間と勤務実績との差が "_s : u"【 シフト勤務予定と勤務実績との差が "_s;
    return head + text + u"以上の勤務実績を表示 】"_s;
}

// ---- Business-day axis -------------------------------------------------------------

namespace {

bool Digits(QStringView text, int& value)
{
    if (text.isEmpty())
        return false;
    value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

}  // namespace

std::optional<WorkRecordClock> ReadWorkRecordClock(QStringView text)
{
    WorkRecordClock c;
    if (text.startsWith(kAfterMidnightMarker)) {
        c.marked = true;
        text = text.mid(1);
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    if (!Digits(text.left(colon), c.hour) || !Digits(text.mid(colon + 1), c.minute) || c.minute > 59)
        return std::nullopt;
    return c;
}

std::optional<int> BusinessStartMinutes(QStringView start, int baseHour)
{
    const auto c = ReadWorkRecordClock(start);
    if (!c)
        return std::nullopt;
    int minutes = c->hour * 60 + c->minute;
    if (c->marked || c->hour < baseHour)
        minutes += 24 * 60;
    return minutes;
}

std::optional<int> BusinessEndMinutes(QStringView end, int startMinutes)
{
    const auto c = ReadWorkRecordClock(end);
    if (!c)
        return std::nullopt;
    int minutes = c->hour * 60 + c->minute + (c->marked ? 24 * 60 : 0);
    while (minutes < startMinutes)
        minutes += 24 * 60;
    return minutes;
}

bool WorkRecordReachesThreshold(const WorkRecordRow& actual, const WorkRecordRow& planned, int thresholdMinutes,
                                int baseHour)
{
    const auto actualStart = BusinessStartMinutes(actual.start, baseHour);
    const auto plannedStart = BusinessStartMinutes(planned.start, baseHour);
    if (!actualStart || !plannedStart)
        return true;
    if (std::abs(*actualStart - *plannedStart) >= thresholdMinutes)
        return true;
    const auto actualEnd = BusinessEndMinutes(actual.end, *actualStart);
    const auto plannedEnd = BusinessEndMinutes(planned.end, *plannedStart);
    if (!actualEnd || !plannedEnd)
        return true;
    return std::abs(*actualEnd - *plannedEnd) >= thresholdMinutes;
}

// ---- The comparison ---------------------------------------------------------------

namespace {

// Business-day order, ties by key; a start that cannot be read goes last.
void SortByBusinessStart(QList<WorkRecordRow>& rows, int baseHour)
{
    QList<std::pair<int, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({BusinessStartMinutes(rows.at(i).start, baseHour).value_or(INT_MAX), i});
    std::stable_sort(keys.begin(), keys.end(), [&rows](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return rows.at(a.second).id < rows.at(b.second).id;
    });
    QList<WorkRecordRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys)
        sorted.append(rows.at(k.second));
    rows = std::move(sorted);
}

}  // namespace

QList<WorkRecordEntry> CompareWorkRecordDay(QList<WorkRecordRow> attendance, QList<WorkRecordRow> shifts,
                                            int thresholdMinutes, int baseHour)
{
    SortByBusinessStart(attendance, baseHour);
    SortByBusinessStart(shifts, baseHour);

    QHash<int, QList<qsizetype>> shiftsOf;  // employee -> indexes into shifts, in order
    for (qsizetype i = 0; i < shifts.size(); ++i) {
        if (shifts.at(i).employeeId != 0)
            shiftsOf[shifts.at(i).employeeId].append(i);
    }

    QList<WorkRecordEntry> out;
    QHash<int, int> seen;  // employee -> attendance rows met so far
    for (const WorkRecordRow& a : attendance) {
        const int n = seen.value(a.employeeId, 0);
        seen.insert(a.employeeId, n + 1);
        const auto found = a.employeeId != 0 ? shiftsOf.constFind(a.employeeId) : shiftsOf.constEnd();
        if (found == shiftsOf.constEnd() || found->isEmpty()) {
            out.append(WorkRecordEntry{WorkRecordKind::NoShift, a, std::nullopt});
            continue;
        }
        const WorkRecordRow& s = shifts.at(found->at(std::min<qsizetype>(n, found->size() - 1)));
        if (WorkRecordReachesThreshold(a, s, thresholdMinutes, baseHour))
            out.append(WorkRecordEntry{WorkRecordKind::Differs, a, s});
    }
    for (const WorkRecordRow& s : shifts) {
        if (s.employeeId == 0 || seen.contains(s.employeeId))
            continue;
        out.append(WorkRecordEntry{WorkRecordKind::PlannedOnly, s, std::nullopt});
    }
    return out;
}

QList<WorkRecordEntry> CompareWorkRecordPeriod(const QList<WorkRecordRow>& attendance,
                                               const QList<WorkRecordRow>& shifts, const QDate& from,
                                               const QDate& to, int thresholdMinutes, int baseHour)
{
    QList<WorkRecordEntry> out;
    if (!from.isValid() || !to.isValid() || to < from)
        return out;
    QHash<QDate, QList<WorkRecordRow>> attendanceOn;
    QHash<QDate, QList<WorkRecordRow>> shiftsOn;
    for (const WorkRecordRow& r : attendance)
        attendanceOn[r.date].append(r);
    for (const WorkRecordRow& r : shifts)
        shiftsOn[r.date].append(r);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const auto a = attendanceOn.constFind(day);
        const auto s = shiftsOn.constFind(day);
        if (a == attendanceOn.constEnd() && s == shiftsOn.constEnd())
            continue;
        out += CompareWorkRecordDay(a == attendanceOn.constEnd() ? QList<WorkRecordRow>() : *a,
                                    s == shiftsOn.constEnd() ? QList<WorkRecordRow>() : *s, thresholdMinutes,
                                    baseHour);
    }
    return out;
}

DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query,
                                 QList<WorkRecordEntry>& entries, bool* everyDayAttended)
{
    entries.clear();
    if (everyDayAttended)
        *everyDayAttended = true;
    if (!query.from.isValid() || !query.to.isValid() || query.to < query.from)
        return DbResult::Ok();
    QList<AttendanceRow> attendanceRows;
    if (const DbResult r = AttendanceStore(db).List(query.from, query.to, query.employeeId, attendanceRows); !r)
        return r;
    QList<ShiftRow> shiftRows;
    if (const DbResult r = LoadDatedShiftRows(db, query.from, query.to, query.employeeId, shiftRows); !r)
        return r;
    QList<WorkRecordRow> attendance;
    attendance.reserve(attendanceRows.size());
    QSet<QDate> attended;
    for (const AttendanceRow& a : attendanceRows) {
        attendance.append(WorkRecordRowFrom(a));
        attended.insert(a.date);
    }
    if (everyDayAttended)
        *everyDayAttended = attended.size() == query.from.daysTo(query.to) + 1;
    QList<WorkRecordRow> shifts;
    shifts.reserve(shiftRows.size());
    for (const ShiftRow& s : shiftRows)
        shifts.append(WorkRecordRowFrom(s));
    entries = CompareWorkRecordPeriod(attendance, shifts, query.from, query.to, query.thresholdMinutes,
                                      query.baseHour);
    return DbResult::Ok();
}

// ---- Pages ------------------------------------------------------------------------

WorkRecordPage WorkRecordPageOf(const QList<WorkRecordEntry>& entries, int pageStart, int pageSize)
{
    WorkRecordPage p;
    p.start = std::max(0, pageStart);
    p.end = p.start + std::max(1, pageSize);
    p.total = int(entries.size());
    for (int i = p.start; i < p.end && i < p.total; ++i)
        p.rows.append(entries.at(i));
    p.hasNext = p.total > p.end;
    const int remaining = p.total > p.end ? p.total - p.end : p.total;
    p.nextCaption = u"次の "_s + QString::number(remaining) + u" 件(&N)"_s;
    p.countText = QString::number(p.total) + u" 件"_s;
    return p;
}

// ---- Texts ------------------------------------------------------------------------

QString WorkRecordListDate(const QDate& date) { return PrintedAttendanceDate(date) + u" "_s; }

QString WorkRecordNarrowDate(const QDate& date) { return date.toString(u"MM/dd"_s); }

QString WorkRecordShownStart(const QString& stored) { return WithoutMarker(stored); }

namespace {

int ShownHour(int h) { return h <= 24 ? h : h - 24; }

}  // namespace

QString WorkRecordHourCaption(int baseHour)
{
    QString s = u"  "_s;
    for (int i = 0; i <= 32; ++i)
        s += u"%1 "_s.arg(ShownHour(baseHour + i), 3);
    return s;
}

QString NarrowWorkRecordHourCaption(int baseHour)
{
    QString s = u"   "_s;
    for (int i = 0; i <= 33; i += 3)
        s += u"%1:00  "_s.arg(ShownHour(baseHour + i), 3);
    return s;
}

}  // namespace divez
