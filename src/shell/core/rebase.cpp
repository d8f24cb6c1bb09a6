/*
 * Rewrites stored start times and their dates for a new hour at which the business day begins. A
 * start before that hour belongs to the day before and carries a marker; RebaseRow works this out
 * for one row without touching the database. RebaseStoredTimes runs the stages of Stages() in
 * order, and RunStage reads a stage's rows, passes them through RebaseRow and writes back those
 * that changed. Each stage has its own transaction, so a failure in one does not stop the others.
 */
#include "shell/core/rebase.h"

#include "data/database.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "shell/core/axis_choice.h"
#include "shell/core/workplace_messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace divez {

QString RebaseQuestion(const QString& axisChoiceText)
{
    if (IsWideAxisChoice(axisChoiceText))
        return kMsgRebaseToDefault;
    return QStringLiteral("すべてのシフトを基準時刻 ") + axisChoiceText +
           QStringLiteral(" に更新します。よろしいですか？");
}

// First undoes the old marking to get the calendar date, then marks again for baseHour. With
// baseHour 5, an unmarked 02:00 on 10 December becomes a marked 02:00 on 9 December under
// DateMove::Linear; with baseHour 0 that marked row turns back into 02:00 on the 10th.
RebasedRow RebaseRow(const QString& start, const QDate& date, int baseHour, DateMove move)
{
    RebasedRow row{start, date, false};
    // A start that cannot be read, or an invalid date where the date may have to move, leaves the
    // row as it was.
    const StoredTime time = ReadStoredStart(start);
    if (!time.valid || (move != DateMove::None && !date.isValid()))
        return row;

    QString text = WithoutMarker(start);
    QDate day = date;
    if (time.afterMidnight && move != DateMove::None) {
        // The weekday rows use the 1st to the 7th of a month: the 7th plus one is the 8th, which
        // wraps to the 1st.
        day = day.addDays(1);
        if (move == DateMove::WeekdayCyclic && day.day() > 7)
            day = day.addDays(-7);  // after Sunday comes Monday
    }
    if (time.hour < baseHour) {
        text = QString(kAfterMidnightMarker) + text;
        if (move != DateMove::None) {
            // The 1st minus one is the last day of the month before, 28 or later and so above 10;
            // seven days on is the 7th.
            day = day.addDays(-1);
            if (move == DateMove::WeekdayCyclic && day.day() > 10)
                day = day.addDays(7);  // before Monday comes Sunday
        }
    }
    row.start = text;
    row.date = day;
    row.changed = text != start || day != date;
    return row;
}

namespace {

// Table and column names are joined into the SQL because names cannot be bound; the dates in
// `bound` follow the order of the question marks in `where`.
struct StageSpec {
    RebaseStage stage;
    QString table;
    QString startColumn;
    QString where;  // with bound date texts
    QVariantList bound;
    QString order;
    DateMove move;
    bool skipEmptyStart;
};

struct StageRow {
    qlonglong id;
    QString start;
    QString dateText;
};

QList<StageSpec> Stages()
{
    const QString shifts = QStringLiteral("シフト表");
    const QString start = QStringLiteral("出勤時刻");
    const QString shiftOrder = QStringLiteral(" ORDER BY 出勤時刻, 退勤時刻, 氏名ID ASC");
    const QString bookOrder = QStringLiteral(" ORDER BY 開始時刻, ID ASC");
    const QVariant firstDated = ToStoredDate(FirstBusinessDate());
    return {
        {RebaseStage::BasicShifts, shifts, start, QStringLiteral(" WHERE 日付 = ?"),
         {ToStoredDate(BasicShiftKeyDate())}, shiftOrder, DateMove::None, false},
        {RebaseStage::Attendance, QStringLiteral("出勤簿"), start, QString(), {},
         QStringLiteral(" ORDER BY ID ASC"), DateMove::Linear, false},
        {RebaseStage::WeekdayTemplates, shifts, start, QStringLiteral(" WHERE 日付 >= ? AND 日付 <= ?"),
         {ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))}, shiftOrder,
         DateMove::WeekdayCyclic, false},
        {RebaseStage::DatedShifts, shifts, start, QStringLiteral(" WHERE 日付 >= ?"), {firstDated},
         shiftOrder, DateMove::Linear, false},
        {RebaseStage::ScheduleBook, QStringLiteral("予定表"), QStringLiteral("開始時刻"),
         QStringLiteral(" WHERE 日付 >= ?"), {firstDated}, bookOrder, DateMove::Linear, true},
        {RebaseStage::Reservations, QStringLiteral("予約表"), QStringLiteral("開始時刻"),
         QStringLiteral(" WHERE 日付 >= ?"), {firstDated}, bookOrder, DateMove::Linear, true},
    };
}

DbResult RunStage(const QSqlDatabase& db, const StageSpec& spec, int baseHour,
                  const RebaseProgress& progress, int* changed)
{
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return DbResult::Fail(transaction.Error());

    // Rows are read before any is written, so a row whose date moves into
    // another stage's range is never visited twice.
    std::vector<StageRow> rows;
    {
        QSqlQuery select(db);
        select.setForwardOnly(true);
        if (!select.prepare(QStringLiteral("SELECT ID, \"") + spec.startColumn +
                            QStringLiteral("\", 日付 FROM \"") + spec.table +
                            QLatin1Char('"') + spec.where + spec.order))
            return DbResult::Fail(select.lastError().text());
        for (const QVariant& v : spec.bound)
            select.addBindValue(v);
        if (!select.exec())
            return DbResult::Fail(select.lastError().text());
        while (select.next())
            rows.push_back({select.value(0).toLongLong(), select.value(1).toString(),
                            select.value(2).toString()});
    }

    QSqlQuery updateStart(db);
    QSqlQuery updateBoth(db);
    if (!updateStart.prepare(QStringLiteral("UPDATE \"") + spec.table + QStringLiteral("\" SET \"") +
                             spec.startColumn + QStringLiteral("\" = ? WHERE ID = ?")) ||
        !updateBoth.prepare(QStringLiteral("UPDATE \"") + spec.table + QStringLiteral("\" SET \"") +
                            spec.startColumn + QStringLiteral("\" = ?, 日付 = ? WHERE ID = ?")))
        return DbResult::Fail(updateStart.lastError().text() + updateBoth.lastError().text());

    const bool reports = spec.stage != RebaseStage::BasicShifts && progress;
    // One more than the rows, so the last row does not yet fill the bar: three rows report 0 to 3
    // of 4.
    const int maximum = int(rows.size()) + 1;
    if (reports)
        progress(spec.stage, 0, maximum);
    int position = 0;
    int stageChanged = 0;
    for (const StageRow& row : rows) {
        ++position;
        if (reports)
            progress(spec.stage, position, maximum);
        if (spec.skipEmptyStart && row.start.isEmpty())
            continue;
        const QDate date = FromStoredDate(row.dateText);
        const RebasedRow rebased = RebaseRow(row.start, date, baseHour, spec.move);
        if (!rebased.changed)
            continue;
        // The date is written only when it moved, so otherwise its stored text stays untouched.
        // The values must be bound in placeholder order: start, date if any, ID.
        QSqlQuery& update = rebased.date != date ? updateBoth : updateStart;
        update.addBindValue(rebased.start);
        if (rebased.date != date)
            update.addBindValue(ToStoredDate(rebased.date));
        update.addBindValue(row.id);
        if (!update.exec())
            return DbResult::Fail(update.lastError().text());
        ++stageChanged;
    }
    // The count is added only after the commit, so a failed stage adds nothing to rowsChanged.
    if (const DbResult r = transaction.Commit(); !r)
        return r;
    if (reports && spec.stage == RebaseStage::Attendance)
        progress(spec.stage, 0, maximum);
    *changed += stageChanged;
    return DbResult::Ok();
}

}  // namespace

// A failed stage is noted and the next one still runs; failedStages and errors grow together, so
// equal positions belong to the same stage.
RebaseResult RebaseStoredTimes(const QSqlDatabase& db, int baseHour, const RebaseProgress& progress)
{
    RebaseResult result;
    for (const StageSpec& spec : Stages()) {
        const DbResult r = RunStage(db, spec, baseHour, progress, &result.rowsChanged);
        if (!r) {
            result.failedStages << spec.stage;
            result.errors << r.error;
        }
    }
    return result;
}

}  // namespace divez
