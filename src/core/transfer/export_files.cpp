/*
 * Turns shift, ledger and attendance records into export contents: CSV bytes, an HTML page, typed
 * workbook cells and the text block that sums up an export. Nothing here opens a file or a
 * database; records come in, and bytes, strings or cell lists go out. CSV and HTML cells take
 * their wording from TableFieldText, while workbook cells keep dates, clock times and yes/no
 * values typed and fall back to text or the raw value when one cannot be read.
 */
#include "core/transfer/export_files.h"

#include "core/transfer/calendar_csv.h"
#include "core/transfer/table_file.h"
#include "core/transfer/workbook.h"
#include "data/stored_date.h"
#include "data/stored_time.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace divez {

QStringList ShiftColumnNames() { return LayoutColumns(TableLayout::Shifts); }

// Gathers the whole file as text and encodes it once at the end. Without rows the result is the
// heading line alone.
QByteArray ShiftCsvBytes(const RecordList& rows)
{
    const QStringList columns = ShiftColumnNames();
    QString text = CsvHeadingLine(columns) + u"\r\n"_s;
    // The rows come from one query: their columns are found by name once,
    // then read by position (a row of another shape is read by name).
    QList<int> at;
    const int width = rows.isEmpty() ? 0 : rows.first().count();
    for (const QString& c : columns)
        at << (rows.isEmpty() ? -1 : rows.first().indexOf(c));
    QStringList fields;
    for (const QSqlRecord& r : rows) {
        fields.clear();
        // Only the number of fields is compared, not their names, so the rows have to come from
        // one SELECT with one column order.
        const bool sameShape = r.count() == width;
        for (qsizetype i = 0; i < columns.size(); ++i)
            fields << TableFieldText(columns[i], sameShape && at[i] >= 0 ? r.value(at[i]) : r.value(columns[i]));
        text += CsvLine(fields);
        text += u"\r\n"_s;
    }
    return EncodeCp932(text);
}

// Leaves the table open: rows and then ShiftHtmlClosing must follow. The page declares utf-8, so
// its text has to be written as UTF-8.
QString ShiftHtmlOpening(const QString& title)
{
    QString html = u"<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>"_s +
                   title.toHtmlEscaped() + u"</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<tr>"_s;
    for (const QString& c : ShiftColumnNames())
        html += u"<th>"_s + c.toHtmlEscaped() + u"</th>"_s;
    html += u"</tr>\r\n"_s;
    return html;
}

QString ShiftHtmlClosing() { return u"</table>\r\n</body>\r\n</html>\r\n"_s; }

QByteArray ShiftHtmlBytes(const RecordList& rows, const QString& title)
{
    const QStringList columns = ShiftColumnNames();
    QString html = ShiftHtmlOpening(title);
    for (const QSqlRecord& r : rows) {
        html += u"<tr>"_s;
        for (const QString& c : columns)
            html += u"<td>"_s + TableFieldText(c, r.value(c)).toHtmlEscaped() + u"</td>"_s;
        html += u"</tr>\r\n"_s;
    }
    html += ShiftHtmlClosing();
    return html.toUtf8();
}

namespace {

// A stored start or end as minutes from the business day's midnight: a
// start with the after-midnight marker, and an end earlier than the start
// (or past 24:00), lie on the next calendar day. Invalid when it is none.
std::optional<int> ClockMinutes(const QString& stored, const QString& storedStart, bool isStart)
{
    // A start ignores storedStart. With the after-midnight marker 1:30 becomes 1440 + 90 = 1530;
    // hour 24 is still accepted.
    if (isStart) {
        const StoredTime t = ReadStoredStart(stored);
        if (!t.valid || t.hour > 24)
            return std::nullopt;
        return (t.afterMidnight ? 1440 : 0) + t.hour * 60 + t.minute;
    }
    const StoredTime end = ReadStoredEnd(stored);
    if (!end.valid)
        return std::nullopt;
    int minutes = end.hour * 60 + end.minute;
    const StoredTime start = ReadStoredStart(storedStart);
    if (start.valid) {
        const int from = (start.afterMidnight ? 1440 : 0) + start.hour * 60 + start.minute;
        // Moves the end on by whole days until it is not before the start: 22:00 to 6:00 is 1320
        // and 360, so the end becomes 1800. An end equal to the start stays put, and an unreadable
        // start leaves the end as stored.
        while (minutes < from)
            minutes += 1440;
    }
    return minutes;
}

}  // namespace

// Each column adds exactly one cell, whatever its value, so cells stay under their headings. The
// column name decides first, and the value's type only for the columns not named here.
QVariantList WorkbookRow(const QSqlRecord& r, const QStringList& columns)
{
    QVariantList row;
    row.reserve(columns.size());
    for (const QString& c : columns) {
        const QVariant v = r.value(c);
        if (c == u"日付"_s) {
            const QDate date = FromStoredDate(v.toString());
            row << (date.isValid() ? QVariant(date) : QVariant(TableFieldText(c, v)));
        } else if (c == u"出勤時刻"_s || c == u"退勤時刻"_s) {
            const bool isStart = c == u"出勤時刻"_s;
            // An end needs the start of the same record to find its day, so the record must hold
            // 出勤時刻 even when `columns` does not list it.
            const std::optional<int> minutes =
                ClockMinutes(v.toString(), isStart ? QString() : r.value(u"出勤時刻"_s).toString(), isStart);
            if (minutes)
                row << QVariant::fromValue(WorkbookClock{*minutes});
            else
                row << (v.typeId() == QMetaType::QString ? QVariant(v.toString()) : v);
        } else if (c == u"退職"_s || c == u"送信区分"_s) {
            // A yes/no cell, as a spreadsheet's own TRUE/FALSE.
            const QString yes = TableFieldText(c, v);
            // Three outcomes: no text gives an empty cell, "True" gives true, and other text gives
            // false.
            row << (yes.isEmpty() ? QVariant() : QVariant(yes == u"True"_s));
        } else if (c == u"生年月日"_s || c == u"入社年月日"_s || c == u"退社年月日"_s) {
            // The ledger's dates are date cells, as the shift table's 日付.
            QDate date = FromStoredDate(v.toString());
            if (!date.isValid())
                date = FromShownDate(v.toString());
            row << (date.isValid() ? QVariant(date) : QVariant(TableFieldText(c, v)));
        } else if (v.typeId() == QMetaType::QString) {
            row << v.toString();
        } else {
            row << v;
        }
    }
    return row;
}

QList<QVariantList> WorkbookRows(const RecordList& rows, const QStringList& columns)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QSqlRecord& r : rows)
        out << WorkbookRow(r, columns);
    return out;
}

QStringList LedgerWorkbookHeadings()
{
    QStringList headings = LayoutColumns(TableLayout::Ledger);
    // Relies on 氏名 being the second ledger column. Only the heading changes; WorkbookRow finds
    // values by column name and needs the names as LayoutColumns gives them.
    headings[1] = u"従業員氏名"_s;
    return headings;
}

// Listed by hand, not taken from LayoutColumns, so a change to a table layout does not reach this
// sheet by itself.
QStringList AttendanceWorkbookColumns()
{
    return {u"日付"_s, u"氏名ID"_s, u"氏名"_s, u"出勤時刻"_s, u"退勤時刻"_s, u"休憩時間"_s,
            u"勤務時間"_s, u"残業時間"_s, u"早朝時間"_s, u"深夜時間"_s, u"特別手当"_s, u"通勤"_s};
}

QString SummaryRule() { return QString(45, u'-'); }

QString SummaryBody(const SummaryParts& parts)
{
    const QString crlf = u"\r\n"_s;
    QString body = SummaryRule() + crlf + parts.company + crlf + crlf;
    if (parts.dutyLabel)
        body += u"勤務担当：　"_s + *parts.dutyLabel + crlf;
    // `from` alone decides whether the period line appears; `to` must then be a valid date as
    // well.
    if (parts.from)
        body += u"期間：　"_s + parts.from->toString(u"yyyy/MM/dd"_s) + u" ～ "_s + parts.to.toString(u"yyyy/MM/dd"_s) +
                crlf;
    body += u"従業員：　"_s + parts.employeeText + crlf;
    body += u"添付ファイル：　"_s + crlf;
    for (const QString& line : parts.fileLines)
        body += (line.isEmpty() ? QString() : u"　　"_s + line) + crlf;
    if (parts.closingRule)
        body += SummaryRule() + crlf;
    return body;
}

}  // namespace divez
