/*
 * Turns stored rows into the text of tab-separated tables, brings bytes onto the disk and builds
 * the names of export files. A layout selects one list of stored columns, and the headings are
 * made from that same list, so heading and field are tied by position alone. TableTextBytes passes
 * each value through TableFieldText, joins the fields into lines and encodes the finished text in
 * one go. WriteFileAtomically then drives AtomicFileWriter in its required order: Open, fill the
 * buffer, Commit.
 */
#include "core/transfer/table_file.h"

#include "data/storage_failure.h"
#include "data/stored_date.h"

#include <QFileInfo>
#include <QSqlField>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The order here is the order in the file. LayoutHeadings swaps the heading at index 3 by
// position, so 給料 must stay the fourth entry.
const QStringList& LedgerColumns()
{
    static const QStringList columns = {
        u"氏名ID"_s, u"氏名"_s, u"フリガナ"_s, u"給料"_s, u"時間給"_s, u"残業時給"_s, u"早朝時給"_s,
        u"深夜時給"_s, u"特別手当"_s, u"通勤手当"_s, u"定期代"_s, u"厚生年金"_s, u"社会保険"_s,
        u"労働保険"_s, u"住民税"_s, u"税表区分"_s, u"扶養親族"_s, u"郵便番号"_s, u"住所1"_s, u"住所2"_s,
        u"TEL"_s, u"携帯"_s, u"メールアドレス"_s, u"生年月日"_s, u"入社年月日"_s, u"退社年月日"_s,
        u"特記事項"_s, u"銀行名"_s, u"支店名"_s, u"預金種目"_s, u"口座番号"_s, u"口座名義"_s, u"退職"_s,
        u"送信区分"_s, u"愛称"_s, u"雇用保険料率"_s};
    return columns;
}

// 担当ID must stay third: the attendance layout is this list with index 2 taken out.
const QStringList& ShiftColumns()
{
    static const QStringList columns = {u"ID"_s, u"日付"_s, u"担当ID"_s, u"氏名ID"_s, u"氏名"_s,
                                        u"出勤時刻"_s, u"退勤時刻"_s, u"休憩時間"_s, u"勤務時間"_s,
                                        u"残業時間"_s, u"早朝時間"_s, u"深夜時間"_s, u"特別手当"_s, u"通勤"_s};
    return columns;
}

QString HourText(double value)
{
    // 15 significant digits, never an exponent, no trailing zeros.
    QString text = QString::number(value, 'g', 15);
    // The 'g' format turns to an exponent for very small or large values: 0.00001 comes out as
    // "1e-05", is written again as "0.000010000000000" and trimmed to "0.00001".
    if (text.contains(u'e') || text.contains(u'E')) {
        text = QString::number(value, 'f', 15);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    // A tiny negative value can be trimmed down to "-0", and a negative zero starts out that way.
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

bool BreaksLine(QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; }

QString OneLine(const QString& text)
{
    // Most fields hold no break: those are handed back without a copy.
    if (std::none_of(text.cbegin(), text.cend(), BreaksLine))
        return text;
    QString out = text;
    for (QChar& c : out) {
        if (BreaksLine(c))
            c = u' ';
    }
    return out;
}

// yyyy/MM/dd written digit by digit for the years every file holds; any
// other year goes through the general formatter.
QString ShownDate(const QDate& date)
{
    const int y = date.year(), m = date.month(), d = date.day();
    if (y < 1000 || y > 9999)
        return date.toString(u"yyyy/MM/dd"_s);
    const char16_t text[] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                             char16_t(u'0' + y % 10),       u'/',                          char16_t(u'0' + m / 10),
                             char16_t(u'0' + m % 10),       u'/',                          char16_t(u'0' + d / 10),
                             char16_t(u'0' + d % 10)};
    // The array has no terminating zero, so the length of 10 must be given; the QString takes its
    // own copy of the local array.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

}  // namespace

QStringList LayoutColumns(TableLayout layout)
{
    switch (layout) {
    case TableLayout::Ledger:
        return LedgerColumns();
    case TableLayout::Shifts:
        return ShiftColumns();
    case TableLayout::Attendance: {
        // A copy, so the removal leaves the shared static list untouched.
        QStringList columns = ShiftColumns();
        columns.removeAt(2);  // 担当ID is never written for attendance
        return columns;
    }
    }
    return {};
}

QStringList LayoutHeadings(TableLayout layout)
{
    QStringList headings = LayoutColumns(layout);
    if (layout == TableLayout::Ledger) {
        headings[3] = u"給料(月給)"_s;
        return headings;
    }
    // Only shifts and attendance get the full-width form, 氏名ID becoming 氏名ＩＤ; the ledger has
    // returned above and keeps its half-width ID.
    for (QString& h : headings)
        h.replace(u"ID"_s, u"ＩＤ"_s);
    return headings;
}

TableColumnKind KindOfTableColumn(const QString& column)
{
    if (column == u"日付"_s)
        return TableColumnKind::Date;
    if (column == u"勤務時間"_s || column == u"残業時間"_s || column == u"早朝時間"_s || column == u"深夜時間"_s)
        return TableColumnKind::Hours;
    if (column == u"退職"_s || column == u"送信区分"_s)
        return TableColumnKind::YesNo;
    return TableColumnKind::Plain;
}

QString TableFieldText(const QString& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const TableColumnKind kind = KindOfTableColumn(column);
    if (kind == TableColumnKind::YesNo) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // Any number but 0 counts as yes, so both 1 and -1 give True. Text that is no number is
        // compared as a word below, and an unknown word gives False.
        if (ok)
            return n != 0 ? u"True"_s : u"False"_s;
        const QString t = value.toString().trimmed().toLower();
        return (t == u"true"_s || t == u"yes"_s) ? u"True"_s : u"False"_s;
    }
    if (kind == TableColumnKind::Hours) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? HourText(d) : OneLine(value.toString());
    }
    if (kind == TableColumnKind::Date) {
        const QString stored = value.toString();
        const QDate date = FromStoredDate(stored);
        return date.isValid() ? ShownDate(date) : OneLine(stored);
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        // A whole-number column that SQLite handed back as REAL.
        const double d = value.toDouble();
        // 1200.0 is written as "1200". The bound keeps the cast to an integer exact and within
        // range.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return HourText(d);
    }
    default:
        return OneLine(value.toString());
    }
}

QByteArray TableTextBytes(TableLayout layout, const QList<QSqlRecord>& rows)
{
    const QStringList columns = LayoutColumns(layout);
    QString text = LayoutHeadings(layout).join(u'\t') + u"\r\n"_s;
    for (const QSqlRecord& row : rows) {
        QStringList fields;
        fields.reserve(columns.size());
        // A column the record does not contain becomes an empty field, so the later fields keep
        // their places under the headings.
        for (const QString& column : columns)
            fields << TableFieldText(column, row.contains(column) ? row.value(column) : QVariant());
        text += fields.join(u'\t') + u"\r\n"_s;
    }
    return EncodeCp932(text);
}

AtomicFileWriter::AtomicFileWriter(const QString& path) : file_(path, u"ファイルの作成"_s)
{
    // The buffer is tested only after bytes were appended, so it can pass kChunk; the spare
    // quarter gives that overshoot room.
    file_.Buffer().reserve(kChunk + kChunk / 4);
}

// The wording is added once, here. WriteFileAtomically hands a failure on unchanged, since
// wrapping it again would repeat the heading and the path.
Result<> AtomicFileWriter::Told(const Result<>& result) const
{
    if (result)
        return result;
    return Result<>::Fail(u"ファイルを作成できませんでした。\n"_s + file_.Path() + u"\n"_s + result.error);
}

Result<> AtomicFileWriter::Open() { return Told(file_.Open()); }

Result<> AtomicFileWriter::Commit() { return Told(file_.Commit()); }

Result<> WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFileWriter file(path);
    if (const Result<> opened = file.Open(); !opened)
        return opened;
    file.Buffer() = bytes;
    return file.Commit();
}

Result<> WriteTableTextFile(const QString& path, TableLayout layout, const QList<QSqlRecord>& rows)
{
    return WriteFileAtomically(path, TableTextBytes(layout, rows));
}

QString LedgerKind() { return u"(従業員台帳)"_s; }
QString ShiftKind() { return u"(シフト表)"_s; }
QString AttendanceKind() { return u"(出勤簿)"_s; }

QString DatabaseBaseName(const QString& databasePath)
{
    // Only the last ".qrd" is cut, in upper or lower case: "shop.old.QRD" gives "shop.old".
    QString name = QFileInfo(databasePath).fileName();
    if (name.endsWith(u".qrd"_s, Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString ExportStem(const QString& databasePath, const QDate& date)
{
    return DatabaseBaseName(databasePath) + u"_"_s + date.toString(u"yyyy_MM_dd"_s);
}

// An empty employee part adds nothing, so the name is then stem, kind and extension run together.
// Only the employee part is filtered here.
QString ExportFileName(const QString& databasePath, const QDate& date, const QString& kind,
                       const QString& employeePart, const QString& extension)
{
    return ExportStem(databasePath, date) + kind + ExportNamePart(employeePart) + extension;
}

QString SpacelessEmployeeName(const QString& name)
{
    QString out = name;
    out.remove(QChar(0x3000));
    out.remove(u' ');
    return out;
}

QString ExportNamePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || u"/\\:*?\"<>|"_s.contains(c))
            continue;
        out += c;
    }
    // Starts false for empty text. ".." stays true to the end and is emptied, since such a name
    // can mean a folder; ".a" turns false and is kept.
    bool onlyDots = !out.isEmpty();
    for (const QChar c : out)
        onlyDots = onlyDots && c == u'.';
    return onlyDots ? QString() : out;
}

}  // namespace divez
