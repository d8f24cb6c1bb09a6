// The employee name boxes of the two shift print dialogs, typed key by key
// as a person does, with two pairs of names that share a start: who the box
// chooses when it is left, and whose shifts the PDF then holds.
#include "printing/print_job.h"
#include "printing/shift_calendar_print_dialog.h"
#include "printing/shift_list_print_dialog.h"

#include "core/printing/printer_catalog.h"
#include "data/month_frame_rule.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/name_box_workers.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The text of a PDF file (pdftotext), or nothing without poppler. The time
// of printing (hh:mm:ss) is taken out: printed at 15:00 it would read as a
// 15:00 shift.
std::optional<QString> PdfText(const QString& path)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(u"pdftotext"_s, {path, u"-"_s});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(u"\\d\\d:\\d\\d:\\d\\d"_s));
}

// Each employee works one shift in March 2024 at an hour of their own, so
// the printed start time tells whose shift was printed.
struct TypedNameCase {
    const char* name;
    QString typed;
    QString shown;          // the box's text once left
    int chosenId;           // 0: nobody
    std::set<int> printed;  // whose shifts the PDF holds; empty: no file
};

void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.name; }

const TypedNameCase kTypedNames[] = {
    {"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, 0, {1, 2}},
    {"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 2, {2}},
    {"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1, {1}},
    {"NameOfNobody", u"鈴木"_s, u"鈴木"_s, 0, {}},
    {"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 5, {5}},
};

class PrintNameBoxTest : public ::testing::TestWithParam<TypedNameCase> {
protected:
    PrintNameBoxTest()
    {
        // The break is a number of minutes: a server refuses the text the shared SQL gives it.
        work.Run(test::NameBoxWorkersSql(QDate(2024, 3, 4)).replace(QStringLiteral("'00:00');"), QStringLiteral("0);")));
        session.Period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
        previousMessages = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return QMessageBox::Yes;
        });
        previousFiles = SetFileHandler([this](QWidget*, const FileRequest&) {
            ++filesAsked;
            return pdf;
        });
    }
    ~PrintNameBoxTest() override
    {
        SetMessageHandler(previousMessages);
        SetFileHandler(previousFiles);
    }

    // Types the case's name key by key into the box and leaves it with Tab.
    void TypeAndLeave(QDialog* dialog, EmployeeNameBox* box)
    {
        dialog->show();
        test::RetypeAndLeave(box, GetParam().typed);
    }

    void ExpectChosen(EmployeeNameBox* box)
    {
        const TypedNameCase& c = GetParam();
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(box->ChosenId().value_or(0), c.chosenId);
    }

    // The PDF holds the shifts of the case's people and of nobody else.
    void ExpectPrinted()
    {
        const TypedNameCase& c = GetParam();
        if (c.printed.empty()) {
            EXPECT_FALSE(QFile::exists(pdf));
            return;
        }
        ASSERT_TRUE(QFile::exists(pdf));
        const std::optional<QString> text = PdfText(pdf);
        if (!text)
            return;
        for (const test::NameBoxWorker& w : test::NameBoxWorkers())
            EXPECT_EQ(text->contains(w.start), c.printed.count(w.id) == 1) << w.name.toStdString();
    }

    test::TempWorkplace work;
    SessionState session;
    QStringList messages;
    int filesAsked = 0;
    QTemporaryDir out;
    QString pdf = out.filePath(u"printed.pdf"_s);
    MessageHandler previousMessages;
    FileHandler previousFiles;
};

TEST_P(PrintNameBoxTest, ShiftListPrintsThePersonTheBoxChose)
{
    CurrentPrinter printer{PdfPrinterName(), {}};
    SystemPrinterCatalog catalog;
    ShiftListPrintDialog dialog(work.db(), session, printer, catalog, nullptr);
    QTest::mouseClick(dialog.findChild<QCheckBox*>(u"Check2"_s), Qt::LeftButton);  // 従業員別に印刷
    auto* box = dialog.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(&dialog, box);
    ExpectChosen(box);
    if (GetParam().chosenId != 0) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(u"txtID"_s)->text().toInt(), GetParam().chosenId);
    }
    messages.clear();
    QTest::mouseClick(dialog.findChild<QLabel*>(u"Label5"_s), Qt::LeftButton);  // its PDF link
    if (GetParam().printed.empty())
        EXPECT_EQ(messages, QStringList{u"従業員氏名を選択してください。"_s});
    else
        EXPECT_EQ(messages.value(messages.size() - 1), PdfWrittenMessage(pdf));
    ExpectPrinted();
}

TEST_P(PrintNameBoxTest, CalendarPrintsThePersonTheBoxChose)
{
    ScreenContext context;
    context.db = work.db();
    context.session = &session;
    session.AxisChoice = u"午前５時"_s;
    ShiftCalendarPrintDialog dialog(context);
    dialog.findChild<QDateEdit*>(u"DTPicker3"_s)->setDate(QDate(2024, 3, 15));
    QTest::mouseClick(dialog.findChild<QCheckBox*>(u"Check3"_s), Qt::LeftButton);  // 従業員別に印刷
    auto* box = dialog.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(&dialog, box);
    ExpectChosen(box);
    messages.clear();
    QTest::mouseClick(dialog.findChild<QLabel*>(u"Label2"_s), Qt::LeftButton);  // its PDF link
    std::set<int> sheets;
    for (const CalendarSheet& sheet : dialog.LastPlan().sheets)
        if (sheet.employee)
            sheets.insert(sheet.employee->id);
    if (GetParam().printed.empty()) {
        EXPECT_EQ(messages, QStringList{u"該当する従業員がいません。何も印刷されません。"_s});
        EXPECT_EQ(filesAsked, 0);
    } else {
        EXPECT_EQ(sheets, GetParam().printed);
    }
    ExpectPrinted();
}

INSTANTIATE_TEST_SUITE_P(Table, PrintNameBoxTest, ::testing::ValuesIn(kTypedNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The calendar print's month runs from the first to the last day of the
// picked month, leap Februaries and the turn of the year included.
struct MonthEndCase {
    QDate picked;
    QDate first;
    QDate last;
};

class CalendarPrintMonthTest : public ::testing::TestWithParam<MonthEndCase> {};

TEST_P(CalendarPrintMonthTest, TheRuleSpansTheWholeMonth)
{
    const MonthEndCase& c = GetParam();
    for (const bool mondayFirst : {false, true}) {
        const MonthFrame month = MonthFrameFor(c.picked, mondayFirst);
        EXPECT_EQ(month.start, c.first);
        EXPECT_EQ(month.end, c.last);
        EXPECT_EQ(month.days, c.last.day());
    }
    const MonthFrame next = MonthFrameFor(c.last.addDays(1), false);
    EXPECT_EQ(next.start, c.last.addDays(1));
}

TEST_P(CalendarPrintMonthTest, TheDialogPrintsThePickedMonth)
{
    const MonthEndCase& c = GetParam();
    test::TempWorkplace work;
    work.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田 太郎', 0);"
             u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
             u"VALUES ('%1', 0, 1, '山田 太郎', '09:00', '10:00', 0);"_s.arg(c.last.toString(u"yyyy-MM-dd"_s)));
    SessionState session;
    session.AxisChoice = u"午前５時"_s;
    ScreenContext context;
    context.db = work.db();
    context.session = &session;
    const MessageHandler previousMessages =
        SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Yes; });
    QTemporaryDir out;
    const FileHandler previousFiles =
        SetFileHandler([&](QWidget*, const FileRequest&) { return out.filePath(u"month.pdf"_s); });
    ShiftCalendarPrintDialog dialog(context);
    dialog.show();
    dialog.findChild<QDateEdit*>(u"DTPicker3"_s)->setDate(c.picked);
    QTest::mouseClick(dialog.findChild<QLabel*>(u"Label1"_s), Qt::LeftButton);  // the month's PDF link
    SetMessageHandler(previousMessages);
    SetFileHandler(previousFiles);
    EXPECT_EQ(dialog.LastPlan().month.first, c.first);
    EXPECT_EQ(dialog.LastPlan().month.last, c.last);
    EXPECT_EQ(dialog.findChild<QDateEdit*>(u"DTPicker3"_s)->date(), c.first);
    EXPECT_EQ(dialog.findChild<QDateEdit*>(u"DTPicker4"_s)->date(), c.last);
    EXPECT_TRUE(QFile::exists(out.filePath(u"month.pdf"_s)));
}

INSTANTIATE_TEST_SUITE_P(Table, CalendarPrintMonthTest,
                         ::testing::Values(MonthEndCase{QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                           MonthEndCase{QDate(2023, 2, 28), QDate(2023, 2, 1), QDate(2023, 2, 28)},
                                           MonthEndCase{QDate(2100, 2, 1), QDate(2100, 2, 1), QDate(2100, 2, 28)},
                                           MonthEndCase{QDate(2000, 2, 29), QDate(2000, 2, 1), QDate(2000, 2, 29)},
                                           MonthEndCase{QDate(2026, 12, 31), QDate(2026, 12, 1),
                                                        QDate(2026, 12, 31)},
                                           MonthEndCase{QDate(2027, 1, 1), QDate(2027, 1, 1), QDate(2027, 1, 31)}));

}  // namespace
}  // namespace divez
