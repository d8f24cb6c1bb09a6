/*
 * Holds the column list of 従業員情報 and the field rules that turn typed text into stored values, ages
 * or captions. Each function works from its arguments alone; the only state is constant tables
 * built on first use. The column order ties the rest together, since a new row's values and the
 * store's SQL both follow it by position. Whole numbers are read through ParseWholeNumber and
 * dates through ReadLedgerDate, while the insurance rate has a stricter pattern of its own.
 */
#include "staff/employee_record.h"

#include "staff/ledger_date_typing.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {

const QStringList& EmployeeColumns()
{
    // 氏名ID must stay first: SaveEmployeeRow takes element 0 as the key and writes the others from
    // index 1.
    static const QStringList columns{
        u"氏名ID"_s,     u"氏名"_s,       u"フリガナ"_s,   u"給料"_s,       u"時間給"_s,
        u"残業時給"_s,   u"早朝時給"_s,   u"深夜時給"_s,   u"特別手当"_s,   u"通勤手当"_s,
        u"定期代"_s,     u"厚生年金"_s,   u"社会保険"_s,   u"労働保険"_s,   u"住民税"_s,
        u"税表区分"_s,   u"扶養親族"_s,   u"郵便番号"_s,   u"住所1"_s,      u"住所2"_s,
        u"TEL"_s,        u"携帯"_s,       u"メールアドレス"_s, u"生年月日"_s, u"入社年月日"_s,
        u"退社年月日"_s, u"特記事項"_s,   u"銀行名"_s,     u"支店名"_s,     u"預金種目"_s,
        u"口座番号"_s,   u"口座名義"_s,   u"退職"_s,       u"送信区分"_s,   u"愛称"_s,
        u"雇用保険料率"_s};
    return columns;
}

int EmployeeColumnIndex(const QString& column)
{
    return static_cast<int>(EmployeeColumns().indexOf(column));
}

EmployeeColumnKind KindOfEmployeeColumn(const QString& column)
{
    static const QStringList whole{u"給料"_s,     u"時間給"_s,   u"残業時給"_s, u"早朝時給"_s,
                                   u"深夜時給"_s, u"特別手当"_s, u"通勤手当"_s, u"定期代"_s,
                                   u"厚生年金"_s, u"社会保険"_s, u"労働保険"_s, u"住民税"_s,
                                   u"扶養親族"_s, u"雇用保険料率"_s};
    if (column == u"氏名ID"_s)
        return EmployeeColumnKind::Key;
    if (column == u"退職"_s || column == u"送信区分"_s)
        return EmployeeColumnKind::YesNo;
    if (whole.contains(column))
        return EmployeeColumnKind::Whole;
    // A name not in the list also ends up here, as Text.
    return EmployeeColumnKind::Text;
}

std::optional<QVariant> EmploymentInsuranceRateValue(const QString& text)
{
    // At least one digit is needed on both sides of the point, so "5.5" passes while "5.", ".5"
    // and "-1" do not.
    static const QRegularExpression rate(u"^\\d{1,3}(\\.\\d{1,3})?$"_s);
    const QString t = text.trimmed();
    if (!rate.match(t).hasMatch())
        return std::nullopt;
    const double r = t.toDouble();
    // "5.0" is stored as the integer 5, "5.5" as a double.
    return r == std::floor(r) ? QVariant(static_cast<int>(r)) : QVariant(r);
}

QVariantList NewEmployeeValues(int key)
{
    QVariantList values;
    for (const QString& column : EmployeeColumns()) {
        switch (KindOfEmployeeColumn(column)) {
        case EmployeeColumnKind::Key: values << key; break;
        case EmployeeColumnKind::Whole:
        case EmployeeColumnKind::YesNo: values << 0; break;
        case EmployeeColumnKind::Text:
            values << (column == u"税表区分"_s ? u"甲欄"_s : QString(u""_s));
            break;
        }
    }
    return values;
}

bool IsMonthlyPaid(const QString& salaryText)
{
    return salaryText != u"0"_s;
}

std::optional<qint64> ParseWholeNumber(const QString& text)
{
    // The compatibility form folds full-width digits and signs to ASCII before the pattern sees
    // them. The limit of 15 digits keeps toLongLong from overflowing.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression whole(u"^[+-]?[0-9]{1,15}$"_s);
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString CapDependantsText(const QString& text)
{
    if (text.isEmpty())
        return text;
    const std::optional<qint64> n = ParseWholeNumber(text);
    // "８" reads as 8 and becomes "7"; a negative number such as "-1" stays as typed.
    if (!n || *n > 7)
        return u"7"_s;
    return text;
}

bool LabourInsuranceOverridesRate(const QString& labourInsuranceText)
{
    const std::optional<qint64> n = ParseWholeNumber(labourInsuranceText);
    return !n || *n != 0;
}

QString DefaultNickname(const QString& name)
{
    return name.left(3);
}

std::optional<QString> NormalizeLedgerDate(const QString& text, const QString& shown)
{
    const std::optional<QDate> d = ReadLedgerDate(text, ReadLedgerDate(shown).value_or(QDate()));
    if (!d)
        return std::nullopt;
    return d->toString(u"yyyy/MM/dd"_s);
}

std::optional<int> EmployeeAge(const QString& birthDate, const QDate& today)
{
    const std::optional<QDate> birth = ReadLedgerDate(birthDate);
    if (!birth || !today.isValid())
        return std::nullopt;
    int age = today.year() - birth->year();
    // Zero-padded month and day compare correctly as text. Born 2000/02/29, the age on 2023/02/28
    // is 23 - 1 = 22, and on 2023/03/01 it is 23.
    if (today.toString(u"MM/dd"_s) < birth->toString(u"MM/dd"_s))
        --age;
    return age;
}

int EraToWesternYear(const QString& era, int year)
{
    // 昭和 64 and 平成 1 both give 1989.
    return (era == u"昭和"_s ? 1925 : 1988) + year;
}

QString EraYearCaption(const QString& era, const QString& yearText)
{
    if (yearText.isEmpty())
        return {};
    const std::optional<qint64> n = ParseWholeNumber(yearText);
    // The range check comes before the cast, so the narrowing to int cannot lose digits.
    if (!n || *n < 0 || *n > 9999)
        return {};
    return QString::number(EraToWesternYear(era, static_cast<int>(*n))) + u"年"_s;
}

}  // namespace divez
