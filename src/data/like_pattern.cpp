/*
 * Turns typed text into a literal LIKE pattern, which matches as meant only when the condition
 * also carries the ESCAPE clause.
 */
#include "data/like_pattern.h"

namespace divez {

QString LikeEscapeClause() { return QStringLiteral(" ESCAPE '\\'"); }

QString EscapeLikeWildcards(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // 50%_a becomes 50\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString LikeContaining(const QString& text)
{
    return QLatin1Char('%') + EscapeLikeWildcards(text) + QLatin1Char('%');
}

}  // namespace divez
