/*
 * Keeps the table of which import column feeds which field, one table per kind of import, in a
 * small CP932 text file. Each entry takes two lines, the heading and then the column number, and
 * entries are known only by their position. MappingFilePath chooses the file, preferring the
 * user's copy and making one from the shipped default when there is none. LoadColumnMapping
 * refuses an incomplete or out-of-range file, while LoadMappingForEditing fills the gaps and
 * always returns a full table. SaveColumnMapping writes to the user's copy only.
 */
#include "core/transfer/column_mapping.h"

#include "data/file_writer.h"
#include "data/paths.h"
#include "core/transfer/table_text.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The position is the meaning: label k - 1 belongs to entry k. Inserting a label in the middle
// would give every later pair in existing files another field.
const QStringList& EmployeeLabels()
{
    static const QStringList labels{
        u"氏名ID"_s,   u"氏名"_s,     u"ﾌﾘｶﾞﾅ"_s,   u"給料(月給)"_s, u"時間給"_s,   u"残業時給"_s,
        u"早朝時給"_s, u"深夜時給"_s, u"特別手当"_s, u"通勤手当"_s,   u"定期代"_s,   u"厚生年金"_s,
        u"社会保険"_s, u"労働保険"_s, u"住民税"_s,   u"税表区分"_s,   u"扶養親族"_s, u"郵便番号"_s,
        u"住所1"_s,    u"住所2"_s,    u"TEL"_s,      u"携帯"_s,       u"ﾒｰﾙｱﾄﾞﾚｽ"_s, u"生年月日"_s,
        u"入社年月日"_s, u"退社年月日"_s, u"特記事項"_s, u"銀行名"_s,  u"支店名"_s,   u"預金種目"_s,
        u"口座番号"_s, u"口座名義"_s, u"退職"_s,     u"送信区分"_s,   u"愛称"_s,     u"雇用保険料率"_s};
    return labels;
}

}  // namespace

// Must equal the number of labels in MappingLabels for the same kind. It is also the number of
// pairs a file needs to count as complete, so raising it makes existing files fail to load.
int MappingSize(MappingKind kind)
{
    switch (kind) {
    case MappingKind::Employee: return 36;
    case MappingKind::Shift: return 7;
    case MappingKind::Attendance: return 12;
    }
    return 0;
}

// The same name is used in the user's folder and the program's folder, and it appears in the error
// messages.
QString MappingFileName(MappingKind kind)
{
    switch (kind) {
    case MappingKind::Employee: return QStringLiteral("TABN.log");
    case MappingKind::Shift: return QStringLiteral("TABS.log");
    case MappingKind::Attendance: return QStringLiteral("TABE.log");
    }
    return {};
}

QStringList MappingLabels(MappingKind kind)
{
    switch (kind) {
    case MappingKind::Employee: return EmployeeLabels();
    case MappingKind::Shift:
        return {u"日付"_s, u"担当ID"_s, u"氏名ID"_s, u"氏名"_s, u"出勤時刻"_s, u"退勤時刻"_s, u"休憩時間"_s};
    case MappingKind::Attendance:
        return {u"日付"_s,     u"氏名ID"_s,   u"氏名"_s,     u"出勤時刻"_s, u"退勤時刻"_s, u"休憩時間"_s,
                u"勤務時間"_s, u"残業時間"_s, u"早朝時間"_s, u"深夜時間"_s, u"特別手当"_s, u"通勤"_s};
    }
    return {};
}

// Entries here are counted from 1, as in MissingEntryMessage. For shifts the number equals the
// full size of 7.
int RequiredEntries(MappingKind kind)
{
    switch (kind) {
    case MappingKind::Employee: return 8;
    case MappingKind::Shift: return 7;
    case MappingKind::Attendance: return 6;
    }
    return 0;
}

QString MissingEntryMessage(MappingKind kind, int entry)
{
    // An entry outside the list gives an empty label instead of failing. For shifts, entry 2 reads
    // label 1, 担当ID.
    QString label = MappingLabels(kind).value(entry - 1);
    if (kind == MappingKind::Employee && entry == 4)
        label = u"給料"_s;
    return label + u"の項目が設定されていません。"_s;
}

// Entry k takes column k, so it fits a table whose columns follow the label order. Three headings
// differ from the labels: entries 2, 3 and 23.
ColumnMapping DefaultEmployeeMapping()
{
    ColumnMapping mapping;
    const QStringList& labels = EmployeeLabels();
    for (int k = 1; k <= labels.size(); ++k) {
        QString heading = labels.at(k - 1);
        if (k == 2)
            heading = u"従業員氏名"_s;
        else if (k == 3)
            heading = u"フリガナ"_s;
        else if (k == 23)
            heading = u"メールアドレス"_s;
        mapping.append(MappingEntry{heading, k});
    }
    return mapping;
}

// Not a plain lookup: the first call may create the user's copy, and later calls then find it. If
// copying fails at any step, the shipped path is returned and the next call tries again. The
// result is empty only when neither file exists.
QString MappingFilePath(MappingKind kind)
{
    const QString user = UserFile(MappingFileName(kind));
    if (QFileInfo::exists(user))
        return user;
    const QString shipped = ProgramFile(MappingFileName(kind));
    if (!QFileInfo::exists(shipped))
        return {};
    // The user's own copy is made whole or not at all: a cut copy would be
    // read as the user's mapping from then on.
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return shipped;
    const QByteArray bytes = source.readAll();
    // readAll returns what it had got when an error struck, so the error state is what tells a
    // short read from a whole one.
    if (source.error() != QFileDevice::NoError)
        return shipped;
    FileWriter copy(user, u"列の対応の保存"_s);
    copy.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!copy.Write(bytes) || !copy.Commit())
        return shipped;  // read the default where it is
    return user;
}

// Goes through MappingFilePath, so asking can also create the user's copy.
bool MappingFileExists(MappingKind kind)
{
    return !MappingFilePath(kind).isEmpty();
}

ColumnMapping ParseMapping(const QString& text, int size, const ColumnMapping& base, bool* complete)
{
    ColumnMapping mapping = base;
    while (mapping.size() < size)
        mapping.append(MappingEntry{});
    const QStringList lines = SplitTableLines(text);
    int read = 0;
    for (int k = 0; k < size; ++k) {
        // A heading without its number line does not count, so reading stops before a half pair.
        if (2 * k + 1 >= lines.size())
            break;
        bool isNumber = false;
        // The trimming removes the blanks that FormatMapping puts around the number.
        const int column = lines.at(2 * k + 1).trimmed().toInt(&isNumber);
        mapping[k] = {lines.at(2 * k), isNumber ? column : 0};
        ++read;
    }
    if (complete)
        *complete = read == size;
    // A base longer than the size is cut here.
    return mapping.mid(0, size);
}

QString FormatMapping(const ColumnMapping& mapping)
{
    QString text;
    for (const MappingEntry& e : mapping) {
        // A heading is one line of the file: a line break inside would shift every pair after it.
        QString heading = e.heading;
        heading.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Column 3 under 氏名 is written as the line 氏名 and the line " 3 ". ParseMapping depends on
        // this strict alternation of lines.
        text += heading + u"\r\n "_s + QString::number(e.column) + u" \r\n"_s;
    }
    return text;
}

Result<ColumnMapping> LoadColumnMapping(MappingKind kind)
{
    const QString path = MappingFilePath(kind);
    QFile file(path);
    // The empty path is tested first, so no open is tried without a name.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Result<ColumnMapping>::Fail(MappingFileName(kind) + u" を開けませんでした。"_s);
    bool complete = false;
    const int size = MappingSize(kind);
    ColumnMapping mapping = ParseMapping(DecodeCp932(file.readAll()), size, {}, &complete);
    if (!complete)
        return Result<ColumnMapping>::Fail(MappingFileName(kind) + u" の設定が足りません。"_s);
    for (const MappingEntry& e : mapping) {
        // Column 0 passes, as do all columns up to and including kMaxImportFields; one bad column
        // rejects the whole mapping.
        if (e.column < 0 || e.column > kMaxImportFields)
            return Result<ColumnMapping>::Fail(MappingFileName(kind) + u" の列番号に誤りがあります。"_s);
    }
    return Result<ColumnMapping>::Ok(std::move(mapping));
}

// Reports no error: with no readable file all entries are blank, and a short file fills only its
// first ones. Columns are not checked against the range here.
ColumnMapping LoadMappingForEditing(MappingKind kind)
{
    const int size = MappingSize(kind);
    ColumnMapping empty(size);
    const QString path = MappingFilePath(kind);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return empty;
    return ParseMapping(DecodeCp932(file.readAll()), size, empty, nullptr);
}

Result<> SaveColumnMapping(MappingKind kind, const ColumnMapping& mapping)
{
    // Cut or padded to the full size, so that the saved file has all the pairs LoadColumnMapping
    // asks for.
    ColumnMapping all = mapping.mid(0, MappingSize(kind));
    while (all.size() < MappingSize(kind))
        all.append(MappingEntry{});
    if (const Result<> written =
            WriteWholeFile(UserFile(MappingFileName(kind)), EncodeCp932(FormatMapping(all)), u"列の対応の保存"_s);
        !written)
        return Result<>::Fail(MappingFileName(kind) + u" を書き込めませんでした。\n"_s + written.error);
    return Result<>::Ok();
}

}  // namespace divez
