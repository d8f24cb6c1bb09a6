#include "core/payroll/payment_schedule.h"

#include "data/query_rows.h"
#include "data/stored_date.h"
#include "core/payroll/pay_history_store.h"
#include "data/storage_failure.h"
#include "data/text_rows.h"
#include "data/workplace_kind.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

namespace divez {

namespace {

std::optional<double> OptionalNumber(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional(v.toDouble());
}

std::optional<double> AddOptional(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a && !b)
        return std::nullopt;
    return a.value_or(0) + b.value_or(0);
}

QVariant NullableReal(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

QVariant NullInt() { return QVariant(QMetaType::fromType<qint64>()); }

const QString kSumColumns = QStringLiteral(
    "SUM(通勤), SUM(勤務時間), SUM(残業時間), SUM(早朝時間), SUM(深夜時間), SUM(特別手当)");

HourSums SumsAt(const QSqlQuery& q, int first)
{
    return HourSums{OptionalNumber(q.value(first)),     OptionalNumber(q.value(first + 1)),
                    OptionalNumber(q.value(first + 2)), OptionalNumber(q.value(first + 3)),
                    OptionalNumber(q.value(first + 4)), OptionalNumber(q.value(first + 5))};
}

std::optional<double> OptionalNumber(const TextRows& read, int column)
{
    return read.IsNull(column) ? std::nullopt : std::optional(read.Number(column));
}

HourSums SumsAt(const TextRows& read, int first)
{
    return HourSums{OptionalNumber(read, first),     OptionalNumber(read, first + 1),
                    OptionalNumber(read, first + 2), OptionalNumber(read, first + 3),
                    OptionalNumber(read, first + 4), OptionalNumber(read, first + 5)};
}

qint64 WholeHalfEven(double v) { return qint64(std::nearbyint(v)); }

// The money an employee's duty row carries, so that the rows of the month
// add up to the month's pay to the yen. Pricing each duty on its own would
// truncate every duty's hours × rate apart (two stints of 7.75 h and 6.25 h
// at 1,015 yen give 7,866 + 6,343 = 14,209 where the month's 14 h give
// 14,210). Each row is instead the pay of the duties up to and including it
// less the pay of those before it; the rows then add up to the pay of all
// of them, which is the month's when every duty with hours has a row.
//
// A salaried employee's salary and commuting allowance are paid once a
// month: the first row carries the month's, later rows carry 0 in both (and
// so only their premiums). Deductions and tax follow from the whole month's
// pay and stay on the first row, so totals over the rows count them once.
void ShareOfMonth(PayHistoryRow& row, const PayHistoryRow& through, const PayHistoryRow& before, bool first,
                  const PayrollEmployee& employee, const PayHistoryRow& month)
{
    row.basePay = through.basePay - before.basePay;
    row.overtimePay = through.overtimePay - before.overtimePay;
    row.earlyPay = through.earlyPay - before.earlyPay;
    row.nightPay = through.nightPay - before.nightPay;
    row.specialAllowance = through.specialAllowance - before.specialAllowance;
    row.commuting = through.commuting - before.commuting;
    if (employee.salary != 0) {
        row.basePay = first ? employee.salary : 0;
        row.commuting = first ? month.commuting : 0;
    }
    if (first) {
        row.pension = month.pension;
        row.socialInsurance = month.socialInsurance;
        row.incomeTax = month.incomeTax;
        row.residentTax = month.residentTax;
        row.staffPurchases = month.staffPurchases;
    } else {
        row.pension = 0;
        row.socialInsurance = 0;
        row.residentTax = 0;
        row.incomeTax = 0;
        row.staffPurchases = 0;
    }
    row.net = NetPay(row);
}

PaymentScheduleRow RowOf(const PayrollEmployee& employee, const QDate& from, const QDate& to,
                         const PayHistoryRow& pay)
{
    PaymentScheduleRow row;
    row.employeeId = employee.id;
    row.name = employee.name;
    row.from = from;
    row.to = to;
    row.hours = HourSums{double(pay.daysWorked), pay.workHours, pay.overtimeHours, pay.earlyHours, pay.nightHours,
                         std::nullopt};
    row.pay = pay;
    row.pay->from = from;
    row.pay->to = to;
    return row;
}

}  // namespace

HourSums operator+(const HourSums& a, const HourSums& b)
{
    return HourSums{AddOptional(a.days, b.days),         AddOptional(a.worked, b.worked),
                    AddOptional(a.overtime, b.overtime), AddOptional(a.early, b.early),
                    AddOptional(a.night, b.night),       AddOptional(a.special, b.special)};
}

Result<HourSums> SumShiftHours(const QSqlDatabase& db, const ShiftHourFilter& filter)
{
    using R = Result<HourSums>;
    QString sql = QStringLiteral("SELECT ") + kSumColumns + QStringLiteral(" FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    QVariantList values{ToStoredDate(filter.from), ToStoredDate(filter.to)};
    if (filter.employeeId) {
        sql += QStringLiteral(" AND 氏名ID = ?");
        values << *filter.employeeId;
    }
    if (filter.dutyId) {
        sql += QStringLiteral(" AND COALESCE(担当ID, 0) = ?");
        values << *filter.dutyId;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    if (!q.next())
        return R::Fail(StorageFailureText(q));
    return R::Ok(SumsAt(q, 0));
}

namespace {

// The period's sums by employee and duty, and whether any of those
// employees is missing from the ledger. Whether an employee is listed is
// asked once a group, not once a shift, so a rebuild learns that no shift
// of the period belongs to somebody gone without reading the period again.
struct GroupedSums {
    QHash<EmployeeDutyKey, HourSums> sums;
    bool someUnlisted = false;
};

// A column's SUM as SQLite makes it: whole numbers are added exactly, and
// the sum turns to a real once a real is added; a sum over NULLs only is
// NULL, one past the whole numbers' range an error.
struct ColumnSum {
    qint64 whole = 0;
    double real = 0;
    bool any = false;
    bool approximate = false;
    bool overflow = false;

    // Adds a column of the row the statement stands on, of the given type:
    // NULL, a whole number or a real.
    void Add(sqlite3_stmt* stmt, int column, int type)
    {
        if (type == SQLITE_NULL)
            return;
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(stmt, column);
            real += double(v);
            if (!approximate && !overflow && __builtin_add_overflow(whole, v, &whole))
                approximate = overflow = true;
        } else {
            real += sqlite3_column_double(stmt, column);
            approximate = true;
        }
        any = true;
    }
    std::optional<double> Value() const
    {
        if (!any)
            return std::nullopt;
        return approximate ? real : double(whole);
    }
};

struct GroupSums {
    ColumnSum days, worked, overtime, early, night, special;
};

// The grouping read through SQLite's own statements: the period's rows come
// through the date index and are added up per employee and duty here, which
// costs a third of what sorting them into groups does in SQL. Gives nothing
// when a row holds what only SQLite's own SUM and grouping handle alike
// (a key that is not a whole number, a text or blob among the hours, a sum
// past the whole numbers' range); the caller then asks SQL.
std::optional<Result<GroupedSums>> SumShiftHoursGroupedNatively(const QSqlDatabase& db, const QDate& from,
                                                                const QDate& to)
{
    using R = Result<GroupedSums>;
    sqlite3* handle = NativeHandle(db);
    if (!handle)
        return std::nullopt;
    auto prepare = [handle](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(handle, sql, -1, out, nullptr) == SQLITE_OK;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    sqlite3_stmt* raw = nullptr;
    const bool prepared = prepare("SELECT 氏名ID, COALESCE(担当ID, 0), 通勤, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当 "
                                  "FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? "
                                  "AND 氏名ID IS NOT NULL AND 氏名ID <> 0",
                                  &raw);
    const Statement rows(raw, sqlite3_finalize);
    if (!prepared)
        return R::Fail(StorageFailureText(handle));
    const QByteArray first = ToStoredDate(from).toUtf8();
    const QByteArray last = ToStoredDate(to).toUtf8();
    if (sqlite3_bind_text(rows.get(), 1, first.constData(), int(first.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_bind_text(rows.get(), 2, last.constData(), int(last.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return R::Fail(StorageFailureText(handle));

    QHash<EmployeeDutyKey, GroupSums> groups;
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        int types[8];
        for (int c = 0; c < 8; ++c)
            types[c] = sqlite3_column_type(rows.get(), c);
        if (types[0] != SQLITE_INTEGER || types[1] != SQLITE_INTEGER)
            return std::nullopt;
        for (int c = 2; c < 8; ++c) {
            if (types[c] != SQLITE_NULL && types[c] != SQLITE_INTEGER && types[c] != SQLITE_FLOAT)
                return std::nullopt;
        }
        const qint64 employee = sqlite3_column_int64(rows.get(), 0);
        const qint64 duty = sqlite3_column_int64(rows.get(), 1);
        if (employee < INT_MIN || employee > INT_MAX || duty < INT_MIN || duty > INT_MAX)
            return std::nullopt;
        GroupSums& g = groups[EmployeeDutyKey{int(employee), int(duty)}];
        g.days.Add(rows.get(), 2, types[2]);
        g.worked.Add(rows.get(), 3, types[3]);
        g.overtime.Add(rows.get(), 4, types[4]);
        g.early.Add(rows.get(), 5, types[5]);
        g.night.Add(rows.get(), 6, types[6]);
        g.special.Add(rows.get(), 7, types[7]);
    }
    if (step != SQLITE_DONE)
        return R::Fail(StorageFailureText(handle));

    // Whether each employee of the groups is in the ledger: the ledger's
    // keys read in one statement (a statement an employee would take the
    // file's read lock hundreds of times).
    raw = nullptr;
    const bool listedPrepared = prepare("SELECT 氏名ID FROM 従業員情報", &raw);
    const Statement listed(raw, sqlite3_finalize);
    if (!listedPrepared)
        return R::Fail(StorageFailureText(handle));
    QSet<qint64> ledger;
    while ((step = sqlite3_step(listed.get())) == SQLITE_ROW) {
        if (sqlite3_column_type(listed.get(), 0) == SQLITE_INTEGER)
            ledger.insert(sqlite3_column_int64(listed.get(), 0));
    }
    if (step != SQLITE_DONE)
        return R::Fail(StorageFailureText(handle));
    GroupedSums grouped;
    grouped.sums.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const GroupSums& g = *it;
        for (const ColumnSum* sum : {&g.days, &g.worked, &g.overtime, &g.early, &g.night, &g.special}) {
            if (sum->overflow)
                return std::nullopt;
        }
        grouped.sums.insert(it.key(), HourSums{g.days.Value(), g.worked.Value(), g.overtime.Value(), g.early.Value(),
                                               g.night.Value(), g.special.Value()});
        if (!ledger.contains(it.key().employeeId))
            grouped.someUnlisted = true;
    }
    return R::Ok(std::move(grouped));
}

Result<GroupedSums> SumShiftHoursGrouped(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    using R = Result<GroupedSums>;
    if (!OnServer(db)) {
        if (auto native = SumShiftHoursGroupedNatively(db, from, to))
            return std::move(*native);
    }
    // One exchange, its groups in one piece: a month has an employee's
    // few duties' groups each.
    TextRows read(db, TextRows::Rows::Few);
    if (const DbResult ran =
            read.Run(QStringLiteral("SELECT s.氏名ID, COALESCE(s.担当ID, 0), ") + kSumColumns +
                         QStringLiteral(", EXISTS (SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = s.氏名ID) "
                                        "FROM シフト表 s WHERE s.日付 >= ? AND s.日付 <= ? "
                                        "AND s.氏名ID IS NOT NULL AND s.氏名ID <> 0 "
                                        "GROUP BY s.氏名ID, COALESCE(s.担当ID, 0)"),
                     {ToStoredDate(from), ToStoredDate(to)});
        !ran)
        return R::FailFrom(ran);
    GroupedSums grouped;
    while (read.Next()) {
        grouped.sums.insert(EmployeeDutyKey{int(read.WholeNumber(0)), int(read.WholeNumber(1))}, SumsAt(read, 2));
        if (!read.Value(8).toBool())
            grouped.someUnlisted = true;
    }
    if (const DbResult done = read.Done(); !done)
        return R::FailFrom(done);
    return R::Ok(std::move(grouped));
}

}  // namespace

Result<QHash<EmployeeDutyKey, HourSums>> SumShiftHoursByEmployeeAndDuty(const QSqlDatabase& db, const QDate& from,
                                                                       const QDate& to)
{
    using R = Result<QHash<EmployeeDutyKey, HourSums>>;
    auto grouped = SumShiftHoursGrouped(db, from, to);
    if (!grouped)
        return R::FailFrom(grouped);
    return R::Ok(std::move(grouped->sums));
}

Result<QHash<int, HourSums>> SumShiftHoursByEmployee(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                    std::optional<int> dutyId)
{
    using R = Result<QHash<int, HourSums>>;
    // The period's rows are found through the date index and grouped apart;
    // the duty, when asked for, is checked in that index too. A shift without
    // a duty counts as duty 0, as SumShiftHours has it.
    QString sql = QStringLiteral("SELECT 氏名ID, ") + kSumColumns
                  + QStringLiteral(" FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (dutyId) {
        sql += *dutyId == 0 ? QStringLiteral(" AND COALESCE(担当ID, 0) = ?") : QStringLiteral(" AND 担当ID = ?");
        values << *dutyId;
    }
    sql += QStringLiteral(" GROUP BY 氏名ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QHash<int, HourSums> sums;
    while (q.next()) {
        // Only whole-number keys name an employee (氏名ID = n matches no
        // text and no fraction); other groups belong to nobody listed.
        const QVariant key = q.value(0);
        const int type = key.typeId();
        // A server hands its whole numbers back in other integer types.
        if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double &&
            type != QMetaType::ULongLong && type != QMetaType::UInt)
            continue;
        const double number = key.toDouble();
        if (number != std::floor(number) || number < INT_MIN || number > INT_MAX)
            continue;
        sums.insert(int(number), SumsAt(q, 1));
    }
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(std::move(sums));
}

const QStringList& PaymentScheduleColumns()
{
    static const QStringList columns = {
        QStringLiteral("ID"),       QStringLiteral("氏名ID"),   QStringLiteral("氏名"),     QStringLiteral("期間1"),
        QStringLiteral("期間2"),    QStringLiteral("勤務日数"), QStringLiteral("勤務時間"), QStringLiteral("残業時間"),
        QStringLiteral("早朝時間"), QStringLiteral("深夜時間"), QStringLiteral("基本給"),   QStringLiteral("残業手当"),
        QStringLiteral("早朝手当"), QStringLiteral("深夜手当"), QStringLiteral("特別手当"), QStringLiteral("通勤手当"),
        QStringLiteral("厚生年金"), QStringLiteral("社会保険等"), QStringLiteral("住民税"), QStringLiteral("所得税"),
        QStringLiteral("従業員販売"), QStringLiteral("調整"),   QStringLiteral("調整額"),   QStringLiteral("支給額"),
        QStringLiteral("時給"),     QStringLiteral("残業時給"), QStringLiteral("早朝時給"), QStringLiteral("深夜時給"),
    };
    return columns;
}

DbResult ClearPaymentSchedule(const QSqlDatabase& db)
{
    return Exec(db, QStringLiteral("DELETE FROM 給料支払予定"));
}

namespace {

// The values of a row's columns after ID, in their stored order, as they are
// bound when the row is written.
QVariantList StoredValues(const PaymentScheduleRow& row)
{
    QVariantList values;
    values << (row.employeeId ? QVariant(*row.employeeId) : NullInt())
           << (row.name ? QVariant(*row.name) : QVariant(QMetaType::fromType<QString>()))
           << ToStoredDate(row.from)
           << (row.to ? QVariant(ToStoredDate(*row.to)) : QVariant(QMetaType::fromType<QString>()))
           << NullableReal(row.hours.days) << NullableReal(row.hours.worked) << NullableReal(row.hours.overtime)
           << NullableReal(row.hours.early) << NullableReal(row.hours.night);
    auto money = [&](qint64 PayHistoryRow::*field) {
        values << (row.pay ? QVariant((*row.pay).*field) : NullInt());
    };
    money(&PayHistoryRow::basePay);
    money(&PayHistoryRow::overtimePay);
    money(&PayHistoryRow::earlyPay);
    money(&PayHistoryRow::nightPay);
    money(&PayHistoryRow::specialAllowance);
    money(&PayHistoryRow::commuting);
    money(&PayHistoryRow::pension);
    money(&PayHistoryRow::socialInsurance);
    money(&PayHistoryRow::residentTax);
    money(&PayHistoryRow::incomeTax);
    money(&PayHistoryRow::staffPurchases);
    values << (row.dutyName ? QVariant(*row.dutyName) : QVariant(QMetaType::fromType<QString>()))
           << (row.dutyId ? QVariant(*row.dutyId) : NullInt());
    money(&PayHistoryRow::net);
    money(&PayHistoryRow::hourlyRate);
    money(&PayHistoryRow::overtimeRate);
    money(&PayHistoryRow::earlyRate);
    money(&PayHistoryRow::nightRate);
    return values;
}

// Whether a value read back from the table is the one that writing `bound`
// stores. Numbers compare by value (a whole REAL bound to an INTEGER column
// reads back as an integer), texts as texts; NULL only equals NULL.
// The SQL driver also stores a null QString as NULL.
bool StoresNull(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}

bool SameStoredValue(const QVariant& stored, const QVariant& bound)
{
    if (StoresNull(stored) || StoresNull(bound))
        return StoresNull(stored) && StoresNull(bound);
    const bool storedText = stored.typeId() == QMetaType::QString;
    const bool boundText = bound.typeId() == QMetaType::QString;
    if (storedText != boundText || stored.typeId() == QMetaType::QByteArray)
        return false;
    if (storedText)
        return stored.toString() == bound.toString();
    return stored.toDouble() == bound.toDouble();
}

// The same for the value a read stands on, taken from the read's own row
// where its kind is known (no driver value made for it).
bool SameStoredValue(const TextRows& read, int column, const QVariant& bound)
{
    using Kind = TextRows::StoredKind;
    const Kind kind = read.ValueKind(column);
    if (kind == Kind::Unknown)
        return SameStoredValue(read.Value(column), bound);
    if (kind == Kind::Null || StoresNull(bound))
        return kind == Kind::Null && StoresNull(bound);
    const bool boundText = bound.typeId() == QMetaType::QString;
    if (kind == Kind::Bytes || (kind == Kind::Text) != boundText)
        return false;
    if (boundText)
        return read.Text(column) == bound.toString();
    return read.Number(column) == bound.toDouble();
}

// Whether 給料支払予定 holds exactly `rows`, keyed 1, 2, … in their order.
// A month's rows are few: on a server they come in one piece.
Result<bool> HoldsExactly(const QSqlDatabase& db, const QList<PaymentScheduleRow>& rows)
{
    using R = Result<bool>;
    TextRows read(db, TextRows::Rows::Few);
    if (const DbResult ran = read.Run(QStringLiteral("SELECT ") + PaymentScheduleColumns().join(QStringLiteral(", "))
                                          + QStringLiteral(" FROM 給料支払予定 ORDER BY ID"),
                                      {});
        !ran)
        return R::FailFrom(ran);
    qsizetype index = 0;
    while (read.Next()) {
        if (index >= rows.size())
            return R::Ok(false);
        QVariantList expected{QVariant(qint64(index + 1))};
        expected << StoredValues(rows.at(index));
        for (int c = 0; c < expected.size(); ++c) {
            if (!SameStoredValue(read, c, expected.at(c)))
                return R::Ok(false);
        }
        ++index;
    }
    if (const DbResult done = read.Done(); !done)
        return R::FailFrom(done);
    return R::Ok(index == rows.size());
}

// Binds a value as the SQL layer binds it: NULL for a null value or a null
// text, whole numbers as integers, reals as reals, anything else as text.
bool BindStoredValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (StoresNull(value))
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Writes `rows` into the emptied 給料支払予定, keyed 1, 2, … in their order,
// through one prepared statement: a rebuild writes a row an employee and
// each would otherwise be parsed and planned anew. On a file the statement
// is SQLite's own, its values bound straight from the rows: the SQL layer's
// binding costs more than the insert itself. A server has no native
// statement; one prepared QSqlQuery does the same there.
DbResult WriteClearedPaymentSchedule(const QSqlDatabase& db, const QList<PaymentScheduleRow>& rows)
{
    if (rows.isEmpty())
        return DbResult::Ok();
    const QStringList& columns = PaymentScheduleColumns();
    if (!OnServer(db)) {
        sqlite3* handle = NativeHandle(db);
        if (!handle)
            return DbResult::Fail(QStringLiteral("データベースが開かれていません。"));
        QString placeholders;
        for (int i = 0; i < columns.size(); ++i)
            placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        const QByteArray sql = (QStringLiteral("INSERT INTO 給料支払予定 (") + columns.join(QStringLiteral(", ")) +
                                QStringLiteral(") VALUES (") + placeholders + QStringLiteral(")"))
                                   .toUtf8();
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return DbResult::Fail(StorageFailureText(handle));
        }
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(raw, sqlite3_finalize);
        qint64 id = 0;
        for (const PaymentScheduleRow& row : rows) {
            bool bound = sqlite3_bind_int64(insert.get(), 1, ++id) == SQLITE_OK;
            const QVariantList values = StoredValues(row);
            for (int c = 0; bound && c < values.size(); ++c)
                bound = BindStoredValue(insert.get(), c + 2, values.at(c));
            if (!bound || sqlite3_step(insert.get()) != SQLITE_DONE)
                return DbResult::Fail(StorageFailureText(handle));
            sqlite3_reset(insert.get());
        }
        return DbResult::Ok();
    }
    // Named placeholders, their names made once: binding by position has
    // the SQL layer spell each position's name anew for every value bound.
    QStringList names;
    names.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        names.append(QStringLiteral(":v%1").arg(i));
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO 給料支払予定 (") + columns.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + names.join(QStringLiteral(", ")) + QStringLiteral(")")))
        return DbResult::Fail(StorageFailureText(q));
    qint64 id = 0;
    for (const PaymentScheduleRow& row : rows) {
        q.bindValue(names.at(0), ++id);
        const QVariantList values = StoredValues(row);
        for (int c = 0; c < values.size(); ++c)
            q.bindValue(names.at(c + 1), values.at(c));
        if (!q.exec())
            return DbResult::Fail(StorageFailureText(q));
    }
    q.finish();
    return DbResult::Ok();
}

}  // namespace

DbResult AppendPaymentScheduleRow(const QSqlDatabase& db, const PaymentScheduleRow& row)
{
    const QVariantList values = StoredValues(row);
    QString placeholders;
    for (int i = 1; i < PaymentScheduleColumns().size(); ++i)
        placeholders += QStringLiteral(", ?");
    return Exec(db,
                QStringLiteral("INSERT INTO 給料支払予定 (") + PaymentScheduleColumns().join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM 給料支払予定)") + placeholders +
                    QStringLiteral(")"),
                values);
}

Result<bool> ReplacePaymentSchedule(const QSqlDatabase& db, const QList<PaymentScheduleRow>& rows)
{
    using R = Result<bool>;
    const auto same = HoldsExactly(db, rows);
    if (!same)
        return R::FailFrom(same);
    if (*same)
        return R::Ok(false);
    WriteTransaction tx(db);
    if (!tx.Started())
        return R::Fail(tx.Error());
    if (const DbResult cleared = ClearPaymentSchedule(db); !cleared)
        return R::FailFrom(cleared);
    if (const DbResult written = WriteClearedPaymentSchedule(db, rows); !written)
        return R::FailFrom(written);
    if (const DbResult committed = tx.Commit(); !committed)
        return R::FailFrom(committed);
    return R::Ok(true);
}

AttendanceTotals PlannedTotals(const HourSums& sums)
{
    AttendanceTotals t;
    t.workHours = sums.worked.value_or(0);
    t.overtimeHours = sums.overtime.value_or(0);
    t.earlyHours = sums.early.value_or(0);
    t.nightHours = sums.night.value_or(0);
    t.specialUnits = WholeHalfEven(sums.special.value_or(0));
    t.daysWorked = WholeHalfEven(sums.days.value_or(0));
    return t;
}

PlannedSchedule ComputePlannedSchedule(const PlannedScheduleInput& input, const MonthlyTaxTable& table)
{
    PlannedSchedule out;
    out.from = input.from;
    out.to = input.to;

    // Every duty an employee has hours in, known or not, for the undivided
    // pass: the known duties first and in the order of the duty rows, so that
    // when every duty is known the month's sums are the rows' sums to the bit.
    QHash<int, HourSums> perEmployee;
    for (const DutyEntry& duty : input.duties) {
        for (const PayrollEmployee& employee : input.employees) {
            const auto found = input.sums.constFind(EmployeeDutyKey{employee.id, duty.id});
            if (found != input.sums.cend())
                perEmployee[employee.id] = perEmployee.value(employee.id) + *found;
        }
    }
    QSet<int> knownDuties;
    for (const DutyEntry& duty : input.duties)
        knownDuties.insert(duty.id);
    QList<EmployeeDutyKey> unknown;
    for (auto it = input.sums.cbegin(); it != input.sums.cend(); ++it) {
        if (!knownDuties.contains(it.key().dutyId))
            unknown.append(it.key());
    }
    std::sort(unknown.begin(), unknown.end(), [](const EmployeeDutyKey& a, const EmployeeDutyKey& b) {
        return std::pair(a.employeeId, a.dutyId) < std::pair(b.employeeId, b.dutyId);
    });
    for (const EmployeeDutyKey& key : std::as_const(unknown))
        perEmployee[key.employeeId] = perEmployee.value(key.employeeId) + input.sums.value(key);

    for (const PayrollEmployee& employee : input.employees) {
        if (input.skipSalaried && employee.salary != 0)
            continue;
        const AttendanceTotals whole = PlannedTotals(perEmployee.value(employee.id));
        const std::optional<ComputedPay> wholePay =
            whole.daysWorked == 0 ? std::nullopt
                                  : std::optional(ComputePay(employee, whole, input.rules, table));

        HourSums through;          // the sums of the duty rows written so far
        PayHistoryRow paidBefore;  // their pay together
        bool first = true;
        for (const DutyEntry& duty : input.duties) {
            const auto found = input.sums.constFind(EmployeeDutyKey{employee.id, duty.id});
            if (found == input.sums.cend())
                continue;
            const AttendanceTotals totals = PlannedTotals(*found);
            if (totals.daysWorked == 0)
                continue;
            through = through + *found;
            const PayHistoryRow paidThrough = ComputePay(employee, PlannedTotals(through), input.rules, table).row;
            ComputedPay pay = ComputePay(employee, totals, input.rules, table);
            ShareOfMonth(pay.row, paidThrough, paidBefore, first, employee, wholePay ? wholePay->row : paidThrough);
            paidBefore = paidThrough;
            first = false;
            PaymentScheduleRow row = RowOf(employee, input.from, input.to, pay.row);
            row.dutyName = duty.name;
            row.dutyId = duty.id;
            row.pay->adjustmentLabel = duty.name;
            row.pay->adjustment = 0;
            row.id = out.perDuty.size() + 1;
            out.perDutyHours += pay.row.workHours;
            out.perDuty.append(row);
        }

        if (!wholePay)
            continue;
        const ComputedPay& pay = *wholePay;
        if (!pay.tax.Found())
            out.notices.append(NoTaxRowNotice(employee.name, pay.taxableAfterInsurance));
        PaymentScheduleRow row = RowOf(employee, input.from, input.to, pay.row);
        row.id = out.undivided.size() + 1;
        out.undividedHours += pay.row.workHours;
        out.undivided.append(row);
    }
    return out;
}

QString UnlistedShiftLine(const UnlistedShift& shift)
{
    static const QString weekdays[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                       QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                       QStringLiteral("日")};
    return QStringLiteral("%1 / %2 (%3)　　%4")
        .arg(shift.date.month(), 2, 10, QLatin1Char('0'))
        .arg(shift.date.day(), 2, 10, QLatin1Char('0'))
        .arg(weekdays[(shift.date.dayOfWeek() + 6) % 7], shift.name);
}

namespace {

Result<QList<DutyEntry>> ReadDuties(const QSqlDatabase& db)
{
    using R = Result<QList<DutyEntry>>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 担当ID, 担当 FROM 担当 ORDER BY 担当ID")))
        return R::Fail(StorageFailureText(q));
    QList<DutyEntry> duties;
    while (q.next())
        duties.append({q.value(0).toInt(), q.value(1).toString()});
    return R::Ok(std::move(duties));
}

Result<QList<UnlistedShift>> ReadUnlistedShifts(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    using R = Result<QList<UnlistedShift>>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT s.日付, s.氏名 FROM シフト表 s WHERE s.日付 >= ? AND s.日付 <= ? "
                                  "AND s.氏名ID IS NOT NULL AND s.氏名ID <> 0 AND NOT EXISTS "
                                  "(SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = s.氏名ID) ORDER BY s.日付, s.ID")))
        return R::Fail(StorageFailureText(q));
    q.addBindValue(ToStoredDate(from));
    q.addBindValue(ToStoredDate(to));
    if (!q.exec())
        return R::Fail(StorageFailureText(q));
    QList<UnlistedShift> rows;
    while (q.next())
        rows.append({FromStoredDate(q.value(0).toString()), q.value(1).toString()});
    return R::Ok(std::move(rows));
}

// Whether a shift dated from `from` on is stored without a duty.
Result<bool> HasBlankDutyFrom(const QSqlDatabase& db, const QDate& from)
{
    using R = Result<bool>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, QStringLiteral("SELECT 1 FROM シフト表 WHERE 担当ID IS NULL AND 日付 >= ? LIMIT 1"),
                                           {ToStoredDate(from)});
        !ran)
        return R::FailFrom(ran);
    const bool found = q.next();
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(found);
}

}  // namespace

Result<PayScheduleRun> PricePaySchedule(const QSqlDatabase& db, const PayScheduleRequest& request,
                                        const MonthlyTaxTable& table)
{
    using R = Result<PayScheduleRun>;
    if (!request.from.isValid() || !request.to.isValid() || request.from > request.to)
        return R::Fail(QStringLiteral("期間に誤りがあります。"));

    PlannedScheduleInput input;
    input.from = request.from;
    input.to = request.to;
    input.skipSalaried = request.skipSalaried;
    input.rules = request.rules;
    if (const DbResult r = ReadLedgerPayrollEmployees(db, input.employees); !r)
        return R::FailFrom(r);
    auto duties = ReadDuties(db);
    if (!duties)
        return R::FailFrom(duties);
    input.duties = std::move(*duties);
    // A shift without a duty is summed as the default duty: the same figures
    // whether or not the rebuild may store that normalisation.
    auto grouped = SumShiftHoursGrouped(db, request.from, request.to);
    if (!grouped)
        return R::FailFrom(grouped);
    input.sums = std::move(grouped->sums);
    // The shifts of people gone from the ledger are listed one by one only
    // when the sums found some: most periods have none.
    QList<UnlistedShift> unlisted;
    if (grouped->someUnlisted) {
        auto found = ReadUnlistedShifts(db, request.from, request.to);
        if (!found)
            return R::FailFrom(found);
        unlisted = std::move(*found);
    }

    PayScheduleRun run;
    run.schedule = ComputePlannedSchedule(input, table);
    run.unlisted = std::move(unlisted);
    if (!request.mayWrite)
        return R::Ok(std::move(run));

    for (const PaymentScheduleRow& row : std::as_const(run.schedule.undivided)) {
        if (!FitsStoredMoney(*row.pay))
            return R::Fail(QStringLiteral("%1さんの金額が大きすぎて保存できません。従業員情報の金額を確認してください。")
                               .arg(row.name.value_or(QString())));
    }
    return R::Ok(std::move(run));
}

DbResult StorePaySchedule(const QSqlDatabase& db, const QDate& from, PayScheduleRun& run)
{
    using R = DbResult;
    // The summary rebuilds on every opening and every refresh: when no shift
    // lacks its duty and the scratch table already holds these rows, the
    // file is only read and no write lock is taken.
    const auto blankDuties = HasBlankDutyFrom(db, from);
    if (!blankDuties)
        return R::FailFrom(blankDuties);
    if (!*blankDuties) {
        const auto same = HoldsExactly(db, run.schedule.undivided);
        if (!same)
            return R::FailFrom(same);
        if (*same) {
            run.written = true;
            return R::Ok();
        }
    }

    WriteTransaction tx(db);
    if (!tx.Started())
        return R::Fail(tx.Error());
    if (const DbResult r = Exec(db, QStringLiteral("UPDATE シフト表 SET 担当ID = 0 WHERE 担当ID IS NULL AND 日付 >= ?"),
                                {ToStoredDate(from)});
        !r)
        return r;
    if (const DbResult r = ClearPaymentSchedule(db); !r)
        return r;
    if (const DbResult r = WriteClearedPaymentSchedule(db, run.schedule.undivided); !r)
        return r;
    if (const DbResult r = tx.Commit(); !r)
        return r;
    run.written = true;
    return R::Ok();
}

Result<PayScheduleRun> BuildPaySchedule(const QSqlDatabase& db, const PayScheduleRequest& request,
                                        const MonthlyTaxTable& table)
{
    using R = Result<PayScheduleRun>;
    auto run = PricePaySchedule(db, request, table);
    if (!run || !request.mayWrite)
        return run;
    if (const DbResult stored = StorePaySchedule(db, request.from, *run); !stored)
        return R::FailFrom(stored);
    return run;
}

}  // namespace divez
