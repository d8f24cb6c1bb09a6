#pragma once

// The one place that knows whether a connection holds a workplace file
// (SQLite) or a workplace on a server (PostgreSQL), and the SQL that has to
// differ between the two. Screens and domain rules ask these functions
// instead of naming a driver.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace divez {

// True when the connection is a workplace on a PostgreSQL server.
bool OnServer(const QSqlDatabase& db);

// An identifier (table or column name) quoted for the connection. On the
// server the names were created unquoted, so their ASCII letters are
// stored folded to small ones (氏名ID as 氏名id); quoting keeps that spelling.
QString QuotedName(const QSqlDatabase& db, const QString& name);

// A column name as the workplace file spells it ("氏名id" read back from the
// server is "氏名ID"), for headings and comparisons.
QString CanonicalColumnName(const QString& name);

// A name as the server stores it: ASCII letters folded to small ones, as
// the server folds every name written without quotes.
QString ServerSpelling(const QString& name);

// Whether the table exists (SQLite's sqlite_master, the server's catalogue).
bool HasTable(const QSqlDatabase& db, const QString& table);
// Whether the index exists.
bool HasIndex(const QSqlDatabase& db, const QString& index);
// The table's columns in their stored order, spelled as in the file; empty
// when the table does not exist.
QStringList TableColumns(const QSqlDatabase& db, const QString& table);

// An expression that orders the rows of a table without a key by the order
// they were stored in (rowid on a file, ctid on the server).
QString StoredOrderColumn(const QSqlDatabase& db);

// An ascending ORDER BY term that sorts Nulls first, as a file does (the
// server sorts them last unless told): "column" on a file, "column NULLS
// FIRST" on the server. A descending term needs " DESC NULLS LAST" there.
QString NullsFirst(const QSqlDatabase& db, const QString& column);

// True while the connection is inside a transaction (on a server: also
// while a write transaction is open on a connection that broke meanwhile).
bool InTransaction(const QSqlDatabase& db);
// Whether the program itself opened a transaction on `db` that is not
// ended yet (on a server, whatever libpq says of a connection the server
// has just ended).
bool InOpenedTransaction(const QSqlDatabase& db);

// Kept by the write transaction on a server: it opened (true) or ended.
void NoteServerTransaction(const QSqlDatabase& db, bool open);

}  // namespace divez
