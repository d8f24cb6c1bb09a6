#include "core/transfer/export_stream.h"

#include "data/database.h"
#include "data/query_rows.h"
#include "data/server_copy_read.h"
#include "core/transfer/calendar_csv.h"
#include "core/transfer/export_files.h"
#include "core/transfer/workbook.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

QString ReadFailure(sqlite3* handle)
{
    return u"データを読み込めませんでした。\n"_s +
           (handle ? StorageFailureText(handle) : u"ファイルが開かれていません。"_s);
}

// What a stored value is, as the writers tell the values apart.
enum class StoredKind { Null, Integer, Real, Text, Other };

// A column's value as the Qt driver hands it over: whole numbers as
// qlonglong, reals as double, texts as QString, Null as a null text.
QVariant StoredValue(sqlite3_stmt* stmt, int column)
{
    if (column < 0)
        return {};
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant(QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, column)),
                                sqlite3_column_bytes16(stmt, column) / qsizetype(sizeof(QChar))));
    }
}

QStringView StoredText(sqlite3_stmt* stmt, int column)
{
    const void* text = sqlite3_column_text16(stmt, column);
    const qsizetype size = sqlite3_column_bytes16(stmt, column) / qsizetype(sizeof(QChar));
    return text ? QStringView(static_cast<const char16_t*>(text), size) : QStringView();
}

// The current row of a file's read, taken from SQLite's own buffers.
class FileRow {
public:
    explicit FileRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    StoredKind Kind(int column) const
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return StoredKind::Null;
        case SQLITE_INTEGER:
            return StoredKind::Integer;
        case SQLITE_FLOAT:
            return StoredKind::Real;
        case SQLITE_TEXT:
            return StoredKind::Text;
        default:
            return StoredKind::Other;
        }
    }
    qint64 Integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const { return sqlite3_column_double(stmt_, column); }
    QStringView Text(int column) const { return StoredText(stmt_, column); }
    QVariant Value(int column) const { return StoredValue(stmt_, column); }
    // A file's texts are read as SQLite hands them over in UTF-16.
    bool HasBytes() const { return false; }
    QByteArrayView Bytes(int) const { return {}; }

private:
    sqlite3_stmt* stmt_;
};

// One read of an export, stepped by hand: the rows are read straight from
// SQLite's own buffers instead of being copied into records first, which
// was most of an export's time and all of its memory.
class ExportRead {
public:
    ExportRead() = default;
    ExportRead(const ExportRead&) = delete;
    ExportRead& operator=(const ExportRead&) = delete;
    ~ExportRead() { sqlite3_finalize(stmt_); }

    Result<> Start(sqlite3* handle, const ExportQuery& query)
    {
        handle_ = handle;
        if (!handle)
            return Result<>::Fail(ReadFailure(handle));
        const QByteArray sql = query.sql.toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            return Result<>::Fail(ReadFailure(handle));
        // Bound as the Qt driver binds them, so the rows are the same.
        for (int i = 0; i < query.values.size(); ++i) {
            const QVariant& v = query.values.at(i);
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(stmt_, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
                    break;
                default: {
                    const QString text = v.toString();
                    rc = sqlite3_bind_text16(stmt_, i + 1, text.utf16(), int(text.size() * sizeof(QChar)),
                                             SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK)
                return Result<>::Fail(ReadFailure(handle));
        }
        return Result<>::Ok();
    }

    // The next row: true while there is one; `failed` set on an error.
    bool Next(Result<>* failed)
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            *failed = Result<>::Fail(ReadFailure(handle_));
        return false;
    }

    FileRow Row() const { return FileRow(stmt_); }

    // The positions of `columns` in the rows (-1: not there), found by name
    // as a record finds them (case does not matter, the first one wins).
    QList<int> Positions(const QStringList& columns) const
    {
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            names << QString::fromUtf8(sqlite3_column_name(stmt_, i));
        QList<int> at;
        for (const QString& c : columns) {
            int found = -1;
            for (int i = 0; i < names.size() && found < 0; ++i)
                if (names.at(i).compare(c, Qt::CaseInsensitive) == 0)
                    found = i;
            at << found;
        }
        return at;
    }

private:
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// The current row of a server's read: from the copy form where the read
// runs that way, else from the driver's query. The server's columns are
// bigint, double precision and text, which both hand over as qlonglong,
// double and QString: the same values a file's row gives.
class ServerRow {
public:
    ServerRow(const QSqlQuery& query, const ServerCopyRead& copy) : query_(query), copy_(copy) {}
    void UseCopy(bool copy) { copying_ = copy; }

    StoredKind Kind(int column) const
    {
        if (copying_) {
            switch (copy_.KindOf(column)) {
            case ServerCopyRead::Kind::Null:
                return StoredKind::Null;
            case ServerCopyRead::Kind::Integer:
                return StoredKind::Integer;
            case ServerCopyRead::Kind::Real:
                return StoredKind::Real;
            case ServerCopyRead::Kind::Text:
                return StoredKind::Text;
            }
            return StoredKind::Other;
        }
        const QVariant v = query_.value(column);
        if (v.isNull())
            return StoredKind::Null;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return StoredKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return StoredKind::Real;
        case QMetaType::QString:
            return StoredKind::Text;
        default:
            return StoredKind::Other;
        }
    }
    qint64 Integer(int column) const
    {
        return copying_ ? copy_.Integer(column) : query_.value(column).toLongLong();
    }
    double Real(int column) const { return copying_ ? copy_.Real(column) : query_.value(column).toDouble(); }
    // Whether a text's stored bytes (UTF-8) can be had, as the copy form
    // has them, and those bytes (valid until the next row).
    bool HasBytes() const { return copying_; }
    QByteArrayView Bytes(int column) const { return copy_.Bytes(column); }
    // The view stays valid until the next Text.
    QStringView Text(int column) const
    {
        if (copying_)
            return copy_.Text(column);
        text_ = query_.value(column).toString();
        return text_;
    }
    QVariant Value(int column) const
    {
        if (column < 0)
            return {};
        if (copying_) {
            switch (copy_.KindOf(column)) {
            case ServerCopyRead::Kind::Null:
                return QVariant(QMetaType::fromType<QString>());
            case ServerCopyRead::Kind::Integer:
                return QVariant(qlonglong(copy_.Integer(column)));
            case ServerCopyRead::Kind::Real:
                return QVariant(copy_.Real(column));
            case ServerCopyRead::Kind::Text:
                return QVariant(copy_.Text(column).toString());
            }
            return {};
        }
        QVariant v = query_.value(column);
        if (v.isNull())
            return QVariant(QMetaType::fromType<QString>());
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
            return QVariant(v.toLongLong());
        return v;
    }

private:
    const QSqlQuery& query_;
    const ServerCopyRead& copy_;
    bool copying_ = false;
    mutable QString text_;
};

// One read of an export on the server: in the copy form, which hands the
// stored values over as they are, most of the driver's time per value;
// through the driver's forward-only query where the copy form cannot give
// the same values (or the connection needs the driver's care).
class ServerRead {
public:
    explicit ServerRead(const QSqlDatabase& db) : query_(db), copy_(db), row_(query_, copy_)
    {
        query_.setForwardOnly(true);
    }
    ServerRead(const ServerRead&) = delete;
    ServerRead& operator=(const ServerRead&) = delete;

    Result<> Start(const ExportQuery& query)
    {
        if (copy_.Start(query.sql, query.values) == ServerCopyRead::Started::Reading) {
            copying_ = true;
            row_.UseCopy(true);
            return Result<>::Ok();
        }
        if (const DbResult ran = RunBoundQuery(query_, query.sql, query.values); !ran)
            return Result<>::Fail(u"データを読み込めませんでした。\n"_s + ran.error);
        return Result<>::Ok();
    }

    bool Next(Result<>* failed)
    {
        if (copying_) {
            QString failure;
            if (copy_.Next(&failure))
                return true;
            if (!failure.isEmpty())
                *failed = Result<>::Fail(u"データを読み込めませんでした。\n"_s + failure);
            return false;
        }
        if (query_.next())
            return true;
        if (query_.lastError().isValid())
            *failed = Result<>::Fail(u"データを読み込めませんでした。\n"_s + StorageFailureText(query_));
        return false;
    }

    const ServerRow& Row() const { return row_; }

    // The positions of `columns` in the rows (-1: not there); a name is
    // found whatever its case, as the server folds the names, the first
    // one winning (as the driver's record finds it).
    QList<int> Positions(const QStringList& columns) const
    {
        if (!copying_) {
            const QSqlRecord record = query_.record();
            QList<int> at;
            for (const QString& c : columns)
                at << record.indexOf(c);
            return at;
        }
        QList<int> at;
        for (const QString& c : columns) {
            int found = -1;
            for (int i = 0; i < copy_.Names().size() && found < 0; ++i)
                if (copy_.Names().at(i).compare(c, Qt::CaseInsensitive) == 0)
                    found = i;
            at << found;
        }
        return at;
    }

private:
    QSqlQuery query_;
    ServerCopyRead copy_;
    ServerRow row_;
    bool copying_ = false;
};

// Appends a row's pieces to a buffer through a pointer, with room made
// ahead: QByteArray's own append goes through its general insert for each
// piece, which costs more than the piece itself. The buffer holds exactly
// the bytes put once the appender is gone.
class RowAppender {
public:
    explicit RowAppender(QByteArray& out) : out_(out), used_(out.size()) { MakeRoom(0); }
    ~RowAppender() { out_.resize(used_); }
    RowAppender(const RowAppender&) = delete;
    RowAppender& operator=(const RowAppender&) = delete;

    void Put(const char* bytes, qsizetype size)
    {
        if (room_ - used_ < size)
            MakeRoom(size);
        std::memcpy(base_ + used_, bytes, size_t(size));
        used_ += size;
    }
    void Put(QByteArrayView bytes) { Put(bytes.data(), bytes.size()); }
    void Put(char c)
    {
        if (room_ == used_)
            MakeRoom(1);
        base_[used_++] = c;
    }
    // `size` bytes to write into at once, put by the caller.
    char* Take(qsizetype size)
    {
        if (room_ - used_ < size)
            MakeRoom(size);
        char* at = base_ + used_;
        used_ += size;
        return at;
    }

private:
    static constexpr qsizetype kAhead = 512;
    void MakeRoom(qsizetype size)
    {
        out_.resize(used_ + std::max(size, kAhead));
        base_ = out_.data();
        room_ = out_.size();
    }

    QByteArray& out_;
    qsizetype used_ = 0;
    qsizetype room_ = 0;
    char* base_ = nullptr;
};

// The rows of a table file (tab-separated) or the shift CSV, written as
// CP932 bytes straight into the file's buffer. The common values take short
// ways that give the bytes TableFieldText, CsvField and EncodeCp932 give;
// anything else (and every value those ways do not know) goes the general
// way through them, so odd values come out exactly as before.
//
// A writer lives for one file: the bytes it keeps for the values it met
// (a name, an hour figure) are those of that file's rows only, so a name
// changed since the last export is written as it is stored now.
class TableRowWriter {
public:
    TableRowWriter(const QStringList& columns, bool csv, TextEncoding encoding)
        : csv_(csv), utf8_(encoding == TextEncoding::Utf8WithBom)
    {
        for (const QString& c : columns)
            columns_.push_back(Column{c, KindOfTableColumn(c)});
    }

    template <class Read>
    void Find(const Read& read)
    {
        QStringList names;
        for (const Column& c : columns_)
            names << c.name;
        const QList<int> at = read.Positions(names);
        for (qsizetype i = 0; i < columns_.size(); ++i)
            columns_[i].at = at.at(i);
    }

    template <class StoredRow>
    void Row(const StoredRow& row, QByteArray& buffer)
    {
        RowAppender out(buffer);
        const char separator = csv_ ? ',' : '\t';
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            if (i > 0)
                out.Put(separator);
            Field(row, columns_[i], out);
        }
        out.Put("\r\n", 2);
    }

private:
    // Values repeat (the same hours, the same allowance, the same names on
    // most rows): a column keeps the bytes of the values it has met, up to
    // a bound, and the last one apart, which the next row mostly repeats.
    static constexpr qsizetype kRemembered = 4096;

    template <class Key>
    struct Seen {
        QHash<Key, QByteArray> kept;
        std::optional<Key> lastKey;
        QByteArray lastBytes;
    };

    struct Column {
        QString name;
        TableColumnKind kind;
        int at = -1;
        Seen<qint64> integers;
        Seen<quint64> reals;
        // A text's written bytes by its stored bytes.
        Seen<QByteArray> texts;
    };

    QByteArray General(const Column& c, const QVariant& value)
    {
        const QString text = TableFieldText(c.name, value);
        const QString field = csv_ ? CsvField(text) : text;
        return utf8_ ? field.toUtf8() : EncodeCp932(field);
    }

    // The bytes kept for `key`, else those `make` gives, kept for the next
    // rows while there is room.
    template <class Key, class Make>
    static void Remembered(Seen<Key>& seen, const Key& key, Make make, RowAppender& out)
    {
        if (seen.lastKey && *seen.lastKey == key) {
            out.Put(seen.lastBytes);
            return;
        }
        const auto found = seen.kept.constFind(key);
        if (found != seen.kept.cend()) {
            seen.lastKey = found.key();
            seen.lastBytes = *found;
            out.Put(*found);
            return;
        }
        QByteArray bytes = make();
        out.Put(bytes);
        if (seen.kept.size() < kRemembered) {
            seen.lastKey = key;
            seen.lastBytes = bytes;
            seen.kept.insert(key, std::move(bytes));
        }
    }

    template <class StoredRow>
    void Field(const StoredRow& row, Column& c, RowAppender& out)
    {
        if (c.at < 0)
            return;
        switch (row.Kind(c.at)) {
        case StoredKind::Null:
            return;
        case StoredKind::Integer: {
            const qint64 n = row.Integer(c.at);
            if (c.kind == TableColumnKind::Plain) {
                // A whole number never needs quotes nor the formula guard.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
                out.Put(digits, end - digits);
                return;
            }
            Remembered(c.integers, n, [&] { return General(c, QVariant(qlonglong(n))); }, out);
            return;
        }
        case StoredKind::Real: {
            const double d = row.Real(c.at);
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            Remembered(c.reals, bits, [&] { return General(c, QVariant(d)); }, out);
            return;
        }
        case StoredKind::Text:
            if (row.HasBytes()) {
                StoredBytes(c, row.Bytes(c.at), out);
                return;
            }
            if (c.kind == TableColumnKind::Date) {
                if (!StoredDate(row.Text(c.at), out))
                    out.Put(General(c, row.Value(c.at)));
                return;
            }
            if (c.kind == TableColumnKind::Plain) {
                if (!PlainText(row.Text(c.at), out))
                    out.Put(General(c, row.Value(c.at)));
                return;
            }
            break;
        default:
            break;
        }
        out.Put(General(c, row.Value(c.at)));
    }

    // A text taken as the server stores it (UTF-8): a plain ASCII one (a
    // time, a date) is written from its bytes; any other is made once from
    // its text, as a text read from a file is, and its bytes kept.
    void StoredBytes(Column& c, QByteArrayView stored, RowAppender& out)
    {
        if (c.kind == TableColumnKind::Date && StoredDate(stored, out))
            return;
        if (c.kind == TableColumnKind::Plain && PlainAscii(stored)) {
            out.Put(stored);
            return;
        }
        const auto make = [&] {
            const QString text = QString::fromUtf8(stored);
            QByteArray bytes;
            if (c.kind == TableColumnKind::Plain) {
                BytesOut plain{bytes};
                if (PlainText(text, plain))
                    return bytes;
            }
            return General(c, QVariant(text));
        };
        if (c.texts.lastKey && SameBytes(*c.texts.lastKey, stored)) {
            out.Put(c.texts.lastBytes);
            return;
        }
        // Looked up without a copy of the stored bytes.
        const auto found = c.texts.kept.constFind(QByteArray::fromRawData(stored.data(), stored.size()));
        if (found != c.texts.kept.cend()) {
            c.texts.lastKey = found.key();
            c.texts.lastBytes = *found;
            out.Put(*found);
            return;
        }
        Remembered(c.texts, stored.toByteArray(), make, out);
    }

    static bool SameBytes(const QByteArray& kept, QByteArrayView stored)
    {
        return kept.size() == stored.size() &&
               (stored.isEmpty() || std::memcmp(kept.constData(), stored.data(), size_t(stored.size())) == 0);
    }

    // An ASCII text PlainText writes as it is (no break, and for CSV no
    // quote, comma or formula start).
    bool PlainAscii(QByteArrayView text) const
    {
        if (text.isEmpty())
            return true;
        if (csv_) {
            const char first = text.front();
            if (first == '=' || first == '+' || first == '-' || first == '@')
                return false;
        }
        for (const char ch : text) {
            const auto u = static_cast<unsigned char>(ch);
            if (u >= 0x80 || u == '\t' || u == '\r' || u == '\n' || (csv_ && (u == ',' || u == '"')))
                return false;
        }
        return true;
    }

    static char32_t At(QStringView text, qsizetype i) { return text[i].unicode(); }
    static char32_t At(QByteArrayView text, qsizetype i) { return static_cast<unsigned char>(text[i]); }

    // A stored date of the fixed form (yyyy-MM-dd, maybe with a time after
    // it) as yyyy/MM/dd; false (nothing written) for anything else.
    template <class Text>
    static bool StoredDate(Text text, RowAppender& out)
    {
        if (text.size() < 10 || At(text, 4) != U'-' || At(text, 7) != U'-')
            return false;
        static constexpr int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9};
        int value[8];
        for (int k = 0; k < 8; ++k) {
            const char32_t ch = At(text, kDigits[k]);
            if (ch < U'0' || ch > U'9')
                return false;
            value[k] = int(ch - U'0');
        }
        const int year = value[0] * 1000 + value[1] * 100 + value[2] * 10 + value[3];
        if (year < 1000 || !QDate::isValid(year, value[4] * 10 + value[5], value[6] * 10 + value[7]))
            return false;
        char* shown = out.Take(10);
        for (int k = 0; k < 8; ++k)
            shown[kDigits[k]] = char('0' + value[k]);
        shown[4] = shown[7] = '/';
        return true;
    }

    // PlainText's bytes gathered into a byte array of their own.
    struct BytesOut {
        QByteArray& bytes;
        void Put(QByteArrayView piece) { bytes.append(piece); }
        char* Take(qsizetype size)
        {
            const qsizetype from = bytes.size();
            bytes.resize(from + size);
            return bytes.data() + from;
        }
    };

    // A text that needs no change (no break, and for CSV no quote, comma
    // or formula start), its bytes put into `out`; false (nothing put) when
    // it does.
    template <class Out>
    bool PlainText(QStringView text, Out& out)
    {
        if (text.isEmpty())
            return true;
        if (csv_) {
            const char16_t first = text.front().unicode();
            if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
                return false;
        }
        bool ascii = true;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'\t' || u == u'\r' || u == u'\n' || (csv_ && (u == u',' || u == u'"')))
                return false;
            ascii = ascii && u < 0x80;
        }
        if (ascii) {
            char* to = out.Take(text.size());
            for (const QChar ch : text)
                *to++ = char(ch.unicode());
            return true;
        }
        // Characters the code page lacks go the general way (one "?" each).
        if (utf8_) {
            out.Put(text.toUtf8());
            return true;
        }
        if (!cp932_.isValid())
            return false;
        const QByteArray bytes = cp932_.encode(text);
        if (cp932_.hasError() || bytes.count('?') != text.count(u'?')) {
            cp932_.resetState();
            return false;
        }
        out.Put(bytes);
        return true;
    }

    bool csv_ = false;
    bool utf8_ = false;
    QList<Column> columns_;
    QStringEncoder cp932_{"windows-31j"};
};

// Runs one read to its end, handing each row to `row`, and the file its
// buffer whenever a chunk is full.
template <class Read, class Find, class Row>
Result<> StreamRead(Read& read, AtomicFileWriter& file, Find& find, Row& row)
{
    find(read);
    Result<> failed;
    while (read.Next(&failed)) {
        row(read.Row(), file.Buffer());
        if (const Result<> written = file.WriteIfFull(); !written)
            return written;
    }
    return failed;
}

// Runs every read in turn. A file is read through its own handle, which is
// most of an export's speed; a server through the driver, forward only.
template <class Find, class Row>
Result<> StreamRows(const QSqlDatabase& db, AtomicFileWriter& file, const QList<ExportQuery>& sources, Find find,
                    Row row)
{
    const bool onServer = OnServer(db);
    sqlite3* handle = onServer ? nullptr : NativeHandle(db);
    for (const ExportQuery& source : sources) {
        if (onServer) {
            ServerRead read(db);
            if (const Result<> started = read.Start(source); !started)
                return started;
            if (const Result<> streamed = StreamRead(read, file, find, row); !streamed)
                return streamed;
            continue;
        }
        ExportRead read;
        if (const Result<> started = read.Start(handle, source); !started)
            return started;
        if (const Result<> streamed = StreamRead(read, file, find, row); !streamed)
            return streamed;
    }
    return Result<>::Ok();
}

Result<> StreamTable(const QSqlDatabase& db, const QString& path, const QString& heading, const QStringList& columns,
                     bool csv, const QList<ExportQuery>& sources, TextEncoding encoding)
{
    AtomicFileWriter file(path);
    if (const Result<> opened = file.Open(); !opened)
        return opened;
    file.Buffer().append(FileStart(encoding));
    file.Buffer().append(EncodeText(heading + u"\r\n"_s, encoding));
    TableRowWriter writer(columns, csv, encoding);
    const Result<> streamed = StreamRows(
        db, file, sources, [&writer](const auto& read) { writer.Find(read); },
        [&writer](const auto& row, QByteArray& out) { writer.Row(row, out); });
    if (!streamed)
        return streamed;
    return file.Commit();
}

}  // namespace

Result<> StreamTableTextFile(const QSqlDatabase& db, const QString& path, TableLayout layout,
                             const QList<ExportQuery>& sources, TextEncoding encoding)
{
    return StreamTable(db, path, LayoutHeadings(layout).join(u'\t'), LayoutColumns(layout), false, sources,
                       encoding);
}

Result<> StreamShiftCsvFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                            TextEncoding encoding)
{
    return StreamTable(db, path, CsvHeadingLine(ShiftColumnNames()), ShiftColumnNames(), true, {source}, encoding);
}

Result<QList<UnwritableLine>> FindUnwritableValues(const QSqlDatabase& db, const QStringList& columns,
                                                   const QList<ExportQuery>& sources)
{
    QList<UnwritableLine> found;
    int line = 1;
    auto look = [&](auto& read, Result<>* failed) {
        const QList<int> at = read.Positions(columns);
        while (read.Next(failed)) {
            ++line;
            const auto& row = read.Row();
            for (const int column : at) {
                if (column < 0 || row.Kind(column) != StoredKind::Text)
                    continue;
                const QStringView text = row.Text(column);
                bool ascii = true;
                for (const QChar c : text)
                    ascii = ascii && c.unicode() < 0x80;
                if (ascii)
                    continue;
                const QString value = text.toString();
                const QStringList lacking = Cp932Unwritable(value);
                if (!lacking.isEmpty())
                    found << UnwritableLine{line, value, lacking};
            }
        }
    };
    const bool onServer = OnServer(db);
    sqlite3* handle = onServer ? nullptr : NativeHandle(db);
    for (const ExportQuery& source : sources) {
        Result<> failed;
        if (onServer) {
            ServerRead read(db);
            if (const Result<> started = read.Start(source); !started)
                return Result<QList<UnwritableLine>>::FailFrom(started);
            look(read, &failed);
        } else {
            ExportRead read;
            if (const Result<> started = read.Start(handle, source); !started)
                return Result<QList<UnwritableLine>>::FailFrom(started);
            look(read, &failed);
        }
        if (!failed)
            return Result<QList<UnwritableLine>>::FailFrom(failed);
    }
    return Result<QList<UnwritableLine>>::Ok(found);
}

Result<> StreamShiftHtmlFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                             const QString& title)
{
    AtomicFileWriter file(path);
    if (const Result<> opened = file.Open(); !opened)
        return opened;
    file.Buffer().append(ShiftHtmlOpening(title).toUtf8());
    const QStringList columns = ShiftColumnNames();
    QList<int> at;
    QString line;
    const Result<> streamed = StreamRows(
        db, file, {source}, [&](const auto& read) { at = read.Positions(columns); },
        [&](const auto& row, QByteArray& out) {
            line = u"<tr>"_s;
            for (qsizetype i = 0; i < columns.size(); ++i)
                line += u"<td>"_s + TableFieldText(columns.at(i), at.at(i) < 0 ? QVariant() : row.Value(at.at(i))).toHtmlEscaped() +
                        u"</td>"_s;
            line += u"</tr>\r\n"_s;
            out.append(line.toUtf8());
        });
    if (!streamed)
        return streamed;
    file.Buffer().append(ShiftHtmlClosing().toUtf8());
    return file.Commit();
}

Result<> StreamWorkbookFile(const QSqlDatabase& db, const QString& path, const QStringList& headings,
                            const QStringList& columns, const ExportQuery& source)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(query, source.sql, source.values); !ran)
        return Result<>::Fail(u"データを読み込めませんでした。\n"_s + ran.error);
    return WriteWorkbookFrom(path, headings, [&](QVariantList& row, QString& error) {
        if (query.next()) {
            row = WorkbookRow(query.record(), columns);
            return true;
        }
        if (query.lastError().isValid())
            error = u"データを読み込めませんでした。\n"_s + StorageFailureText(query);
        return false;
    });
}

Result<> StreamCalendarCsvFile(const QSqlDatabase& db, const QString& path, const ExportQuery& source,
                               CalendarTarget target, bool useNickname, bool perDutyMode, TextEncoding encoding)
{
    AtomicFileWriter file(path);
    if (const Result<> opened = file.Open(); !opened)
        return opened;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(query, source.sql, source.values); !ran)
        return Result<>::Fail(u"データを読み込めませんでした。\n"_s + ran.error);
    // Lines gather as text and go out encoded a piece at a time; the code
    // page encodes character by character, so the pieces join to the bytes
    // of the whole text.
    file.Buffer().append(FileStart(encoding));
    QString text = CalendarCsvHeading() + u"\r\n"_s;
    while (query.next()) {
        text += CsvLine(CalendarShiftFields(ReadCalendarShift(query), target, useNickname, perDutyMode));
        text += u"\r\n"_s;
        if (text.size() >= AtomicFileWriter::kChunk / 4) {
            file.Buffer().append(EncodeText(text, encoding));
            text.clear();
            if (const Result<> written = file.WriteIfFull(); !written)
                return written;
        }
    }
    if (query.lastError().isValid())
        return Result<>::Fail(u"データを読み込めませんでした。\n"_s + StorageFailureText(query));
    file.Buffer().append(EncodeText(text, encoding));
    return file.Commit();
}

}  // namespace divez
