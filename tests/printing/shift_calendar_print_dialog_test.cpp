// The calendar print dialog on the sample workplace, driven offscreen: its
// controls and layouts, the employee search, the print runs (on a recording
// canvas) and the PDF outputs.
#include "printing/shift_calendar_print_dialog.h"

#include "core/printing/calendar_print_run.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QApplication>
#include <QTest>
#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Answers every message with `answer` and keeps what was asked.
class Answers {
public:
    // The installed handler captures this, so the object must stay where it was built for as long
    // as the handler is in place. The handler it replaces is kept for the destructor.
    explicit Answers(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        previous_ = SetMessageHandler([this, answer](QWidget*, const MessageRequest& r) {
            asked.append(r.text);
            return answer;
        });
    }
    // Puts the earlier handler back, so no later message reaches a destroyed object. Nested
    // instances have to end in reverse order, which local variables do by themselves.
    ~Answers() { SetMessageHandler(previous_); }
    QStringList asked;

private:
    MessageHandler previous_;
};

// Gives each test its own workplace, session and context. The context points at session_, so a
// test can change the session before Open, or under an open dialog followed by Activate. The
// dialogs are locals of the test bodies and are gone before these members.
class CalendarPrintDialogTest : public ::testing::Test {
protected:
    CalendarPrintDialogTest() : workplace_(true)
    {
        // Starts off the midnight axis, on which the dialog hides Check2.
        session_.AxisChoice = u"午前５時"_s;
        context_.db = workplace_.db();
        context_.session = &session_;
    }
    // Builds a dialog whose print runs need neither a user nor a device: the confirmer says yes at
    // once and every job gets a new RecordingCanvas. The caller owns the dialog.
    std::unique_ptr<ShiftCalendarPrintDialog> Open()
    {
        auto dialog = std::make_unique<ShiftCalendarPrintDialog>(context_);
        dialog->SetPrintConfirmer([](QWidget*) { return true; });
        dialog->SetPrintJobOpener([](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
            return std::make_unique<RecordingCanvas>();
        });
        return dialog;
    }
    // Looks a child up by object name and type. It gives null when either does not match, and the
    // callers use the result unchecked, so renaming a control in the dialog means changing the
    // names here too.
    template <class W>
    static W* Find(QWidget* w, const char* name)
    {
        return w->findChild<W*>(QString::fromLatin1(name));
    }

    test::TempWorkplace workplace_;
    SessionState session_;
    ScreenContext context_;
};

TEST_F(CalendarPrintDialogTest, OpensInTheAllEmployeeLayout)
{
    auto d = Open();
    EXPECT_EQ(d->objectName(), u"DialogPrintS11"_s);
    EXPECT_EQ(d->windowTitle(), u"シフト勤務予定表印刷　（カレンダー形式）"_s);
    // The dialog is never shown in this test, so isVisible would be false for every child.
    // isHidden tells which controls the layout itself has hidden.
    EXPECT_FALSE(Find<QPushButton>(d.get(), "Command3")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(d.get(), "Command4")->isHidden());
    EXPECT_TRUE(Find<QComboBox>(d.get(), "dbcName")->isHidden());
    EXPECT_EQ(Find<QComboBox>(d.get(), "dbcName")->currentText(), u"すべての従業員分"_s);
    EXPECT_EQ(d->EmployeeList().size(), 7);
    EXPECT_EQ(Find<QLabel>(d.get(), "Label1")->text(), u"Acrobat Distiller"_s);
    EXPECT_TRUE(Find<QLabel>(d.get(), "lblTantou")->isHidden());
    EXPECT_EQ(Find<QDateEdit>(d.get(), "DTPicker3")->date().month(), QDate::currentDate().month());
}

TEST_F(CalendarPrintDialogTest, DateOptionHiddenOnTheMidnightAxis)
{
    SettingsStore store;
    // Stores the tick before any dialog opens. The midnight dialog must ignore it without erasing
    // it, since the second dialog, opened on the 5 o'clock axis, has to find it again.
    ASSERT_TRUE(store.Write(keys::CalenCheck5, CheckBox::Ticked));
    session_.AxisChoice = u"午前０時"_s;
    auto d = Open();
    EXPECT_TRUE(Find<QCheckBox>(d.get(), "Check2")->isHidden());
    EXPECT_FALSE(Find<QCheckBox>(d.get(), "Check2")->isChecked());
    session_.AxisChoice = u"午前５時"_s;
    auto e = Open();
    EXPECT_FALSE(Find<QCheckBox>(e.get(), "Check2")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(e.get(), "Check2")->isChecked());
}

TEST_F(CalendarPrintDialogTest, UndecidedAndPeopleOffExcludeEachOther)
{
    auto d = Open();
    auto* check1 = Find<QCheckBox>(d.get(), "Check1");
    auto* check4 = Find<QCheckBox>(d.get(), "Check4");
    check1->setChecked(true);
    EXPECT_FALSE(check4->isEnabled());
    // Cleared first, so that the second half starts with neither option ticked and tests the lock
    // in the other direction.
    check1->setChecked(false);
    check4->setChecked(true);
    EXPECT_FALSE(check1->isEnabled());
}

TEST_F(CalendarPrintDialogTest, ADutyInScopeClearsPeopleOff)
{
    session_.PerDutyMode = true;
    session_.Duty = DutyScope{2, u"ホール"_s};
    auto d = Open();
    EXPECT_EQ(Find<QLabel>(d.get(), "lblTantou")->text(), u"≪　ホール　≫"_s);
    EXPECT_FALSE(Find<QCheckBox>(d.get(), "Check4")->isEnabled());
    // The open dialog picks up the changed session through Activate, which has to renew the label
    // and release Check4 as well. The text for all duties ends in a full-width space that the text
    // for one duty does not have.
    session_.Duty = DutyScope{};
    d->Activate();
    EXPECT_EQ(Find<QLabel>(d.get(), "lblTantou")->text(), u"≪　すべての勤務担当　≫　"_s);
    EXPECT_TRUE(Find<QCheckBox>(d.get(), "Check4")->isEnabled());
}

TEST_F(CalendarPrintDialogTest, NameSearchNarrowsAndCompletesOneMatch)
{
    auto d = Open();
    Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
    auto* picker = Find<QComboBox>(d.get(), "dbcName");
    EXPECT_EQ(picker->currentText(), u"すべての従業員分"_s);
    // Copied out before typing, because the search replaces the list this name comes from.
    const QString full = d->EmployeeList().at(1).name;
    // Two characters are enough to leave one employee. The picker then completes itself to the
    // full name and txtID takes that employee's ID.
    picker->setEditText(full.left(2));
    ASSERT_EQ(d->EmployeeList().size(), 1);
    EXPECT_EQ(picker->currentText(), full);
    EXPECT_EQ(Find<QLineEdit>(d.get(), "txtID")->text(), QString::number(d->EmployeeList().first().id));
}

// Typed key by key, a start that two names share stays as typed: no inline
// completion puts the first of them in and the next key after it.
TEST_F(CalendarPrintDialogTest, TypingASharedStartIsNotCompletedInline)
{
    // The sample already has one 山田, so this row makes the start ambiguous: after two characters
    // two employees must remain and the text must stay as typed.
    workplace_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (901, '山田　花子', 0)"_s);
    auto d = Open();
    d->show();
    // Keyboard focus goes only to widgets of the active window, so the window is activated before
    // the picker is given focus.
    QApplication::setActiveWindow(d.get());
    Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
    auto* picker = Find<QComboBox>(d.get(), "dbcName");
    ASSERT_TRUE(picker->isVisible());
    picker->setFocus(Qt::MouseFocusReason);
    picker->lineEdit()->clear();
    test::TypeKeys(picker->lineEdit(), u"山田"_s);
    EXPECT_EQ(picker->currentText(), u"山田"_s);
    EXPECT_EQ(d->EmployeeList().size(), 2);
    test::TypeKeys(picker->lineEdit(), u"　花"_s);
    EXPECT_EQ(picker->currentText(), u"山田　花子"_s);
    ASSERT_EQ(d->EmployeeList().size(), 1);
    EXPECT_EQ(d->EmployeeList().first().id, 901);
}

TEST_F(CalendarPrintDialogTest, ClosingStoresTheTwoBookOptions)
{
    {
        // The inner block destroys the dialog before the settings are read, so the values checked
        // below come from the store. Check8 was never touched and must be stored as clear.
        auto d = Open();
        Find<QCheckBox>(d.get(), "Check7")->setChecked(true);
        d->reject();
    }
    SettingsStore store;
    EXPECT_EQ(store.Read(keys::printCheck7), CheckBox::Ticked);
    EXPECT_EQ(store.Read(keys::printCheck8), CheckBox::Clear);
    auto again = Open();
    EXPECT_TRUE(Find<QCheckBox>(again.get(), "Check7")->isChecked());
}

TEST_F(CalendarPrintDialogTest, MonthPrintCollectsTheSampleMonthAndResetsCopies)
{
    Answers answers;
    auto d = Open();
    // Three copies ask for at least three pages below. After the run the field is back at 1, so
    // the next print does not repeat the count by accident.
    Find<QSpinBox>(d.get(), "Text26")->setValue(3);
    Find<QCheckBox>(d.get(), "Check7")->setChecked(true);
    Find<QPushButton>(d.get(), "Command3")->click();
    // The sample month has shifts, so the question about an empty month must not appear.
    EXPECT_TRUE(answers.asked.isEmpty());
    ASSERT_EQ(d->LastPlan().sheets.size(), 1);
    const CalendarCells& cells = d->LastPlan().sheets.first().cells;
    EXPECT_GE(cells.maxShiftLines, 4);
    EXPECT_GE(cells.maxScheduleLines, 1);
    EXPECT_GE(d->LastPagesPrinted(), 3);
    EXPECT_EQ(Find<QSpinBox>(d.get(), "Text26")->value(), 1);
    // Printing moves the picker to the first day of its month.
    EXPECT_EQ(Find<QDateEdit>(d.get(), "DTPicker3")->date().day(), 1);
}

TEST_F(CalendarPrintDialogTest, EmptyMonthAsksAndNoPrintsNothing)
{
    Answers answers(QMessageBox::No);
    auto d = Open();
    // A month without shifts, entered on its tenth day. The date goes back to the first even
    // though the answer is no and nothing is planned or printed.
    Find<QDateEdit>(d.get(), "DTPicker3")->setDate(QDate(2019, 2, 10));
    Find<QPushButton>(d.get(), "Command3")->click();
    EXPECT_EQ(answers.asked, QStringList{u"この期間に該当するシフトはありません。印刷をしますか？"_s});
    EXPECT_TRUE(d->LastPlan().sheets.isEmpty());
    EXPECT_EQ(Find<QDateEdit>(d.get(), "DTPicker3")->date(), QDate(2019, 2, 1));
}

TEST_F(CalendarPrintDialogTest, PerEmployeePrintAsksThenPrintsEachActiveEmployee)
{
    Answers answers;
    auto d = Open();
    Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
    Find<QPushButton>(d.get(), "Command4")->click();
    // value(0) gives an empty string when nothing was asked, so a missing question fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(answers.asked.value(0), u"すべての従業員分を印刷します。よろしいですか？"_s);
    EXPECT_EQ(Find<QComboBox>(d.get(), "dbcName")->currentText(), u"すべての従業員分"_s);
    ASSERT_EQ(d->LastPlan().sheets.size(), 7);
    // The first sheet belongs to the first employee of the list, and each of the seven sheets
    // takes at least one page.
    EXPECT_EQ(d->LastPlan().sheets.first().employee->id, d->EmployeeList().first().id);
    EXPECT_GE(d->LastPagesPrinted(), 7);
}

TEST_F(CalendarPrintDialogTest, PerEmployeeWithNobodyMatchingSaysSo)
{
    Answers answers;
    auto d = Open();
    Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
    // A name that fits nobody empties the list, and the run must say so in its first message
    // instead of asking whether to print.
    Find<QComboBox>(d.get(), "dbcName")->setEditText(u"該当なしの名前"_s);
    Find<QPushButton>(d.get(), "Command4")->click();
    EXPECT_EQ(answers.asked.value(0), u"該当する従業員がいません。何も印刷されません。"_s);
}

TEST_F(CalendarPrintDialogTest, PeopleOffTakesTheLedgerAtPrintTime)
{
    Answers answers;
    auto d = Open();
    // Added after the dialog has opened, so the name can reach the sheet only if the employees are
    // read again when printing starts.
    workplace_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (90, '新人　一郎', 0)"_s);
    Find<QCheckBox>(d.get(), "Check4")->setChecked(true);
    Find<QPushButton>(d.get(), "Command3")->click();
    ASSERT_EQ(d->LastPlan().sheets.size(), 1);
    const CalendarCells& cells = d->LastPlan().sheets.first().cells;
    const CalendarMonth& m = d->LastPlan().month;
    // The new employee has no shift: listed off on every day.
    bool listed = false;
    for (int line = 1; line < cells.shifts.LineCount(CalendarCellOf(m, m.first)); ++line)
        listed = listed || cells.shifts.At(CalendarCellOf(m, m.first), line) == u" 新人　一郎\r\n"_s;
    EXPECT_TRUE(listed);
}

TEST_F(CalendarPrintDialogTest, RequestOfTheMonthCalendarPresetsOneEmployee)
{
    auto d = Open();
    const QString name = d->EmployeeList().at(2).name;
    // The values are matched by position. Several neighbours are bool, so a changed order of the
    // fields would still compile and preset the wrong options.
    CalendarPrintRequest r{QDate(2026, 8, 20), true, false, false, name, false, true};
    d->ApplyRequest(r);
    EXPECT_TRUE(Find<QCheckBox>(d.get(), "Check3")->isChecked());
    EXPECT_EQ(Find<QComboBox>(d.get(), "dbcName")->currentText(), name);
    EXPECT_EQ(d->EmployeeList().size(), 1);
    EXPECT_TRUE(Find<QCheckBox>(d.get(), "Check2")->isChecked());
    // The requested day is kept as it is; only a print run moves it to the first of the month.
    EXPECT_EQ(Find<QDateEdit>(d.get(), "DTPicker3")->date(), QDate(2026, 8, 20));
}

// Renders the first page of a PDF as PNG beside it (for looking at it) and
// gives the page count, or -1 when poppler is not installed.
int PdfPages(const QString& pdf)
{
    // Without pdfinfo the count is unknown, not wrong: callers compare pages only for results of 0
    // or more.
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        return -1;
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The picture is made only on request, at 60 dpi, and takes its name from the PDF without the
    // ending.
    if (!qEnvironmentVariableIsEmpty("DIVEZ_LOOK_DIR")) {
        QProcess::execute(u"pdftoppm"_s, {u"-r"_s, u"60"_s, u"-png"_s, pdf,
                                         qEnvironmentVariable("DIVEZ_LOOK_DIR") + u"/"_s +
                                             QFileInfo(pdf).completeBaseName()});
    }
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// One combination of options for a PDF written by calling the dialog's write methods directly.
// busy comes last with a default, so only the case that needs a crowded day names it.
struct PdfCase {
    const char* name;
    bool peopleOff;
    bool perEmployee;
    bool books;
    int copies;
    bool busy = false;  // a day with ten more shifts: the compact pages
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class CalendarPdfTest : public CalendarPrintDialogTest, public ::testing::WithParamInterface<PdfCase> {};

TEST_P(CalendarPdfTest, WritesTheSampleMonth)
{
    const PdfCase& c = GetParam();
    Answers answers;
    QTemporaryDir dir;
    if (c.busy) {
        const QDate today = QDate::currentDate();
        const QString tenth = QDate(today.year(), today.month(), 10).toString(Qt::ISODate);
        // The second INSERT also reads the rows the first one added. Two matching shifts on the
        // tenth become four, and then eight. Rows with 氏名ID 0 are not copied. This has to run
        // before the dialog opens and plans the month.
        workplace_.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                       "SELECT 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM シフト表 "
                       "WHERE 日付 = '%1' AND 氏名ID <> 0; "
                       "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                       "SELECT 日付, 担当ID, 氏名ID, 氏名, 'e01:00', '05:00' FROM シフト表 "
                       "WHERE 日付 = '%1' AND 氏名ID <> 0"_s.arg(tenth));
    }
    auto d = Open();
    Find<QCheckBox>(d.get(), "Check4")->setChecked(c.peopleOff);
    Find<QCheckBox>(d.get(), "Check7")->setChecked(c.books);
    Find<QCheckBox>(d.get(), "Check8")->setChecked(c.books);
    Find<QSpinBox>(d.get(), "Text26")->setValue(c.copies);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + u".pdf"_s);
    bool written = false;
    if (c.perEmployee) {
        Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
        // Sets the picker to its entry for everyone, so the run covers all seven employees and not
        // one match.
        Find<QComboBox>(d.get(), "dbcName")->setEditText(u"すべての従業員分"_s);
        written = d->WritePerEmployeePdf(path);
    } else {
        written = d->WriteMonthPdf(path);
    }
    ASSERT_TRUE(written);
    ASSERT_TRUE(QFile::exists(path));
    // Looks at the last message, since the run for all employees may ask something first. With no
    // message at all, value(-1) gives an empty string and the comparison fails.
    EXPECT_EQ(answers.asked.value(answers.asked.size() - 1),
              u"PDF ファイルを保存しました。\n"_s + QDir::toNativeSeparators(path));
    EXPECT_GT(QFile(path).size(), 1000);
    const int pages = PdfPages(path);
    if (pages >= 0) {
        // The dialog's own page count has to agree with what pdfinfo finds in the file.
        EXPECT_EQ(pages, d->LastPagesPrinted());
    }
    // Copies do not add sheets: the case with two copies still plans one.
    EXPECT_EQ(d->LastPlan().sheets.size(), c.perEmployee ? 7 : 1);
}

// Covers the month and the per-employee output with and without people off and books, plus two
// copies and a crowded day. The case name also becomes the name of the PDF.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CalendarPdfTest,
    ::testing::Values(PdfCase{"MonthNormal", false, false, false, 1}, PdfCase{"MonthBooks", false, false, true, 1},
                      PdfCase{"MonthTwoCopies", false, false, false, 2}, PdfCase{"OffDuty", true, false, true, 1},
                      PdfCase{"PerEmployee", false, true, true, 1}, PdfCase{"PerEmployeeOffDuty", true, true, false, 1},
                      PdfCase{"MonthCompact", false, false, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The "Acrobat Distiller" links as the user clicks them: every check for
// something to print comes before the file question; an existing file is
// replaced only after yes; every employee's calendar goes into one file.
struct CalendarLinkCase {
    const char* name;
    bool perEmployee;
    // An empty text leaves the picker untouched, so the run stays with all employees.
    const char16_t* typedName;  // per employee: typed over "すべての従業員分"
    QDate month;                // invalid: the dialog's own (the sample month)
    bool fileExists;
    // One answer serves a whole case, so a case cannot say yes to the first question and no to the
    // next.
    QMessageBox::StandardButton answer;  // to every question
    bool asksFile;
    QStringList asked;          // messages, in order
    int sheets;                 // calendars in the written file; 0: nothing written
};

class CalendarPdfLinkTest : public CalendarPrintDialogTest, public ::testing::WithParamInterface<CalendarLinkCase> {};

TEST_P(CalendarPdfLinkTest, AsksForTheFileOnlyWhenItWillWrite)
{
    const CalendarLinkCase& c = GetParam();
    Answers answers(c.answer);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"calendar.pdf"_s);
    const QByteArray before = "an earlier file";
    if (c.fileExists) {
        // This QFile ends with the block, which closes it and puts its bytes on disk before the
        // dialog looks at the file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    int asked = 0;
    // The handler refers to locals of this test. It answers "calendar" while the earlier file is
    // "calendar.pdf", so the overwrite question appears only if the dialog looks for the file
    // after adding the ending.
    const FileHandler previous = SetFileHandler([&](QWidget*, const FileRequest&) {
        ++asked;
        return dir.filePath(u"calendar"_s);  // the ending is added
    });
    auto d = Open();
    d->show();
    // Cases that give {} have an invalid date and keep the month the dialog opened with.
    if (c.month.isValid())
        Find<QDateEdit>(d.get(), "DTPicker3")->setDate(c.month);
    const char* link = "Label1";
    if (c.perEmployee) {
        QTest::mouseClick(Find<QCheckBox>(d.get(), "Check3"), Qt::LeftButton);
        if (c.typedName[0] != 0) {
            test::CommitOver(Find<QComboBox>(d.get(), "dbcName")->lineEdit(), QString::fromUtf16(c.typedName));
        }
        link = "Label2";
    }
    QTest::mouseClick(Find<QLabel>(d.get(), link), Qt::LeftButton);
    // Put back straight after the click. The ASSERT lines below can leave the test early, and a
    // handler still installed would then refer to locals that no longer exist.
    SetFileHandler(previous);
    // Exactly one file question, or none when the run stops before it has anything to write.
    EXPECT_EQ(asked, c.asksFile ? 1 : 0);
    // A file written is told last, by its whole name, as every print into a
    // PDF file tells it.
    QStringList told = c.asked;
    if (c.sheets > 0)
        told << u"PDF ファイルを保存しました。\n"_s + QDir::toNativeSeparators(file);
    EXPECT_EQ(answers.asked, told);
    QFile f(file);
    if (c.sheets > 0) {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
        EXPECT_EQ(d->LastPlan().sheets.size(), c.sheets);
        const int pages = PdfPages(file);
        if (pages >= 0) {
            EXPECT_EQ(pages, d->LastPagesPrinted());
            // Every calendar takes at least one page, so seven employees need seven pages or more
            // in the one file.
            EXPECT_GE(pages, c.sheets);
        }
        EXPECT_EQ(QDir(dir.path()).entryList({u"*.pdf"_s}).size(), 1);  // one file, not one per employee
    } else if (c.fileExists) {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After a no to overwriting, the earlier file must still hold its old bytes.
        EXPECT_EQ(f.readAll(), before);
    } else {
        EXPECT_FALSE(f.exists());
    }
}

// Compared character by character with what the dialog asks, line break included, so a change of
// wording there has to be made here too.
const QString kCalendarOverwrite = u"指定した名前のファイルが存在します。\n上書きしますか？"_s;
const QString kAllEmployeesQuestion = u"すべての従業員分を印刷します。よろしいですか？"_s;

// The refusals stop at different points: a no to overwriting comes after the file question, while
// the empty month and the unmatched name end before it. In the case for every employee, yes leads
// to one file with seven calendars.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarPdfLinkTest,
    ::testing::Values(
        CalendarLinkCase{"MonthNewFile", false, u"", {}, false, QMessageBox::Yes, true, {}, 1},
        CalendarLinkCase{"MonthOverwriteNo", false, u"", {}, true, QMessageBox::No, true, {kCalendarOverwrite}, 0},
        CalendarLinkCase{"MonthOverwriteYes", false, u"", {}, true, QMessageBox::Yes, true, {kCalendarOverwrite}, 1},
        CalendarLinkCase{"EmptyMonthNoAsksNoFile", false, u"", QDate(2019, 2, 10), false, QMessageBox::No, false,
                         {u"この期間に該当するシフトはありません。印刷をしますか？"_s}, 0},
        CalendarLinkCase{"EveryEmployeeInOneFile", true, u"", {}, false, QMessageBox::Yes, true,
                         {kAllEmployeesQuestion}, 7},
        CalendarLinkCase{"NobodyMatchingAsksNoFile", true, u"該当なしの名前", {}, false, QMessageBox::Yes, false,
                         {u"該当する従業員がいません。何も印刷されません。"_s}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Both layouts drawn offscreen; with DIVEZ_LOOK_DIR set they are kept as
// pictures to look at.
TEST_F(CalendarPrintDialogTest, BothLayoutsDraw)
{
    session_.PerDutyMode = true;
    auto d = Open();
    d->show();
    const QImage all = d->grab().toImage();
    // Switches the same dialog to the per-employee layout between the two pictures, so a
    // difference comes from the layout and not from another dialog.
    Find<QCheckBox>(d.get(), "Check3")->setChecked(true);
    const QImage each = d->grab().toImage();
    EXPECT_FALSE(all.isNull());
    EXPECT_NE(all, each);
    // Saved only after the checks, and only when the variable names a folder; a normal run leaves
    // no pictures behind.
    if (!qEnvironmentVariableIsEmpty("DIVEZ_LOOK_DIR")) {
        all.save(qEnvironmentVariable("DIVEZ_LOOK_DIR") + u"/dialog-all.png"_s);
        each.save(qEnvironmentVariable("DIVEZ_LOOK_DIR") + u"/dialog-each.png"_s);
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST_F(CalendarPrintDialogTest, EnterInTheMonthPickerGoesToThePrintButton)
{
    auto d = Open();
    d->show();
    // hasFocus is true only inside the active window, so the window has to be activated before the
    // key is sent.
    QApplication::setActiveWindow(d.get());
    auto* month = Find<QDateEdit>(d.get(), "DTPicker3");
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Return);
    EXPECT_TRUE(Find<QPushButton>(d.get(), "Command3")->hasFocus());
    // Return must only move the focus: a dialog that took the key as accept would have closed by
    // now.
    EXPECT_TRUE(d->isVisible());
}

}  // namespace
}  // namespace divez
