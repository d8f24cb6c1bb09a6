/*
 * Turns a day's shifts, the clock and the base hour into positions in twips and display texts,
 * without keeping any state. Bars and the current-time line share one scale, 240 twips to the hour
 * and 4 to the minute, counted from the base hour, so a change to either must be made in both.
 * Stored times are checked as text before any arithmetic, and an unreadable one gives no bar.
 */
#include "dailora/viewer_geometry.h"

#include "data/holidays.h"
#include "data/server_address.h"

#include <QStringList>

namespace divez {

namespace {

std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Takes off one leading "e" at most, so "e01:30" becomes "01:30" and passes the five-character
// check in ViewerBarFor.
QString WithoutMarker(const QString& start)
{
    return start.startsWith(QLatin1Char('e')) ? start.mid(1) : start;
}

}  // namespace

ViewerLayout ViewerLayoutFor(int rows, bool listShown)
{
    ViewerLayout l;
    // An empty day keeps the height of one slot, and a day of 25 rows stops at 20, giving a frame
    // of 1695 + 7200 = 8895.
    const int n = rows <= 0 ? 1 : qMin(rows, kViewerSlots);
    l.frameHeight = 1695 + kViewerRowPitch * n;
    l.timelineHeight = 615 + kViewerRowPitch * n;
    l.listTop = 840 + kViewerRowPitch * n;
    l.clockTop = 1335 + kViewerRowPitch * n;
    l.companyTop = 2280 + kViewerRowPitch * n;
    l.fileNameTop = 2520 + kViewerRowPitch * n;
    l.versionTop = l.fileNameTop;
    l.windowHeight = 3345 + kViewerRowPitch * n;
    l.scroller = rows > kViewerSlots;
    l.scrollerTop = 8475;
    l.rangeTop = 8535;
    // Tests rows, not n, so an empty day keeps its full height even with the list hidden. Three
    // rows without the list give a window of 3345 + 1080 - 390 = 4035.
    if (rows >= 1 && !listShown) {
        for (int* v : {&l.frameHeight, &l.windowHeight, &l.clockTop, &l.companyTop, &l.fileNameTop,
                       &l.versionTop, &l.scrollerTop, &l.rangeTop})
            *v -= kViewerListHeight;
    }
    return l;
}

std::optional<ViewerBar> ViewerBarFor(int baseHour, int slot, const QString& start, const QString& end,
                                      const std::optional<QString>& name)
{
    const QString shownStart = WithoutMarker(start);
    // The sizes are tested first because at(2) needs a third character; "9:00" is turned away
    // here.
    if (shownStart.size() != 5 || end.size() != 5 || shownStart.at(2) != QLatin1Char(':')
        || end.at(2) != QLatin1Char(':'))
        return std::nullopt;
    const auto h = WholeNumber(shownStart.left(2));
    const auto m = WholeNumber(shownStart.right(2));
    const auto e = WholeNumber(end.left(2));
    const auto f = WholeNumber(end.right(2));
    if (!h || !m || !e || !f)
        return std::nullopt;
    // With base hour 5, "e01:30" to "06:00" starts at hour 25; the duration 6 - 25.5 = -19.5
    // becomes 4.5 hours, so left is 5190 and width 1080.
    const int startHour = *h < baseHour ? *h + 24 : *h;
    double duration = (*e + *f / 60.0) - (startHour + *m / 60.0);
    if (duration < 0)
        duration += 24;
    ViewerBar bar;
    bar.slot = slot;
    bar.left = 270 + 240.0 * (startHour - baseHour) + 4.0 * *m;
    bar.width = 240.0 * duration;
    bar.top = 240 + kViewerRowPitch * slot;
    bar.nameLeft = startHour - baseHour > 5 ? 400 : 4680;
    bar.text = shownStart + QStringLiteral(" - ") + end;
    bar.undecided = !name.has_value();
    bar.name = name.value_or(QString());
    return bar;
}

double NowLineX(const QTime& now, int baseHour)
{
    const int hour = now.hour() < baseHour ? now.hour() + 24 : now.hour();
    return 280 + 240.0 * hour + 4.0 * now.minute() - 240.0 * baseHour;
}

QString ViewerCaption(const QDate& day)
{
    static const char16_t* const marks[] = {u" (月） ", u" (火） ", u" (水） ", u" (木） ",
                                            u" (金） ", u" (土） ", u" (日） "};
    // Must come before the lookup: dayOfWeek() is 1 for Monday but 0 for an invalid date, which
    // would index before the array.
    if (!day.isValid())
        return QStringLiteral("今日のシフト");
    return QStringLiteral("今日のシフト  ") + day.toString(QStringLiteral("MM/dd"))
           + QString::fromUtf16(marks[day.dayOfWeek() - 1]) + HolidayNameWithSubstitute(day);
}

QString RowRangeText(int first, int last, int rows)
{
    return QString::number(first) + QStringLiteral(" - ") + QString::number(last) + QStringLiteral(" /　")
           + QString::number(rows);
}

QString ViewerVersionText(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString ViewerFileName(const QString& path)
{
    if (IsServerAddress(path))
        return WorkplaceShortName(path);
    // lastIndexOf gives -1 for a separator that is absent, so the larger result is the last
    // separator of either kind, also in mixed paths.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString ViewerScheduleLine(const std::optional<QString>& start, const QString& content)
{
    if (!start)
        return QStringLiteral("   ") + content;
    // The start is shown as stored: the after-midnight marker tells the
    // reader that the time belongs to the night after the shown day.
    return QStringLiteral("   ") + *start + QStringLiteral("  ") + content;
}

}  // namespace divez
