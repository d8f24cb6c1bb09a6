#include "data/day_span.h"

#include "data/database.h"
#include "data/text_rows.h"
#include "data/workplace_kind.h"

#include <sqlite3.h>

#include <optional>

namespace divez {

namespace {

// Rows of other days walked past on the way cost little as long as they
// are few beside the period's own.
constexpr qint64 kFewRows = 1024;

// Where the period's rows lie: how many there are, and the keys of the
// first day's first row and the last day's last, all from the index.
struct DaySpan {
    bool walkable = false;  // the rows lie close enough together to be walked by their keys
    qint64 rows = 0;  // -1 when not counted
    qint64 first = 0;
    qint64 last = 0;
};

// The keys of the first day's first row (from `firstAtLeast` on, where
// given) and of the last day's last (up to `lastAtMost`): two looks into
// the index, however many rows the period holds. Nothing for an end without
// such a row.
struct EndKeys {
    std::optional<qint64> first;
    std::optional<qint64> last;
};

Result<EndKeys> ProbeEndKeys(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to,
                             std::optional<qint64> firstAtLeast = std::nullopt,
                             std::optional<qint64> lastAtMost = std::nullopt)
{
    using R = Result<EndKeys>;
    const QString period = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE 日付 >= ?1 AND 日付 <= ?2");
    const QString sql = QStringLiteral("SELECT (SELECT min(rowid) FROM ") + table +
                        QStringLiteral(" WHERE 日付 = (SELECT min(日付)") + period + QStringLiteral(")") +
                        (firstAtLeast ? QStringLiteral(" AND rowid >= ?3") : QString()) +
                        QStringLiteral("), (SELECT max(rowid) FROM ") + table +
                        QStringLiteral(" WHERE 日付 = (SELECT max(日付)") + period + QStringLiteral(")") +
                        (lastAtMost ? QStringLiteral(" AND rowid <= ?4") : QString()) + QStringLiteral(")");
    QVariantList values{from, to};
    if (firstAtLeast || lastAtMost)
        values << firstAtLeast.value_or(0) << lastAtMost.value_or(0);
    TextRows probe(db, TextRows::Rows::Few);
    if (const DbResult ran = probe.Run(sql, values); !ran)
        return R::FailFrom(ran);
    if (!probe.Next())
        return R::FailFrom(probe.Done());
    EndKeys keys;
    if (probe.Kind(0) == TextRows::StoredKind::Integer)
        keys.first = probe.Integer(0);
    if (probe.Kind(1) == TextRows::StoredKind::Integer)
        keys.last = probe.Integer(1);
    return R::Ok(keys);
}

// The keys of the first day's first row and the last day's last.
Result<DaySpan> ProbeDayKeys(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to)
{
    using R = Result<DaySpan>;
    const Result<EndKeys> keys = ProbeEndKeys(db, table, from, to);
    if (!keys)
        return R::FailFrom(keys);
    // A period without rows has no keys: an empty span, read as such.
    if (!keys->first || !keys->last)
        return R::Ok(DaySpan{false, 0, 0, -1});
    return R::Ok(DaySpan{false, 0, *keys->first, *keys->last});
}

// Where the keys of the period's two ends lie far apart, a span that
// keeps to one end: the last day's last key within `room` after the first
// day's first, or else the first day's first key within `room` before the
// last day's last. A row added to the last day long after the period was
// planned (a swap, a second shift), or one planned for its first day long
// before, lies far from the rest; it is found through the index after the
// walk. Not walkable where neither end has such a key.
Result<DaySpan> ProbeNearKeys(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to,
                              const DaySpan& ends, qint64 room)
{
    using R = Result<DaySpan>;
    const Result<EndKeys> near = ProbeEndKeys(db, table, from, to, ends.last - room, ends.first + room);
    if (!near)
        return R::FailFrom(near);
    if (near->last && *near->last >= ends.first)
        return R::Ok(DaySpan{true, -1, ends.first, *near->last});
    if (near->first && *near->first <= ends.last)
        return R::Ok(DaySpan{true, -1, *near->first, ends.last});
    return R::Ok(DaySpan{false, -1, 0, -1});
}

Result<DaySpan> ProbeDaySpan(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to,
                             qint64 mostRows, qint64 usualRows)
{
    using R = Result<DaySpan>;
    DaySpan span;
    if (OnServer(db))
        return R::Ok(span);
    const auto walkable = [](qint64 first, qint64 last, qint64 rows) {
        return last >= first && last - first < rows + rows / 4 + kFewRows;
    };
    // Counting the period walks the whole of its index, as long as a tenth
    // of the read itself: where the keys lie too far apart for even the most
    // rows the period can hold, it is read through the index uncounted.
    if (mostRows >= 0) {
        const Result<DaySpan> keys = ProbeDayKeys(db, table, from, to);
        if (!keys)
            return keys;
        // Keys as close together as a usual period's rows: counting them
        // would walk the index once more only to learn whether any lie
        // elsewhere, which the look for those rows tells all the same.
        if (usualRows >= 0 && walkable(keys->first, keys->last, usualRows))
            return R::Ok(DaySpan{true, -1, keys->first, keys->last});
        if (usualRows >= 0 && keys->last >= keys->first) {
            const Result<DaySpan> near =
                ProbeNearKeys(db, table, from, to, *keys, usualRows + usualRows / 4 + kFewRows - 1);
            if (!near)
                return near;
            if (near->walkable)
                return near;
        }
        if (!walkable(keys->first, keys->last, mostRows)) {
            span.rows = -1;
            return R::Ok(span);
        }
    }
    const QString period = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE 日付 >= ?1 AND 日付 <= ?2");
    const QString sql = QStringLiteral("SELECT count(*), (SELECT min(rowid) FROM ") + table +
                        QStringLiteral(" WHERE 日付 = (SELECT min(日付)") + period +
                        QStringLiteral(")), (SELECT max(rowid) FROM ") + table +
                        QStringLiteral(" WHERE 日付 = (SELECT max(日付)") + period + QStringLiteral("))") + period;
    TextRows probe(db, TextRows::Rows::Few);
    if (const DbResult ran = probe.Run(sql, {from, to}); !ran)
        return R::FailFrom(ran);
    if (!probe.Next())
        return R::FailFrom(probe.Done());
    span.rows = probe.Integer(0);
    const bool keyed = probe.Kind(1) == TextRows::StoredKind::Integer && probe.Kind(2) == TextRows::StoredKind::Integer;
    span.first = probe.Integer(1);
    span.last = probe.Integer(2);
    if (span.rows == 0)
        span.walkable = true;
    else if (keyed)
        span.walkable = walkable(span.first, span.last, span.rows);
    return R::Ok(span);
}

}  // namespace

FileReadState::FileReadState(const QSqlDatabase& db) : handle_(OnServer(db) ? nullptr : NativeHandle(db))
{
    if (handle_ && sqlite3_get_autocommit(handle_) != 0)
        began_ = sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

FileReadState::~FileReadState()
{
    if (began_ && sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

DayPart PeriodByIndex(const QString& from, const QString& to)
{
    return DayPart{false, {}, QStringLiteral("日付 >= ? AND 日付 <= ?"), {from, to}};
}

DbResult ReadPeriodInParts(const QSqlDatabase& db, const QString& table, const QString& from, const QString& to,
                           const std::function<Result<qint64>(const DayPart& part)>& read, qint64 mostRows,
                           qint64 usualRows)
{
    const Result<DaySpan> probed = ProbeDaySpan(db, table, from, to, mostRows, usualRows);
    if (!probed)
        return DbResult::Fail(probed.error);
    const DaySpan& span = *probed;
    if (!span.walkable) {
        DayPart all = PeriodByIndex(from, to);
        if (!OnServer(db))  // a server's period is not counted first
            all.periodRows = span.rows;
        const Result<qint64> allRead = read(all);
        return allRead ? DbResult::Ok() : DbResult::Fail(allRead.error);
    }
    if (span.rows == 0)
        return DbResult::Ok();
    const Result<qint64> walked =
        read(DayPart{true, QStringLiteral(" NOT INDEXED"),
                     QStringLiteral("rowid >= ? AND rowid <= ? AND 日付 >= ? AND 日付 <= ?"),
                     {span.first, span.last, from, to}, span.rows});
    if (!walked)
        return DbResult::Fail(walked.error);
    if (span.rows >= 0 && *walked >= span.rows)
        return DbResult::Ok();
    // The unary plus keeps the planner from walking the rest of the table
    // by its keys: the index finds the period's rows, and the key each
    // holds is looked at there.
    const Result<qint64> rest =
        read(DayPart{false, {}, QStringLiteral("日付 >= ? AND 日付 <= ? AND (+rowid < ? OR +rowid > ?)"),
                     {from, to, span.first, span.last}, span.rows});
    return rest ? DbResult::Ok() : DbResult::Fail(rest.error);
}

}  // namespace divez
