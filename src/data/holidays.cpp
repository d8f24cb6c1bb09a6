#include "data/holidays.h"

#include <cmath>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kNoEquinox = 99;

// The holiday law took effect on this day; nothing before it is a holiday.
const QDate kLawStart(1948, 7, 20);
// From this day a Sunday holiday moves to the following Monday.
const QDate kSubstituteStart(1973, 4, 12);
// From this day a plain day between two holidays is a rest day too.
const QDate kBetweenHolidaysStart(1985, 12, 27);
// From 2007 the substitute holiday moves on to the first day after the
// Sunday that is no holiday, and a Sunday between two holidays is counted.
constexpr int kMovingSubstituteYear = 2007;

int EquinoxDay(int year, double before1980, double until2099, double until2150)
{
    // Both divisions are real divisions and trunc goes toward zero, so that
    // (1948 - 1983) / 4 counts as -8, not -9.
    const double drift = 0.242194 * (year - 1980);
    if (year >= 1948 && year <= 1979)
        return static_cast<int>(std::trunc(before1980 + drift - std::trunc((year - 1983) / 4.0)));
    if (year >= 1980 && year <= 2099)
        return static_cast<int>(std::trunc(until2099 + drift - std::trunc((year - 1980) / 4.0)));
    if (year >= 2100 && year <= 2150)
        return static_cast<int>(std::trunc(until2150 + drift - std::trunc((year - 1980) / 4.0)));
    return kNoEquinox;
}

bool IsNthMonday(const QDate& date, int n)
{
    return date.dayOfWeek() == Qt::Monday && (date.day() - 1) / 7 + 1 == n;
}

// The national holidays and one-off ceremonial days of a date, without the
// substitute and in-between days (which depend on the neighbouring days).
QString NationalHoliday(const QDate& date)
{
    if (!date.isValid() || date < kLawStart)
        return {};
    const int y = date.year();
    const int d = date.day();
    switch (date.month()) {
    case 1:
        if (d == 1)
            return u"元日"_s;
        if (y >= 2000 ? IsNthMonday(date, 2) : d == 15)
            return u"成人の日"_s;
        break;
    case 2:
        if (d == 11 && y >= 1967)
            return u"建国記念の日"_s;
        if (d == 23 && y >= 2020)
            return u"天皇誕生日"_s;
        if (date == QDate(1989, 2, 24))
            return u"昭和天皇の大喪の礼"_s;
        break;
    case 3:
        if (d == VernalEquinoxDay(y))
            return u"春分の日"_s;
        break;
    case 4:
        if (d == 29) {
            if (y >= 2007)
                return u"昭和の日"_s;
            if (y >= 1989)
                return u"みどりの日"_s;
            return u"天皇誕生日"_s;
        }
        if (date == QDate(1959, 4, 10))
            return u"皇太子明仁親王の結婚の儀"_s;
        break;
    case 5:
        if (d == 3)
            return u"憲法記念日"_s;
        if (d == 4 && y >= 2007)
            return u"みどりの日"_s;
        if (d == 5)
            return u"こどもの日"_s;
        if (date == QDate(2019, 5, 1))
            return u"天皇の即位の日"_s;
        break;
    case 6:
        if (date == QDate(1993, 6, 9))
            return u"皇太子徳仁親王の結婚の儀"_s;
        break;
    case 7:
        // The Tokyo games moved three holidays in 2020 and again in 2021.
        if (y == 2020)
            return d == 23 ? u"海の日"_s : d == 24 ? u"スポーツの日"_s : QString();
        if (y == 2021)
            return d == 22 ? u"海の日"_s : d == 23 ? u"スポーツの日"_s : QString();
        if (y >= 2003 ? IsNthMonday(date, 3) : (y >= 1996 && d == 20))
            return u"海の日"_s;
        break;
    case 8:
        if (y == 2020 ? d == 10 : y == 2021 ? d == 8 : (y >= 2016 && d == 11))
            return u"山の日"_s;
        break;
    case 9:
        if (d == AutumnalEquinoxDay(y))
            return u"秋分の日"_s;
        if (y >= 2003 ? IsNthMonday(date, 3) : (y >= 1966 && d == 15))
            return u"敬老の日"_s;
        break;
    case 10:
        if (date == QDate(2019, 10, 22))
            return u"即位礼正殿の儀"_s;
        if (y == 2020 || y == 2021)
            break;  // moved to July those years
        if (y >= 2000 ? IsNthMonday(date, 2) : (y >= 1966 && d == 10))
            return y >= 2020 ? u"スポーツの日"_s : u"体育の日"_s;
        break;
    case 11:
        if (d == 3)
            return u"文化の日"_s;
        if (d == 23)
            return u"勤労感謝の日"_s;
        if (date == QDate(1990, 11, 12))
            return u"即位礼正殿の儀"_s;
        break;
    case 12:
        if (d == 23 && y >= 1989 && y <= 2018)
            return u"天皇誕生日"_s;
        break;
    }
    return {};
}

bool IsSubstituteHoliday(const QDate& date)
{
    if (date < kSubstituteStart)
        return false;
    if (date.year() >= kMovingSubstituteYear) {
        // The first day after a Sunday holiday that is no holiday itself,
        // skipping any holidays that follow the Sunday (a Sunday 3 May moves
        // the rest day to 6 May).
        for (QDate day = date.addDays(-1); !NationalHoliday(day).isEmpty(); day = day.addDays(-1)) {
            if (day.dayOfWeek() == Qt::Sunday)
                return true;
        }
        return false;
    }
    const QDate sunday = date.addDays(-1);
    return date.dayOfWeek() == Qt::Monday && !NationalHoliday(sunday).isEmpty();
}

bool IsBetweenHolidays(const QDate& date)
{
    if (date < kBetweenHolidaysStart)
        return false;
    if (date.year() < kMovingSubstituteYear && date.dayOfWeek() == Qt::Sunday)
        return false;
    return !NationalHoliday(date.addDays(-1)).isEmpty()
        && !NationalHoliday(date.addDays(1)).isEmpty();
}

}  // namespace

int VernalEquinoxDay(int year)
{
    return EquinoxDay(year, 20.8357, 20.8431, 21.851);
}

int AutumnalEquinoxDay(int year)
{
    return EquinoxDay(year, 23.2588, 23.2488, 24.2488);
}

QString HolidayNameWithSubstitute(const QDate& date)
{
    if (!date.isValid() || date < kLawStart)
        return {};
    if (QString name = NationalHoliday(date); !name.isEmpty())
        return name;
    // A day that is both is named for the substitute (a Monday 4 May after a
    // Sunday 3 May).
    if (IsSubstituteHoliday(date))
        return u"振替休日"_s;
    if (IsBetweenHolidays(date))
        return u"国民の休日"_s;
    return {};
}

QString HolidayNameWithSubstitute(const QDateTime& dateTime)
{
    return HolidayNameWithSubstitute(dateTime.date());
}

bool IsPublicHoliday(const QDate& date)
{
    return !HolidayNameWithSubstitute(date).isEmpty();
}

}  // namespace divez
