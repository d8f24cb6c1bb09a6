#pragma once

// Reads the rows of one statement forward only, each value as a text or a
// number, for the reads of ten thousand rows and more a screen waits for (a
// month of a large workplace). On a workplace file the statement runs on the
// connection's own SQLite handle and a text is taken as stored (UTF-8): the
// driver's way turns every value into UTF-16 inside SQLite, one character at
// a time, and wraps it in a QVariant, which costs as much as the read itself.
// On a server, or with a bound value the file's way does not take, it reads
// through the driver as QueryRows does (one exchange, a lost read run again);
// on a server the numbers and texts are then taken from the server's answer
// as the driver would make them, without a driver value for each. A read of
// few rows (a day) may ask for them in one piece, which spares the server's
// rows coming one message each.
//
//   TextRows rows(db);
//   if (DbResult ran = rows.Run(sql, values); !ran) return Fail(ran.error);
//   while (rows.Next()) list << rows.Text(0);
//   if (DbResult done = rows.Done(); !done) return Fail(done.error);

#include "data/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_result;

namespace divez {

class TextRows {
public:
    // How many rows a read gives: a long read on a server takes its rows
    // as they come, a short one takes them in one piece.
    enum class Rows { Many, Few };
    explicit TextRows(const QSqlDatabase& db, Rows rows = Rows::Many);
    ~TextRows();
    TextRows(const TextRows&) = delete;
    TextRows& operator=(const TextRows&) = delete;

    // Runs `sql` with `values` bound in order; the failure's cause in Japanese.
    DbResult Run(const QString& sql, const QVariantList& values);
    // Steps to the next row: false at the end, and on a failure (Done tells).
    bool Next();
    // Ok when every row was read; the cause of a read cut short.
    DbResult Done() const;
    // How many rows the read gives, when that is known before they are
    // stepped through (a read of few rows on a server); -1 when not.
    int Size() const;

    bool IsNull(int column) const;
    // A Null reads as a null string; a number as its text.
    QString Text(int column) const;
    std::optional<QString> OptionalText(int column) const;
    // The same text, shared with the rows before that held the same one: for
    // the columns whose few values repeat down the read (a time, a name, a
    // day), which then cost neither the conversion nor the memory again.
    QString SharedText(int column);
    std::optional<QString> OptionalSharedText(int column);
    // The same, for a column whose text mostly repeats what the rows before
    // of the same owner held (an employee's name, their usual times, down
    // a read where the employees take turns): the last two texts the owner
    // gave are looked at first. Owners from 0 below kOwnersRemembered are
    // remembered.
    QString SharedTextOf(int column, qint64 owner);
    std::optional<QString> OptionalSharedTextOf(int column, qint64 owner);
    static constexpr qint64 kOwnersRemembered = 1 << 16;
    // A whole number; a Null reads as 0.
    qint64 Integer(int column) const;
    // The value as the driver hands it over (a whole number, a fraction, a
    // text, bytes; a Null as an empty value), for the few values stored in a
    // kind other than their column's, which then convert as the driver's do.
    QVariant Value(int column) const;
    // A whole number as the driver's value turns into one: a fraction
    // rounded, a text read as Qt reads it; a Null reads as 0.
    qint64 WholeNumber(int column) const;
    // A number as the driver's value turns into one; a Null reads as 0.
    double Number(int column) const;

    // How the file holds the value; Unknown when the read goes the driver's
    // way, which does not tell. Asked before the value is read: reading it
    // in another kind (a number as a text) converts it where it is held.
    enum class StoredKind { Unknown, Null, Integer, Real, Text, Bytes };
    StoredKind Kind(int column) const;
    // The kind of the value the driver would hand over: on a file as Kind
    // tells; on a server by its column's type (a text, a whole number, a
    // real, or Null), Unknown for a type the reader leaves to the driver.
    StoredKind ValueKind(int column) const;
    // True when the read runs on the file itself (not the driver's way).
    bool ReadsFile() const { return statement_ != nullptr; }

private:
    void Finalize();
    QString StoredTextOf(int column, qint64 owner);
    // SharedText for a text `text` of `size` bytes the column holds.
    QString SharedStored(int column, const char* text, int size);
    // The server's answer for the row the driver stands on; false (and the
    // driver's own value) for a column of a type it does not read itself.
    const char* ServerValue(int column, int* size = nullptr) const;
    enum class ServerType : unsigned char { Other, Text, Integer, Real };
    ServerType ServerTypeOf(int column) const;
    void TakeServerTypes();
    void TakeServerRow();

    QSqlDatabase db_;
    Rows rows_ = Rows::Many;
    // On a server: the answer holding the current row, and that row in it.
    pg_result* answer_ = nullptr;
    int answerRow_ = 0;
    int answerRows_ = 0;
    // The rows after the first are stepped through in the answer itself.
    bool ownSteps_ = false;
    // Each column's value in the current row as libpq gave it (null for a
    // Null).
    struct Cell {
        const char* value = nullptr;
        int size = 0;
    };
    std::vector<ServerType> serverTypes_;
    std::vector<bool> textForm_;  // a column's values in libpq's text form
    std::vector<Cell> cells_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    mutable std::optional<QSqlQuery> query_;  // the driver's way
    // The driver's query on the current row.
    QSqlQuery& DriverRow() const;
    // The texts met so far, by column, keyed by their stored bytes, and the
    // last one each column gave: a sorted read repeats it row after row.
    struct Shared {
        QHash<QByteArray, QString> kept;
        // The first few texts, kept apart from the hash, each with its
        // first eight bytes as one word.
        struct Few {
            quint64 head = 0;
            QByteArray bytes;
            QString text;
        };
        QList<Few> few;
        qsizetype lastFew = -1;  // the one of them met last, -1 when the last was another
        QByteArray lastBytes;
        QString lastText;
        // By owner: the last two texts each gave (the latest first), and
        // their stored bytes.
        QList<QByteArray> ownersBytes;
        QList<QString> ownersTexts;
    };
    QList<Shared> shared_;
    DbResult failure_ = DbResult::Ok();
};

// Every row of `sql` made into a Row by `read(TextRows&)`; a failure
// met on the way fails the whole read rather than hand back a list cut short.
template <class Row, class Read>
Result<QList<Row>> ReadTextRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, Read read)
{
    using R = Result<QList<Row>>;
    TextRows rows(db);
    if (const DbResult ran = rows.Run(sql, values); !ran)
        return R::FailFrom(ran);
    QList<Row> list;
    while (rows.Next())
        list.append(read(rows));
    if (const DbResult done = rows.Done(); !done)
        return R::FailFrom(done);
    return R::Ok(std::move(list));
}

}  // namespace divez
