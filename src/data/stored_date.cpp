#include "data/stored_date.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace divez {

QString ToStoredDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Written digit by digit for the years of four digits (every stored
    // one): the general formatter is most of what a read that compares
    // rows with their dates spends. Other years keep its form.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString text(10, Qt::Uninitialized);
    QChar* c = text.data();
    const auto digit = [](int d) { return QChar(char16_t(u'0' + d)); };
    c[0] = digit(year / 1000);
    c[1] = digit(year / 100 % 10);
    c[2] = digit(year / 10 % 10);
    c[3] = digit(year % 10);
    c[4] = u'-';
    c[5] = digit(month / 10);
    c[6] = digit(month % 10);
    c[7] = u'-';
    c[8] = digit(day / 10);
    c[9] = digit(day % 10);
    return text;
}

QDate FromStoredDate(const QString& text)
{
    // Every stored date has the fixed form, read here digit by digit: the
    // general parser is the larger part of reading a month of shifts.
    // Anything else (and a well-formed text that is no date) still goes
    // through the general parser, so odd texts read exactly as before.
    if (text.size() >= 10) {
        const QChar* c = text.constData();
        const auto digit = [c](int i) { return c[i] >= u'0' && c[i] <= u'9' ? c[i].unicode() - u'0' : -1; };
        const int d[] = {digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8), digit(9)};
        if (c[4] == u'-' && c[7] == u'-' && std::all_of(std::begin(d), std::end(d), [](int v) { return v >= 0; })) {
            const QDate date(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3], d[4] * 10 + d[5], d[6] * 10 + d[7]);
            if (date.isValid())
                return date;
        }
    }
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString ToShownDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QDate FromShownDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return {};
    return QDate(y, m, d);
}

QDate BasicShiftKeyDate() { return QDate(1999, 1, 1); }

QDate WeekdayKeyDate(int isoWeekday)
{
    if (isoWeekday < 1 || isoWeekday > 7)
        return {};
    return QDate(2000, 1, isoWeekday);
}

int WeekdayOfKeyDate(const QDate& date)
{
    if (date.year() == 2000 && date.month() == 1 && date.day() >= 1 && date.day() <= 7)
        return date.day();
    return 0;
}

QDate FirstBusinessDate() { return QDate(2000, 1, 8); }

ShiftRowKind KindOfShiftDate(const QDate& date)
{
    if (date == BasicShiftKeyDate())
        return ShiftRowKind::BasicShift;
    if (WeekdayOfKeyDate(date) != 0)
        return ShiftRowKind::WeekdayTemplate;
    if (date >= FirstBusinessDate())
        return ShiftRowKind::Dated;
    return ShiftRowKind::Reserved;
}

}  // namespace divez
