/*
 * Turns shift rows and a shared frame of dates, header and signature into mail subjects and
 * bodies. The employee, undecided and all-shifts texts format their rows first and hand them to
 * FramedBody, which adds heading, column titles and signature; the notice, the personal body and
 * the hand-off list assemble their own. Wherever rows print, ShiftRowText formats them, so the
 * marker and date rules stay the same across the texts. Rows keep the order they arrive in;
 * nothing here sorts or filters them.
 */
#include "core/mail/shift_mail_texts.h"

#include "data/stored_time.h"

namespace divez {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

QString Heading(const ShiftTextFrame& f, const QString& end)
{
    // `end` follows the last date directly, so it has to bring its own 日 and the closing 】.
    return QStringLiteral("【") + Day(f.from) + QStringLiteral("日～") + Day(f.to) + end;
}

QString ColumnHeading(bool perDuty)
{
    return perDuty ? QStringLiteral("日付    勤務時間　　　　担当ID") : QStringLiteral("日付    勤務時間");
}

QDate PrintedDate(const MailShiftLine& row, bool midnightDates)
{
    // The marker alone does not move the date; the caller must ask for it too. With midnightDates
    // on, a row of 2024/03/31 starting "e01:30" prints as 04/01, otherwise as 03/31.
    const bool marked = row.start.startsWith(kAfterMidnightMarker);
    return marked && midnightDates ? row.date.addDays(1) : row.date;
}

QString StartWithoutMarker(const QString& start)
{
    // Drops one character and keeps the next five, so "e01:30" becomes "01:30"; this relies on a
    // one-character marker. An unmarked start passes through at full length.
    return start.startsWith(kAfterMidnightMarker) ? start.mid(1, 5) : start;
}

// The frame T of the mail window's texts and the body around it.
QString FramedBody(const ShiftTextFrame& f, const QString& headingEnd, const QString& columns,
                   const QString& rowLines, const QString& emptyText, bool hasRows)
{
    QString t = Heading(f, headingEnd) + kCrLf;
    if (f.dutyLine)
        t += *f.dutyLine + kCrLf;
    t += kCrLf + columns + kCrLf;
    t += hasRows ? rowLines : kCrLf + emptyText + kCrLf;
    return f.bodyHeader + kCrLf + kCrLf + t + kCrLf + f.signature + kCrLf;
}

QString RowLines(const ShiftTextFrame& f, const QList<MailShiftLine>& rows)
{
    QString out;
    for (const MailShiftLine& r : rows)
        out += ShiftRowText(r, f.midnightDates, f.perDutyMode) + kCrLf;
    return out;
}

}  // namespace

QString ShiftsSubject(const QDate& today)
{
    return QStringLiteral("【") + Day(today) + QStringLiteral(" 日現在のシフト状況】");
}

QString UndecidedSubject(const QDate& today)
{
    return QStringLiteral("【") + Day(today) + QStringLiteral(" 日現在　未定のシフト状況】");
}

QString PersonalRunLogSubject(const QDate& today)
{
    return ShiftsSubject(today) + QStringLiteral("　すべての従業員宛");
}

QString ShiftRowText(const MailShiftLine& row, bool midnightDates, bool dutyColumn, const QString& dutyGap)
{
    QString line = PrintedDate(row, midnightDates).toString(QStringLiteral("MM/dd")) + QStringLiteral("  ") +
                   StartWithoutMarker(row.start) + QStringLiteral(" - ") + row.end;
    // A row without a duty ID still gets the gap, with nothing behind it.
    if (dutyColumn)
        line += dutyGap + (row.dutyId ? QString::number(*row.dutyId) : QString());
    return line;
}

MailText EmployeeShiftText(const ShiftTextFrame& f, const QList<MailShiftLine>& rows)
{
    return {ShiftsSubject(f.today),
            FramedBody(f, QStringLiteral("日までのシフト状況】"), ColumnHeading(f.perDutyMode), RowLines(f, rows),
                       QStringLiteral("該当する期間のシフトはありません。"), !rows.isEmpty())};
}

MailText UndecidedShiftText(const ShiftTextFrame& f, const QList<MailShiftLine>& rows)
{
    return {UndecidedSubject(f.today),
            FramedBody(f, QStringLiteral("日まで　未定のシフト状況】"), ColumnHeading(f.perDutyMode),
                       RowLines(f, rows), QStringLiteral("該当する期間　未定のシフトはありません。"),
                       !rows.isEmpty())};
}

MailText AllShiftsText(const ShiftTextFrame& f, const QList<MailShiftLine>& rows)
{
    const QString columns = f.perDutyMode ? QStringLiteral("日付    勤務時間　　　　担当ID　氏名")
                                          : QStringLiteral("日付    勤務時間　　　　氏名");
    QString lines;
    std::optional<QDate> previous;
    for (const MailShiftLine& r : rows) {
        // Groups follow the dates as printed, so each group shows one date.
        const QDate printed = PrintedDate(r, f.midnightDates);
        // Looks at the previous row only, so rows must arrive ordered by printed date, or a date
        // gets more than one group. With midnightDates on, "e01:00" of 03/10 and "09:00" of 03/11
        // share the group 03/11. The first row finds `previous` unset and so gets a separator too.
        if (!previous || *previous != printed)
            lines += QStringLiteral("-----------------") + kCrLf;
        previous = printed;
        lines += ShiftRowText(r, f.midnightDates, f.perDutyMode) + QStringLiteral("　 ") +
                 (r.name ? *r.name : QStringLiteral("　－未定－　")) + kCrLf;
    }
    return {ShiftsSubject(f.today), FramedBody(f, QStringLiteral("日までのシフト状況】"), columns, lines,
                                               QStringLiteral("該当する期間のシフトはありません。"),
                                               !rows.isEmpty())};
}

MailText PerEmployeeNotice(const ShiftTextFrame& f)
{
    QString body = f.bodyHeader + kCrLf + kCrLf + Heading(f, QStringLiteral("日までのシフト状況】")) + kCrLf;
    if (f.dutyLine)
        body += *f.dutyLine + kCrLf;
    body += kCrLf + ColumnHeading(f.perDutyMode) + kCrLf + kCrLf;
    body += QStringLiteral("※従業員ごとのシフトを表示") + kCrLf + f.signature + kCrLf;
    return {ShiftsSubject(f.today), body};
}

QString NoAddressText()
{
    return QStringLiteral("※メールアドレスが登録されていません。");
}

QString FreeTextBody(const QString& bodyHeader, const QString& signature)
{
    return bodyHeader + kCrLf + kCrLf + kCrLf + signature + kCrLf;
}

QString AddresseeBlock(bool withName, bool noHonorific, const QString& name, const QString& secondLine)
{
    if (!withName)
        return {};
    const QString honorific = noHonorific ? QString() : QStringLiteral("　様");
    // The honorific closes the last line of the block: with a second line the name stays bare and
    // 様 moves behind that line.
    if (secondLine.isEmpty())
        return name + honorific + kCrLf;
    return name + kCrLf + secondLine + honorific + kCrLf;
}

QString PersonalShiftBody(const ShiftTextFrame& f, const QString& addressee, const QList<MailShiftLine>& rows)
{
    QString text = f.bodyHeader + kCrLf + kCrLf + Heading(f, QStringLiteral("日までのシフト状況】")) + kCrLf;
    if (f.dutyLine)
        text += *f.dutyLine + kCrLf;
    // Unlike FramedBody there is no text for an empty list; without rows the column titles are
    // followed by a blank line and the signature.
    text += kCrLf + ColumnHeading(f.perDutyMode) + kCrLf + RowLines(f, rows);
    // `addressee` goes in front as it is, so it must be empty or end in its own line break, as
    // AddresseeBlock returns it.
    return addressee + text + kCrLf + f.signature + kCrLf + kCrLf;
}

MailText HandOffShiftList(HandOffList kind, const ShiftTextFrame& f, const QString& nameText,
                          const QList<MailShiftLine>& rows)
{
    QString body;
    // The hand-off body carries neither header nor signature. Its duty line needs per-duty mode as
    // well as a value, whereas the other texts test only the value.
    if (f.perDutyMode && f.dutyLine)
        body += *f.dutyLine + kCrLf;
    const bool undecided = kind == HandOffList::Undecided;
    body += Heading(f, undecided ? QStringLiteral("日まで　未定のシフト状況】") : QStringLiteral("日までのシフト状況】")) + kCrLf;
    if (kind == HandOffList::OneEmployee)
        body += nameText + QStringLiteral("　様") + kCrLf;
    const QString date = undecided ? QStringLiteral("日付   ") : QStringLiteral("日付    ");
    if (kind == HandOffList::AllShifts)
        body += date + (f.perDutyMode ? QStringLiteral("勤務時間　　　　担当ID　　氏名") : QStringLiteral("勤務時間　　　　氏名")) + kCrLf;
    else
        body += date + (f.perDutyMode ? QStringLiteral("勤務時間　　　　担当ID") : QStringLiteral("勤務時間")) + kCrLf;
    std::optional<QDate> previous;
    for (const MailShiftLine& r : rows) {
        if (kind == HandOffList::AllShifts) {
            const QDate printed = PrintedDate(r, f.midnightDates);
            if (!previous || *previous != printed)
                body += QStringLiteral("-----------------") + kCrLf;
            previous = printed;
            // An unset name prints as nothing here, whereas AllShiftsText puts －未定－ in its place.
            body += ShiftRowText(r, f.midnightDates, f.perDutyMode) + QStringLiteral("　 ") + r.name.value_or(QString()) + kCrLf;
        } else {
            // One ideographic space before the duty ID, instead of the default two that the
            // all-shifts rows use.
            body += ShiftRowText(r, f.midnightDates, f.perDutyMode, QStringLiteral("　")) + kCrLf;
        }
    }
    return {undecided ? UndecidedSubject(f.today) : ShiftsSubject(f.today), body};
}

}  // namespace divez
