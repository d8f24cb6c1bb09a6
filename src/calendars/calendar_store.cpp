#include "calendars/calendar_store.h"

#include "data/content_mark.h"
#include "data/database.h"
#include "data/day_span.h"
#include "data/query_rows.h"
#include "data/reservation_store.h"
#include "data/stored_date.h"
#include "data/text_rows.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace divez {

namespace {

// What orders a shift, beside the row it orders: its day text (by its place
// among the texts read), the places of its start and end among the
// period's times, its employee and its key. Kept apart from the rows so
// that a day's few hundred are compared without reaching into the rows.
struct ListedKey {
    int day = 0;
    int startRank = 0;
    int endRank = -1;  // none: before every end
    int employeeId = 0;
    qint64 id = 0;
    qsizetype at = 0;
    // The start's and end's places and the employee in one number, in
    // the same order, where the period holds fewer times than 16 bits count
    // (as it always does): a day's few hundred are then compared in one
    // step, the key breaking a tie.
    quint64 packed = 0;
    auto OnItsDay() const { return std::tie(startRank, endRank, employeeId, id); }
    auto PackedOnItsDay() const { return std::tie(packed, id); }
};

constexpr int kMostPackedRank = 0xfffe;

// Moves the row at `from` to `to` as the list itself moves its rows, by
// their bytes (a row points into nothing of its own): each of a month's
// rows moves once as it goes to its place, the place it leaves being
// filled next.
static_assert(QTypeInfo<ShiftCalendarRow>::isRelocatable);
void RelocateRow(ShiftCalendarRow* to, const ShiftCalendarRow* from)
{
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(ShiftCalendarRow));
}

// Puts the rows of `rows` in the places `keys` give (the row a key was
// made for is at its `at`), a cycle of places at a time: row `at` goes to
// the place of its key, in a list where each row is moved once.
// `placed` is working room of the keys' size.
void PlaceRows(ShiftCalendarRow* rows, const ListedKey* keys, size_t count, std::vector<bool>& placed)
{
    placed.assign(count, false);
    alignas(ShiftCalendarRow) unsigned char held[sizeof(ShiftCalendarRow)];
    auto* const heldRow = reinterpret_cast<ShiftCalendarRow*>(held);
    for (size_t first = 0; first < count; ++first) {
        if (placed[first] || size_t(keys[first].at) == first) {
            placed[first] = true;
            continue;
        }
        RelocateRow(heldRow, &rows[first]);
        size_t to = first;
        for (;;) {
            placed[to] = true;
            const size_t from = size_t(keys[to].at);
            if (from == first) {
                RelocateRow(&rows[to], heldRow);
                break;
            }
            RelocateRow(&rows[to], &rows[from]);
            to = from;
        }
    }
}

// The working lists of the reads, kept from one read to the next on the
// thread that reads: a month's keys fill a few hundred kilobytes, and memory
// touched afresh for every month costs as much as sorting them. A list
// grown far past a month's is let go after its read.
struct OrderRoom {
    std::vector<ListedKey> keys;
    std::vector<ListedKey> grouped;
    std::vector<bool> placed;
    void Clear()
    {
        keys.clear();
        grouped.clear();
        placed.clear();
    }
    void LetGoOfLarge()
    {
        constexpr size_t kMostKept = size_t(1) << 17;
        if (keys.capacity() > kMostKept || grouped.capacity() > kMostKept) {
            keys = {};
            grouped = {};
            placed = {};
        }
    }
};

OrderRoom& ThreadOrderRoom()
{
    thread_local OrderRoom room;
    return room;
}

// Gives each shift the places of its start and end among the times the
// period holds, in the order of their texts: a period of ten thousand shifts
// has a few dozen times, so the texts are compared once each, not at every
// step of the sort. Tells whether the keys' packed order was set. Times
// read from a file are shared, one string to a
// text, so they are told apart by where their characters lie; equal texts
// held apart (as a server's read gives them) get the same place all the same.
bool RankTimes(const QList<ShiftCalendarRow>& rows, std::vector<ListedKey>& keys)
{
    // The distinct strings met, by where their characters lie, in a small
    // table of their own (a few dozen, at most a few thousand): each row
    // finds its two in a step or two.
    struct Slot {
        const QChar* at = nullptr;
        int rank = -1;
    };
    std::vector<Slot> table(64);
    qsizetype held = 0;
    const auto slotOf = [&table](const QChar* at) -> Slot& {
        const std::size_t mask = table.size() - 1;
        std::size_t i = std::size_t(((quint64(reinterpret_cast<quintptr>(at)) >> 3) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (table[i].at && table[i].at != at)
            i = (i + 1) & mask;
        return table[i];
    };
    QStringList times;
    const auto note = [&](const QString& time) {
        Slot& slot = slotOf(time.constData());
        if (slot.at)
            return;
        slot.at = time.constData();
        times << time;
        if (++held * 2 > qsizetype(table.size())) {
            std::vector<Slot> old(table.size() * 2);
            old.swap(table);
            for (const Slot& s : old)
                if (s.at)
                    slotOf(s.at) = s;
        }
    };
    for (const ShiftCalendarRow& r : rows) {
        note(r.start);
        if (r.end)
            note(*r.end);
    }
    std::sort(times.begin(), times.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    int rank = -1;
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (i == 0 || times.at(i) != times.at(i - 1))
            ++rank;
        slotOf(times.at(i).constData()).rank = rank;
    }
    const bool packed = rank <= kMostPackedRank;
    for (ListedKey& k : keys) {
        const ShiftCalendarRow& r = rows.at(k.at);
        k.startRank = slotOf(r.start.constData()).rank;
        k.endRank = r.end ? slotOf(r.end->constData()).rank : -1;
        if (packed)
            k.packed = (quint64(quint32(k.startRank)) << 48) | (quint64(quint32(k.endRank + 1)) << 32) |
                       quint64(quint32(k.employeeId) ^ 0x80000000u);
    }
    return packed;
}

// Puts `rows` (with `keys`, one a row in the same order) in the calendar's
// order: by day as stored, then start, end (none first), employee and key.
// `days` are the day texts in the order first read. The date index hands
// the rows over a day at a time in the order of their texts (`daysInOrder`),
// so only each day's few hundred are sorted, where they lie, and a day
// already in order (rows written in that order) is only looked over.
template <class OnItsDay>
void PutInListedOrderBy(QList<ShiftCalendarRow>& rows, OrderRoom& room, const QStringList& days, bool daysInOrder,
                        OnItsDay onItsDay)
{
    std::vector<ListedKey>& keys = room.keys;
    if (!daysInOrder) {
        // Rows read in two parts (a walk, then the rows added later) come
        // a day at a time in each: the days are ranked by their texts once
        // (a period holds a few dozen), the keys put in their days' order
        // keeping the order each day was read in, and only each day's few
        // hundred sorted.
        std::vector<int> byText(size_t(days.size()));
        for (size_t i = 0; i < byText.size(); ++i)
            byText[i] = int(i);
        std::sort(byText.begin(), byText.end(),
                  [&days](int a, int b) { return days.at(a).compare(days.at(b)) < 0; });
        std::vector<int> rankOf(byText.size());
        int ranks = 0;
        for (size_t i = 0; i < byText.size(); ++i) {
            if (i > 0 && days.at(byText[i]) != days.at(byText[i - 1]))
                ++ranks;
            rankOf[size_t(byText[i])] = ranks;
        }
        std::vector<size_t> start(size_t(ranks) + 2, 0);
        for (const ListedKey& k : keys)
            ++start[size_t(rankOf[size_t(k.day)]) + 1];
        for (size_t r = 1; r < start.size(); ++r)
            start[r] += start[r - 1];
        std::vector<ListedKey>& grouped = room.grouped;
        grouped.resize(keys.size());
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (const ListedKey& k : keys)
            grouped[next[size_t(rankOf[size_t(k.day)])]++] = k;
        for (size_t r = 0; r + 1 < start.size(); ++r) {
            const auto from = grouped.begin() + qsizetype(start[r]);
            const auto to = grouped.begin() + qsizetype(start[r + 1]);
            if (!std::is_sorted(from, to, onItsDay))
                std::sort(from, to, onItsDay);
        }
        // The rows are moved to their places where they lie rather than
        // into a second list as long: a month's rows fill a megabyte or two
        // of fresh memory.
        PlaceRows(rows.data(), grouped.data(), grouped.size(), room.placed);
        keys.swap(grouped);
        return;
    }
    // A day's rows are moved to their places where they lie, as above: each
    // row moves once. A day's keys give places counted from the day's first.
    ShiftCalendarRow* const lying = rows.data();
    for (size_t first = 0; first < keys.size();) {
        size_t last = first + 1;
        while (last < keys.size() && keys[last].day == keys[first].day)
            ++last;
        const auto from = keys.begin() + qsizetype(first);
        const auto to = keys.begin() + qsizetype(last);
        if (!std::is_sorted(from, to, onItsDay)) {
            std::sort(from, to, onItsDay);
            for (size_t k = first; k < last; ++k)
                keys[k].at -= qsizetype(first);
            PlaceRows(lying + first, keys.data() + first, last - first, room.placed);
            for (size_t k = first; k < last; ++k)
                keys[k].at += qsizetype(first);
        }
        first = last;
    }
}

void PutInListedOrder(QList<ShiftCalendarRow>& rows, OrderRoom& room, const QStringList& days, bool daysInOrder)
{
    if (room.keys.empty())
        return;
    if (RankTimes(rows, room.keys))
        PutInListedOrderBy(rows, room, days, daysInOrder,
                           [](const ListedKey& a, const ListedKey& b) { return a.PackedOnItsDay() < b.PackedOnItsDay(); });
    else
        PutInListedOrderBy(rows, room, days, daysInOrder,
                           [](const ListedKey& a, const ListedKey& b) { return a.OnItsDay() < b.OnItsDay(); });
}

// The ledger's nicknames by employee, looked up once for every shift of a
// month: a ledger's keys are a few hundred small numbers, so they index a
// table; keys far apart or below zero are found by hash.
class Ledger {
public:
    explicit Ledger(const QList<std::pair<qint64, std::optional<QString>>>& people)
    {
        qint64 most = -1;
        bool small = true;
        for (const auto& [id, nickname] : people) {
            small = small && id >= 0 && id <= kMostIndexed;
            most = qMax(most, id);
        }
        size_ = people.size();
        if (small) {
            at_.assign(size_t(most + 1), -1);
            for (const auto& [id, nickname] : people) {
                int& at = at_[size_t(id)];
                if (at < 0) {
                    at = int(nicknames_.size());
                    nicknames_.push_back(nickname);
                } else {
                    nicknames_[size_t(at)] = nickname;  // the last row of a key, as a hash keeps it
                }
            }
            return;
        }
        hashed_.emplace();
        for (const auto& [id, nickname] : people)
            hashed_->insert(id, nickname);
    }
    // The nickname of `id`'s row (none when the row has none); nothing when
    // nobody in the ledger has that key.
    const std::optional<QString>* Find(qint64 id) const
    {
        if (hashed_) {
            const auto found = hashed_->constFind(id);
            return found == hashed_->cend() ? nullptr : &*found;
        }
        if (id < 0 || id >= qint64(at_.size()) || at_[size_t(id)] < 0)
            return nullptr;
        return &nicknames_[size_t(at_[size_t(id)])];
    }
    qsizetype Size() const { return size_; }

private:
    static constexpr qint64 kMostIndexed = 1 << 16;
    std::vector<int> at_;
    std::vector<std::optional<QString>> nicknames_;
    std::optional<QHash<qint64, std::optional<QString>>> hashed_;
    qsizetype size_ = 0;
};

}  // namespace
}  // namespace divez

namespace divez {

Result<QList<ShiftCalendarRow>> LoadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const CalendarShiftFilter& f)
{
    return LoadCalendarShifts(db, from, to, f, {});
}

namespace {

// A period's rows read ahead, as far as `readTo`, with the file's mark as it
// stood before the first part was read. A child of the connection's driver,
// which lives exactly as long as the connection: rows of another connection
// (another file, or the same file opened again) are never taken for this
// one's.
class ShiftsReadAhead : public QObject {
public:
    static constexpr const char* kName = "divezShiftsReadAhead";
    explicit ShiftsReadAhead(QObject* driver) : QObject(driver) { setObjectName(QLatin1StringView(kName)); }
    sqlite3* handle = nullptr;
    QDate from;
    QDate to;
    QDate readTo;
    CalendarShiftFilter filter;
    ContentMark mark;
    QList<ShiftCalendarRow> rows;

    bool IsFor(const QDate& f, const QDate& t, const CalendarShiftFilter& fl) const
    {
        return from == f && to == t && filter == fl;
    }
    // Whether the rows are the ones a read of `asked` lists. The stored
    // names change no row and no order, so rows read with them serve a read
    // without them, the names dropped: a calendar that turns its nicknames
    // on as it opens (one too narrow for the names) takes them too.
    bool Serves(const QDate& f, const QDate& t, const CalendarShiftFilter& asked) const
    {
        CalendarShiftFilter sameNames = asked;
        sameNames.storedNames = filter.storedNames;
        return IsFor(f, t, sameNames) && (filter.storedNames || !asked.storedNames) && readTo == to;
    }
    // Still the connection it was read on (not the same one closed and
    // opened again), and nothing written to the file since the first part,
    // on this connection or by anybody else.
    bool Holds(const QSqlDatabase& db) const
    {
        const std::optional<ContentMark> now = ReadContentMark(db);
        return handle == NativeHandle(db) && now && *now == mark;
    }
};

std::atomic<int> g_takenFromReadAhead{0};

ShiftsReadAhead* ReadAheadOf(const QSqlDatabase& db)
{
    // Found by its name: nothing else on a driver is called so.
    QSqlDriver* driver = db.driver();
    QObject* found = driver ? driver->findChild<QObject*>(QLatin1StringView(ShiftsReadAhead::kName),
                                                          Qt::FindDirectChildrenOnly)
                            : nullptr;
    return static_cast<ShiftsReadAhead*>(found);
}

// The rows read ahead for exactly this read, when the file is as it was
// then; a read ahead for another period stays for its own screen, one the
// file has moved past is let go of.
std::optional<QList<ShiftCalendarRow>> TakeReadAhead(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                     const CalendarShiftFilter& f)
{
    ShiftsReadAhead* ahead = ReadAheadOf(db);
    if (!ahead || !ahead->Serves(from, to, f))
        return std::nullopt;
    const std::unique_ptr<ShiftsReadAhead> taken(ahead);
    taken->setParent(nullptr);
    if (!taken->Holds(db))
        return std::nullopt;
    if (taken->filter.storedNames && !f.storedNames)
        for (ShiftCalendarRow& row : taken->rows)
            row.name.reset();
    g_takenFromReadAhead.fetch_add(1, std::memory_order_relaxed);
    return std::move(taken->rows);
}

}  // namespace

bool ReadCalendarShiftsAhead(const QSqlDatabase& db, const QDate& from, const QDate& to,
                             const CalendarShiftFilter& filter, int days)
{
    ShiftsReadAhead* ahead = ReadAheadOf(db);
    // One of another period or filter, or one the file has moved past, is
    // let go of and the period begun again.
    if (ahead && !(ahead->IsFor(from, to, filter) && ahead->Holds(db))) {
        delete ahead;
        ahead = nullptr;
    }
    if (ahead && ahead->readTo == to)
        return true;
    if (!ahead) {
        QSqlDriver* driver = db.driver();
        sqlite3* handle = NativeHandle(db);
        if (!handle || !driver || !db.isOpen() || !from.isValid() || from > to)
            return false;
        // Taken before the read: a write that lands during it moves the
        // mark past this one, and the rows are read again.
        const std::optional<ContentMark> mark = ReadContentMark(db);
        if (!mark || !mark->settled)
            return false;
        ahead = new ShiftsReadAhead(driver);
        ahead->handle = handle;
        ahead->from = from;
        ahead->to = to;
        ahead->readTo = from.addDays(-1);
        ahead->filter = filter;
        ahead->mark = *mark;
    }
    // The days of a period come in business-day order day by day, so the
    // parts' rows one after the other are the period's.
    const QDate partFrom = ahead->readTo.addDays(1);
    const QDate partTo = qMin(to, partFrom.addDays(qMax(1, days) - 1));
    auto part = LoadCalendarShifts(db, partFrom, partTo, filter);
    if (!part) {
        delete ahead;
        return false;
    }
    ahead->rows.append(std::move(part.value));
    ahead->readTo = partTo;
    return partTo == to;
}

int CalendarShiftsTakenFromReadAhead()
{
    return g_takenFromReadAhead.load(std::memory_order_relaxed);
}

Result<QList<ShiftCalendarRow>> LoadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const CalendarShiftFilter& f, QList<ShiftCalendarRow> room)
{
    using R = Result<QList<ShiftCalendarRow>>;
    if (auto ahead = TakeReadAhead(db, from, to, f))
        return R::Ok(std::move(*ahead));
    // A month of a large workplace is some ten thousand shifts. Joining each
    // to the ledger and sorting them in the query costs the database twice
    // what reading them along the date index does; the ledger is a few
    // hundred rows read once, and the rows are put in order here.
    std::optional<Ledger> ledger;
    if (!f.unassignedOnly) {
        TextRows people(db);
        if (const DbResult ran = people.Run(QStringLiteral("SELECT 氏名ID, 愛称 FROM 従業員情報"), {}); !ran)
            return R::FailFrom(ran);
        QList<std::pair<qint64, std::optional<QString>>> read;
        while (people.Next())
            read.append({people.WholeNumber(0), people.OptionalText(1)});
        if (const DbResult done = people.Done(); !done)
            return R::FailFrom(done);
        ledger.emplace(read);
    }
    // Which shifts are listed, without their days.
    QString which;
    QVariantList whichValues;
    if (f.unassignedOnly) {
        which = QStringLiteral("s.氏名ID = 0");
    } else {
        which = QStringLiteral("s.氏名ID <> 0");
        if (f.employeeId) {
            which += QStringLiteral(" AND s.氏名ID = ?");
            whichValues << *f.employeeId;
            if (f.employeeNeedsName)
                which += QStringLiteral(" AND s.氏名 IS NOT NULL");
        }
    }
    if (f.dutyId != 0) {
        which += QStringLiteral(" AND s.担当ID = ?");
        whichValues << f.dutyId;
    }
    which += QStringLiteral(" AND s.出勤時刻 IS NOT NULL");
    // The fifth column stays in its place where the names are not read.
    const QString columns = f.storedNames ? QStringLiteral("SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, s.ID")
                                          : QStringLiteral("SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, NULL, s.ID");
    const QString fromText = ToStoredDate(from);
    const QString toText = ToStoredDate(to);
    // Where the period is not counted first: room for two shifts a day of
    // everyone in the ledger, so a busy month (a second shift on busy days)
    // is read without its list being moved as it grows (room never written
    // costs no memory).
    constexpr qsizetype kMostReserved = 1 << 16;
    const qsizetype days = qMax<qint64>(1, from.daysTo(to) + 1);
    const qsizetype guess = qMin(kMostReserved, days * qMax<qsizetype>(1, ledger ? ledger->Size() : 1) * 2);
    QList<ShiftCalendarRow> rows = std::move(room);
    rows.clear();
    OrderRoom& order = ThreadOrderRoom();
    order.Clear();
    std::vector<ListedKey>& keys = order.keys;
    // The rows come a day at a time: each day's text is read into a date
    // once, and the texts are seen to come in their order.
    QStringList dayTexts;
    QString dayText;
    QDate day;
    bool daysInOrder = true;
    // Takes the rows of one part of the read: a walk brings every row of
    // the period in its span, its seventh column telling whether the row is
    // listed. Gives the rows of the period met.
    const auto take = [&](const DayPart& part) -> Result<qint64> {
        const QString sql = part.walked ? QString(columns + QStringLiteral(", (") + which +
                                                  QStringLiteral(") FROM シフト表 s") + part.indexHint +
                                                  QStringLiteral(" WHERE ") + part.where)
                                        : QString(columns + QStringLiteral(" FROM シフト表 s WHERE ") + which +
                                                  QStringLiteral(" AND ") + part.where);
        const int listedColumn = part.walked ? 6 : -1;
        // Where the index counted the period first, room for every row of it
        // is made once: no more are listed, and a month's list is not moved
        // as it grows past a guess.
        if (rows.isEmpty()) {
            const qsizetype most = part.periodRows >= 0 ? qsizetype(qMin<qint64>(part.periodRows, 1 << 24)) : guess;
            if (rows.capacity() < most)
                rows.reserve(most);
            keys.reserve(size_t(most));
        }
        TextRows reader(db);
        if (const DbResult ran = reader.Run(sql, whichValues + part.values); !ran)
            return Result<qint64>::FailFrom(ran);
        qint64 met = 0;
        while (reader.Next()) {
            ++met;
            if (listedColumn >= 0 && reader.Integer(listedColumn) == 0)
                continue;
            // A named shift is listed only while its employee is in the ledger
            // (retired included); the others are passed over as they come.
            const int employee = int(reader.Integer(3));
            const std::optional<QString>* person = nullptr;
            if (ledger) {
                person = ledger->Find(employee);
                if (!person)
                    continue;
            }
            const QString text = reader.SharedText(0);
            if (dayTexts.isEmpty() || (text.constData() != dayText.constData() && text != dayText)) {
                if (!dayTexts.isEmpty() && text < dayText)
                    daysInOrder = false;
                dayText = text;
                day = FromStoredDate(text);
                dayTexts << text;
            }
            keys.push_back(ListedKey{int(dayTexts.size() - 1), 0, -1, employee, reader.Integer(5), rows.size()});
            // Made where it lies in the list, its texts taken over as read:
            // a month's ten thousand rows are neither built twice nor moved.
            // An employee's name is the one their row before gave; times are
            // a handful shared by everyone.
            ShiftCalendarRow& row = rows.emplaceBack();
            row.date = day;
            row.start = reader.SharedText(1);
            row.end = reader.OptionalSharedText(2);
            row.employeeId = employee;
            if (f.storedNames)
                row.name = reader.OptionalSharedTextOf(4, employee);
            if (person)
                row.nickname = *person;
        }
        if (const DbResult done = reader.Done(); !done)
            return Result<qint64>::FailFrom(done);
        return Result<qint64>::Ok(met);
    };
    // A month of every employee is read in the file's order where its rows
    // lie together; one employee's shifts through their own index.
    const FileReadState state(db);
    if (!f.unassignedOnly && !f.employeeId) {
        // A shop plans a shift or two a day for each of its employees: the
        // most a period holds, where its keys tell it cannot be walked.
        // A shift a day each is what a period usually holds.
        const qint64 usualRows = qint64(days) * qMax<qint64>(1, ledger ? ledger->Size() : 1);
        const qint64 mostRows = usualRows * 2;
        if (const DbResult read =
                ReadPeriodInParts(db, QStringLiteral("シフト表"), fromText, toText, take, mostRows, usualRows);
            !read)
            return R::FailFrom(read);
    } else if (const Result<qint64> read = take(PeriodByIndex(fromText, toText)); !read) {
        return R::FailFrom(read);
    }
    PutInListedOrder(rows, order, dayTexts, daysInOrder);
    order.LetGoOfLarge();
    return R::Ok(std::move(rows));
}

Result<QList<LedgerGap>> FindShiftsOfDeletedEmployees(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                      int dutyId)
{
    // Nearly every shift names someone in the ledger: rather than look each
    // of a month's shifts up, the keys the table holds are walked along the
    // key index (one step a key), and only the rows of keys the ledger lacks
    // are read.
    QString sql = QStringLiteral(
        "WITH RECURSIVE k(id) AS ("
        "SELECT (SELECT min(氏名ID) FROM シフト表) "
        "UNION ALL SELECT (SELECT min(氏名ID) FROM シフト表 WHERE 氏名ID > k.id) FROM k WHERE k.id IS NOT NULL) "
        "SELECT s.日付, s.氏名 FROM シフト表 s WHERE s.氏名ID IN (SELECT id FROM k WHERE id IS NOT NULL AND id <> 0 "
        "AND NOT EXISTS (SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = k.id)) AND s.日付 >= ? AND s.日付 <= ?");
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << dutyId;
    }
    sql += QStringLiteral(" ORDER BY s.日付, s.ID");
    return QueryRows<LedgerGap>(db, sql, values, [](const QSqlQuery& q) {
        return LedgerGap{FromStoredDate(q.value(0).toString()), q.value(1).toString()};
    });
}

Result<bool> AnyShiftOfDeletedEmployees(const QSqlDatabase& db)
{
    // The same walk along the key index, stopped at the first key the
    // ledger lacks.
    const auto found = QueryRows<bool>(
        db,
        QStringLiteral("WITH RECURSIVE k(id) AS ("
                       "SELECT (SELECT min(氏名ID) FROM シフト表) "
                       "UNION ALL SELECT (SELECT min(氏名ID) FROM シフト表 WHERE 氏名ID > k.id) FROM k "
                       "WHERE k.id IS NOT NULL) "
                       "SELECT 1 FROM k WHERE id IS NOT NULL AND id <> 0 "
                       "AND NOT EXISTS (SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = k.id) LIMIT 1"),
        {}, [](const QSqlQuery&) { return true; });
    if (!found)
        return Result<bool>::FailFrom(found);
    return Result<bool>::Ok(!found->isEmpty());
}

Result<bool> AnyShiftOfDeletedEmployeesKept(const QSqlDatabase& db)
{
    // Kept on the connection's driver, which lives exactly as long as the
    // connection: a mark of another connection (another file, or the same
    // file opened again) is never compared with this one's.
    static const char* const kKept = "divezNoShiftOfDeletedEmployees";
    const std::optional<ContentMark> mark = ReadContentMark(db);
    QSqlDriver* driver = db.driver();
    if (mark && driver) {
        const QVariantList kept = driver->property(kKept).toList();
        if (kept.size() == 2 && *mark == ContentMark{kept.at(0).toLongLong(), kept.at(1).toLongLong()})
            return Result<bool>::Ok(false);
    }
    const auto any = AnyShiftOfDeletedEmployees(db);
    if (driver)
        driver->setProperty(kKept, any && !*any && mark && mark->settled
                                       ? QVariantList{mark->ownChanges, mark->othersVersion}
                                       : QVariantList{});
    return any;
}

Result<QList<BookEntry>> LoadBookEntries(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    return QueryRows<BookEntry>(
        db,
        QStringLiteral("SELECT 日付, 開始時刻, 終了時刻, 内容 FROM 予定表 WHERE 日付 >= ? AND 日付 <= ? "
                       "ORDER BY 日付, 開始時刻 IS NOT NULL, 開始時刻, 終了時刻 IS NOT NULL, 終了時刻, ID"),
        {ToStoredDate(from), ToStoredDate(to)}, [](const QSqlQuery& q) {
            return BookEntry{FromStoredDate(q.value(0).toString()), OptionalText(q.value(1)), OptionalText(q.value(2)),
                             OptionalText(q.value(3))};
        });
}

Result<QList<ReservationEntry>> LoadReservationEntries(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // Read through the reservation book's own store, so every screen lists
    // the same rows in the same order.
    const Result<QList<ReservationRow>> rows = LoadReservationRows(db, from, to);
    if (!rows)
        return Result<QList<ReservationEntry>>::FailFrom(rows);
    using C = ReservationColumn;
    QList<ReservationEntry> entries;
    for (const ReservationRow& row : rows.value)
        entries << ReservationEntry{row.date,       row.At(C::Start), row.At(C::End),    row.At(C::Name),
                                    row.At(C::PartyMax), row.At(C::Seat), row.At(C::Content)};
    return Result<QList<ReservationEntry>>::Ok(entries);
}

}  // namespace divez
