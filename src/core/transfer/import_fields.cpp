/*
 * Turns the text of imported fields into numbers, dates, times and yes/no values. Each reader
 * trims its input and works alone, except that ReadWholeNumber rounds what ReadDecimal gives. Text
 * that cannot be read yields an empty optional, an invalid QDate or an empty string, with no
 * message.
 */
#include "core/transfer/import_fields.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace divez {

std::optional<qint64> ReadWholeNumber(const QString& text)
{
    const std::optional<double> d = ReadDecimal(text);
    if (!d)
        return std::nullopt;
    // The default rounding mode rounds a half to the even neighbour.
    const double rounded = std::nearbyint(*d);
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
    // becomes 2147483648 and is refused.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<double> ReadDecimal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        // Grouped digits as a Japanese spreadsheet writes them ("1,200").
        QLocale ja(QLocale::Japanese, QLocale::Japan);
        value = ja.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QDate ReadImportDate(const QString& text)
{
    QString t = text.trimmed();
    // A time after the date is cut off: "2024/4/1 12:30" leaves "2024/4/1".
    const qsizetype blank = t.indexOf(u' ');
    if (blank > 0)
        t = t.left(blank);
    const QChar separator = t.contains(u'/') ? u'/' : u'-';
    const QStringList parts = t.split(separator);
    if (parts.size() != 3)
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY);
    const int m = parts[1].toInt(&okM);
    const int d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return {};
    // A day that does not exist, such as 2023/2/30, gives an invalid QDate as well.
    return QDate(y, m, d);
}

QString ReadImportTime(const QString& text, bool allowMarker)
{
    QString t = text.trimmed();
    bool marker = false;
    if (allowMarker && t.startsWith(u'e')) {
        marker = true;
        t = t.mid(1);
    }
    // Seconds may be present but are dropped, and the hour is padded: "e9:05:30" with the marker
    // allowed gives "e09:05".
    const QStringList parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty() || parts[0].size() > 2 ||
        parts[1].size() != 2)
        return {};
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59)
        return {};
    return (marker ? u"e"_s : QString()) + u"%1:%2"_s.arg(h, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'));
}

std::optional<int> ReadYesNo(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // Blank counts as no; yes is returned as -1, for "1" too.
    if (t.isEmpty() || t == u"false"_s || t == u"0"_s || t == u"no"_s || t == u"いいえ"_s)
        return 0;
    if (t == u"true"_s || t == u"-1"_s || t == u"1"_s || t == u"yes"_s || t == u"はい"_s)
        return -1;
    return std::nullopt;
}

}  // namespace divez
