#include "data/server_copy_read.h"
#include "data/server_type_numbers.h"

#include "data/database.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"

#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using namespace server_type;

// The opening of a binary copy: its mark, then two 32-bit numbers (flags,
// the length of an extension that follows).
constexpr char kSignature[] = "PGCOPY\n\377\r\n";
constexpr qsizetype kSignatureSize = 11;

PGconn* ConnectionOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

quint16 Big16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16((u[0] << 8) | u[1]);
}

quint32 Big32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint64 Big64(const char* p) { return (quint64(Big32(p)) << 32) | Big32(p + 4); }

// Every result still waiting on the connection let go.
void DrainResults(PGconn* conn)
{
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

}  // namespace

ServerCopyRead::ServerCopyRead(const QSqlDatabase& db) : db_(db), conn_(ConnectionOf(db)) {}

ServerCopyRead::~ServerCopyRead()
{
    Finish();
    ReleaseHeld();
}

void ServerCopyRead::ReleaseHeld()
{
    data_ = QByteArray();
    if (held_)
        PQfreemem(held_);
    held_ = nullptr;
}

void ServerCopyRead::Finish()
{
    auto* conn = static_cast<PGconn*>(conn_);
    if (!copying_ || !conn)
        return;
    copying_ = false;
    // Stopped before its end: the server is asked to stop sending, and what
    // it sent meanwhile is let go.
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char why[256];
        PQcancel(cancel, why, int(sizeof why));
        PQfreeCancel(cancel);
    }
    char* buffer = nullptr;
    while (PQgetCopyData(conn, &buffer, 0) > 0) {
        PQfreemem(buffer);
        buffer = nullptr;
        NoteServerAnswered(conn);
    }
    DrainResults(conn);
}

ServerCopyRead::Started ServerCopyRead::Start(const QString& sql, const QVariantList& values)
{
    auto* conn = static_cast<PGconn*>(conn_);
    // Inside a transaction a refused statement would spoil the rest of it;
    // a busy or broken connection is the driver's to deal with.
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE ||
        PQisBusy(conn))
        return Started::UseDriver;
    sql_ = WithValuesWritten(db_.driver(), sql, values);
    if (sql_.isNull())
        return Started::UseDriver;

    // The columns' names and types (and how exactly reals are printed,
    // which is what the driver's values are made from) in one exchange.
    const QByteArray shape =
        (u"SHOW extra_float_digits; SELECT * FROM ("_s + sql_ + u") AS copy_shape LIMIT 0"_s).toUtf8();
    // A refused send started nothing: what the connection still holds is
    // another read's (the driver's), never to be taken from it here.
    if (!PQsendQuery(conn, shape.constData()))
        return Started::UseDriver;
    PGresult* digits = PQgetResult(conn);
    PGresult* columns = digits ? PQgetResult(conn) : nullptr;
    DrainResults(conn);
    const bool described = digits && columns && PQresultStatus(digits) == PGRES_TUPLES_OK &&
                           PQresultStatus(columns) == PGRES_TUPLES_OK && PQntuples(digits) == 1;
    const int extraDigits = described ? std::atoi(PQgetvalue(digits, 0, 0)) : 0;
    bool fits = described;
    for (int i = 0; fits && i < PQnfields(columns); ++i) {
        names_ << QString::fromUtf8(PQfname(columns, i));
        switch (PQftype(columns, i)) {
        case kInt2:
            types_ << Type::Int2;
            break;
        case kInt4:
            types_ << Type::Int4;
            break;
        case kInt8:
            types_ << Type::Int8;
            break;
        case kBool:
            types_ << Type::Bool;
            break;
        case kFloat8:
            // The driver's reals are read back from their printed form,
            // which is exact from one extra digit on (the server's default).
            types_ << Type::Float8;
            fits = extraDigits >= 1;
            break;
        case kText:
        case kVarchar:
        case kBpchar:
            types_ << Type::Text;
            break;
        default:
            fits = false;
            break;
        }
    }
    PQclear(digits);
    PQclear(columns);
    if (!fits) {
        names_.clear();
        types_.clear();
        return Started::UseDriver;
    }
    fields_.resize(types_.size());

    const QByteArray copy = (u"COPY ("_s + sql_ + u") TO STDOUT (FORMAT binary)"_s).toUtf8();
    if (!PQsendQuery(conn, copy.constData()))
        return Started::UseDriver;
    PGresult* opened = PQgetResult(conn);
    const bool copying = opened && PQresultStatus(opened) == PGRES_COPY_OUT;
    PQclear(opened);
    if (!copying) {
        DrainResults(conn);
        return Started::UseDriver;
    }
    copying_ = true;
    return Started::Reading;
}

bool ServerCopyRead::Fail(const QString& words, const QString& sqlState, QString* failure)
{
    const QSqlError error(u"QPSQL"_s, words.trimmed(), QSqlError::StatementError, sqlState);
    // A stream the program cut for silence is told as such.
    *failure = ServerSilenceText(db_.driver()).isEmpty()
                   ? ServerFailureText(error, u"エクスポートの読み取り"_s, sql_)
                   : StorageFailureText(error, db_, u"エクスポートの読み取り"_s);
    return false;
}

// Makes at least `needed` bytes from pos_ on readable, taking the server's
// next messages as they come.
bool ServerCopyRead::Fill(qsizetype needed, QString* failure)
{
    auto* conn = static_cast<PGconn*>(conn_);
    while (data_.size() - pos_ < needed) {
        char* buffer = nullptr;
        const int got = copying_ ? PQgetCopyData(conn, &buffer, 0) : -1;
        if (got <= 0) {
            // The rows ended before their end mark, or the read failed.
            copying_ = false;
            QString words = QString::fromUtf8(PQerrorMessage(conn));
            QString state;
            while (PGresult* r = PQgetResult(conn)) {
                if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                    words = QString::fromUtf8(PQresultErrorMessage(r));
                    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE))
                        state = QString::fromLatin1(s);
                }
                PQclear(r);
            }
            if (words.trimmed().isEmpty())
                words = u"the copy of the rows ended before its end mark"_s;
            return Fail(words, state, failure);
        }
        if (pos_ == data_.size()) {
            // Nothing left unread (a message is mostly one whole row): the
            // new message is read where libpq put it, with no copy.
            ReleaseHeld();
            held_ = buffer;
            data_ = QByteArray::fromRawData(buffer, got);
        } else {
            QByteArray joined;
            joined.reserve(data_.size() - pos_ + got);
            joined.append(data_.constData() + pos_, data_.size() - pos_);
            joined.append(buffer, got);
            PQfreemem(buffer);
            ReleaseHeld();
            data_ = std::move(joined);
        }
        pos_ = 0;
        NoteServerAnswered(conn);
    }
    return true;
}

bool ServerCopyRead::Next(QString* failure)
{
    if (!copying_)
        return false;
    if (!headerRead_) {
        if (!Fill(kSignatureSize + 8, failure))
            return false;
        if (std::memcmp(data_.constData() + pos_, kSignature, kSignatureSize) != 0)
            return Fail(u"the copy of the rows does not begin with its mark"_s, {}, failure);
        const qsizetype extension = Big32(data_.constData() + pos_ + kSignatureSize + 4);
        pos_ += kSignatureSize + 8;
        if (!Fill(extension, failure))
            return false;
        pos_ += extension;
        headerRead_ = true;
    }
    if (!Fill(2, failure))
        return false;
    const qint16 count = qint16(Big16(data_.constData() + pos_));
    pos_ += 2;
    if (count == -1) {
        // The end mark: the copy's own outcome follows.
        auto* conn = static_cast<PGconn*>(conn_);
        char* buffer = nullptr;
        const int rest = PQgetCopyData(conn, &buffer, 0);
        if (buffer)
            PQfreemem(buffer);
        copying_ = false;
        QString words;
        QString state;
        bool done = rest == -1;
        while (PGresult* r = PQgetResult(conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                done = false;
                words = QString::fromUtf8(PQresultErrorMessage(r));
                if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE))
                    state = QString::fromLatin1(s);
            }
            PQclear(r);
        }
        if (!done)
            return Fail(words.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)) : words, state, failure);
        return false;
    }
    if (count != types_.size())
        return Fail(u"a copied row has %1 columns instead of %2"_s.arg(count).arg(types_.size()), {}, failure);
    // A row mostly arrives as one whole message: its fields are then found
    // with no further look at what is still to come.
    if (TakeWholeRow())
        return true;
    // The row's fields are found first; their bytes stay in data_ until
    // the next row.
    qsizetype at = pos_;
    for (Field& f : fields_) {
        const qsizetype offset = at - pos_;
        if (!Fill(offset + 4, failure))
            return false;
        at = pos_ + offset;
        const qint32 size = qint32(Big32(data_.constData() + at));
        at += 4;
        f.size = size < 0 ? -1 : size;
        if (size > 0) {
            const qsizetype start = at - pos_;
            if (!Fill(start + size, failure))
                return false;
            at = pos_ + start;
        }
        f.at = at - pos_;
        at += qMax(size, 0);
    }
    // Fields are kept relative to the row's start: Fill may move the bytes.
    const qsizetype rowStart = pos_;
    for (Field& f : fields_)
        f.at += rowStart;
    pos_ = at;
    return true;
}

bool ServerCopyRead::TakeWholeRow()
{
    const char* const begin = data_.constData() + pos_;
    const char* const end = data_.constData() + data_.size();
    const char* at = begin;
    for (Field& f : fields_) {
        if (end - at < 4)
            return false;
        const qint32 size = qint32(Big32(at));
        at += 4;
        if (size > 0 && end - at < size)
            return false;
        f.size = size < 0 ? -1 : size;
        f.at = pos_ + (at - begin);
        at += qMax(size, 0);
    }
    pos_ += at - begin;
    return true;
}

ServerCopyRead::Kind ServerCopyRead::KindOf(int column) const
{
    if (fields_.at(column).size < 0)
        return Kind::Null;
    switch (types_.at(column)) {
    case Type::Float8:
        return Kind::Real;
    case Type::Text:
        return Kind::Text;
    default:
        return Kind::Integer;
    }
}

qint64 ServerCopyRead::Integer(int column) const
{
    const Field& f = fields_.at(column);
    const char* p = data_.constData() + f.at;
    switch (types_.at(column)) {
    case Type::Int2:
        return f.size == 2 ? qint16(Big16(p)) : 0;
    case Type::Int4:
        return f.size == 4 ? qint32(Big32(p)) : 0;
    case Type::Int8:
        return f.size == 8 ? qint64(Big64(p)) : 0;
    case Type::Bool:
        return f.size == 1 && p[0] != 0 ? 1 : 0;
    default:
        return 0;
    }
}

double ServerCopyRead::Real(int column) const
{
    const Field& f = fields_.at(column);
    if (types_.at(column) != Type::Float8 || f.size != 8)
        return 0;
    const quint64 bits = Big64(data_.constData() + f.at);
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QStringView ServerCopyRead::Text(int column) const
{
    const Field& f = fields_.at(column);
    if (f.size <= 0)
        return f.size == 0 ? QStringView(u"") : QStringView();
    const char* p = data_.constData() + f.at;
    bool ascii = true;
    for (int i = 0; i < f.size && ascii; ++i)
        ascii = static_cast<unsigned char>(p[i]) < 0x80;
    if (!ascii) {
        text_ = QString::fromUtf8(p, f.size);
        return text_;
    }
    // Most stored texts (dates, times) are ASCII: widened in place into the
    // buffer of the last one.
    text_.resize(f.size);
    char16_t* to = reinterpret_cast<char16_t*>(text_.data());
    for (int i = 0; i < f.size; ++i)
        to[i] = char16_t(static_cast<unsigned char>(p[i]));
    return text_;
}

}  // namespace divez
