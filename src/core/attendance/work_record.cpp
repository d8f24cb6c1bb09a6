#include "core/attendance/work_record.h"

#include "core/attendance/attendance_print.h"
#include "core/attendance/attendance_store.h"
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "data/text_rows.h"


#include <algorithm>
#include <vector>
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

// A row of one day with its start on the business-day axis, worked out once.
struct KeyedRow {
    int start = 0;
    const WorkRecordRow* row = nullptr;
};

// Business-day order, ties by key, then as given; a start that cannot be
// read goes last.
void SortByBusinessStart(std::vector<KeyedRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const KeyedRow& a, const KeyedRow& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.row->id < b.row->id;
    });
}

void Keyed(std::vector<KeyedRow>& out, const WorkRecordRow* const* rows, qsizetype count, int baseHour)
{
    out.clear();
    out.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        out.push_back({BusinessStartMinutes(rows[i]->start, baseHour).value_or(INT_MAX), rows[i]});
    SortByBusinessStart(out);
}

// What one day's comparison keeps between days, so that a long period
// allocates its lookups once.
struct DayScratch {
    std::vector<KeyedRow> attendance;
    std::vector<KeyedRow> shifts;
    std::vector<std::pair<int, qsizetype>> shiftsOf;  // (employee, place in `shifts`), by employee then place
    std::vector<std::pair<int, int>> seen;            // (employee, attendance rows met so far), by employee
};

void CompareDay(const WorkRecordRow* const* attendance, qsizetype attendanceCount, const WorkRecordRow* const* shifts,
                qsizetype shiftCount, int thresholdMinutes, int baseHour, DayScratch& d, QList<WorkRecordEntry>& out)
{
    Keyed(d.attendance, attendance, attendanceCount, baseHour);
    Keyed(d.shifts, shifts, shiftCount, baseHour);

    d.shiftsOf.clear();
    for (qsizetype i = 0; i < qsizetype(d.shifts.size()); ++i) {
        if (d.shifts[std::size_t(i)].row->employeeId != 0)
            d.shiftsOf.push_back({d.shifts[std::size_t(i)].row->employeeId, i});
    }
    std::sort(d.shiftsOf.begin(), d.shiftsOf.end());
    d.seen.clear();
    for (const KeyedRow& a : d.attendance)
        d.seen.push_back({a.row->employeeId, 0});
    std::sort(d.seen.begin(), d.seen.end());
    d.seen.erase(std::unique(d.seen.begin(), d.seen.end()), d.seen.end());

    for (const KeyedRow& k : d.attendance) {
        const WorkRecordRow& a = *k.row;
        auto met = std::lower_bound(d.seen.begin(), d.seen.end(), std::pair{a.employeeId, 0});
        const int n = met->second++;
        const auto first = a.employeeId != 0 ? std::lower_bound(d.shiftsOf.cbegin(), d.shiftsOf.cend(),
                                                                std::pair<int, qsizetype>{a.employeeId, 0})
                                             : d.shiftsOf.cend();
        qsizetype count = 0;
        for (auto it = first; it != d.shiftsOf.cend() && it->first == a.employeeId; ++it)
            ++count;
        if (a.employeeId == 0 || count == 0) {
            out.append(WorkRecordEntry{WorkRecordKind::NoShift, a, std::nullopt});
            continue;
        }
        const WorkRecordRow& s = *d.shifts[std::size_t((first + std::min<qsizetype>(n, count - 1))->second)].row;
        if (WorkRecordReachesThreshold(a, s, thresholdMinutes, baseHour))
            out.append(WorkRecordEntry{WorkRecordKind::Differs, a, s});
    }
    for (const KeyedRow& k : d.shifts) {
        const WorkRecordRow& s = *k.row;
        if (s.employeeId == 0 ||
            std::binary_search(d.seen.cbegin(), d.seen.cend(), std::pair{s.employeeId, 0},
                               [](const auto& x, const auto& y) { return x.first < y.first; }))
            continue;
        out.append(WorkRecordEntry{WorkRecordKind::PlannedOnly, s, std::nullopt});
    }
}

// The rows of `rows` in order of their day, as given within a day.
std::vector<const WorkRecordRow*> ByDay(const QList<WorkRecordRow>& rows)
{
    std::vector<const WorkRecordRow*> out;
    out.reserve(std::size_t(rows.size()));
    for (const WorkRecordRow& r : rows)
        out.push_back(&r);
    std::stable_sort(out.begin(), out.end(), [](const WorkRecordRow* a, const WorkRecordRow* b) {
        return a->date < b->date;
    });
    return out;
}

}  // namespace

QList<WorkRecordEntry> CompareWorkRecordDay(QList<WorkRecordRow> attendance, QList<WorkRecordRow> shifts,
                                            int thresholdMinutes, int baseHour)
{
    QList<WorkRecordEntry> out;
    std::vector<const WorkRecordRow*> a;
    std::vector<const WorkRecordRow*> s;
    for (const WorkRecordRow& r : attendance)
        a.push_back(&r);
    for (const WorkRecordRow& r : shifts)
        s.push_back(&r);
    DayScratch scratch;
    CompareDay(a.data(), qsizetype(a.size()), s.data(), qsizetype(s.size()), thresholdMinutes, baseHour, scratch,
               out);
    return out;
}

QList<WorkRecordEntry> CompareWorkRecordPeriod(const QList<WorkRecordRow>& attendance,
                                               const QList<WorkRecordRow>& shifts, const QDate& from,
                                               const QDate& to, int thresholdMinutes, int baseHour)
{
    QList<WorkRecordEntry> out;
    if (!from.isValid() || !to.isValid() || to < from)
        return out;
    const std::vector<const WorkRecordRow*> a = ByDay(attendance);
    const std::vector<const WorkRecordRow*> s = ByDay(shifts);
    DayScratch scratch;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < s.size()) {
        const QDate day = i < a.size() && (j >= s.size() || a[i]->date <= s[j]->date) ? a[i]->date : s[j]->date;
        std::size_t iEnd = i;
        while (iEnd < a.size() && a[iEnd]->date == day)
            ++iEnd;
        std::size_t jEnd = j;
        while (jEnd < s.size() && s[jEnd]->date == day)
            ++jEnd;
        if (day >= from && day <= to)
            CompareDay(a.data() + i, qsizetype(iEnd - i), s.data() + j, qsizetype(jEnd - j), thresholdMinutes,
                       baseHour, scratch, out);
        i = iEnd;
        j = jEnd;
    }
    return out;
}

namespace {

// The period's rows of one table as the comparison reads them, by day. Texts
// repeat down a long period (names, times, days) and are shared.
DbResult ReadComparedRows(const QSqlDatabase& db, const QString& table, const WorkRecordQuery& query,
                          QList<WorkRecordRow>& rows, qsizetype* days)
{
    QString sql = u"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM "_s + table +
                  u" WHERE 日付 >= ? AND 日付 <= ?"_s;
    QVariantList values{ToStoredDate(query.from), ToStoredDate(query.to)};
    if (query.employeeId) {
        sql += u" AND 氏名ID = ?"_s;
        values << *query.employeeId;
    }
    sql += u" ORDER BY 日付"_s;
    TextRows read(db);
    if (const DbResult ran = read.Run(sql, values); !ran)
        return ran;
    QString dayText;
    QDate day;
    if (days)
        *days = 0;
    while (read.Next()) {
        WorkRecordRow row;
        row.id = read.Integer(0);
        if (QString text = read.SharedText(1); text != dayText || dayText.isNull()) {
            day = FromStoredDate(text);
            dayText = text;
            if (days)
                ++*days;
        }
        row.date = day;
        row.employeeId = int(read.Integer(2));
        row.name = read.SharedText(3);
        row.start = read.SharedText(4);
        row.end = read.SharedText(5);
        rows.append(std::move(row));
    }
    return read.Done();
}

}  // namespace

DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query,
                                 QList<WorkRecordEntry>& entries, bool* everyDayAttended)
{
    entries.clear();
    if (everyDayAttended)
        *everyDayAttended = true;
    if (!query.from.isValid() || !query.to.isValid() || query.to < query.from)
        return DbResult::Ok();
    QList<WorkRecordRow> attendance;
    qsizetype attendedDays = 0;
    if (const DbResult r = ReadComparedRows(db, u"出勤簿"_s, query, attendance, &attendedDays); !r)
        return r;
    if (everyDayAttended)
        *everyDayAttended = attendedDays == query.from.daysTo(query.to) + 1;
    QList<WorkRecordRow> shifts;
    if (const DbResult r = ReadComparedRows(db, u"シフト表"_s, query, shifts, nullptr); !r)
        return r;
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
