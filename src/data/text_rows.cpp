#include "data/text_rows.h"
#include "data/server_type_numbers.h"

#include "data/database.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QLocale>
#include <QMetaType>
#include <QSqlError>
#include <QVariant>

#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace divez {

namespace {

// True when the file's way binds `value` as the driver would: a number, a
// text or a Null. Anything else (a date, bytes) goes the driver's way.
bool BindsDirectly(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

int Bind(sqlite3_stmt* statement, int at, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, at);
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, value.toDouble());
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text(statement, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_bind_int64(statement, at, value.toLongLong());
    }
}

// The server's answer the driver holds for `query`: the whole of it, or the
// current row's when it takes rows as they come.
PGresult* AnswerOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(h.data());
}

using namespace server_type;

// Whether the stored bytes are the ones kept: the lengths first, which
// mostly tell two texts apart without a look at the bytes.
bool SameBytes(QByteArrayView bytes, const QByteArray& kept)
{
    return bytes.size() == kept.size() && (bytes.isEmpty() || std::memcmp(bytes.data(), kept.constData(), size_t(bytes.size())) == 0);
}

// The first eight bytes of a text as one word (short ones padded with
// zeros): a short text (a time, a day) is told apart by it alone.
quint64 HeadWord(const char* text, int size)
{
    quint64 head = 0;
    std::memcpy(&head, text, size_t(std::min(size, 8)));
    return head;
}

template <class Number>
bool ParseWhole(const char* text, int size, Number* out)
{
    const char* end = text + size;
    const auto [at, error] = std::from_chars(text, end, *out);
    return error == std::errc() && at == end;
}

// A printed real of at most fifteen digits and no exponent ("7", "-0.25",
// most of the hours a read holds), read as from_chars reads it: the digits
// as a whole number and one division by a power of ten, both exact, give
// the nearest double. Anything else is left to from_chars.
bool ParseShortReal(const char* text, int size, double* out)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* at = text;
    const char* const end = text + size;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    std::int64_t digits = 0;
    int count = 0;
    int fraction = -1;  // digits after the point, -1 before it
    const char* const first = at;
    for (; at != end; ++at) {
        if (*at == '.' && fraction < 0 && at != first) {
            fraction = 0;
            continue;
        }
        if (*at < '0' || *at > '9' || ++count > 15)
            return false;
        digits = digits * 10 + (*at - '0');
        if (fraction >= 0)
            ++fraction;
    }
    if (count == 0 || fraction == 0)
        return false;
    const double value = fraction > 0 ? double(digits) / kTens[fraction] : double(digits);
    *out = negative ? -value : value;
    return true;
}

}  // namespace

TextRows::TextRows(const QSqlDatabase& db, Rows rows) : db_(db), rows_(rows) {}

TextRows::~TextRows() { Finalize(); }

void TextRows::Finalize()
{
    if (statement_)
        sqlite3_finalize(statement_);
    statement_ = nullptr;
}

DbResult TextRows::Run(const QString& sql, const QVariantList& values)
{
    Finalize();
    query_.reset();
    shared_.clear();
    answer_ = nullptr;
    ownSteps_ = false;
    serverTypes_.clear();
    textForm_.clear();
    cells_.clear();
    failure_ = DbResult::Ok();
    const bool server = OnServer(db_);
    handle_ = server ? nullptr : NativeHandle(db_);
    const bool direct = handle_ && std::all_of(values.cbegin(), values.cend(), BindsDirectly);
    if (!direct) {
        query_.emplace(db_);
        // Rows taken as they come cost the server a message and the driver
        // an answer each; a read of few rows takes them in one.
        query_->setForwardOnly(!(server && rows_ == Rows::Few));
        return RunBoundQuery(*query_, sql, values);
    }
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &statement_, nullptr) != SQLITE_OK ||
        !statement_) {
        Finalize();
        return DbResult::Fail(StorageFailureText(handle_));
    }
    if (sqlite3_bind_parameter_count(statement_) != values.size()) {
        Finalize();
        return DbResult::Fail(StorageFailureText(SQLITE_RANGE, QStringLiteral("bound values do not match"),
                                                 db_.databaseName()));
    }
    for (int i = 0; i < values.size(); ++i) {
        if (Bind(statement_, i + 1, values.at(i)) != SQLITE_OK) {
            const QString why = StorageFailureText(handle_);
            Finalize();
            return DbResult::Fail(why);
        }
    }
    return DbResult::Ok();
}

bool TextRows::Next()
{
    if (query_) {
        if (ownSteps_) {
            // The whole answer is at hand: its rows are stepped through
            // here, without a step of the driver's for each.
            if (++answerRow_ < answerRows_) {
                TakeServerRow();
                return true;
            }
            answer_ = nullptr;
            return false;
        }
        if (query_->next()) {
            if (query_->driver() && query_->driver()->dbmsType() == QSqlDriver::PostgreSQL) {
                // The whole answer stays the same row after row; one taken
                // as it comes is a new answer for each row.
                if (!answer_ || query_->isForwardOnly()) {
                    answer_ = AnswerOf(*query_);
                    answerRows_ = answer_ ? PQntuples(answer_) : 0;
                    if (answer_ && serverTypes_.empty())
                        TakeServerTypes();
                }
                answerRow_ = query_->isForwardOnly() ? 0 : query_->at();
                if (answer_ && answerRow_ >= answerRows_)
                    answer_ = nullptr;
                if (answer_) {
                    TakeServerRow();
                    // Every value of the answer read from it, none left to
                    // the driver's row: the next rows need no driver step.
                    ownSteps_ = !query_->isForwardOnly() && answerRow_ == 0 &&
                                std::none_of(serverTypes_.cbegin(), serverTypes_.cend(),
                                             [](ServerType t) { return t == ServerType::Other; });
                }
            }
            return true;
        }
        answer_ = nullptr;
        if (query_->lastError().isValid() && failure_.ok)
            failure_ = DbResult::Fail(StorageFailureText(*query_));
        return false;
    }
    if (!statement_)
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        failure_ = DbResult::Fail(StorageFailureText(handle_));
    Finalize();
    return false;
}

DbResult TextRows::Done() const { return failure_; }

int TextRows::Size() const
{
    return query_ && !query_->isForwardOnly() ? query_->size() : -1;
}

void TextRows::TakeServerTypes()
{
    // Every answer of one read has the same columns: their types are taken
    // from the first.
    serverTypes_.resize(size_t(PQnfields(answer_)));
    cells_.assign(serverTypes_.size(), Cell{});
    textForm_.assign(serverTypes_.size(), false);
    for (size_t c = 0; c < serverTypes_.size(); ++c)
        textForm_[c] = PQfformat(answer_, int(c)) == 0;
    for (size_t c = 0; c < serverTypes_.size(); ++c) {
        switch (PQftype(answer_, int(c))) {
        case kText:
        case kVarchar:
        case kBpchar: serverTypes_[c] = ServerType::Text; break;
        case kInt2:
        case kInt4:
        case kInt8: serverTypes_[c] = ServerType::Integer; break;
        case kFloat8: serverTypes_[c] = ServerType::Real; break;
        default: serverTypes_[c] = ServerType::Other; break;
        }
    }
}

TextRows::ServerType TextRows::ServerTypeOf(int column) const
{
    return answer_ && size_t(column) < serverTypes_.size() ? serverTypes_[size_t(column)] : ServerType::Other;
}

QSqlQuery& TextRows::DriverRow() const
{
    // Rows stepped through in the answer leave the driver on the first:
    // it is moved to the current one for a value only it gives.
    if (ownSteps_ && query_->at() != answerRow_)
        query_->seek(answerRow_);
    return *query_;
}

void TextRows::TakeServerRow()
{
    // Every value of the row is asked of libpq once, as the row is stepped
    // onto, however many times its readers look at it (its Null, its kind,
    // its text): each question is a call into the library. A value in the
    // text form ends in a zero byte and holds none, so its length is its
    // string's (as libpq describes the length): one question a value, not
    // two. A Null's length is 0, so only an empty value needs the question
    // whether it is Null.
    const int columns = int(cells_.size());
    for (int column = 0; column < columns; ++column) {
        Cell& cell = cells_[size_t(column)];
        if (textForm_[size_t(column)]) {
            const char* value = PQgetvalue(answer_, answerRow_, column);
            cell.size = value ? int(std::strlen(value)) : 0;
            cell.value = cell.size == 0 && PQgetisnull(answer_, answerRow_, column) ? nullptr : value;
            continue;
        }
        cell.size = PQgetlength(answer_, answerRow_, column);
        cell.value = cell.size == 0 && PQgetisnull(answer_, answerRow_, column)
                         ? nullptr
                         : PQgetvalue(answer_, answerRow_, column);
    }
}

const char* TextRows::ServerValue(int column, int* size) const
{
    const Cell& cell = cells_[size_t(column)];
    if (size)
        *size = cell.size;
    return cell.value;
}

bool TextRows::IsNull(int column) const
{
    if (answer_ && size_t(column) < serverTypes_.size())
        return ServerValue(column) == nullptr;
    if (query_)
        return DriverRow().isNull(column);
    return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

QString TextRows::Text(int column) const
{
    // A text and a whole number read as the driver makes them (its texts
    // are UTF-8, its whole numbers digits); anything else is the driver's.
    if (const ServerType type = ServerTypeOf(column); type == ServerType::Text || type == ServerType::Integer) {
        int size = 0;
        if (const char* value = ServerValue(column, &size))
            return type == ServerType::Text ? QString::fromUtf8(value, size) : QString::fromLatin1(value, size);
    }
    if (query_)
        return DriverRow().value(column).toString();
    if (!statement_)
        return {};
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_FLOAT:
        // As the driver's number turns into text: 8, not SQLite's "8.0".
        return QString::number(sqlite3_column_double(statement_, column), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
}

std::optional<QString> TextRows::OptionalText(int column) const
{
    if (IsNull(column))
        return std::nullopt;
    return Text(column);
}

QString TextRows::SharedText(int column)
{
    if (statement_) {
        if (sqlite3_column_type(statement_, column) != SQLITE_TEXT)
            return Text(column);
        return SharedStored(column, reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                            sqlite3_column_bytes(statement_, column));
    }
    int size = 0;
    const char* text = ServerTypeOf(column) == ServerType::Text ? ServerValue(column, &size) : nullptr;
    return text ? SharedStored(column, text, size) : Text(column);
}

QString TextRows::SharedStored(int column, const char* text, int size)
{
    if (!text)
        return QString::fromUtf8(text, size);
    if (shared_.size() <= column)
        shared_.resize(column + 1);
    Shared& shared = shared_[column];
    const QByteArrayView bytes(text, size);
    // The first few texts a column gives (a day's handful of times) are
    // looked at one by one, by their first bytes as one word, which costs
    // less than hashing them; the one met last first.
    const quint64 head = HeadWord(text, size);
    const auto isFew = [&](const Shared::Few& few) {
        return few.head == head && (size <= 8 ? few.bytes.size() == size : SameBytes(bytes, few.bytes));
    };
    if (shared.lastFew >= 0 && isFew(shared.few.at(shared.lastFew)))
        return shared.few.at(shared.lastFew).text;
    if (!shared.lastText.isNull() && SameBytes(bytes, shared.lastBytes)) {
        shared.lastFew = -1;
        return shared.lastText;
    }
    for (qsizetype i = 0; i < shared.few.size(); ++i) {
        if (isFew(shared.few.at(i))) {
            shared.lastFew = i;
            return shared.few.at(i).text;
        }
    }
    shared.lastFew = -1;
    QHash<QByteArray, QString>& kept = shared.kept;
    // Looked up without a copy: the key points into SQLite's row.
    if (const auto found = kept.constFind(QByteArray::fromRawData(text, size)); found != kept.cend()) {
        shared.lastBytes = found.key();
        shared.lastText = *found;
        return *found;
    }
    QString converted = QString::fromUtf8(text, size);
    // Enough for the times, days and names of a long read; past it, texts
    // are converted each as the others are.
    constexpr qsizetype kKeptPerColumn = 4096;
    constexpr qsizetype kFewPerColumn = 8;
    if (shared.few.size() < kFewPerColumn) {
        shared.few.append(Shared::Few{head, QByteArray(text, size), converted});
        shared.lastFew = shared.few.size() - 1;
    } else if (kept.size() < kKeptPerColumn) {
        const auto added = kept.insert(QByteArray(text, size), converted);
        shared.lastBytes = added.key();
        shared.lastText = converted;
    }
    return converted;
}

std::optional<QString> TextRows::OptionalSharedText(int column)
{
    // The kind is asked once: each question of SQLite's costs as much as
    // the look at the text itself.
    if (statement_) {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT:
            return SharedStored(column, reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                sqlite3_column_bytes(statement_, column));
        default:
            return Text(column);
        }
    }
    if (IsNull(column))
        return std::nullopt;
    return SharedText(column);
}

QString TextRows::SharedTextOf(int column, qint64 owner)
{
    if (!statement_ || owner < 0 || owner >= kOwnersRemembered ||
        sqlite3_column_type(statement_, column) != SQLITE_TEXT)
        return SharedText(column);
    return StoredTextOf(column, owner);
}

// SharedTextOf for a column of the file's own read that holds a text.
QString TextRows::StoredTextOf(int column, qint64 owner)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    if (shared_.size() <= column)
        shared_.resize(column + 1);
    Shared& shared = shared_[column];
    const qsizetype at = 2 * owner;
    if (shared.ownersTexts.size() <= at + 1) {
        const qsizetype room =
            std::min(2 * kOwnersRemembered, std::max<qsizetype>(at + 2, shared.ownersTexts.size() * 2));
        shared.ownersTexts.resize(room);
        shared.ownersBytes.resize(room);
    }
    const QByteArrayView bytes(text, size);
    if (const QString& latest = shared.ownersTexts.at(at); !latest.isNull() && SameBytes(bytes, shared.ownersBytes.at(at)))
        return latest;
    if (const QString& before = shared.ownersTexts.at(at + 1); !before.isNull() && SameBytes(bytes, shared.ownersBytes.at(at + 1))) {
        shared.ownersTexts.swapItemsAt(at, at + 1);
        shared.ownersBytes.swapItemsAt(at, at + 1);
        return shared.ownersTexts.at(at);
    }
    QString read = SharedStored(column, text, size);
    // The bytes kept with the text are the shared list's own when it has
    // the text; a copy otherwise.
    shared.ownersTexts[at + 1] = std::move(shared.ownersTexts[at]);
    shared.ownersBytes[at + 1] = std::move(shared.ownersBytes[at]);
    if (shared.lastFew >= 0 && shared.few.at(shared.lastFew).text.constData() == read.constData())
        shared.ownersBytes[at] = shared.few.at(shared.lastFew).bytes;
    else if (!shared.lastText.isNull() && shared.lastText.constData() == read.constData())
        shared.ownersBytes[at] = shared.lastBytes;
    else
        shared.ownersBytes[at] = QByteArray(text, size);
    shared.ownersTexts[at] = read;
    return read;
}

std::optional<QString> TextRows::OptionalSharedTextOf(int column, qint64 owner)
{
    // The kind is asked once: each question of SQLite's costs as much as
    // the look at the text itself.
    if (statement_ && owner >= 0 && owner < kOwnersRemembered) {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT:
            return StoredTextOf(column, owner);
        default:
            return SharedText(column);
        }
    }
    if (IsNull(column))
        return std::nullopt;
    return SharedTextOf(column, owner);
}

qint64 TextRows::Integer(int column) const
{
    if (ServerTypeOf(column) == ServerType::Integer) {
        int size = 0;
        const char* value = ServerValue(column, &size);
        qint64 number = 0;
        if (!value || ParseWhole(value, size, &number))
            return number;
    }
    if (query_)
        return DriverRow().value(column).toLongLong();
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

QVariant TextRows::Value(int column) const
{
    if (query_)
        return DriverRow().value(column);
    if (!statement_)
        return {};
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT:
        return QVariant(Text(column));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement_, column)));
    }
    default:
        return {};
    }
}

qint64 TextRows::WholeNumber(int column) const
{
    if (ServerTypeOf(column) == ServerType::Integer) {
        const Cell& cell = cells_[size_t(column)];
        qint64 number = 0;
        if (!cell.value || ParseWhole(cell.value, cell.size, &number))
            return number;
        return Integer(column);
    }
    if (statement_) {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(statement_, column);
        case SQLITE_NULL: return 0;
        default: break;
        }
    }
    return Value(column).toLongLong();
}

double TextRows::Number(int column) const
{
    if (const ServerType type = ServerTypeOf(column); type == ServerType::Integer || type == ServerType::Real) {
        int size = 0;
        const char* value = ServerValue(column, &size);
        if (!value)
            return 0;
        if (type == ServerType::Integer) {
            qint64 whole = 0;
            if (ParseWhole(value, size, &whole))
                return double(whole);
        } else {
            // The server's printed real read back as the driver reads it
            // (to the nearest double); its words for the special values
            // are the driver's to read.
            double real = 0;
            if (ParseShortReal(value, size, &real))
                return real;
            const auto [at, error] = std::from_chars(value, value + size, real);
            if (error == std::errc() && at == value + size && std::isfinite(real))
                return real;
        }
    }
    if (statement_) {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
        case SQLITE_NULL: return 0;
        default: break;
        }
    }
    return Value(column).toDouble();
}

TextRows::StoredKind TextRows::Kind(int column) const
{
    if (!statement_)
        return StoredKind::Unknown;
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL: return StoredKind::Null;
    case SQLITE_INTEGER: return StoredKind::Integer;
    case SQLITE_FLOAT: return StoredKind::Real;
    case SQLITE_TEXT: return StoredKind::Text;
    default: return StoredKind::Bytes;
    }
}

TextRows::StoredKind TextRows::ValueKind(int column) const
{
    if (statement_)
        return Kind(column);
    const ServerType type = ServerTypeOf(column);
    if (type == ServerType::Other)
        return StoredKind::Unknown;
    if (!ServerValue(column))
        return StoredKind::Null;
    switch (type) {
    case ServerType::Text: return StoredKind::Text;
    case ServerType::Integer: return StoredKind::Integer;
    default: return StoredKind::Real;
    }
}

}  // namespace divez
