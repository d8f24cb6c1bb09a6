/*
 * Reads shifts and employees from the database and turns them into the bytes of calendar import
 * files and people-off lists. A shift goes from the query through ShiftCalendarSpan and
 * CalendarShiftFields to CsvLine, and the finished text is encoded once at the end. Days off are
 * worked out in memory, by taking each person's worked calendar days away from the whole period.
 * The functions share no state, but heading, field lists and row readers agree by position alone,
 * so a column added in one place must be added in its partners too.
 */
#include "core/transfer/calendar_csv.h"

#include "data/active_employees.h"
#include "data/query_rows.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_file.h"

#include <QHash>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// An invalid date gives an empty text, so its column stays blank.
QString DateText(const QDate& d) { return d.toString(u"yyyy/MM/dd"_s); }

// Tests the raw stored text, so it must be asked before the marker is cut off.
bool AfterMidnight(const QString& start) { return start.startsWith(u'e'); }

}  // namespace

QString CalendarCsvHeading()
{
    // Written without CsvLine, which works because no heading holds a comma or quote. The order is
    // the one CalendarShiftFields and OffDutyFields fill: the 18th column, for example, is the
    // place, where the duty number goes.
    return u"件名,開始日,開始時刻,終了日,終了時刻,終日ｲﾍﾞﾝﾄ,ｱﾗｰﾑ ｵﾝ/ｵﾌ,ｱﾗｰﾑ日付,ｱﾗｰﾑ時刻,会議の開催者,必須出席者,"
           "任意出席者,ﾘｿｰｽ,ﾌﾟﾗｲﾍﾞｰﾄ,経費情報,公開する時間帯の種類,支払い条件,場所,内容,秘密度,分類,優先度"_s;
}

// Two separate questions are settled first, formula and quoting, and a text needing neither is
// returned unchanged. "=1+1" becomes '=1+1, while "-A,B" needs both and becomes "'-A,B" with the
// quotes around it.
QString CsvField(const QString& text)
{
    // Only a field starting with = + - @ can be run as a formula by a
    // spreadsheet, so only such a field pays for the number test: a plain
    // number ("-1.5") stays a number, any other such text is kept as text.
    bool formula = false;
    if (!text.isEmpty()) {
        switch (text.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@': {
            bool number = false;
            (void)text.toDouble(&number);
            // "+81" converts and stays as it is; a lone "-" does not convert and counts as text.
            formula = !number;
            break;
        }
        default: break;
        }
    }
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quoted = true;
            break;
        }
    }
    if (!formula && !quoted)
        return text;
    QString value = text;
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes as part of
    // the value.
    if (formula)
        value.prepend(u'\'');
    if (quoted)
        return u"\""_s + value.replace(u"\""_s, u"\"\""_s) + u"\""_s;
    return value;
}

// Empty fields keep their commas, so columns never shift: a, nothing, b gives "a,,b". No line end
// is added; the caller does that.
QString CsvLine(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << CsvField(f);
    return out.join(u',');
}

QString CsvHeadingLine(const QStringList& fields)
{
    const QString line = CsvLine(fields);
    // A first field that CsvField has quoted already begins with a quote and leaves here. Below
    // this point the field is therefore bare, and putting quotes around it cannot quote it twice:
    // ID,X becomes "ID",X.
    if (!line.startsWith(u"ID"_s))
        return line;
    const QString first = CsvField(fields.value(0));
    return u"\""_s + first + u"\""_s + line.mid(first.size());
}

// The placeholders are bound by position, so each condition added to the text must add its value
// in the same step. Duty 3 and employee 12 bind from, to, 3, 12. Both ends of the period are
// included.
ExportQuery CalendarShiftsQuery(const QDate& from, const QDate& to, int dutyId, int employeeId)
{
    ExportQuery q{
        u"SELECT シフト表.日付, シフト表.担当ID, シフト表.氏名ID, シフト表.氏名, 従業員情報.愛称, "
        "シフト表.出勤時刻, シフト表.退勤時刻, シフト表.ID FROM シフト表 JOIN 従業員情報 ON 従業員情報.氏名ID = シフト表.氏名ID "
        "WHERE シフト表.日付 >= ? AND シフト表.日付 <= ?"_s,
        {ToStoredDate(from), ToStoredDate(to)}};
    if (dutyId != 0) {
        q.sql += u" AND シフト表.担当ID = ?"_s;
        q.values << dutyId;
    }
    if (employeeId != 0) {
        // The ORDER BY closes the statement, so the duty condition has to be added before this
        // branch.
        q.sql += u" AND シフト表.氏名ID = ? ORDER BY シフト表.日付, シフト表.ID ASC"_s;
        q.values << employeeId;
    } else {
        q.sql += u" ORDER BY シフト表.日付, シフト表.出勤時刻, シフト表.退勤時刻, シフト表.氏名ID ASC"_s;
    }
    return q;
}

// Reads by column number: the order of the SELECT in CalendarShiftsQuery must match these indexes.
CalendarExportShift ReadCalendarShift(const QSqlQuery& r)
{
    return CalendarExportShift{FromStoredDate(r.value(0).toString()), r.value(1).toInt(), r.value(2).toInt(),
                               r.value(3).toString(), r.value(4).toString(), r.value(5).toString(),
                               r.value(6).toString(), r.value(7).toInt()};
}

Result<QList<CalendarExportShift>> QueryCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                 int dutyId, int employeeId)
{
    const ExportQuery q = CalendarShiftsQuery(from, to, dutyId, employeeId);
    auto shifts = QueryRows<CalendarExportShift>(db, q.sql, q.values, ReadCalendarShift);
    // The database's own message is kept below the general one.
    if (!shifts)
        shifts.error = u"データを読み込めませんでした。\n"_s + shifts.error;
    return shifts;
}

// Works in two steps: the marker may move the start day, then the end day is counted from the
// moved start, not from the stored date. If either time cannot be read, the end keeps its stored
// text and the start's day.
CalendarSpan ShiftCalendarSpan(const CalendarExportShift& shift)
{
    CalendarSpan span;
    span.startDate = shift.date;
    span.start = shift.start;
    if (AfterMidnight(span.start)) {
        span.startDate = span.startDate.addDays(1);
        // Takes the five characters after the marker: "e01:30" becomes "01:30".
        span.start = span.start.mid(1, 5);
    }
    span.endDate = span.startDate;
    span.end = shift.end;
    const StoredTime start = ReadStoredStart(shift.start);
    const StoredTime end = ReadStoredEnd(shift.end);
    if (start.valid && end.valid) {
        // An end of 26:30 gives 26 / 24 = 1 day later and hour 26 % 24 = 2, so 02:30 on the next
        // day. Exactly 24:00 becomes hour 0 of the next day.
        if (end.hour >= 24) {
            // A stored end past 24:00 is the clock time of the next day.
            span.endDate = span.startDate.addDays(end.hour / 24);
            span.end = FormatStoredTime(end.hour % 24, end.minute);
        } else if (end.hour * 60 + end.minute < start.hour * 60 + start.minute) {
            // From 22:00 to 05:00 compares 300 with 1320 minutes, so the end moves on a day. Equal
            // times stay on one day.
            span.endDate = span.startDate.addDays(1);
        }
    }
    return span;
}

QString CalendarSubject(const CalendarExportShift& shift, CalendarTarget target, bool useNickname)
{
    if (target == CalendarTarget::Outlook)
        return shift.name;
    // Shows the end as stored, not the clock time of the span, so an end past 24:00 keeps its
    // large hour here.
    return shift.end + u" "_s + (useNickname && !shift.nickname.isEmpty() ? shift.nickname : shift.name);
}

QStringList CalendarShiftFields(const CalendarExportShift& shift, CalendarTarget target, bool useNickname, bool perDutyMode)
{
    const CalendarSpan span = ShiftCalendarSpan(shift);
    const QString d = DateText(span.startDate);
    // The alarm columns repeat the start although the alarm flag is FALSE. The duty number fills
    // the place column only in per-duty mode.
    return {CalendarSubject(shift, target, useNickname), d, span.start, DateText(span.endDate), span.end,
            u"FALSE"_s, u"FALSE"_s, d, span.start, {}, {}, {}, {}, u"FALSE"_s, {},
            u"2"_s, {}, perDutyMode ? QString::number(shift.dutyId) : QString(), {}, u"標準"_s, {}, u"標準"_s};
}

QByteArray CalendarCsvBytes(const QList<CalendarExportShift>& shifts, CalendarTarget target, bool useNickname,
                            bool perDutyMode)
{
    QString text = CalendarCsvHeading() + u"\r\n"_s;
    for (const CalendarExportShift& s : shifts)
        text += CsvLine(CalendarShiftFields(s, target, useNickname, perDutyMode)) + u"\r\n"_s;
    // Encoding comes last, over the whole text. CalendarUnwritable, given the same list, target
    // and nickname choice, tells which subjects would not survive it.
    return EncodeCp932(text);
}

Result<QList<OffDutyPerson>> QueryOffDutyPersons(const QSqlDatabase& db, int employeeId)
{
    QList<OffDutyPerson> out;
    // A chosen employee is read by key without going through the active list, and an unknown key
    // gives an empty list, not an error.
    if (employeeId != 0) {
        const auto rows =
            QueryRecords(db, u"SELECT 氏名ID, 氏名, 愛称 FROM 従業員情報 WHERE 氏名ID = ?"_s, {employeeId});
        if (!rows)
            return Result<QList<OffDutyPerson>>::FailFrom(rows);
        for (const QSqlRecord& r : *rows)
            out << OffDutyPerson{r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()};
        return Result<QList<OffDutyPerson>>::Ok(out);
    }
    const auto active = ReadActiveEmployees(db);
    if (!active)
        return Result<QList<OffDutyPerson>>::FailFrom(active);
    for (const ActiveEmployee& e : *active)
        out << OffDutyPerson{e.id, e.name, e.nickname};
    return Result<QList<OffDutyPerson>>::Ok(out);
}

Result<QList<OffDutyEntry>> QueryOffDutyEntries(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const QList<OffDutyPerson>& persons, bool useNickname)
{
    // Calendar days worked per person: a start after midnight counts for
    // the day after the stored (business) day.
    const auto rows = QueryRecords(
        db, u"SELECT 日付, 氏名ID, 出勤時刻 FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? AND 氏名ID <> 0"_s,
        {ToStoredDate(from.addDays(-1)), ToStoredDate(to)});
    if (!rows)
        return Result<QList<OffDutyEntry>>::FailFrom(rows);
    // Holds person and calendar day as a pair, so several shifts on one day count once and each
    // lookup below is quick.
    QSet<QPair<int, qint64>> worked;
    for (const QSqlRecord& r : *rows) {
        QDate day = FromStoredDate(r.value(0).toString());
        if (!day.isValid())
            continue;
        // With a period from May 10, a marked shift stored on May 9 makes May 10 a worked day. A
        // marked shift on the last day lands after the period, where the loop below never looks.
        if (AfterMidnight(r.value(2).toString()))
            day = day.addDays(1);
        worked.insert({r.value(1).toInt(), day.toJulianDay()});
    }
    QList<OffDutyEntry> out;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        for (const OffDutyPerson& p : persons) {
            const QString shown = p.Shown(useNickname);
            // A person with no name to show is left out, even on free days.
            if (shown.isEmpty() || worked.contains({p.id, d.toJulianDay()}))
                continue;
            out << OffDutyEntry{d, shown, p.id};
        }
    }
    return Result<QList<OffDutyEntry>>::Ok(out);
}

QStringList OffDutyFields(const OffDutyEntry& entry, bool mixedCaseFlags)
{
    const QString no = mixedCaseFlags ? u"False"_s : u"FALSE"_s;
    const QString d = DateText(entry.date);
    // Start and end are the same day and both times stay empty; the positions are those of
    // CalendarCsvHeading.
    return {entry.name, d, {}, d, {}, no, no, d, {}, {}, {}, {}, {}, no, {}, u"2"_s, {}, {}, {}, u"標準"_s, {},
            u"標準"_s};
}

QByteArray OffDutyCsvBytes(const QList<OffDutyEntry>& entries, bool mixedCaseFlags, TextEncoding encoding)
{
    QString text = CalendarCsvHeading() + u"\r\n"_s;
    for (const OffDutyEntry& e : entries)
        text += CsvLine(OffDutyFields(e, mixedCaseFlags)) + u"\r\n"_s;
    return FileStart(encoding) + EncodeText(text, encoding);
}

QList<UnwritableLine> CalendarUnwritable(const QList<CalendarExportShift>& shifts, CalendarTarget target,
                                         bool useNickname)
{
    QStringList subjects;
    subjects.reserve(shifts.size());
    for (const CalendarExportShift& s : shifts)
        subjects << CalendarSubject(s, target, useNickname);
    // Only subjects are tested, as they carry the names. The 2 is the file line of the first
    // entry, so the list must keep the order in which the file is written.
    return UnwritableLines(subjects, 2);
}

QList<UnwritableLine> OffDutyUnwritable(const QList<OffDutyEntry>& entries)
{
    QStringList names;
    names.reserve(entries.size());
    for (const OffDutyEntry& e : entries)
        names << e.name;
    return UnwritableLines(names, 2);
}

QString CalendarFileName(const QString& databasePath, const QDate& periodEnd, CalendarTarget target,
                         const QString& employeePart, bool offDuty)
{
    return ExportStem(databasePath, periodEnd) +
           (target == CalendarTarget::Google ? u"(Googleインポート用)"_s : u"(MicosoftOutlookインポート用)"_s) +
           ExportNamePart(employeePart) + (offDuty ? u"休日予定者"_s : QString());
}

QByteArray OffDutyListBytes(const QList<OffDutyEntry>& entries, bool tabSeparated, TextEncoding encoding)
{
    QString text = tabSeparated ? u"日付\t氏名\r\n"_s : u"日付,氏名\r\n"_s;
    for (const OffDutyEntry& e : entries) {
        // Tab text has no quoting, so a tab inside a name becomes a blank, or it would open a
        // third column. The CSV branch leaves such cases to CsvLine.
        if (tabSeparated)
            text += DateText(e.date) + u"\t"_s + QString(e.name).replace(u'\t', u' ') + u"\r\n"_s;
        else
            text += CsvLine({DateText(e.date), e.name}) + u"\r\n"_s;
    }
    return FileStart(encoding) + EncodeText(text, encoding);
}

}  // namespace divez
