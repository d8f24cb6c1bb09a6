// Every payroll print with the sizes a real shop meets: names of twenty and
// more full-width characters, eight-digit amounts (nine-digit totals), long
// company names, captions and addresses, the longest postal codes. Printed
// to PDF and read back word by word: no word over another, none off its
// page, every name whole or cut with "…", every amount whole and apart.

#include "core/payroll/address_print.h"
#include "core/payroll/bonus_slip_print.h"
#include "core/payroll/envelope_print.h"
#include "core/payroll/pay_slip_print.h"
#include "core/payroll/payment_schedule_print.h"
#include "core/payroll/payroll_list_print.h"
#include "core/printing/print_canvas.h"
#include "support/printed_word_boxes.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// PDF lengths are in points, 72 to the inch of 25.4 mm, so 5 mm is about 14.17 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Twenty-one and twenty-two full-width characters, with and without a blank.
QString LongName(int i)
{
    // The number at the end makes each name unique, so every row of a list is looked for on its
    // own and a missing one is named in the failure.
    return i % 2 ? u"長谷川 アレクサンドラ・エリザベス・ミナミ%1"_s.arg(i)
                 : u"寿限無寿限無五劫の擦り切れ海砂利水魚の水行%1"_s.arg(i);
}

const QString kLongCompany = u"株式会社ロングネームレストランホールディングス本店"_s;

QString Yen(qint64 v)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(v);
}

// Only the ID and the name depend on i, so a total over n rows is n times the amount here. The
// amounts differ from field to field, so one column cannot pass for another. The net is not the
// sum of the rest: the prints take it as given, and only its width matters.
PayHistoryRow BigPay(int i)
{
    PayHistoryRow p;
    p.employeeId = i;
    p.name = LongName(i);
    p.from = QDate(2026, 12, 1);
    p.to = QDate(2026, 12, 31);
    p.daysWorked = 31;
    p.workHours = 744;
    p.overtimeHours = 123.25;
    p.earlyHours = 45.5;
    p.nightHours = 67.75;
    p.hourlyRate = 12'345;
    p.overtimeRate = 23'456;
    p.earlyRate = 34'567;
    p.nightRate = 45'678;
    p.basePay = 12'345'678;
    p.overtimePay = 23'456'789;
    p.earlyPay = 34'567'891;
    p.nightPay = 45'678'912;
    p.specialAllowance = 56'789'123;
    p.commuting = 67'891'234;
    p.pension = 78'912'345;
    p.socialInsurance = 89'123'456;
    p.incomeTax = 91'234'567;
    p.residentTax = 12'312'312;
    p.staffPurchases = 23'423'423;
    // The minus sign makes this amount one character wider than the others of eight digits.
    p.adjustment = -34'534'534;
    p.adjustmentLabel = u"年末調整による還付金と立替経費の精算額"_s;
    p.net = 98'765'432;
    return p;
}

// What a case hands to the shared test: the words read back from the file and the texts that must
// be found among them. An empty list asks for nothing.
struct PrintedPdf {
    test::PrintedLayout layout;
    QStringList names;    // each must stand whole or cut with the mark
    QStringList amounts;  // each must stand as a word of its own
    double rightMargin = 0;  // points the words keep clear of the right edge
};

// A case draws its print to the given path, closes the file and returns what was read back. The
// checks are the same for all cases, so a new print needs only a function and a line in kFitCases.
struct FitCase {
    const char* name;
    std::function<PrintedPdf(const QString& pdf)> print;
};

// GoogleTest finds this overload by the argument type and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// Must run after the canvas is gone, because a PDF is complete only once it has been closed. For
// this reason each caller keeps its canvas in an inner block and calls this behind it.
PrintedPdf Read(const QString& pdf, QStringList names, QStringList amounts, double rightMargin = 0)
{
    return {test::ReadPrintedLayout(pdf), std::move(names), std::move(amounts), rightMargin};
}

PrintedPdf PaymentSchedule(const QString& pdf)
{
    PaymentSchedulePrintData data;
    data.title = PaymentScheduleTitle(true, u"≪　ホールとキッチンと配達とイベント会場の応援　≫"_s, QDate(2026, 12, 1),
                                      QDate(2026, 12, 31));
    data.fontName = u"ＭＳ ゴシック"_s;
    QStringList names;
    for (int i = 1; i <= 16; ++i) {
        PaymentScheduleRow r;
        r.employeeId = i;
        r.name = LongName(i);
        r.dutyId = 12'345'678;
        r.pay = BigPay(i);
        data.rows << r;
        names << LongName(i);
    }
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        DrawPaymentSchedule(*canvas, data);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a PrintedPdf. The same holds for the other print functions
        // below.
        EXPECT_TRUE(canvas->EndDoc());
    }
    // The expected totals come from TotalsOf, so this case checks that they stand whole on the
    // paper, not how they are added up. The literal at the end of the list is the base pay of a
    // single row.
    const PaymentScheduleTotals t = TotalsOf(data.rows);
    return Read(pdf, names,
                {GroupedYen(t.basePay), GroupedYen(t.allowances), GroupedYen(t.taxable), GroupedYen(t.commuting),
                 GroupedYen(t.pension), GroupedYen(t.socialInsurance), GroupedYen(t.incomeTax),
                 GroupedYen(t.residentTax), GroupedYen(t.net), u"12,345,678"_s});
}

// Serves both list prints. Sixteen rows are one more than a page of the payroll list holds, so
// that print also goes through a page break. The names are appended in row order to the caller's
// list.
QList<PayrollListRow> ListRows(QStringList& names)
{
    QList<PayrollListRow> rows;
    for (int i = 1; i <= 16; ++i) {
        const PayHistoryRow p = BigPay(i);
        PayrollListRow r;
        r.name = p.name;
        r.basePay = p.basePay;
        r.overtimePay = p.overtimePay;
        r.earlyPay = p.earlyPay;
        r.nightPay = p.nightPay;
        r.specialAllowance = p.specialAllowance;
        r.commuting = p.commuting;
        r.pension = p.pension;
        r.socialInsurance = p.socialInsurance;
        r.incomeTax = p.incomeTax;
        r.residentTax = p.residentTax;
        r.adjustment = p.adjustment;
        r.staffPurchases = p.staffPurchases;
        r.net = p.net;
        r.bankName = u"ロングネーム信用金庫"_s;
        r.branch = u"駅前ロングネーム支店"_s;
        r.accountType = u"普通"_s;
        r.accountNumber = u"1234567"_s;
        r.accountHolder = u"ハセガワ　アレクサンドラ"_s;
        r.periodFrom = p.from;
        r.periodTo = p.to;
        rows << r;
        names << p.name;
    }
    return rows;
}

PrintedPdf PayrollList(const QString& pdf)
{
    QStringList names;
    const QList<PayrollListRow> rows = ListRows(names);
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        EXPECT_TRUE(PrintPayrollList(*canvas, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, rows, u"ＭＳ ゴシック"_s).ok);
    }
    // 16 × 12,345,678 = 197,530,848 and 16 × 98,765,432 = 1,580,246,912. The second product is
    // formed as qint64 because from 22 rows on it would no longer fit an int. The account number
    // must also come out as a word of its own.
    return Read(pdf, names, {Yen(16 * 12'345'678), Yen(16 * qint64(98'765'432)), u"1234567"_s});
}

PrintedPdf PayHistoryList(const QString& pdf)
{
    QStringList names;
    const QList<PayrollListRow> rows = ListRows(names);
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        EXPECT_TRUE(
            PrintPayHistoryList(*canvas, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, rows, u"ＭＳ ゴシック"_s).ok);
    }
    // Same totals as in PayrollList, but the word looked for besides them is the end of the
    // period, which ListRows puts into every row.
    return Read(pdf, names, {Yen(16 * 12'345'678), Yen(16 * qint64(98'765'432)), u"2026/12/31"_s});
}

// One attendance row for each of the 31 days of December, the longest table a month can give. The
// hours and break minutes are far beyond a real day on purpose: they only have to be wide.
PrintedPdf PaySlip(const QString& pdf)
{
    QList<SlipAttendanceRow> attendance;
    for (int i = 0; i < 31; ++i) {
        SlipAttendanceRow a;
        a.date = QDate(2026, 12, 1).addDays(i);
        // The leading "e" is part of the stored time and makes it one character longer than a
        // plain one.
        a.start = u"e05:00"_s;
        a.end = u"23:45"_s;
        a.breakMinutes = 12'345;
        a.workHours = 1234.5;
        a.overtimeHours = 2345.25;
        a.earlyHours = 3456.75;
        a.nightHours = 4567.5;
        attendance << a;
    }
    const PayHistoryRow row = BigPay(1);
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        EXPECT_TRUE(PrintPaySlip(*canvas, row, attendance, {kLongCompany, u"ＭＳ ゴシック"_s, 65}).ok);
    }
    // The adjustment caption is checked like a name, so it may be cut with the mark; amounts may
    // not. Hours print with two decimals, so 4567.5 is looked for as 4567.50.
    return Read(pdf, {row.name, kLongCompany, row.adjustmentLabel},
                {Yen(row.basePay), Yen(row.overtimePay), Yen(row.earlyPay), Yen(row.nightPay),
                 Yen(row.specialAllowance), Yen(row.commuting), Yen(row.adjustment), Yen(row.pension),
                 Yen(row.socialInsurance), Yen(row.incomeTax), Yen(row.residentTax), Yen(row.staffPurchases),
                 Yen(row.net), Yen(row.hourlyRate), Yen(row.nightRate), u"4567.50"_s});
}

PrintedPdf BonusSlip(const QString& pdf)
{
    // The qualification is needed: inside this function the plain name BonusSlip means the
    // function itself, not the struct.
    divez::BonusSlip slip;
    slip.companyName = kLongCompany;
    slip.employeeName = LongName(2);
    slip.date = QDate(2026, 12, 10);
    slip.bonus = 98'765'432;
    slip.pension = 12'345'678;
    slip.socialInsurance = 23'456'789;
    // 98,765,432 - 12,345,678 - 23,456,789 = 62,962,965. The net below does not follow from these
    // figures and is printed as given.
    slip.taxable = 62'962'965;
    slip.incomeTax = 34'567'891;
    slip.adjustment = -45'678'912;
    slip.adjustmentLabel = u"年末調整による還付金と立替経費の精算額"_s;
    slip.net = 87'654'321;
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        EXPECT_TRUE(PrintBonusSlip(*canvas, slip, u"ＭＳ ゴシック"_s).ok);
    }
    return Read(pdf, {slip.employeeName, kLongCompany, slip.adjustmentLabel},
                {Yen(slip.bonus), Yen(slip.pension), Yen(slip.socialInsurance), Yen(slip.taxable),
                 Yen(slip.incomeTax), Yen(slip.adjustment), Yen(slip.net)});
}

// Covers both envelopes, which differ in their lines: the pay envelope also takes the period, the
// bonus envelope only the name and the company.
PrintedPdf Envelope(const QString& pdf, bool pay)
{
    const QString name = LongName(3) + u"・ロングネーム"_s;
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        // The company name is doubled to make the line too long for comfort, while the check looks
        // for the single name, whole or cut.
        const QList<EnvelopeLine> lines =
            pay ? PayEnvelopeLines(QDate(2026, 12, 1), QDate(2026, 12, 31), name, kLongCompany + kLongCompany)
                : BonusEnvelopeLines(name, kLongCompany + kLongCompany);
        EXPECT_TRUE(PrintEnvelope(*canvas, lines, u"ＭＳ ゴシック"_s).ok);
    }
    // No amounts stand on an envelope. The words must keep 5 mm clear of the right edge, a
    // stricter limit than the edge of the paper.
    return Read(pdf, {name, kLongCompany}, {}, 5 * kPointsPerMm);
}

PrintedPdf Address(const QString& pdf, AddressPaperKind kind, const QString& zip, int bodyRepeats = 3)
{
    AddressPage page;
    page.kind = kind;
    page.fields.name = LongName(1);
    page.fields.zip = zip;
    page.fields.address1 = u"東京都千代田区千代田一丁目一番一号ロングネームレジデンス東棟二十階"_s;
    page.fields.address2 = u"株式会社ロングネームレストランホールディングス経営企画部気付"_s;
    page.addressFont = u"ＭＳ 明朝"_s;
    // Declared before the canvas, so the document outlives the drawing that reads it through a
    // pointer.
    QTextDocument body;
    // The sentence is repeated without paragraph breaks. The cases use 3 repeats for a body that
    // fits and 40 for one that does not, and the limit of 20 in the return below only tells these
    // two apart.
    QTextCursor(&body).insertText(u"いつもお世話になっております。年末のご挨拶を申し上げます。"_s.repeated(bodyRepeats));
    {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        DrawAddressPage(*canvas, page, &body);
        EXPECT_TRUE(canvas->EndDoc());
    }
    // A body longer than its band ends in the mark that says the rest is left out.
    return Read(pdf, {page.fields.name, page.fields.address1, page.fields.address2},
                bodyRepeats > 20 ? QStringList{u"…"_s} : QStringList{}, kAddressEdgeMm * kPointsPerMm);
}

// The names become test names and file names of kept PDFs, so they must be unique and use only
// ASCII letters, digits or underscores. Functions that need more than the path are wrapped in a
// lambda. Postal codes come in full-width and half-width forms, with and without the hyphen.
const FitCase kFitCases[] = {
    {"PaymentSchedule", PaymentSchedule},
    {"PayrollList", PayrollList},
    {"PayHistoryList", PayHistoryList},
    {"PaySlip", PaySlip},
    {"BonusSlip", BonusSlip},
    {"PayEnvelope", [](const QString& pdf) { return Envelope(pdf, true); }},
    {"BonusEnvelope", [](const QString& pdf) { return Envelope(pdf, false); }},
    {"Postcard", [](const QString& pdf) { return Address(pdf, AddressPaperKind::Postcard, u"１２３－４５６７"_s); }},
    {"PostcardSevenDigits",
     [](const QString& pdf) { return Address(pdf, AddressPaperKind::Postcard, u"9999999"_s); }},
    {"PostcardLongBody",
     [](const QString& pdf) { return Address(pdf, AddressPaperKind::Postcard, u"123-4567"_s, 40); }},
    {"StandardEnvelope",
     [](const QString& pdf) { return Address(pdf, AddressPaperKind::StandardEnvelope, u"１２３－４５６７"_s); }},
    {"EnvelopeA5", [](const QString& pdf) { return Address(pdf, AddressPaperKind::EnvelopeA5, u"123-4567"_s); }},
    {"EnvelopeA4",
     [](const QString& pdf) { return Address(pdf, AddressPaperKind::EnvelopeA4, u"１２３－４５６７"_s); }},
};

class PayrollPrintFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(PayrollPrintFits, NoWordOverAnotherOrOffThePageAndEveryNameReadable)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"print.pdf"_s);
    const PrintedPdf printed = GetParam().print(pdf);
    // These two checks must come first and must stop the test: the checks for overlapping,
    // touching or stray words look for an empty result, and a PDF without words would pass them
    // all.
    ASSERT_FALSE(printed.layout.pages.isEmpty());
    ASSERT_FALSE(printed.layout.words.isEmpty());
    const QStringList over = test::OverlappingWords(printed.layout);
    EXPECT_TRUE(over.isEmpty()) << over.size() << " overlaps, first: " << over.value(0).toStdString();
    const QStringList merged = test::AmountsRunTogether(printed.layout);
    EXPECT_TRUE(merged.isEmpty()) << merged.join(QLatin1Char(' ')).toStdString();
    const QStringList touching = test::TouchingWords(printed.layout);
    EXPECT_TRUE(touching.isEmpty()) << touching.size() << " touching, first: " << touching.value(0).toStdString();
    // Right edge: the margin the print keeps; the other edges: the paper's.
    QStringList off = test::WordsOffThePage(printed.layout);
    for (const test::PrintedWordBox& w : printed.layout.words) {
        // Pages of a word count from 1, the list from 0.
        const double width = printed.layout.pages.at(w.page - 1).width;
        // Half a point is allowed for rounding. On a page 595 points wide with a margin of 14.17,
        // a word may reach 581.33. With a margin of 0 the limit is the paper edge plus that half
        // point.
        if (w.xMax > width - printed.rightMargin + 0.5)
            off << test::DescribeWord(w);
    }
    EXPECT_TRUE(off.isEmpty()) << off.size() << " off the page, first: " << off.value(0).toStdString();
    // At least once is enough, since a print may show the same name in several places.
    for (const QString& name : printed.names)
        EXPECT_GE(test::TimesWholeOrCut(printed.layout, name), 1) << name.toStdString();
    // Compared as whole words: an amount that has lost a digit or grown together with its
    // neighbour is not in the list.
    const QStringList words = test::PrintedWordTexts(printed.layout);
    for (const QString& amount : printed.amounts)
        EXPECT_TRUE(words.contains(amount)) << amount.toStdString();
    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!shots.isEmpty()) {
        const QString kept = shots + u"/fit_"_s + QString::fromLatin1(GetParam().name) + u".pdf"_s;
        // QFile::copy does not overwrite, so a PDF kept by an earlier run has to go first. The
        // original disappears with the temporary folder at the end of the test.
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Prints, PayrollPrintFits, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
