#include "workplace/rebase.h"

#include "data/database.h"
#include "data/program_log.h"
#include "data/workplace_kind.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "workplace/axis_choice.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"
#include "workplace/workplace_messages.h"
#include "data/storage_failure.h"

#include <QByteArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace divez {

QString RebaseQuestion(const QString& axisChoiceText)
{
    if (IsWideAxisChoice(axisChoiceText))
        return kMsgRebaseToDefault;
    return QStringLiteral("すべてのシフトを基準時刻 ") + axisChoiceText +
           QStringLiteral(" に更新します。よろしいですか？");
}

QString RebaseQuestionForRecordedHour(int recordedHour, const QString& axisChoiceText)
{
    return QStringLiteral("このワークプレースのシフトは基準時刻 %1時 に合わせて記録されていますが、"
                          "このパソコンの設定は %2 です。\n")
               .arg(recordedHour)
               .arg(IsWideAxisChoice(axisChoiceText) ? QStringLiteral("既定値") : axisChoiceText) +
           RebaseQuestion(axisChoiceText);
}

RebasedRow RebaseRow(const QString& start, const QDate& date, int baseHour, DateMove move)
{
    RebasedRow row{start, date, false};
    const StoredTime time = ReadStoredStart(start);
    if (!time.valid || (move != DateMove::None && !date.isValid()))
        return row;

    QString text = WithoutMarker(start);
    QDate day = date;
    if (time.afterMidnight && move != DateMove::None) {
        day = day.addDays(1);
        if (move == DateMove::WeekdayCyclic && day.day() > 7)
            day = day.addDays(-7);  // after Sunday comes Monday
    }
    if (time.hour < baseHour) {
        text = QString(kAfterMidnightMarker) + text;
        if (move != DateMove::None) {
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

struct StagePlan {
    RebaseStage stage;
    QString table;
    QString startColumn;
    QString where;  // with bound date texts
    QStringList bound;
    QString order;  // a file's order; a server's rows come by ID
    DateMove move;
    bool skipEmptyStart;
    // A file reads the stage's rows straight from its table, not through the
    // date index (nearly every row matches).
    bool notIndexed = false;
};

// One row as read. The texts stay UTF-8 until the row rule needs them;
// stored times and dates are short enough to live inside the strings.
struct StageRow {
    qint64 id;
    std::string start;
    std::string dateText;
};

// A changed row as it is written back.
struct ChangedRow {
    qint64 id;
    QByteArray start;
    QByteArray dateText;  // null: the date stays
};

QList<StagePlan> Stages()
{
    const QString shifts = QStringLiteral("シフト表");
    const QString start = QStringLiteral("出勤時刻");
    const QString shiftOrder = QStringLiteral(" ORDER BY 出勤時刻, 退勤時刻, 氏名ID ASC");
    const QString bookOrder = QStringLiteral(" ORDER BY 開始時刻, ID ASC");
    const QString firstDated = ToStoredDate(FirstBusinessDate());
    return {
        {RebaseStage::BasicShifts, shifts, start, QStringLiteral(" WHERE 日付 = ?"),
         {ToStoredDate(BasicShiftKeyDate())}, shiftOrder, DateMove::None, false},
        {RebaseStage::Attendance, QStringLiteral("出勤簿"), start, QString(), {},
         QStringLiteral(" ORDER BY ID ASC"), DateMove::Linear, false},
        {RebaseStage::WeekdayTemplates, shifts, start, QStringLiteral(" WHERE 日付 >= ? AND 日付 <= ?"),
         {ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))}, shiftOrder,
         DateMove::WeekdayCyclic, false},
        {RebaseStage::DatedShifts, shifts, start, QStringLiteral(" WHERE 日付 >= ?"),
         {firstDated}, QStringLiteral(" ORDER BY ID"), DateMove::Linear, false, true},
        // The weekly rows (2000/01/01-07) keep their dates and start times.
        {RebaseStage::ScheduleBook, QStringLiteral("予定表"), QStringLiteral("開始時刻"),
         QStringLiteral(" WHERE 日付 >= ?"), {firstDated}, bookOrder, DateMove::Linear, true},
        {RebaseStage::Reservations, QStringLiteral("予約表"), QStringLiteral("開始時刻"),
         QStringLiteral(" WHERE 日付 >= ?"), {firstDated}, bookOrder, DateMove::Linear, true},
    };
}

QString NativeError(sqlite3* handle)
{
    return StorageFailureText(handle);
}

// A prepared statement that is finalized however the stage ends.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    bool Prepare(sqlite3* handle, const QString& sql)
    {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        return sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt_, nullptr) ==
               SQLITE_OK;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool IsDigits(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

int Number(const std::string& text, size_t from, size_t count)
{
    int n = 0;
    for (size_t i = from; i < from + count; ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

// FromStoredDate without its format parser for the usual 'yyyy-MM-dd' text.
QDate ReadStoredDate(const std::string& text)
{
    if (text.size() >= 10 && IsDigits(text, 0, 4) && text[4] == '-' && IsDigits(text, 5, 2) &&
        text[7] == '-' && IsDigits(text, 8, 2)) {
        const QDate date(Number(text, 0, 4), Number(text, 5, 2), Number(text, 8, 2));
        if (date.isValid())
            return date;
    }
    return FromStoredDate(ToQString(text));
}

// ToStoredDate without its formatter for four-digit years.
QByteArray WriteStoredDate(const QDate& date)
{
    if (date.isValid() && date.year() >= 1000 && date.year() <= 9999) {
        char text[11];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
        return QByteArray(text, 10);
    }
    return ToStoredDate(date).toUtf8();
}

// Whether the row rule can change some row with this start. The answer does
// not depend on the date for the marker-only and linear moves: the new text
// depends on the start alone and the date moves by the same number of days
// whatever it is (a date that cannot move leaves the row as it is anyway).
// The cyclic move wraps by date, so it always asks the row rule.
class StartFilter {
public:
    StartFilter(int baseHour, DateMove move) : baseHour_(baseHour), move_(move) {}

    bool MayChange(const std::string& start)
    {
        if (move_ == DateMove::WeekdayCyclic)
            return true;
        const auto found = known_.find(start);
        if (found != known_.end())
            return found->second;
        const QDate probe(2020, 6, 15);
        const bool may = RebaseRow(ToQString(start), probe, baseHour_, move_).changed;
        known_.emplace(start, may);
        return may;
    }

private:
    int baseHour_;
    DateMove move_;
    std::unordered_map<std::string, bool> known_;
};

// How a stage ended inside the one transaction of the rewrite.
enum class StageEnd {
    Applied,
    PassedOver,  // its query could not be opened (a table missing): nothing was written
    Failed,      // a row could not be read or written: the whole rewrite is undone
};

struct StageOutcome {
    StageEnd end = StageEnd::Applied;
    QString error;
};

// Where a stage reads its rows and writes its changes: a workplace file
// through SQLite's own handle (the rewrite of a large file is all in these
// two loops), a server through its Qt connection.
class StageStore {
public:
    virtual ~StageStore() = default;
    // Every row of the stage, before any is written. PassedOver when its
    // query cannot be opened (a table missing), Failed when a row cannot be
    // read.
    virtual StageOutcome Read(const StagePlan& plan, std::vector<StageRow>* rows) = 0;
    // Writes the changed rows back, each by its ID. A row whose date stays
    // has only its start written, so its date text and the date indexes are
    // left exactly as they were.
    virtual DbResult Write(const StagePlan& plan, const std::vector<ChangedRow>& rows) = 0;
};

class FileStageStore final : public StageStore {
public:
    explicit FileStageStore(sqlite3* handle) : handle_(handle) {}

    StageOutcome Read(const StagePlan& plan, std::vector<StageRow>* rows) override
    {
        Statement select;
        if (!select.Prepare(handle_, QStringLiteral("SELECT ID, \"") + plan.startColumn +
                                         QStringLiteral("\", 日付 FROM \"") + plan.table +
                                         QLatin1Char('"') +
                                         (plan.notIndexed ? QStringLiteral(" NOT INDEXED") : QString()) +
                                         plan.where + plan.order))
            return {StageEnd::PassedOver, NativeError(handle_)};
        std::vector<QByteArray> bound;
        for (const QString& v : plan.bound)
            bound.push_back(v.toUtf8());
        for (size_t i = 0; i < bound.size(); ++i)
            sqlite3_bind_text(select.get(), int(i + 1), bound[i].constData(), int(bound[i].size()),
                              SQLITE_STATIC);
        int step;
        while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
            rows->push_back({sqlite3_column_int64(select.get(), 0), ColumnText(select.get(), 1),
                             ColumnText(select.get(), 2)});
        }
        if (step != SQLITE_DONE)
            return {StageEnd::Failed, NativeError(handle_)};
        return {};
    }

    DbResult Write(const StagePlan& plan, const std::vector<ChangedRow>& rows) override
    {
        if (rows.empty())
            return DbResult::Ok();
        const QString update = QStringLiteral("UPDATE \"") + plan.table + QStringLiteral("\" SET \"") +
                               plan.startColumn + QStringLiteral("\" = ?");
        Statement startOnly;
        Statement both;
        if (!startOnly.Prepare(handle_, update + QStringLiteral(" WHERE ID = ?")) ||
            !both.Prepare(handle_, update + QStringLiteral(", 日付 = ? WHERE ID = ?")))
            return DbResult::Fail(NativeError(handle_));
        for (const ChangedRow& row : rows) {
            sqlite3_stmt* stmt = row.dateText.isNull() ? startOnly.get() : both.get();
            int column = 1;
            sqlite3_bind_text(stmt, column++, row.start.constData(), int(row.start.size()), SQLITE_STATIC);
            if (!row.dateText.isNull())
                sqlite3_bind_text(stmt, column++, row.dateText.constData(), int(row.dateText.size()),
                                  SQLITE_STATIC);
            sqlite3_bind_int64(stmt, column, row.id);
            const int step = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            if (step != SQLITE_DONE)
                return DbResult::Fail(NativeError(handle_));
        }
        return DbResult::Ok();
    }

private:
    sqlite3* handle_;
};

class ServerStageStore final : public StageStore {
public:
    explicit ServerStageStore(const QSqlDatabase& db) : db_(db) {}

    StageOutcome Read(const StagePlan& plan, std::vector<StageRow>* rows) override
    {
        // The table is known to the catalogue before it is read: a failed
        // statement would abort the server's transaction, and with it the
        // stages already applied.
        if (!HasTable(db_, plan.table))
            return {StageEnd::PassedOver, QStringLiteral("テーブルがありません: ") + plan.table};
        QSqlQuery& q = statements_.emplace_back(db_);
        q.setForwardOnly(true);
        const QString id = QuotedName(db_, QStringLiteral("ID"));
        if (!q.prepare(QStringLiteral("SELECT ") + id + QStringLiteral(", ") +
                       QuotedName(db_, plan.startColumn) + QStringLiteral(", ") +
                       QuotedName(db_, QStringLiteral("日付")) + QStringLiteral(" FROM ") +
                       QuotedName(db_, plan.table) + plan.where + QStringLiteral(" ORDER BY ") + id))
            return {StageEnd::Failed, StorageFailureText(q)};
        for (const QString& v : plan.bound)
            q.addBindValue(v);
        if (!q.exec())
            return {StageEnd::Failed, StorageFailureText(q)};
        while (q.next()) {
            rows->push_back({q.value(0).toLongLong(), q.value(1).toString().toStdString(),
                             StoredDateText(q.value(2))});
        }
        if (q.lastError().isValid())
            return {StageEnd::Failed, StorageFailureText(q)};
        return {};
    }

    DbResult Write(const StagePlan& plan, const std::vector<ChangedRow>& rows) override
    {
        if (rows.empty())
            return DbResult::Ok();
        const QString update = QStringLiteral("UPDATE ") + QuotedName(db_, plan.table) +
                               QStringLiteral(" SET ") + QuotedName(db_, plan.startColumn) +
                               QStringLiteral(" = ?");
        const QString byId = QStringLiteral(" WHERE ") + QuotedName(db_, QStringLiteral("ID")) +
                             QStringLiteral(" = ?");
        // Kept until the store goes, after the transaction has ended: a
        // statement freed inside a transaction the server has aborted only
        // draws a complaint from it.
        QSqlQuery& startOnly = statements_.emplace_back(db_);
        QSqlQuery& both = statements_.emplace_back(db_);
        if (!startOnly.prepare(update + byId))
            return DbResult::Fail(StorageFailureText(startOnly));
        if (!both.prepare(update + QStringLiteral(", ") + QuotedName(db_, QStringLiteral("日付")) +
                          QStringLiteral(" = ?") + byId))
            return DbResult::Fail(StorageFailureText(both));
        for (const ChangedRow& row : rows) {
            QSqlQuery& q = row.dateText.isNull() ? startOnly : both;
            q.addBindValue(QString::fromUtf8(row.start));
            if (!row.dateText.isNull())
                q.addBindValue(QString::fromUtf8(row.dateText));
            q.addBindValue(row.id);
            if (!q.exec())
                return DbResult::Fail(StorageFailureText(q));
        }
        return DbResult::Ok();
    }

private:
    // A date column of the server may be of the date type; its text is the
    // file's 'yyyy-MM-dd' either way.
    static std::string StoredDateText(const QVariant& value)
    {
        if (value.typeId() == QMetaType::QDate)
            return ToStoredDate(value.toDate()).toStdString();
        return value.toString().toStdString();
    }

    QSqlDatabase db_;
    std::list<QSqlQuery> statements_;
};

StageOutcome RunStage(StageStore& store, const StagePlan& plan, int baseHour,
                      const RebaseProgress& progress, int* changed)
{
    // Rows are read before any is written, so a row whose date moves into
    // another stage's range is never visited twice.
    std::vector<StageRow> rows;
    if (StageOutcome read = store.Read(plan, &rows); read.end != StageEnd::Applied)
        return read;

    const bool reports = plan.stage != RebaseStage::BasicShifts && progress;
    const int maximum = int(rows.size()) + 1;
    if (reports)
        progress(plan.stage, 0, maximum);
    StartFilter filter(baseHour, plan.move);
    std::vector<ChangedRow> changes;
    int position = 0;
    for (const StageRow& row : rows) {
        ++position;
        if (reports)
            progress(plan.stage, position, maximum);
        if (plan.skipEmptyStart && row.start.empty())
            continue;
        if (!filter.MayChange(row.start))
            continue;
        const QDate date = ReadStoredDate(row.dateText);
        const RebasedRow rebased = RebaseRow(ToQString(row.start), date, baseHour, plan.move);
        if (!rebased.changed)
            continue;
        changes.push_back({row.id, rebased.start.toUtf8(),
                           rebased.date != date ? WriteStoredDate(rebased.date) : QByteArray()});
    }
    if (const DbResult r = store.Write(plan, changes); !r)
        return {StageEnd::Failed, r.error};
    if (reports && plan.stage == RebaseStage::Attendance)
        progress(plan.stage, 0, maximum);
    *changed += int(changes.size());
    return {};
}

// Records the hour the times now follow, inside the rewrite's transaction.
DbResult RecordBaseHour(const QSqlDatabase& db, int baseHour)
{
    const QString table = QuotedName(db, kFileFactsTable);
    DbResult r = DbResult::Ok();
    // The server takes no table definition as a prepared statement: it runs
    // as it stands (every name in it is this program's own).
    if (!HasTable(db, kFileFactsTable)) {
        const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table +
                               QStringLiteral(" (項目 TEXT PRIMARY KEY, 値 TEXT)");
        r = OnServer(db) ? ExecScript(db, create) : Exec(db, create);
    }
    if (!r)
        return r;
    const QVariantList values{kFileFactBaseHour, QString::number(baseHour)};
    if (OnServer(db))
        return Exec(db, QStringLiteral("INSERT INTO ") + table +
                            QStringLiteral(" (項目, 値) VALUES (?, ?) "
                                           "ON CONFLICT (項目) DO UPDATE SET 値 = EXCLUDED.値"),
                    values);
    return Exec(db, QStringLiteral("INSERT OR REPLACE INTO ") + table +
                        QStringLiteral(" (項目, 値) VALUES (?, ?)"),
                values);
}

QString StageName(RebaseStage stage)
{
    switch (stage) {
    case RebaseStage::BasicShifts: return QStringLiteral("基本シフト");
    case RebaseStage::Attendance: return QStringLiteral("出勤簿");
    case RebaseStage::WeekdayTemplates: return QStringLiteral("曜日別シフト");
    case RebaseStage::DatedShifts: return QStringLiteral("シフト表");
    case RebaseStage::ScheduleBook: return QStringLiteral("予定表");
    case RebaseStage::Reservations: return QStringLiteral("予約表");
    }
    return QString();
}

}  // namespace

RebaseResult RebaseStoredTimes(const QSqlDatabase& db, int baseHour, const RebaseProgress& progress)
{
    RebaseResult result;
    const QList<StagePlan> plans = Stages();
    const auto undone = [&result, &plans](const QString& why) {
        result.rowsChanged = 0;
        result.failedStages.clear();
        for (const StagePlan& plan : plans)
            result.failedStages << plan.stage;
        result.errors << why;
        return result;
    };
    std::unique_ptr<StageStore> store;
    if (OnServer(db)) {
        if (db.isOpen())
            store = std::make_unique<ServerStageStore>(db);
    } else if (sqlite3* handle = NativeHandle(db)) {
        store = std::make_unique<FileStageStore>(handle);
    }
    if (!store)
        return undone(QStringLiteral("データベースが開かれていません。"));
    // One transaction for everything: the stages, then the record of the
    // hour. Until the commit the file holds the old times and the old record;
    // an early return rolls all of it back.
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return undone(transaction.Error());
    for (const StagePlan& plan : plans) {
        const StageOutcome stage = RunStage(*store, plan, baseHour, progress, &result.rowsChanged);
        if (stage.end == StageEnd::Failed)
            return undone(StageName(plan.stage) + QStringLiteral(": ") + stage.error);
        if (stage.end == StageEnd::PassedOver) {
            result.failedStages << plan.stage;
            result.errors << StageName(plan.stage) + QStringLiteral(": ") + stage.error;
        }
    }
    if (const DbResult r = RecordBaseHour(db, baseHour); !r)
        return undone(r.error);
    if (const DbResult r = transaction.Commit(); !r)
        return undone(r.error);
    result.committed = true;
    return result;
}

std::optional<bool> RebaseWouldChangeRows(const QSqlDatabase& db, int baseHour)
{
    // The start columns the stages rewrite; the schedule book's weekly rows
    // (before 2000/01/08) are never touched.
    const QString firstDated = ToStoredDate(QDate(2000, 1, 8));
    const struct {
        const char16_t* table;
        const char16_t* column;
        bool datedOnly;
    } starts[] = {
        {u"シフト表", u"出勤時刻", false},
        {u"出勤簿", u"出勤時刻", false},
        {u"予定表", u"開始時刻", true},
        {u"予約表", u"開始時刻", true},
    };
    for (const auto& s : starts) {
        const QString table = QString::fromUtf16(s.table);
        if (!HasTable(db, table))
            continue;
        const QString column = QuotedName(db, QString::fromUtf16(s.column));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM ") + QuotedName(db, table) +
                  (s.datedOnly ? QStringLiteral(" WHERE ") + QuotedName(db, QStringLiteral("日付")) +
                                     QStringLiteral(" >= ?")
                               : QString()));
        if (s.datedOnly)
            q.addBindValue(firstDated);
        if (!q.exec()) {
            LogFailure(QStringLiteral("シフトの時刻の確認"), q.lastError().text());
            return std::nullopt;
        }
        while (q.next()) {
            if (RebaseRow(q.value(0).toString(), QDate(2001, 1, 10), baseHour, DateMove::None).changed)
                return true;
        }
    }
    return false;
}

RecordedBaseHour ReadRecordedBaseHour(const QSqlDatabase& db)
{
    RecordedBaseHour recorded;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (OnServer(db)) {
        if (!HasTable(db, kFileFactsTable))
            return recorded;  // nothing recorded yet
    } else {
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(kFileFactsTable);
        if (!q.exec()) {
            recorded.error = StorageFailureText(q);
            return recorded;
        }
        if (!q.next())
            return recorded;  // an older file
        q.finish();
    }
    q.prepare(QStringLiteral("SELECT 値 FROM ") + QuotedName(db, kFileFactsTable) +
              QStringLiteral(" WHERE 項目 = ?"));
    q.addBindValue(kFileFactBaseHour);
    if (!q.exec()) {
        recorded.error = StorageFailureText(q);
        return recorded;
    }
    if (q.next()) {
        bool number = false;
        const int hour = q.value(0).toString().trimmed().toInt(&number);
        if (number && hour >= 0 && hour <= 12)
            recorded.hour = hour;
    }
    return recorded;
}

BaseHourFollowUp CompareWithFile(const RecordedBaseHour& recorded, int settingHour,
                                 const QString& settingChoice)
{
    BaseHourFollowUp followUp;
    followUp.fileHour = recorded.hour.value_or(settingHour);
    followUp.axisChoice = settingChoice;
    if (!recorded.ok() || !recorded.hour || *recorded.hour == settingHour)
        return followUp;
    followUp.differs = true;
    const std::optional<int> choiceHour = BaseHourOfChoice(settingChoice);
    if (!choiceHour || *choiceHour != followUp.fileHour)
        followUp.axisChoice =
            followUp.fileHour == 0 ? kWideAxisChoice : AxisChoiceForBaseHour(followUp.fileHour);
    return followUp;
}

bool SaveFollowedBaseHour(SettingsStore& store, const BaseHourFollowUp& followUp)
{
    bool saved = SaveBaseTime(store, followUp.axisChoice, followUp.fileHour);
    if (!AllowsMidnightDateDisplay(followUp.axisChoice))
        saved = SaveMidnightDateDisplay(store, false) && saved;
    return saved;
}

QString BaseHourFollowedMessage(const BaseHourFollowUp& followUp)
{
    return QStringLiteral("このファイルのシフトと出勤簿の時刻は基準時刻 ") + followUp.axisChoice +
           QStringLiteral(" で記録されています。\n基準時刻の設定をファイルに合わせて ") +
           followUp.axisChoice + QStringLiteral(" に変更しました。");
}

}  // namespace divez
