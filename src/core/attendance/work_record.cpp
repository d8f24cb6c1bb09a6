#include "core/attendance/work_record.h"

#include "core/attendance/attendance_print.h"
#include "core/attendance/attendance_store.h"
#include "data/day_span.h"
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "data/storage_failure.h"
#include "data/text_rows.h"
#include "data/workplace_kind.h"

#include <QHash>
#include <QLocale>
#include <QMetaType>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

namespace {

std::optional<int> StartOnAxis(const std::optional<WorkRecordClock>& c, int baseHour)
{
    if (!c)
        return std::nullopt;
    int minutes = c->hour * 60 + c->minute;
    if (c->marked || c->hour < baseHour)
        minutes += 24 * 60;
    return minutes;
}

std::optional<int> EndOnAxis(const std::optional<WorkRecordClock>& c, int startMinutes)
{
    if (!c)
        return std::nullopt;
    int minutes = c->hour * 60 + c->minute + (c->marked ? 24 * 60 : 0);
    while (minutes < startMinutes)
        minutes += 24 * 60;
    return minutes;
}

struct RowClocks {
    std::optional<WorkRecordClock> start;
    std::optional<WorkRecordClock> end;
};

bool ClocksReachThreshold(const RowClocks& actual, const RowClocks& planned, int thresholdMinutes, int baseHour)
{
    const auto actualStart = StartOnAxis(actual.start, baseHour);
    const auto plannedStart = StartOnAxis(planned.start, baseHour);
    if (!actualStart || !plannedStart)
        return true;
    if (std::abs(*actualStart - *plannedStart) >= thresholdMinutes)
        return true;
    const auto actualEnd = EndOnAxis(actual.end, *actualStart);
    const auto plannedEnd = EndOnAxis(planned.end, *plannedStart);
    if (!actualEnd || !plannedEnd)
        return true;
    return std::abs(*actualEnd - *plannedEnd) >= thresholdMinutes;
}

}  // namespace

std::optional<int> BusinessStartMinutes(QStringView start, int baseHour)
{
    return StartOnAxis(ReadWorkRecordClock(start), baseHour);
}

std::optional<int> BusinessEndMinutes(QStringView end, int startMinutes)
{
    return EndOnAxis(ReadWorkRecordClock(end), startMinutes);
}

bool WorkRecordReachesThreshold(const WorkRecordRow& actual, const WorkRecordRow& planned, int thresholdMinutes,
                                int baseHour)
{
    return ClocksReachThreshold({ReadWorkRecordClock(actual.start), ReadWorkRecordClock(actual.end)},
                                {ReadWorkRecordClock(planned.start), ReadWorkRecordClock(planned.end)},
                                thresholdMinutes, baseHour);
}

// ---- The comparison ---------------------------------------------------------------

// Rows and entries of a long period, kept in blocks of a fixed size: ten
// years of a large workplace are two million rows, and a list that grows
// by moving into room twice its size would for a moment hold both, and
// keep up to half its room unused.
template <class T>
class Blocks {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    void push_back(const T& value)
    {
        if ((size_ >> kShift) >= blocks_.size())
            blocks_.push_back(std::make_unique<T[]>(kBlock));
        blocks_[size_ >> kShift][size_ & kMask] = value;
        ++size_;
    }

private:
    static constexpr std::size_t kShift = 15;
    static constexpr std::size_t kBlock = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// A row as the list keeps it, in 24 bytes: its texts by their number in
// the list's texts (-1 for a null text), its day as a Julian day number,
// its ID as it is when it fits in 32 bits, otherwise by its place among
// the list's long IDs.
struct PackedWorkRecordRow {
    static constexpr qint32 kNoDay = INT32_MIN;
    qint32 key = 0;
    qint32 day = kNoDay;
    int employeeId = 0;
    int name = -1;
    int start = -1;
    int end = -1;
};
static_assert(sizeof(PackedWorkRecordRow) == 24);

qint32 PackedDay(const QDate& date)
{
    if (!date.isValid())
        return PackedWorkRecordRow::kNoDay;
    const qint64 jd = date.toJulianDay();
    return jd > INT32_MIN && jd <= INT32_MAX ? qint32(jd) : PackedWorkRecordRow::kNoDay;
}

QDate UnpackedDay(qint32 day)
{
    return day == PackedWorkRecordRow::kNoDay ? QDate() : QDate::fromJulianDay(day);
}

// An entry in 8 bytes: the listed row and the matched shift's row, or for
// an entry without one, what kind it is.
struct PackedWorkRecordEntry {
    static constexpr int kNoShift = -1;
    static constexpr int kPlannedOnly = -2;
    int row = 0;
    int planned = kNoShift;  // the matched shift's row (Differs), or one of the two above
    WorkRecordKind Kind() const
    {
        if (planned >= 0)
            return WorkRecordKind::Differs;
        return planned == kPlannedOnly ? WorkRecordKind::PlannedOnly : WorkRecordKind::NoShift;
    }
};

struct WorkRecordListData {
    QList<QString> texts;
    std::vector<std::optional<WorkRecordClock>> clocks;  // each text read as a clock, once
    Blocks<PackedWorkRecordRow> rows;
    Blocks<PackedWorkRecordEntry> entries;
    std::vector<qint64> longIds;  // IDs beyond 32 bits, seldom met

    QString Text(int i) const { return i < 0 ? QString() : texts.at(i); }
    const std::optional<WorkRecordClock>& Clock(int i) const
    {
        static const std::optional<WorkRecordClock> none;
        return i < 0 ? none : clocks[std::size_t(i)];
    }
    qint32 KeyOf(qint64 id)
    {
        if (id >= 0 && id <= INT32_MAX)
            return qint32(id);
        longIds.push_back(id);
        return qint32(-qint64(longIds.size()));
    }
    qint64 IdOf(const PackedWorkRecordRow& r) const
    {
        return r.key >= 0 ? r.key : longIds[std::size_t(-qint64(r.key) - 1)];
    }
    WorkRecordRow Row(int i) const
    {
        const PackedWorkRecordRow& r = rows[std::size_t(i)];
        return WorkRecordRow{IdOf(r), UnpackedDay(r.day), r.employeeId, Text(r.name), Text(r.start), Text(r.end)};
    }
    WorkRecordEntry Entry(qsizetype i) const
    {
        const PackedWorkRecordEntry& e = entries[std::size_t(i)];
        WorkRecordEntry out{e.Kind(), Row(e.row), std::nullopt};
        if (e.planned >= 0)
            out.planned = Row(e.planned);
        return out;
    }
};

WorkRecordList::WorkRecordList() = default;

WorkRecordList::WorkRecordList(std::shared_ptr<const WorkRecordListData> data)
    : data_(std::move(data)), size_(data_ ? qsizetype(data_->entries.size()) : 0)
{
}

qsizetype WorkRecordList::size() const { return size_; }

WorkRecordEntry WorkRecordList::at(qsizetype i) const { return data_->Entry(i); }

QList<WorkRecordEntry> WorkRecordList::Entries() const
{
    QList<WorkRecordEntry> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(data_->Entry(i));
    return out;
}

namespace {

// Whether the first and the last word of two runs of `size` bytes (from
// one word up to two) are the same: together they cover every byte.
template <typename Word>
inline bool SameEnds(const char* a, const char* b, std::size_t size)
{
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + size - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + size - sizeof(Word), sizeof(Word));
    return a0 == b0 && a1 == b1;
}

// Whether two runs of `size` bytes are the same. The texts of a row (a
// date, a time, a name) are a few bytes to a few tens, and each row
// compares several: those of up to sixteen bytes are compared in two words
// each, without a call.
inline bool SameBytes(const char* a, const char* b, std::size_t size)
{
    if (size >= 8 && size <= 16)
        return SameEnds<std::uint64_t>(a, b, size);
    if (size >= 4 && size < 8)
        return SameEnds<std::uint32_t>(a, b, size);
    return size == 0 || std::memcmp(a, b, size) == 0;
}

// Gives each distinct text of a read one number in the list's texts.
class TextNumbers {
public:
    explicit TextNumbers(WorkRecordListData& data) : data_(data) {}

    int Of(const QString& text)
    {
        if (text.isNull())
            return -1;
        if (const auto found = byText_.constFind(text); found != byText_.cend())
            return *found;
        return Add(text, byText_.insert(text, 0));
    }

    // A text as SQLite holds it (UTF-8), of the row of `employee`. An
    // employee's rows mostly repeat the texts of the row before (the name
    // always, the times often), so that text is looked at first; then the
    // first few texts the column met, as a time column holds a handful of
    // values; then every text read so far.
    int OfUtf8(const char* text, int size, int column, qint64 employee)
    {
        int* last = nullptr;
        if (employee >= 0 && employee < kEmployeesRemembered) {
            const std::size_t at = std::size_t(employee) * kColumns + std::size_t(column);
            if (at >= lastOf_.size())
                lastOf_.resize(std::max(at + 1, lastOf_.size() * 2), -1);
            last = &lastOf_[at];
            if (*last >= 0 && Known(*last, text, size))
                return *last;
        }
        const int number = OfUtf8(text, size, column);
        if (last)
            *last = number;
        return number;
    }

    int OfUtf8(const char* text, int size, int column)
    {
        Firsts& firsts = firsts_[std::size_t(column)];
        for (int i = 0; i < firsts.count; ++i) {
            const FirstText& f = firsts.texts[std::size_t(i)];
            if (Known(f.number, text, size))
                return f.number;
        }
        if (const auto found = byUtf8_.constFind(QByteArray::fromRawData(text, size)); found != byUtf8_.cend())
            return *found;
        const QByteArray bytes(text, size);
        const int number = Of(QString::fromUtf8(text, size));
        byUtf8_.insert(bytes, number);
        if (number < 0)
            return number;
        // A text first met as a number's text keeps its bytes from here on.
        if (utf8_[std::size_t(number)].isNull()) {
            utf8_[std::size_t(number)] = bytes;
            utf8At_[std::size_t(number)] = Utf8Text{utf8_[std::size_t(number)].constData(), size};
        }
        if (firsts.count < int(firsts.texts.size()) && utf8_[std::size_t(number)] == bytes)
            firsts.texts[std::size_t(firsts.count++)] = FirstText{number};
        return number;
    }

private:
    static constexpr std::size_t kColumns = 6;
    // Employee numbers above this are looked up as any other text.
    static constexpr qint64 kEmployeesRemembered = 1 << 16;

    // Whether the text numbered `number` was read as these very bytes.
    bool Known(int number, const char* text, int size) const
    {
        const Utf8Text& known = utf8At_[std::size_t(number)];
        return known.size == size && SameBytes(known.bytes, text, std::size_t(size));
    }

    int Add(const QString& text, QHash<QString, int>::iterator at)
    {
        const int number = int(data_.texts.size());
        data_.texts.append(text);
        data_.clocks.push_back(ReadWorkRecordClock(text));
        utf8_.emplace_back();
        utf8At_.emplace_back();
        *at = number;
        return number;
    }

    struct FirstText {
        int number = 0;
    };
    struct Firsts {
        std::array<FirstText, 8> texts;
        int count = 0;
    };

    WorkRecordListData& data_;
    QHash<QString, int> byText_;
    QHash<QByteArray, int> byUtf8_;
    std::vector<QByteArray> utf8_;  // each text's UTF-8 as read, null until read so
    // The same bytes as a pointer and a size (-1 while not read so), as
    // every row looks them up.
    struct Utf8Text {
        const char* bytes = nullptr;
        int size = -1;
    };
    std::vector<Utf8Text> utf8At_;
    std::array<Firsts, kColumns> firsts_;
    std::vector<int> lastOf_;  // per employee and column: the number of the text last read, -1 for none
};

// A row of one day with its start on the business-day axis, worked out once.
struct KeyedRow {
    int start = 0;
    qint64 id = 0;
    int row = 0;
    int given = 0;  // place among the day's rows as given
};

// Business-day order, ties by key, then as given; a start that cannot be
// read goes last. The place as given decides the last ties, so a plain sort
// (which needs no buffer of its own for each day) keeps that order.
void SortByBusinessStart(std::vector<KeyedRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const KeyedRow& a, const KeyedRow& b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.id != b.id)
            return a.id < b.id;
        return a.given < b.given;
    });
}

// What one day's comparison keeps between days, so that a long period
// allocates its lookups once.
struct DayScratch {
    std::vector<KeyedRow> attendance;
    std::vector<KeyedRow> shifts;
    std::vector<std::pair<int, qsizetype>> shiftsOf;  // (employee, place in `shifts`), by employee then place
    std::vector<std::pair<int, int>> seen;            // (employee, attendance rows met so far), by employee
};

class Comparison {
public:
    Comparison(WorkRecordListData& data, int thresholdMinutes, int baseHour)
        : d_(data), threshold_(thresholdMinutes), baseHour_(baseHour)
    {
    }

    // One day's entries from the rows numbered in `attendance` and `shifts`.
    void Day(const int* attendance, qsizetype attendanceCount, const int* shifts, qsizetype shiftCount)
    {
        Keyed(s_.attendance, attendance, attendanceCount);
        Keyed(s_.shifts, shifts, shiftCount);
        if (!MatchByEmployeeNumber())
            MatchByLookups();
    }

private:
    // The day's matching with a slot for each employee number: the usual
    // numbers (0 up to kSlots) each have one, so a row finds its employee's
    // shifts without a search. False, with nothing done, when a row of the
    // day has another number.
    bool MatchByEmployeeNumber()
    {
        int highest = 0;
        for (const std::vector<KeyedRow>* rows : {&s_.attendance, &s_.shifts})
            for (const KeyedRow& k : *rows) {
                const int employee = RowAt(k.row).employeeId;
                if (employee < 0 || employee >= kSlots)
                    return false;
                highest = std::max(highest, employee);
            }
        if (std::size_t(highest) >= slots_.size())
            slots_.resize(std::size_t(highest) + 1);
        if (++day_ == INT_MAX) {
            std::fill(slots_.begin(), slots_.end(), EmployeeSlot{});
            day_ = 1;
        }
        // Each employee's shifts in business-day order, one run of
        // `placed` for each employee.
        const auto slotOf = [this](int employee) -> EmployeeSlot& {
            EmployeeSlot& slot = slots_[std::size_t(employee)];
            if (slot.day != day_)
                slot = EmployeeSlot{day_};
            return slot;
        };
        for (const KeyedRow& k : s_.shifts)
            if (const int employee = RowAt(k.row).employeeId; employee != 0)
                ++slotOf(employee).count;
        placed_.resize(s_.shifts.size());
        int next = 0;
        for (int i = 0; i < int(s_.shifts.size()); ++i) {
            const int employee = RowAt(s_.shifts[std::size_t(i)].row).employeeId;
            if (employee == 0)
                continue;
            EmployeeSlot& slot = slotOf(employee);
            if (slot.first < 0) {
                slot.first = next;
                next += slot.count;
            }
            placed_[std::size_t(slot.first + slot.filled++)] = i;
        }
        for (const KeyedRow& k : s_.attendance) {
            const PackedWorkRecordRow& a = RowAt(k.row);
            EmployeeSlot* slot = a.employeeId != 0 ? &slotOf(a.employeeId) : nullptr;
            if (!slot || slot->count == 0) {
                d_.entries.push_back({k.row, PackedWorkRecordEntry::kNoShift});
                continue;
            }
            slot->attended = true;
            const int n = slot->met++;
            const int planned =
                s_.shifts[std::size_t(placed_[std::size_t(slot->first + std::min(n, slot->count - 1))])].row;
            AddCompared(k.row, a, planned);
        }
        for (const KeyedRow& k : s_.shifts) {
            const int employee = RowAt(k.row).employeeId;
            if (employee == 0 || slots_[std::size_t(employee)].attended)
                continue;
            d_.entries.push_back({k.row, PackedWorkRecordEntry::kPlannedOnly});
        }
        return true;
    }

    void AddCompared(int row, const PackedWorkRecordRow& a, int planned)
    {
        const PackedWorkRecordRow& s = RowAt(planned);
        if (ClocksReachThreshold({d_.Clock(a.start), d_.Clock(a.end)}, {d_.Clock(s.start), d_.Clock(s.end)},
                                 threshold_, baseHour_))
            d_.entries.push_back({row, planned});
    }

    // The same matching for any employee numbers, by sorted lookups.
    void MatchByLookups()
    {
        s_.shiftsOf.clear();
        for (qsizetype i = 0; i < qsizetype(s_.shifts.size()); ++i) {
            const int employee = RowAt(s_.shifts[std::size_t(i)].row).employeeId;
            if (employee != 0)
                s_.shiftsOf.push_back({employee, i});
        }
        std::sort(s_.shiftsOf.begin(), s_.shiftsOf.end());
        s_.seen.clear();
        for (const KeyedRow& a : s_.attendance)
            s_.seen.push_back({RowAt(a.row).employeeId, 0});
        std::sort(s_.seen.begin(), s_.seen.end());
        s_.seen.erase(std::unique(s_.seen.begin(), s_.seen.end()), s_.seen.end());

        for (const KeyedRow& k : s_.attendance) {
            const PackedWorkRecordRow& a = RowAt(k.row);
            auto met = std::lower_bound(s_.seen.begin(), s_.seen.end(), std::pair{a.employeeId, 0});
            const int n = met->second++;
            const auto first = a.employeeId != 0 ? std::lower_bound(s_.shiftsOf.cbegin(), s_.shiftsOf.cend(),
                                                                    std::pair<int, qsizetype>{a.employeeId, 0})
                                                 : s_.shiftsOf.cend();
            qsizetype count = 0;
            for (auto it = first; it != s_.shiftsOf.cend() && it->first == a.employeeId; ++it)
                ++count;
            if (a.employeeId == 0 || count == 0) {
                d_.entries.push_back({k.row, PackedWorkRecordEntry::kNoShift});
                continue;
            }
            const int planned = s_.shifts[std::size_t((first + std::min<qsizetype>(n, count - 1))->second)].row;
            AddCompared(k.row, a, planned);
        }
        for (const KeyedRow& k : s_.shifts) {
            const int employee = RowAt(k.row).employeeId;
            if (employee == 0 ||
                std::binary_search(s_.seen.cbegin(), s_.seen.cend(), std::pair{employee, 0},
                                   [](const auto& x, const auto& y) { return x.first < y.first; }))
                continue;
            d_.entries.push_back({k.row, PackedWorkRecordEntry::kPlannedOnly});
        }
    }

    const PackedWorkRecordRow& RowAt(int i) const { return d_.rows[std::size_t(i)]; }

    void Keyed(std::vector<KeyedRow>& out, const int* rows, qsizetype count) const
    {
        out.clear();
        out.reserve(std::size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            const PackedWorkRecordRow& r = RowAt(rows[i]);
            out.push_back({StartOnAxis(d_.Clock(r.start), baseHour_).value_or(INT_MAX), d_.IdOf(r), rows[i], int(i)});
        }
        SortByBusinessStart(out);
    }

    // What one employee has on the day being matched; a slot last used on
    // an earlier day counts as empty.
    struct EmployeeSlot {
        int day = 0;
        int count = 0;     // shifts
        int first = -1;    // where its shifts start in placed_
        int filled = 0;
        int met = 0;       // attendance rows matched so far
        bool attended = false;
    };
    static constexpr int kSlots = 1 << 16;

    WorkRecordListData& d_;
    int threshold_;
    int baseHour_;
    DayScratch s_;
    std::vector<EmployeeSlot> slots_;
    std::vector<int> placed_;  // places in s_.shifts, by employee, each in business-day order
    int day_ = 0;
};

// The rows numbered from `first` to `last` - 1 in order of their day, as
// given within a day.
std::vector<int> ByDay(const WorkRecordListData& d, int first, int last)
{
    std::vector<int> out;
    out.reserve(std::size_t(last - first));
    for (int i = first; i < last; ++i)
        out.push_back(i);
    const auto earlier = [&d](int a, int b) { return d.rows[std::size_t(a)].day < d.rows[std::size_t(b)].day; };
    if (!std::is_sorted(out.begin(), out.end(), earlier))
        std::stable_sort(out.begin(), out.end(), earlier);
    return out;
}

// Every entry of the period from the rows numbered from `attendanceFrom`
// below `shiftsFrom` (attendance) and from it on (shifts).
void ComparePeriod(WorkRecordListData& d, int shiftsFrom, const QDate& from, const QDate& to, int thresholdMinutes,
                   int baseHour, int attendanceFrom = 0)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return;
    const std::vector<int> a = ByDay(d, attendanceFrom, shiftsFrom);
    const std::vector<int> s = ByDay(d, shiftsFrom, int(d.rows.size()));
    const auto dateOf = [&d](int row) { return d.rows[std::size_t(row)].day; };
    const qint32 first = PackedDay(from);
    const qint32 last = PackedDay(to);
    Comparison compare(d, thresholdMinutes, baseHour);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < s.size()) {
        const qint32 day =
            i < a.size() && (j >= s.size() || dateOf(a[i]) <= dateOf(s[j])) ? dateOf(a[i]) : dateOf(s[j]);
        std::size_t iEnd = i;
        while (iEnd < a.size() && dateOf(a[iEnd]) == day)
            ++iEnd;
        std::size_t jEnd = j;
        while (jEnd < s.size() && dateOf(s[jEnd]) == day)
            ++jEnd;
        if (day >= first && day <= last)
            compare.Day(a.data() + i, qsizetype(iEnd - i), s.data() + j, qsizetype(jEnd - j));
        i = iEnd;
        j = jEnd;
    }
}

void Pack(WorkRecordListData& d, TextNumbers& numbers, const QList<WorkRecordRow>& rows)
{
    for (const WorkRecordRow& r : rows)
        d.rows.push_back({d.KeyOf(r.id), PackedDay(r.date), r.employeeId, numbers.Of(r.name), numbers.Of(r.start),
                          numbers.Of(r.end)});
}

}  // namespace

QList<WorkRecordEntry> CompareWorkRecordDay(QList<WorkRecordRow> attendance, QList<WorkRecordRow> shifts,
                                            int thresholdMinutes, int baseHour)
{
    auto d = std::make_shared<WorkRecordListData>();
    TextNumbers numbers(*d);
    Pack(*d, numbers, attendance);
    Pack(*d, numbers, shifts);
    std::vector<int> a(std::size_t(attendance.size()));
    std::vector<int> s(std::size_t(shifts.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = int(i);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = int(a.size() + i);
    Comparison(*d, thresholdMinutes, baseHour).Day(a.data(), qsizetype(a.size()), s.data(), qsizetype(s.size()));
    return WorkRecordList(std::move(d)).Entries();
}

QList<WorkRecordEntry> CompareWorkRecordPeriod(const QList<WorkRecordRow>& attendance,
                                               const QList<WorkRecordRow>& shifts, const QDate& from,
                                               const QDate& to, int thresholdMinutes, int baseHour)
{
    auto d = std::make_shared<WorkRecordListData>();
    TextNumbers numbers(*d);
    Pack(*d, numbers, attendance);
    Pack(*d, numbers, shifts);
    ComparePeriod(*d, int(attendance.size()), from, to, thresholdMinutes, baseHour);
    return WorkRecordList(std::move(d)).Entries();
}

namespace {

QString ComparedRowsSql(const QString& table, const WorkRecordQuery& query, QVariantList& values)
{
    QString sql = u"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM "_s + table +
                  u" WHERE 日付 >= ? AND 日付 <= ?"_s;
    values = {ToStoredDate(query.from), ToStoredDate(query.to)};
    if (query.employeeId) {
        sql += u" AND 氏名ID = ?"_s;
        values << *query.employeeId;
    }
    return sql + u" ORDER BY 日付"_s;
}

// Counts the days of a read as they change down its rows.
class DayCounter {
public:
    explicit DayCounter(qsizetype* days) : days_(days)
    {
        if (days_)
            *days_ = 0;
    }
    void Changed()
    {
        if (days_)
            ++*days_;
    }

private:
    qsizetype* days_;
};

// The period's rows of one table through the reader that serves any
// workplace (a server's too).
DbResult ReadComparedRowsOf(const QSqlDatabase& db, const QString& table, const WorkRecordQuery& query,
                            WorkRecordListData& d, TextNumbers& numbers, qsizetype* days)
{
    QVariantList values;
    const QString sql = ComparedRowsSql(table, query, values);
    TextRows read(db);
    if (const DbResult ran = read.Run(sql, values); !ran)
        return ran;
    QString dayText;
    qint32 day = PackedWorkRecordRow::kNoDay;
    DayCounter counter(days);
    while (read.Next()) {
        PackedWorkRecordRow row;
        row.key = d.KeyOf(read.Integer(0));
        if (QString text = read.SharedText(1); text != dayText || dayText.isNull()) {
            day = PackedDay(FromStoredDate(text));
            dayText = text;
            counter.Changed();
        }
        row.day = day;
        row.employeeId = int(read.Integer(2));
        row.name = numbers.Of(read.SharedText(3));
        row.start = numbers.Of(read.SharedText(4));
        row.end = numbers.Of(read.SharedText(5));
        d.rows.push_back(row);
    }
    return read.Done();
}

// The SQL function through which the file's read takes its rows.
constexpr char kTakeRowFunction[] = "divez_work_record_rows";

// The period's rows of one table, each handed to the SQL function as the
// statement walks it: the function sums up the rows the filter lets
// through, so it meets those and no other, and the statement lists one row
// in all. The caller adds the filter.
QString TakeRowsFrom(const QString& table)
{
    return u"SELECT "_s + QLatin1StringView(kTakeRowFunction) + u"(ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) FROM "_s +
           table;
}

// The same read on a workplace file, on the connection's own SQLite handle:
// a year of a large workplace is two hundred thousand rows. Each row is
// handed to an SQL function of the read's own while the statement walks
// the rows, so the whole read is one step of the statement and a row's six
// values are looked at where SQLite holds them, without a call of the
// statement's for each (each such call costs as much as the look itself);
// each of its texts is looked at as UTF-8 and given its number without
// being converted again. A text reads as the other reader gives it.
class FileRowReader {
public:
    FileRowReader(sqlite3* handle, WorkRecordListData& d, TextNumbers& numbers)
        : handle_(handle), d_(d), numbers_(numbers)
    {
    }
    ~FileRowReader()
    {
        if (statement_)
            sqlite3_finalize(statement_);
    }
    FileRowReader(const FileRowReader&) = delete;
    FileRowReader& operator=(const FileRowReader&) = delete;

    DbResult Read(const QSqlDatabase& db, const QString& table, const WorkRecordQuery& query, qsizetype* days)
    {
        DayCounter counter(days);
        counter_ = &counter;
        const DbResult read = ReadRows(db, table, query);
        counter_ = nullptr;
        if (!read)
            return read;
        // Rows are met in the order of their day, as the index holds them;
        // met in any other, the days are counted as the distinct texts.
        if (days && unordered_) {
            std::sort(dayTexts_.begin(), dayTexts_.end());
            *days = qsizetype(std::unique(dayTexts_.begin(), dayTexts_.end()) - dayTexts_.begin()) +
                    (nullDayMet_ ? 1 : 0);
        }
        return DbResult::Ok();
    }

    // The SQL function, one row at a time: hands the row to the read
    // running on this thread; it sums up to nothing.
    static void TakeRow(sqlite3_context* context, int count, sqlite3_value** values)
    {
        FileRowReader* reader = active;
        if (!reader || count != 6) {
            sqlite3_result_error(context, "work record rows are taken only by their read", -1);
            return;
        }
        reader->Take(values);
    }
    static void Taken(sqlite3_context* context) { sqlite3_result_int(context, 0); }

private:
    // The reader whose statement is running on this thread.
    static inline thread_local FileRowReader* active = nullptr;
    struct Taking {
        explicit Taking(FileRowReader* reader) : previous(active) { active = reader; }
        ~Taking() { active = previous; }
        Taking(const Taking&) = delete;
        Taking& operator=(const Taking&) = delete;
        FileRowReader* previous;
    };

    // One employee's rows through their own index; every employee's in
    // the parts of a long read of the period.
    DbResult ReadRows(const QSqlDatabase& db, const QString& table, const WorkRecordQuery& query)
    {
        const QString from = ToStoredDate(query.from);
        const QString to = ToStoredDate(query.to);
        if (query.employeeId) {
            values_ = {from, to, *query.employeeId};
            return Walk(TakeRowsFrom(table) + u" WHERE 日付 >= ? AND 日付 <= ? AND 氏名ID = ?"_s);
        }
        return ReadPeriodInParts(db, table, from, to, [this, &table](const DayPart& part) -> Result<qint64> {
            const std::size_t before = d_.rows.size();
            values_ = part.values;
            if (const DbResult r = Walk(TakeRowsFrom(table) + part.indexHint + u" WHERE "_s + part.where); !r)
                return Result<qint64>::Fail(r.error);
            return Result<qint64>::Ok(qint64(d_.rows.size() - before));
        });
    }

    // Steps `sql`, bound to values_, to its end: each row it lets through
    // is taken by the SQL function.
    DbResult Walk(const QString& text)
    {
        const QByteArray sql = text.toUtf8();
        if (statement_) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
        if (!Prepare(sql) || Bind(statement_, values_) != SQLITE_OK)
            return DbResult::Fail(StorageFailureText(handle_));
        int rc = SQLITE_OK;
        {
            const Taking taking(this);
            while ((rc = sqlite3_step(statement_)) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE)
            return DbResult::Fail(StorageFailureText(handle_));
        return DbResult::Ok();
    }

    static int Bind(sqlite3_stmt* statement, const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i) {
            int rc = SQLITE_OK;
            if (values.at(i).metaType().id() == QMetaType::QString) {
                const QByteArray text = values.at(i).toString().toUtf8();
                rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_int64(statement, i + 1, values.at(i).toLongLong());
            }
            if (rc != SQLITE_OK)
                return rc;
        }
        return SQLITE_OK;
    }

    // Prepares the statement, first making the function known to a
    // connection that has not met it. A statement that fails for any other
    // cause fails again after that, and its own cause is the one told.
    bool Prepare(const QByteArray& sql)
    {
        if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &statement_, nullptr) == SQLITE_OK &&
            statement_)
            return true;
        // Refused only while another statement of the connection runs it,
        // when it is known already; the second prepare tells either way.
        sqlite3_create_function_v2(handle_, kTakeRowFunction, 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   &FileRowReader::TakeRow, &FileRowReader::Taken, nullptr);
        return sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &statement_, nullptr) == SQLITE_OK &&
               statement_;
    }

    // One row: ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻.
    void Take(sqlite3_value** v)
    {
        PackedWorkRecordRow row;
        row.key = d_.KeyOf(sqlite3_value_int64(v[0]));
        if (sqlite3_value_type(v[1]) == SQLITE_NULL) {
            day_ = PackedWorkRecordRow::kNoDay;
            dayNull_ = true;
            nullDayMet_ = true;
            counter_->Changed();
            ++daysMet_;
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
            const int size = sqlite3_value_bytes(v[1]);
            if (dayNull_ || dayBytes_.size() != size || !SameBytes(dayBytes_.constData(), text, std::size_t(size))) {
                QByteArray bytes(text, size);
                if (!dayNull_ && bytes < dayBytes_)
                    unordered_ = true;
                dayTexts_.push_back(bytes);
                dayBytes_ = std::move(bytes);
                dayNull_ = false;
                day_ = PackedDay(FromStoredDate(TextOf(v[1])));
                counter_->Changed();
                ++daysMet_;
            }
        }
        row.day = day_;
        const qint64 employee = sqlite3_value_int64(v[2]);
        row.employeeId = int(employee);
        row.name = NumberOf(v[3], 3, employee);
        row.start = NumberOf(v[4], 4, employee);
        row.end = NumberOf(v[5], 5, employee);
        d_.rows.push_back(row);
    }


    // The value's text as the other reader makes it: a Null is a null
    // text, a real number its shortest text.
    static QString TextOf(sqlite3_value* value)
    {
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_FLOAT:
            return QString::number(sqlite3_value_double(value), 'g', QLocale::FloatingPointShortest);
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return QString::fromUtf8(text, sqlite3_value_bytes(value));
        }
        }
    }

    int NumberOf(sqlite3_value* value, int column, qint64 employee)
    {
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return -1;
        case SQLITE_FLOAT:
            return numbers_.Of(TextOf(value));
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return numbers_.OfUtf8(text, sqlite3_value_bytes(value), column, employee);
        }
        }
    }

    sqlite3* handle_;
    WorkRecordListData& d_;
    TextNumbers& numbers_;
    sqlite3_stmt* statement_ = nullptr;
    QVariantList values_;
    DayCounter* counter_ = nullptr;
    QByteArray dayBytes_;
    bool dayNull_ = true;
    qint32 day_ = PackedWorkRecordRow::kNoDay;
    qsizetype daysMet_ = 0;
    std::vector<QByteArray> dayTexts_;  // each day text met, as it changed down the rows
    bool unordered_ = false;
    bool nullDayMet_ = false;
};

DbResult ReadComparedRows(const QSqlDatabase& db, const QString& table, const WorkRecordQuery& query,
                          WorkRecordListData& d, TextNumbers& numbers, qsizetype* days)
{
    if (sqlite3* handle = OnServer(db) ? nullptr : NativeHandle(db))
        return FileRowReader(handle, d, numbers).Read(db, table, query, days);
    return ReadComparedRowsOf(db, table, query, d, numbers, days);
}

// The last day from `from` to the period's end that a read of about `rows`
// rows of both tables reaches: the day of the row half that many rows on in
// either table, whichever comes first, so that a run never takes more than
// that and one day's rows whatever the days before held (a closed day, days
// before the file's first shift, a shop grown since). Invalid when both
// tables hold fewer rows from there on: the rest of the period fits. One
// employee's rows are few over any period: they are read to the end.
Result<QDate> LastDayWithin(const QSqlDatabase& db, const WorkRecordQuery& query, const QDate& from, qsizetype rows)
{
    if (query.employeeId)
        return Result<QDate>::Ok(QDate());
    const qsizetype each = std::max<qsizetype>(1, rows / 2);
    QDate last;
    for (const QString& table : {u"出勤簿"_s, u"シフト表"_s}) {
        TextRows read(db, TextRows::Rows::Few);
        const DbResult ran = read.Run(u"SELECT 日付 FROM "_s + table +
                                          u" WHERE 日付 >= ? AND 日付 <= ? ORDER BY 日付 LIMIT 1 OFFSET "_s +
                                          QString::number(each - 1),
                                      {ToStoredDate(from), ToStoredDate(query.to)});
        if (!ran)
            return Result<QDate>::FailFrom(ran);
        if (read.Next()) {
            const QDate day = FromStoredDate(read.Text(0));
            if (day.isValid() && (!last.isValid() || day < last))
                last = day;
        }
        if (const DbResult done = read.Done(); !done)
            return Result<QDate>::FailFrom(done);
    }
    return Result<QDate>::Ok(last);
}

}  // namespace

struct WorkRecordRun::State {
    WorkRecordQuery query;
    std::shared_ptr<WorkRecordListData> d = std::make_shared<WorkRecordListData>();
    TextNumbers numbers{*d};
    int days = 0;
    int daysDone = 0;
    qsizetype attendedDays = 0;
    bool failed = false;
};

WorkRecordRun::WorkRecordRun(const WorkRecordQuery& query) : s_(std::make_unique<State>())
{
    s_->query = query;
    if (query.from.isValid() && query.to.isValid() && query.to >= query.from)
        s_->days = int(query.from.daysTo(query.to)) + 1;
}

WorkRecordRun::~WorkRecordRun() = default;

const WorkRecordQuery& WorkRecordRun::Query() const { return s_->query; }
bool WorkRecordRun::Done() const { return s_->failed || s_->daysDone >= s_->days; }
int WorkRecordRun::Days() const { return s_->days; }
int WorkRecordRun::DaysDone() const { return s_->daysDone; }
qsizetype WorkRecordRun::RowsRead() const { return qsizetype(s_->d->rows.size()); }
bool WorkRecordRun::EveryDayAttended() const { return s_->attendedDays == s_->daysDone; }
WorkRecordList WorkRecordRun::List() const { return s_->failed ? WorkRecordList() : WorkRecordList(s_->d); }

DbResult WorkRecordRun::Step(const QSqlDatabase& db, qsizetype rows)
{
    State& s = *s_;
    if (Done())
        return DbResult::Ok();
    const FileReadState state(db);
    const QDate from = s.query.from.addDays(s.daysDone);
    int days = s.days - s.daysDone;
    if (rows != kRest) {
        const Result<QDate> last = LastDayWithin(db, s.query, from, rows);
        if (!last) {
            s.failed = true;
            return DbResult::FailFrom(last);
        }
        if (last->isValid())
            days = int(std::clamp<qint64>(from.daysTo(*last) + 1, 1, days));
    }
    WorkRecordQuery slice = s.query;
    slice.from = from;
    slice.to = slice.from.addDays(days - 1);
    WorkRecordListData& d = *s.d;
    const int attendanceFrom = int(d.rows.size());
    qsizetype attended = 0;
    int shiftsFrom = 0;
    DbResult read = ReadComparedRows(db, u"出勤簿"_s, slice, d, s.numbers, &attended);
    shiftsFrom = int(d.rows.size());
    if (read)
        read = ReadComparedRows(db, u"シフト表"_s, slice, d, s.numbers, nullptr);
    if (!read) {
        // Nothing half read is listed.
        s.failed = true;
        return read;
    }
    ComparePeriod(d, shiftsFrom, slice.from, slice.to, s.query.thresholdMinutes, s.query.baseHour, attendanceFrom);
    s.attendedDays += attended;
    s.daysDone += days;
    return DbResult::Ok();
}

DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query, WorkRecordList& entries,
                                 bool* everyDayAttended)
{
    entries = WorkRecordList();
    if (everyDayAttended)
        *everyDayAttended = true;
    WorkRecordRun run(query);
    if (run.Done())
        return DbResult::Ok();
    if (const DbResult r = run.Step(db, WorkRecordRun::kRest); !r)
        return r;
    if (everyDayAttended)
        *everyDayAttended = run.EveryDayAttended();
    entries = run.List();
    return DbResult::Ok();
}

DbResult RunWorkRecordComparison(const QSqlDatabase& db, const WorkRecordQuery& query,
                                 QList<WorkRecordEntry>& entries, bool* everyDayAttended)
{
    WorkRecordList list;
    const DbResult r = RunWorkRecordComparison(db, query, list, everyDayAttended);
    entries = list.Entries();
    return r;
}

// ---- Pages ------------------------------------------------------------------------

namespace {

template <class EntryAt>
WorkRecordPage PageOf(qsizetype total, int pageStart, int pageSize, EntryAt entryAt)
{
    WorkRecordPage p;
    p.start = std::max(0, pageStart);
    p.end = p.start + std::max(1, pageSize);
    p.total = int(total);
    for (int i = p.start; i < p.end && i < p.total; ++i)
        p.rows.append(entryAt(i));
    p.hasNext = p.total > p.end;
    const int remaining = p.total > p.end ? p.total - p.end : p.total;
    p.nextCaption = u"次の "_s + QString::number(remaining) + u" 件(&N)"_s;
    p.countText = QString::number(p.total) + u" 件"_s;
    return p;
}

}  // namespace

WorkRecordPage WorkRecordPageOf(const QList<WorkRecordEntry>& entries, int pageStart, int pageSize)
{
    return PageOf(entries.size(), pageStart, pageSize, [&entries](int i) { return entries.at(i); });
}

WorkRecordPage WorkRecordPageOf(const WorkRecordList& entries, int pageStart, int pageSize)
{
    return PageOf(entries.size(), pageStart, pageSize, [&entries](int i) { return entries.at(i); });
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
