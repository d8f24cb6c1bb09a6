/*
 * Writes shifts and days off as iCalendar text, built up line by line in one byte buffer.
 * IcsWriter puts the calendar head and time zone in on construction, then the two export functions
 * open, fill and close one event per entry, and Finish closes the calendar. Values are escaped by
 * IcsText before they join a line, and each line is folded and ended by FoldedIcsLine. Times come
 * from ShiftCalendarSpan, so they agree with the CSV export.
 */
#include "core/transfer/calendar_ics.h"

#include <QCryptographicHash>


using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The line limit in bytes of UTF-8, not characters, without the CR LF.
constexpr int kFoldOctets = 75;

// Keeps the first 16 hex digits of the hash. Changing the hash or the length would change every
// UID, and calendars would then take known events for new ones.
QString WorkplaceKey(const QString& workplace)
{
    // The file name may hold any character; the UID keeps to ASCII.
    return QString::fromLatin1(
        QCryptographicHash::hash(workplace.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

QString IcsDate(const QDate& d) { return d.toString(u"yyyyMMdd"_s); }

// A local time of Japan: the date and HH:MM as yyyyMMddTHHmm00.
QString IcsLocal(const QDate& d, const QString& hhmm)
{
    // Picks digits by position, so it needs a two-digit hour: "09:05" gives T090500.
    return IcsDate(d) + u"T"_s + hhmm.left(2) + hhmm.mid(3, 2) + u"00"_s;
}

// The order of calls matters: construct, then for each event BeginEvent, its own lines and
// END:VEVENT, and Finish last.
class IcsWriter {
public:
    // The sequence is the number of whole minutes since the start of 2024 UTC, never below 0: an
    // export exactly one day later gets 1440. Two exports within the same minute share a number.
    explicit IcsWriter(const QDateTime& stamp)
        : stamp_(stamp.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s)),
          // Later exports carry a higher sequence, so a calendar that
          // compares it takes the newer version of an event.
          sequence_(QString::number(
              qMax<qint64>(0, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).secsTo(stamp) / 60)))
    {
        // Japan has no daylight saving time, so one STANDARD part with equal offsets is enough.
        // The TZID here must be spelled as in the DTSTART and DTEND lines.
        for (const QString& line :
             {u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s, u"PRODID:-//divez//Shift calendar//JA"_s,
              u"CALSCALE:GREGORIAN"_s, u"X-WR-TIMEZONE:Asia/Tokyo"_s, u"BEGIN:VTIMEZONE"_s, u"TZID:Asia/Tokyo"_s,
              u"BEGIN:STANDARD"_s, u"DTSTART:19700101T000000"_s, u"TZOFFSETFROM:+0900"_s, u"TZOFFSETTO:+0900"_s,
              u"TZNAME:JST"_s, u"END:STANDARD"_s, u"END:VTIMEZONE"_s})
            Line(line);
    }

    // Leaves the event open; the caller adds the dates and the END:VEVENT line.
    void BeginEvent(const QString& uid)
    {
        Line(u"BEGIN:VEVENT"_s);
        Line(u"UID:"_s + uid);
        Line(u"DTSTAMP:"_s + stamp_);
        Line(u"SEQUENCE:"_s + sequence_);
    }
    void Line(const QString& line) { bytes_ += FoldedIcsLine(line); }
    // Call it once: a second call would add another END line.
    QByteArray Finish()
    {
        Line(u"END:VCALENDAR"_s);
        return bytes_;
    }

private:
    QString stamp_;
    QString sequence_;
    QByteArray bytes_;
};

}  // namespace

// For the value only, never a whole line, whose own ; and : must stay bare. "A,B;C" becomes
// "A\,B\;C".
QString IcsText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' || c == u';' || c == u',') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += u"\\n"_s;
            // CR LF counts as one line break, so the LF is skipped.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += u"\\n"_s;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += u' ';  // other control characters are not allowed in a value
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray FoldedIcsLine(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 60 * 3 + 2);
    qsizetype at = 0;
    int room = kFoldOctets;
    // A line of exactly 75 octets stays whole.
    while (utf8.size() - at > room) {
        // "SUMMARY:" with 30 three-byte characters is 98 octets. Byte 75 lies inside a character,
        // so the cut steps back to 74 and the next line takes the other 24. A character has at
        // most four bytes, so each pass moves forward.
        qsizetype end = at + room;
        // Step back to the first byte of a UTF-8 character.
        while (end > at && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        out += utf8.mid(at, end - at);
        out += "\r\n ";
        at = end;
        room = kFoldOctets - 1;  // the leading blank counts
    }
    out += utf8.mid(at);
    out += "\r\n";
    return out;
}

QString ShiftEventUid(const QString& workplace, int shiftId)
{
    // Date and times are left out, so a shift that is moved keeps its UID.
    return u"shift-%1-%2@divez"_s.arg(shiftId).arg(WorkplaceKey(workplace));
}

QString OffDutyEventUid(const QString& workplace, int employeeId, const QDate& date)
{
    // A day off has no row of its own in the database, so person and date together identify it.
    return u"off-%1-%2-%3@divez"_s.arg(employeeId).arg(IcsDate(date), WorkplaceKey(workplace));
}

QByteArray CalendarIcsBytes(const QList<CalendarExportShift>& shifts, CalendarTarget target, bool useNickname,
                            bool perDutyMode, const QString& workplace, const QDateTime& stamp)
{
    IcsWriter ics(stamp);
    for (const CalendarExportShift& s : shifts) {
        const CalendarSpan span = ShiftCalendarSpan(s);
        ics.BeginEvent(ShiftEventUid(workplace, s.shiftId));
        ics.Line(u"DTSTART;TZID=Asia/Tokyo:"_s + IcsLocal(span.startDate, span.start));
        ics.Line(u"DTEND;TZID=Asia/Tokyo:"_s + IcsLocal(span.endDate, span.end));
        ics.Line(u"SUMMARY:"_s + IcsText(CalendarSubject(s, target, useNickname)));
        // The number is digits only and needs no escaping.
        if (perDutyMode)
            ics.Line(u"LOCATION:"_s + QString::number(s.dutyId));
        ics.Line(u"CLASS:PUBLIC"_s);
        ics.Line(u"TRANSP:OPAQUE"_s);
        ics.Line(u"END:VEVENT"_s);
    }
    return ics.Finish();
}

QByteArray OffDutyIcsBytes(const QList<OffDutyEntry>& entries, const QString& workplace, const QDateTime& stamp)
{
    IcsWriter ics(stamp);
    for (const OffDutyEntry& e : entries) {
        ics.BeginEvent(OffDutyEventUid(workplace, e.employeeId, e.date));
        ics.Line(u"DTSTART;VALUE=DATE:"_s + IcsDate(e.date));
        // The end date of an all-day event is exclusive: a day off on May 10 ends on May 11.
        ics.Line(u"DTEND;VALUE=DATE:"_s + IcsDate(e.date.addDays(1)));
        ics.Line(u"SUMMARY:"_s + IcsText(e.name));
        ics.Line(u"CLASS:PUBLIC"_s);
        // Transparent events leave the time free, whereas shifts are opaque and show as busy.
        ics.Line(u"TRANSP:TRANSPARENT"_s);
        ics.Line(u"END:VEVENT"_s);
    }
    return ics.Finish();
}

}  // namespace divez
