#pragma once

// A long read of a workplace on a server taken in the server's binary copy
// form (COPY (…) TO STDOUT): whole numbers, reals and texts arrive as they
// are stored, with none of the per-value conversions of the driver's rows,
// one message a row. It gives the same values the driver would: whole
// numbers (also yes/no) as 64-bit integers, reals as doubles, texts as
// texts, Null as Null.
//
// A read the copy form cannot give exactly as the driver would (a column of
// another type, reals printed shorter than exact, an open transaction, a
// connection that is not ready) is not started: Start says so and the
// caller reads through the driver, which also renews a lost connection and
// names the cause of a refused read.
//
//   ServerCopyRead read(db);
//   if (read.Start(sql, values) == ServerCopyRead::Start::Reading)
//       while (read.Next(&failure)) … read.Integer(0) …

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include <cstdint>

namespace divez {

class ServerCopyRead {
public:
    enum class Started { Reading, UseDriver };
    enum class Kind { Null, Integer, Real, Text };

    explicit ServerCopyRead(const QSqlDatabase& db);
    ServerCopyRead(const ServerCopyRead&) = delete;
    ServerCopyRead& operator=(const ServerCopyRead&) = delete;
    // A read left before its end is stopped on the server and its rest let
    // go, so the connection is ready for the next statement.
    ~ServerCopyRead();

    // `sql` a SELECT with ? for `values` (written in as the driver writes them).
    Started Start(const QString& sql, const QVariantList& values);

    // The next row: true while there is one; on a failure false with the
    // Japanese cause in `failure` (the server's words go to the log).
    bool Next(QString* failure);

    const QStringList& Names() const { return names_; }
    Kind KindOf(int column) const;
    qint64 Integer(int column) const;
    double Real(int column) const;
    // The view stays valid until the next Text.
    QStringView Text(int column) const;
    // A text's stored bytes (UTF-8) as the server sent them, valid until
    // the next row; a Null gives a null view.
    QByteArrayView Bytes(int column) const
    {
        const Field& f = fields_.at(column);
        return f.size < 0 ? QByteArrayView() : QByteArrayView(data_.constData() + f.at, f.size);
    }

private:
    enum class Type : std::uint8_t { Int2, Int4, Int8, Bool, Float8, Text };
    struct Field {
        qsizetype at = 0;
        int size = -1;  // -1: Null
    };

    bool Fill(qsizetype needed, QString* failure);
    // Finds the fields of a row whose bytes all lie in data_ from pos_ on;
    // false (nothing moved) when they do not.
    bool TakeWholeRow();
    bool Fail(const QString& words, const QString& sqlState, QString* failure);
    void Finish();
    // Lets go of the bytes held (libpq's message, when they are its own).
    void ReleaseHeld();

    QSqlDatabase db_;
    void* conn_ = nullptr;  // the driver's PGconn
    bool copying_ = false;  // the server is sending rows
    bool headerRead_ = false;
    QString sql_;
    QStringList names_;
    QList<Type> types_;
    QList<Field> fields_;
    QByteArray data_;  // bytes received and not yet read past
    char* held_ = nullptr;  // libpq's message data_ stands on, when it does
    qsizetype pos_ = 0;
    mutable QString text_;
};

}  // namespace divez
