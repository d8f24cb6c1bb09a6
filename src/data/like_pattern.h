#pragma once

#include <QString>

namespace divez {

// Typed text in a LIKE condition: every store that looks a typed name up
// with LIKE binds the pattern made here and writes `LikeEscapeClause()`
// right after the `?`, so "%" and "_" in the text match themselves and
// never list everyone.
//
//   "氏名 LIKE ?" + LikeEscapeClause()   bound to LikeContaining(typed)

// " ESCAPE '\'": the escape character LikeContaining uses.
QString LikeEscapeClause();

// The text with its wildcards and the escape character escaped.
QString EscapeLikeWildcards(const QString& text);

// A pattern that finds the text anywhere: "%" + literal + "%". An empty text
// matches every value that is not NULL.
QString LikeContaining(const QString& text);

}  // namespace divez
