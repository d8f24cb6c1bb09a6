#include "core/transfer/import_runs.h"

#include "data/database.h"
#include "data/stored_date.h"
#include "workplace/rebase.h"
#include "core/transfer/table_text.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {

QString RecordCountQuestion(int records)
{
    return u"データ件数は、"_s + QString::number(records) + u"件です。インポートを開始しますか。"_s;
}

QString ShiftDateClashQuestion(const QDate& date)
{
    return u"既にシフト表に"_s + ToShownDate(date) + u"日付のデータがあります。インポートを続けますか？"_s;
}

QString AttendanceDateClashQuestion(const QDate& date)
{
    return u"既に出勤簿に"_s + ToShownDate(date) + u"日付のデータがあります。インポートを続けますか？"_s;
}

QString ImportOutcome::FailureText() const
{
    if (status == ImportStatus::Cancelled)
        return kMsgImportCancelled;
    // The workplace file could not take the rows (disk full, moved,
    // read-only, busy, a table missing): no line of the user's file is at
    // fault and nothing was imported to check.
    const StorageCause cause = StorageCauseIn(error);
    if (NeedsItsOwnRemedy(cause) || cause == StorageCause::Busy)
        return u"インポートできませんでした。\n\n"_s + error + u"\nインポートは取り消され、データは変更されていません。"_s;
    QString text = kMsgImportFailed;
    if (failedLine > 0)
        text += u"\n\n"_s + QString::number(failedLine) + u" 行目：";
    else
        text += u"\n\n"_s;
    text += error;
    text += u"\nインポートは取り消され、データは変更されていません。"_s;
    return text;
}

namespace {

// What every import holds once its start checks have passed.
struct StartedImport {
    ColumnMapping mapping;
    TableText table;
    std::vector<QStringList> lines;  // the records split into fields
};

ImportOutcome Failure(const QString& error, int line = 0)
{
    ImportOutcome o;
    o.status = ImportStatus::Failed;
    o.error = error;
    o.failedLine = line;
    return o;
}

ImportOutcome Stopped()
{
    return ImportOutcome{};
}

bool Ask(const ImportPrompts& p, const QString& question)
{
    return p.ask ? p.ask(question) : true;
}

void Inform(const ImportPrompts& p, const QString& message)
{
    if (p.inform)
        p.inform(message);
}

// File line of record i (0-based): the heading is line 1.
int LineOf(size_t record)
{
    return static_cast<int>(record) + 2;
}

// The common start: the mapping, the file, the record count and its
// question, then every record split into fields. Ends with an outcome when
// the run stops here.
std::optional<ImportOutcome> StartTableImport(MappingKind kind, const QString& path, const ImportPrompts& prompts,
                                              StartedImport& started)
{
    if (!MappingFileExists(kind)) {
        ImportOutcome o;
        o.status = ImportStatus::MappingMissing;
        return o;
    }
    Result<ColumnMapping> mapping = LoadColumnMapping(kind);
    if (!mapping)
        return Failure(mapping.error);
    started.mapping = std::move(*mapping);
    Result<TableText> table = ReadTableTextFile(path);
    if (!table)
        return Failure(table.error);
    started.table = std::move(*table);
    const int records = static_cast<int>(started.table.records.size());
    if (records <= 0) {
        // A heading of the mapping's columns alone holds no data; one line
        // without tabs, or longer than any heading, is a file without line
        // breaks: not a table file at all, which "0 records" would hide.
        const QString& heading = started.table.heading;
        const bool notTable = !heading.isEmpty() &&
                              (!heading.contains(u'\t') || heading.size() > kLongestHeading);
        Inform(prompts, notTable ? kMsgNoRecords + u'\n' + kMsgNoLineBreaks : kMsgNoRecords);
        return Stopped();
    }
    if (!Ask(prompts, RecordCountQuestion(records)))
        return Stopped();
    started.lines.reserve(started.table.records.size());
    for (qsizetype i = 0; i < started.table.records.size(); ++i) {
        Result<QStringList> fields = SplitImportLine(started.table.records.at(i));
        if (!fields)
            return Failure(fields.error, LineOf(i));
        started.lines.push_back(std::move(*fields));
    }
    return std::nullopt;
}

QString Field(const StartedImport& s, const QStringList& fields, int entry)
{
    return FieldAt(fields, s.mapping.value(entry - 1).column);
}

// Trims half-width and full-width blanks, as names typed in either form compare equal.
QString TrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\u3000' || c == u'\t'; };
    while (b < e && blank(text.at(b)))
        ++b;
    while (e > b && blank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// 氏名ID → 氏名 of the ledger (null names kept as null).
Result<QHash<qint64, QVariant>> LedgerNames(const QSqlDatabase& db, bool withZero)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(withZero ? u"SELECT 氏名ID, 氏名 FROM 従業員情報"_s
                         : u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE 氏名ID <> 0"_s))
        return Result<QHash<qint64, QVariant>>::Fail(StorageFailureText(q));
    QHash<qint64, QVariant> names;
    while (q.next())
        names.insert(q.value(0).toLongLong(), q.value(1));
    return Result<QHash<qint64, QVariant>>::Ok(std::move(names));
}

Result<qint64> HighestId(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT COALESCE(MAX(ID), 0) FROM "_s + table) || !q.next())
        return Result<qint64>::Fail(StorageFailureText(q));
    return Result<qint64>::Ok(q.value(0).toLongLong());
}

// Asks `question` when the count `sql` reads is above zero; the outcome
// when the read failed or the user declined.
std::optional<ImportOutcome> AskWhenStored(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                           const ImportPrompts& prompts, const QString& question)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return Failure(StorageFailureText(q));
    if (q.value(0).toLongLong() > 0 && !Ask(prompts, question))
        return Stopped();
    return std::nullopt;
}

// The 氏名ID a field holds; the failure quotes the field.
std::optional<ImportOutcome> ReadEmployeeId(const QString& text, int line, qint64& id)
{
    const std::optional<qint64> v = ReadWholeNumber(text);
    if (!v)
        return Failure(u"氏名ID の値「"_s + text + u"」が数値ではありません。"_s, line);
    id = *v;
    return std::nullopt;
}

// The date a field holds; the failure quotes the field.
std::optional<ImportOutcome> ReadLineDate(const QString& text, int line, QDate& date)
{
    date = ReadImportDate(text);
    if (!date.isValid())
        return Failure(u"日付「"_s + text + u"」を読み取れません。"_s, line);
    return std::nullopt;
}

bool Progress(const ImportPrompts& p, int done, int total)
{
    return p.progress ? p.progress(done, total) : true;
}

ImportOutcome Cancelled()
{
    ImportOutcome o;
    o.status = ImportStatus::Cancelled;
    return o;
}

// One prepared insert on the connection's own handle: a year of rows goes in
// without a value wrapper per column. A server has no such handle: there the
// driver's prepared query takes the same values. New rows take the IDs after
// the highest one `table` holds.
class RowInsert {
public:
    RowInsert(const QSqlDatabase& db, const QString& table, const QString& sql)
    {
        const Result<qint64> highest = HighestId(db, table);
        if (!highest) {
            error_ = highest.error;
            return;
        }
        lastId_ = *highest;
        if (OnServer(db)) {
            server_.emplace(db);
            if (!server_->prepare(sql)) {
                error_ = StorageFailureText(*server_);
                server_.reset();
            }
            return;
        }
        sqlite3* handle = NativeHandle(db);
        const QByteArray utf8 = sql.toUtf8();
        if (!handle || sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
            error_ = handle ? StorageFailureText(handle) : u"データベースが開かれていません。"_s;
            stmt_ = nullptr;
        }
    }
    ~RowInsert() { sqlite3_finalize(stmt_); }
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    bool ok() const { return stmt_ != nullptr || server_.has_value(); }
    const QString& error() const { return error_; }
    qint64 NextId() { return ++lastId_; }

    // Columns count from 1, as SQLite counts them.
    void Int(int column, qint64 v)
    {
        if (server_)
            server_->bindValue(column - 1, QVariant(qlonglong(v)));
        else
            sqlite3_bind_int64(stmt_, column, v);
    }
    void Real(int column, double v)
    {
        if (server_)
            server_->bindValue(column - 1, QVariant(v));
        else
            sqlite3_bind_double(stmt_, column, v);
    }
    // A null text is stored as NULL.
    void Text(int column, const QString& v)
    {
        if (server_)
            server_->bindValue(column - 1, v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v));
        else if (v.isNull())
            sqlite3_bind_null(stmt_, column);
        else
            sqlite3_bind_text16(stmt_, column, v.utf16(), int(v.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    // The six hour columns of a shift or attendance row, from `first` on.
    void Hours(int first, const ShiftHourColumns& h)
    {
        Real(first, h.worked);
        Real(first + 1, h.overtime);
        Real(first + 2, h.earlyMorning);
        Real(first + 3, h.lateNight);
        Int(first + 4, h.specialAllowance);
        Int(first + 5, h.commute);
    }
    // Runs the insert; an error text when the workplace refused the row.
    QString Run()
    {
        if (server_) {
            if (server_->exec())
                return {};
            return StorageFailureText(*server_);
        }
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (rc == SQLITE_DONE)
            return {};
        return StorageFailureText(sqlite3_db_handle(stmt_));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    std::optional<QSqlQuery> server_;
    QString error_;
    qint64 lastId_ = 0;
};

// The start time with its marker read back for this file's base hour: the
// row's date moves with it (within the template week for template rows).
struct PlacedStart {
    QString start;
    QDate date;
};

PlacedStart PlaceStart(const QString& start, const QDate& date, int baseHour, bool templatesCyclic)
{
    const DateMove move =
        templatesCyclic && WeekdayOfKeyDate(date) != 0 ? DateMove::WeekdayCyclic : DateMove::Linear;
    const RebasedRow row = RebaseRow(start, date, baseHour, move);
    return {row.start, row.date};
}

// The start, end and break of a shift or attendance line: the end and break
// follow the start in both mappings. A blank end stays blank and a blank
// break is none.
struct ShiftTimes {
    QString start;
    QString end;
    qint64 breakMinutes = 0;
};

std::optional<ImportOutcome> ReadShiftTimes(const StartedImport& s, const QStringList& f, int startEntry, int line,
                                            ShiftTimes& out)
{
    out.start = ReadImportTime(Field(s, f, startEntry), true);
    if (out.start.isEmpty())
        return Failure(u"出勤時刻「"_s + Field(s, f, startEntry) + u"」を読み取れません。"_s, line);
    const QString endField = Field(s, f, startEntry + 1);
    out.end = endField.trimmed().isEmpty() ? QString(u""_s) : ReadImportTime(endField, false);
    if (out.end.isEmpty() && !endField.trimmed().isEmpty())
        return Failure(u"退勤時刻「"_s + endField + u"」を読み取れません。"_s, line);
    const QString breakField = Field(s, f, startEntry + 2).trimmed();
    const std::optional<qint64> breakMinutes = breakField.isEmpty() ? 0 : ReadWholeNumber(breakField);
    if (!breakMinutes)
        return Failure(u"休憩時間「"_s + breakField + u"」が数値ではありません。"_s, line);
    out.breakMinutes = *breakMinutes;
    return std::nullopt;
}

// Commits what a run wrote and reports it done.
ImportOutcome Completed(WriteTransaction& tx, ImportOutcome out)
{
    if (const DbResult c = tx.Commit(); !c)
        return Failure(c.error);
    out.status = ImportStatus::Completed;
    return out;
}

// What the shift and the attendance import do differently with a line; the
// walk over the lines is the same.
struct LineRules {
    // Where the line's fields are in the mapping.
    int dateEntry = 0;
    int idEntry = 0;
    int nameEntry = 0;
    int startEntry = 0;  // the end and the break follow it
    // 氏名ID 0 is the undecided shift: it names nobody, is never an unknown
    // employee and keeps no name.
    bool undecidedNamesNobody = false;
    // The memo line of a line whose employee the ledger does not know.
    std::function<QString(const QString& idText, const QString& name)> unknownLine;
    // Whether such lines count as done for the progress.
    bool unknownCountsAsDone = false;
    // A line dated where nothing is imported: skipped, counted as done.
    std::function<bool(const QDate&)> skipDate;
    // The line's 担当ID, for a table that has one (read after the date).
    std::function<std::optional<ImportOutcome>(const QStringList& fields, int line, qint64& duty)> readDuty;
    // The six hour columns of a line, after its times.
    std::function<std::optional<ImportOutcome>(const QStringList& fields, int line, const ShiftTimes& times,
                                               ShiftHourColumns& hours)>
        readHours;
    int baseHour = 0;
    bool templatesCyclic = false;  // template rows stay within the template week
};

// Writes the lines through `insert`, whose columns are ID, 日付, 担当ID (when
// the rules read one), 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間 and the six
// hour columns, and commits. A bad line stops the run with nothing written.
ImportOutcome ImportLines(const StartedImport& s, const QHash<qint64, QVariant>& ledger, WriteTransaction& tx,
                          RowInsert& insert, const LineRules& rules, const ImportPrompts& prompts)
{
    ImportOutcome out;
    const int total = static_cast<int>(s.lines.size());
    int skipped = 0;
    auto done = [&] { return out.added + skipped + (rules.unknownCountsAsDone ? out.other : 0); };
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const QStringList& f = s.lines[i];
        const int line = LineOf(i);
        const QString idText = Field(s, f, rules.idEntry);
        qint64 id = 0;
        if (std::optional<ImportOutcome> bad = ReadEmployeeId(idText, line, id))
            return *bad;
        const bool nobody = rules.undecidedNamesNobody && id == 0;
        const auto employee = ledger.constFind(id);
        if (!nobody && employee == ledger.constEnd()) {
            ++out.other;
            out.memo += rules.unknownLine(idText, Field(s, f, rules.nameEntry)) + u"\r\n"_s;
            continue;
        }
        const QString storedName = nobody ? QString() : employee.value().toString();
        QDate date;
        if (std::optional<ImportOutcome> bad = ReadLineDate(Field(s, f, rules.dateEntry), line, date))
            return *bad;
        if (rules.skipDate && rules.skipDate(date)) {
            ++skipped;
            if (!Progress(prompts, done(), total))
                return Cancelled();
            continue;
        }
        qint64 duty = 0;
        if (rules.readDuty) {
            if (std::optional<ImportOutcome> bad = rules.readDuty(f, line, duty))
                return *bad;
        }
        ShiftTimes times;
        if (std::optional<ImportOutcome> bad = ReadShiftTimes(s, f, rules.startEntry, line, times))
            return *bad;
        ShiftHourColumns hours;
        if (std::optional<ImportOutcome> bad = rules.readHours(f, line, times, hours))
            return *bad;

        const PlacedStart placed = PlaceStart(times.start, date, rules.baseHour, rules.templatesCyclic);
        int column = 1;
        insert.Int(column++, insert.NextId());
        insert.Text(column++, ToStoredDate(placed.date));
        if (rules.readDuty)
            insert.Int(column++, duty);
        insert.Int(column++, id);
        insert.Text(column++, storedName);
        insert.Text(column++, placed.start);
        insert.Text(column++, times.end);
        insert.Int(column++, times.breakMinutes);
        insert.Hours(column, hours);
        if (const QString refused = insert.Run(); !refused.isEmpty())
            return Failure(refused, line);
        ++out.added;
        if (!Progress(prompts, done(), total))
            return Cancelled();
    }
    return Completed(tx, std::move(out));
}

}  // namespace

// ---- Employee ledger --------------------------------------------------------

namespace {

enum class EmployeeValue { Whole, Text, YesNo, Allowance };

struct EmployeeColumn {
    const char16_t* name;
    EmployeeValue kind;
};

// Entries 1 to 36 of the employee mapping and the ledger column each feeds.
const std::array<EmployeeColumn, 36>& EmployeeColumns()
{
    static const std::array<EmployeeColumn, 36> columns{{
        {u"氏名ID", EmployeeValue::Whole},     {u"氏名", EmployeeValue::Text},
        {u"フリガナ", EmployeeValue::Text},     {u"給料", EmployeeValue::Whole},
        {u"時間給", EmployeeValue::Whole},     {u"残業時給", EmployeeValue::Whole},
        {u"早朝時給", EmployeeValue::Whole},   {u"深夜時給", EmployeeValue::Whole},
        {u"特別手当", EmployeeValue::Allowance}, {u"通勤手当", EmployeeValue::Whole},
        {u"定期代", EmployeeValue::Whole},     {u"厚生年金", EmployeeValue::Whole},
        {u"社会保険", EmployeeValue::Whole},   {u"労働保険", EmployeeValue::Whole},
        {u"住民税", EmployeeValue::Whole},     {u"税表区分", EmployeeValue::Text},
        {u"扶養親族", EmployeeValue::Whole},   {u"郵便番号", EmployeeValue::Text},
        {u"住所1", EmployeeValue::Text},       {u"住所2", EmployeeValue::Text},
        {u"TEL", EmployeeValue::Text},         {u"携帯", EmployeeValue::Text},
        {u"メールアドレス", EmployeeValue::Text}, {u"生年月日", EmployeeValue::Text},
        {u"入社年月日", EmployeeValue::Text},   {u"退社年月日", EmployeeValue::Text},
        {u"特記事項", EmployeeValue::Text},     {u"銀行名", EmployeeValue::Text},
        {u"支店名", EmployeeValue::Text},       {u"預金種目", EmployeeValue::Text},
        {u"口座番号", EmployeeValue::Text},     {u"口座名義", EmployeeValue::Text},
        {u"退職", EmployeeValue::YesNo},       {u"送信区分", EmployeeValue::YesNo},
        {u"愛称", EmployeeValue::Text},         {u"雇用保険料率", EmployeeValue::Whole},
    }};
    return columns;
}

// The value of entry k (1-based) of a line; an error names the column.
// 特別手当 is read only when it is mapped: unmapped, a new employee gets 0
// and an updated one keeps the stored amount (`keep` is set).
Result<QVariant> EmployeeValueOf(const StartedImport& s, const QStringList& fields, int k, bool* keep)
{
    const EmployeeColumn& c = EmployeeColumns()[k - 1];
    const QString name = QString::fromUtf16(c.name);
    const QString field = Field(s, fields, k);
    *keep = false;
    switch (c.kind) {
    case EmployeeValue::Text:
        return Result<QVariant>::Ok(QVariant(field.isNull() ? u""_s : field));
    case EmployeeValue::YesNo: {
        const std::optional<int> v = ReadYesNo(field);
        if (!v)
            return Result<QVariant>::Fail(name + u" の値「"_s + field + u"」を読み取れません。"_s);
        return Result<QVariant>::Ok(QVariant(*v));
    }
    case EmployeeValue::Allowance:
        if (s.mapping.value(k - 1).column == 0) {
            *keep = true;
            return Result<QVariant>::Ok(QVariant(0));
        }
        [[fallthrough]];
    case EmployeeValue::Whole: {
        const std::optional<qint64> v = ReadWholeNumber(field);
        if (!v)
            return Result<QVariant>::Fail(name + u" の値「"_s + field + u"」が数値ではありません。"_s);
        return Result<QVariant>::Ok(QVariant(*v));
    }
    }
    return Result<QVariant>::Fail(name);
}

}  // namespace

ImportOutcome ImportEmployeeLedger(const QSqlDatabase& db, const EmployeeImportOptions& options,
                                   const ImportPrompts& prompts)
{
    StartedImport s;
    if (std::optional<ImportOutcome> stop = StartTableImport(MappingKind::Employee, options.path, prompts, s))
        return *stop;
    const QStringList& sample = s.lines.back();
    const int sampleLine = LineOf(s.lines.size() - 1);
    if (Field(s, sample, 2).isEmpty()) {
        Inform(prompts, kMsgInconsistent);
        return Stopped();
    }
    qint64 sampleId = 0;
    if (std::optional<ImportOutcome> bad = ReadEmployeeId(Field(s, sample, 1), sampleLine, sampleId))
        return *bad;
    if (std::optional<ImportOutcome> stop = AskWhenStored(db, u"SELECT COUNT(*) FROM 従業員情報 WHERE 氏名ID = ?"_s,
                                                          {QVariant(sampleId)}, prompts, kMsgEmployeeExists))
        return *stop;

    WriteTransaction tx(db);
    if (!tx.Started())
        return Failure(tx.Error());
    Result<QHash<qint64, QVariant>> ledger = LedgerNames(db, false);
    if (!ledger)
        return Failure(ledger.error);

    QStringList columnNames;
    for (const EmployeeColumn& c : EmployeeColumns())
        columnNames.append(QString::fromUtf16(c.name));
    QSqlQuery insert(db);
    insert.prepare(u"INSERT INTO 従業員情報 ("_s + columnNames.join(u", "_s) + u") VALUES ("_s +
                   QStringList(36, u"?"_s).join(u", "_s) + u")"_s);

    ImportOutcome out;
    const int total = static_cast<int>(s.lines.size());
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const QStringList& fields = s.lines[i];
        const int line = LineOf(i);
        qint64 id = 0;
        if (std::optional<ImportOutcome> bad = ReadEmployeeId(Field(s, fields, 1), line, id))
            return *bad;
        const bool known = ledger->contains(id);
        if (known && !options.updateExisting) {
            ++out.other;
            out.memo += Field(s, fields, 2) + u"\r\n"_s;
            continue;
        }
        QVariantList values;
        QStringList setColumns;
        for (int k = known ? 2 : 1; k <= 36; ++k) {
            bool keep = false;
            Result<QVariant> v = EmployeeValueOf(s, fields, k, &keep);
            if (!v)
                return Failure(v.error, line);
            if (known && keep)
                continue;
            values.append(*v);
            setColumns.append(columnNames.at(k - 1) + u" = ?"_s);
        }
        if (known) {
            out.memo += Field(s, fields, 2) + u"\r\n"_s;
            QSqlQuery update(db);
            update.prepare(u"UPDATE 従業員情報 SET "_s + setColumns.join(u", "_s) + u" WHERE 氏名ID = ?"_s);
            for (const QVariant& v : values)
                update.addBindValue(v);
            update.addBindValue(id);
            if (!update.exec())
                return Failure(StorageFailureText(update), line);
            ++out.other;
        } else {
            if (id <= 0)
                return Failure(u"氏名ID "_s + QString::number(id) + u" は従業員に使えません。"_s, line);
            for (int k = 0; k < values.size(); ++k)
                insert.bindValue(k, values.at(k));
            if (!insert.exec())
                return Failure(StorageFailureText(insert), line);
            ledger->insert(id, values.value(1));
            ++out.added;
        }
        if (!Progress(prompts, out.added + out.other, total))
            return Cancelled();
    }
    return Completed(tx, std::move(out));
}

// ---- Shifts -----------------------------------------------------------------

ImportOutcome ImportShifts(const QSqlDatabase& db, const ShiftImportOptions& options, const ImportPrompts& prompts)
{
    StartedImport s;
    if (std::optional<ImportOutcome> stop = StartTableImport(MappingKind::Shift, options.path, prompts, s))
        return *stop;
    enum { Date = 1, Duty, Id, Name, Start, End, Break };

    // Template rows are imported only when the user says so, asked on every
    // run in which the file holds any.
    bool hasTemplates = false;
    const QString& sampleText = s.table.records.last();
    if (sampleText.contains(u"2000/01/01"_s) || sampleText.contains(u"2000/01/07"_s))
        hasTemplates = true;
    for (size_t i = 0; i < s.lines.size() && !hasTemplates; ++i) {
        const QDate d = ReadImportDate(Field(s, s.lines[i], Date));
        hasTemplates = d.isValid() && WeekdayOfKeyDate(d) != 0;
    }
    const bool importTemplates = hasTemplates && Ask(prompts, kMsgWeekdayRows);

    Result<QHash<qint64, QVariant>> ledger = LedgerNames(db, true);
    if (!ledger)
        return Failure(ledger.error);

    // The last line that names somebody must name a registered employee
    // under the ledger's name. An undecided shift (氏名ID 0, no name) names
    // nobody, and the shift export writes one wherever a day ends with it,
    // so it proves nothing either way: the check looks past it.
    size_t sampleIndex = s.lines.size() - 1;
    while (sampleIndex > 0 && ReadWholeNumber(Field(s, s.lines[sampleIndex], Id)) == std::optional<qint64>(0))
        --sampleIndex;
    const QStringList& sample = s.lines[sampleIndex];
    const QString sampleIdText = Field(s, sample, Id);
    const std::optional<qint64> sampleId = ReadWholeNumber(sampleIdText);
    const bool allUndecided = sampleId == std::optional<qint64>(0);
    if (!allUndecided && (sampleIdText.trimmed().isEmpty() || !sampleId || !ledger->contains(*sampleId))) {
        // The usual cause is a new file whose ledger does not hold the
        // employees yet: the second line names the 氏名ID and the way out.
        const QString cause = sampleIdText.trimmed().isEmpty() ? u"最後の行の氏名IDが空です。"_s
                              : !sampleId ? u"氏名ID「"_s + sampleIdText.trimmed() + u"」を数値として読み取れません。"_s
                                          : u"氏名ID "_s + QString::number(*sampleId) +
                                              u" の従業員が登録されていません。先に従業員をインポートするか登録してください。"_s;
        Inform(prompts, kMsgInconsistent + u'\n' + cause);
        return Stopped();
    }
    if (!allUndecided) {
        const QVariant ledgerName = ledger->value(*sampleId);
        const QString fileName = TrimBlanks(Field(s, sample, Name));
        const bool same = ledgerName.isNull() ? fileName.isEmpty() : TrimBlanks(ledgerName.toString()) == fileName;
        if (!same) {
            Inform(prompts, kMsgNameMismatch);
            return Stopped();
        }
    }

    // Only the first record's date is compared with what is stored.
    {
        QDate first;
        if (std::optional<ImportOutcome> bad = ReadLineDate(Field(s, s.lines.front(), Date), LineOf(0), first))
            return *bad;
        const QString sql = options.dutyOverride ? u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = ? AND 担当ID = ?"_s
                                                 : u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = ?"_s;
        QVariantList values{ToStoredDate(first)};
        if (options.dutyOverride)
            values.append(*options.dutyOverride);
        if (std::optional<ImportOutcome> stop = AskWhenStored(db, sql, values, prompts, ShiftDateClashQuestion(first)))
            return *stop;
    }

    WriteTransaction tx(db);
    if (!tx.Started())
        return Failure(tx.Error());
    RowInsert insert(db, u"シフト表"_s,
        u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, "
        "早朝時間, 深夜時間, 特別手当, 通勤) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    if (!insert.ok())
        return Failure(insert.error());

    LineRules rules;
    rules.dateEntry = Date;
    rules.idEntry = Id;
    rules.nameEntry = Name;
    rules.startEntry = Start;
    rules.undecidedNamesNobody = true;
    rules.unknownLine = [](const QString&, const QString& name) -> QString { return name; };
    rules.skipDate = [importTemplates](const QDate& date) {
        return date < FirstBusinessDate() && !(importTemplates && WeekdayOfKeyDate(date) != 0);
    };
    rules.readDuty = [&s, &options](const QStringList& f, int line, qint64& duty) -> std::optional<ImportOutcome> {
        if (options.dutyOverride) {
            duty = *options.dutyOverride;
            return std::nullopt;
        }
        const std::optional<qint64> d = ReadWholeNumber(Field(s, f, Duty));
        if (!d)
            return Failure(u"担当ID の値「"_s + Field(s, f, Duty) + u"」が数値ではありません。"_s, line);
        duty = *d;
        return std::nullopt;
    };
    // Shift hours always follow from the times, as the shift screens give them.
    rules.readHours = [&options](const QStringList&, int, const ShiftTimes& times,
                                 ShiftHourColumns& hours) -> std::optional<ImportOutcome> {
        hours = RecomputeImportedHours(times.start, times.end, QString::number(times.breakMinutes), options.hours);
        return std::nullopt;
    };
    rules.baseHour = options.baseHour;
    rules.templatesCyclic = true;
    return ImportLines(s, *ledger, tx, insert, rules, prompts);
}

// ---- Attendance -------------------------------------------------------------

ImportOutcome ImportAttendance(const QSqlDatabase& db, const AttendanceImportOptions& options,
                               const ImportPrompts& prompts)
{
    StartedImport s;
    if (std::optional<ImportOutcome> stop = StartTableImport(MappingKind::Attendance, options.path, prompts, s))
        return *stop;
    enum { Date = 1, Id, Name, Start, End, Break, Worked, Overtime, Early, Night, Allowance };

    const QStringList& sample = s.lines.back();
    const int sampleLine = LineOf(s.lines.size() - 1);
    if (Field(s, sample, Id).trimmed().isEmpty()) {
        Inform(prompts, kMsgInconsistent);
        return Stopped();
    }
    {
        QDate last;
        if (std::optional<ImportOutcome> bad = ReadLineDate(Field(s, sample, Date), sampleLine, last))
            return *bad;
        if (std::optional<ImportOutcome> stop = AskWhenStored(db, u"SELECT COUNT(*) FROM 出勤簿 WHERE 日付 = ?"_s,
                                                              {ToStoredDate(last)}, prompts,
                                                              AttendanceDateClashQuestion(last)))
            return *stop;
    }

    WriteTransaction tx(db);
    if (!tx.Started())
        return Failure(tx.Error());
    Result<QHash<qint64, QVariant>> ledger = LedgerNames(db, true);
    if (!ledger)
        return Failure(ledger.error);
    RowInsert insert(db, u"出勤簿"_s,
        u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, "
        "早朝時間, 深夜時間, 特別手当, 通勤) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    if (!insert.ok())
        return Failure(insert.error());

    LineRules rules;
    rules.dateEntry = Date;
    rules.idEntry = Id;
    rules.nameEntry = Name;
    rules.startEntry = Start;
    rules.unknownLine = [](const QString& idText, const QString& name) -> QString {
        return u"氏名ID "_s + idText + u"  "_s + name;
    };
    rules.unknownCountsAsDone = true;
    // The file's hours, or hours recomputed from the times when asked.
    rules.readHours = [&s, &options](const QStringList& f, int line, const ShiftTimes& times,
                                     ShiftHourColumns& hours) -> std::optional<ImportOutcome> {
        if (options.recompute) {
            hours = RecomputeImportedHours(times.start, times.end, QString::number(times.breakMinutes), options.hours);
            return std::nullopt;
        }
        const struct {
            int entry;
            double* target;
        } decimals[] = {{Worked, &hours.worked}, {Overtime, &hours.overtime}, {Early, &hours.earlyMorning},
                        {Night, &hours.lateNight}};
        for (const auto& d : decimals) {
            const QString text = Field(s, f, d.entry);
            if (text.trimmed().isEmpty())
                continue;
            const std::optional<double> v = ReadDecimal(text);
            if (!v || *v < 0)
                return Failure(MappingLabels(MappingKind::Attendance).at(d.entry - 1) + u" の値「"_s + text +
                                   u"」を読み取れません。"_s,
                               line);
            *d.target = *v;
        }
        const QString allowance = Field(s, f, Allowance);
        if (!allowance.trimmed().isEmpty()) {
            const std::optional<qint64> v = ReadWholeNumber(allowance);
            if (!v)
                return Failure(u"特別手当 の値「"_s + allowance + u"」が数値ではありません。"_s, line);
            hours.specialAllowance = static_cast<int>(*v);
        }
        hours.commute = 1;
        return std::nullopt;
    };
    rules.baseHour = options.baseHour;
    return ImportLines(s, *ledger, tx, insert, rules, prompts);
}

}  // namespace divez
