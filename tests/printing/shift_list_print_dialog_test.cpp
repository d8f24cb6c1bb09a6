// The shift list print dialog driven offscreen on a workplace file: its
// defaults and stored options, the period tools, the employee search and
// modes, the opener presets, and print runs to PDF files.
#include "printing/print_job.h"
#include "printing/shift_list_print_dialog.h"

#include "data/stored_date.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "printing/printing_screens.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPixmap>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// A missing child is reported by its object name, but the null pointer is still returned, because
// ASSERT macros cannot be used in a function that returns a value. A misspelt name therefore shows
// as a failed expectation first, and then as a crash where the caller uses the result.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
    // The search goes through nested group boxes and matches type and object name together, so a
    // check box asked for as a push button counts as missing.
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A preset of the period alone, as the daily schedule sends it.
ShiftListPrintRequest Period(const QDate& from, const QDate& to)
{
    // The other fields keep their defaults, so a test with this preset changes the two dates and
    // asks for no mode or filter.
    ShiftListPrintRequest r;
    r.from = from;
    r.to = to;
    return r;
}

// The number of pages of a PDF file (pdfinfo), or -1 without poppler.
int PdfPages(const QString& path)
{
    // The callers compare the count only when it is zero or more, so a machine without the tool
    // skips the page check and still runs the rest of the test.
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        return -1;
    QProcess p;
    p.start(u"pdfinfo"_s, {path});
    p.waitForFinished(10000);
    // The tool prints one property on a line; "Pages:" has six characters, so a line such as
    // "Pages:   3" is cut after them, trimmed and read as 3.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    // No page line means that the tool ran but gave no usable answer. Zero differs from the -1
    // above, so the page comparison then fails and is not skipped.
    return 0;
}

// Each test gets its own workplace file, session and output folder. Message boxes go to a handler
// that records the text and replies at once, since a real box would wait for a user who is not
// there.
class ShiftListDialogTest : public ::testing::Test {
protected:
    ShiftListDialogTest()
    {
        // The handler captures this and reads answer at the moment of the question, so a test can
        // change the reply between two runs of the same dialog. The handler that was set before is
        // kept for the destructor.
        previousMessages = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return answer;
        });
        // The dialog takes its first dates from the session, so they are set here, before a test
        // opens it.
        session.Period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
        // Two employees whose names overlap, and a retired one.
        work.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '山田花子', 0), "
                 u"(3, '佐藤', -1);"
                 u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                 u"('2024-03-04', 1, 1, '山田', '09:00', '18:00'),"
                 u"('2024-03-04', 2, 0, NULL, '10:00', '15:00'),"
                 u"('2024-03-04', 1, 2, '山田花子', 'e01:00', '05:00'),"
                 u"('2024-03-06', 1, 2, '山田花子', '12:00', '20:00');"
                 u"INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名) VALUES ('2024-03-05', '18:00', '20:00', '小林');"
                 u"INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) VALUES ('2024-03-04', '09:00', '10:00', '朝礼');"_s);
    }
    ~ShiftListDialogTest() override
    {
        // Both handlers are global and may point into this fixture or into a finished test body.
        // They are taken out here, while the members still exist, so that no later test calls into
        // dead objects.
        SetMessageHandler(previousMessages);
        SetFileHandler({});
    }

    // The dialog works on the fixture's own session and printer, which a test may change before
    // opening it or afterwards with Refresh. The pointer is local to the test, so the dialog is
    // gone before the fixture's members are.
    std::unique_ptr<ShiftListPrintDialog> Open()
    {
        return std::make_unique<ShiftListPrintDialog>(work.db(), session, printer, catalog, nullptr);
    }

    test::TempWorkplace work;
    SessionState session;
    CurrentPrinter printer{PdfPrinterName(), {}};
    SystemPrinterCatalog catalog;
    QStringList messages;
    // Yes lets a run go through its questions; the tests about refusing set No just before the
    // step that asks.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    MessageHandler previousMessages;
    // The folder and the PDF files in it are removed with the fixture, so a check that a file does
    // not exist cannot be misled by an earlier test.
    QTemporaryDir out;
};

TEST_F(ShiftListDialogTest, DefaultsWithoutStoredOptions)
{
    auto d = Open();
    EXPECT_EQ(d->objectName(), u"DialogPrintS1"_s);
    EXPECT_EQ(d->windowTitle(), u"シフト勤務予定表印刷"_s);
    // Option2 and Option3 are both checked, so the radio buttons form two independent groups:
    // Option1 with Option2, and Option3 with Option4.
    EXPECT_TRUE(Child<QRadioButton>(d.get(), "Option2")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(d.get(), "Option3")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(d.get(), "Check4")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(d.get(), "Check5")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(d.get(), "Check6")->isChecked());
    EXPECT_TRUE(Child<QGroupBox>(d.get(), "Frame4")->isHidden());
    EXPECT_EQ(Child<QDateEdit>(d.get(), "DTPicker1")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(Child<QComboBox>(d.get(), "dbcName")->currentText(), u"すべての従業員分"_s);
    EXPECT_EQ(d->Choices().size(), 2);  // the retired employee is not offered
    EXPECT_EQ(d->Layout(), ShiftListLayout::LandscapeHours);
    EXPECT_EQ(Child<ClickLabel>(d.get(), "LblPrinterName")->text(), u"Printer.DeviceName "_s + PdfPrinterName());
    // With the variable set, the test also saves two pictures of the dialog for viewing. They are
    // taken after the checks because this block changes the mode and the boxes.
    if (const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS"); !keep.isEmpty()) {
        session.PerDutyMode = true;
        d->Refresh();
        Child<QCheckBox>(d.get(), "Check5")->setChecked(true);
        d->grab().save(keep + u"/dialog-all.png"_s);
        Child<QCheckBox>(d.get(), "Check2")->setChecked(true);
        d->grab().save(keep + u"/dialog-employee.png"_s);
    }
}

TEST_F(ShiftListDialogTest, DutyIdBoxNeedsPerDutyModeAndOptionsAreKept)
{
    {
        // The options must be stored before the dialog is constructed, as it shows them from the
        // start. The inner block ends the store's life before that.
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::printCheck6, CheckBox::Ticked));
        ASSERT_TRUE(store.Write(keys::printOption1, OnOff::On));
    }
    auto d = Open();
    auto* check6 = Child<QCheckBox>(d.get(), "Check6");
    // The stored tick is not taken over while per duty mode is off. Closing then stores the box as
    // clear, as the check further down shows, so the tick does not return by itself when the mode
    // is switched on later.
    EXPECT_FALSE(check6->isChecked());
    EXPECT_FALSE(check6->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(d.get(), "Option1")->isChecked());
    Child<QCheckBox>(d.get(), "Check5")->setChecked(true);
    EXPECT_FALSE(Child<QGroupBox>(d.get(), "Frame4")->isHidden());
    Child<QRadioButton>(d.get(), "Option4")->setChecked(true);
    // Closing by reject still saves the options. The checks below read them through a new store,
    // not from the dialog.
    d->reject();
    SettingsStore store;
    EXPECT_EQ(store.Read(keys::printCheck6), CheckBox::Clear);
    EXPECT_EQ(store.Read(keys::printCheck5), CheckBox::Ticked);
    EXPECT_EQ(store.Read(keys::printOption3), OnOff::Off);
    // This reads the raw text behind the typed setting, to pin the stored spelling "True" as well
    // as its meaning.
    EXPECT_EQ(store.ReadText("Settings/printOption1", {}), u"True"_s);
}

TEST_F(ShiftListDialogTest, DutyBandInPerDutyMode)
{
    session.PerDutyMode = true;
    auto d = Open();
    auto* band = Child<ClickLabel>(d.get(), "lblTantou");
    EXPECT_FALSE(band->isHidden());
    EXPECT_EQ(band->text(), u"≪　すべての勤務担当　≫　"_s);
    session.Duty = {2, u"厨房"_s};
    // The band does not follow the session by itself; the new duty shows after Refresh. The
    // caption for all duties ends with a wide space that the one for a single duty lacks.
    d->Refresh();
    EXPECT_EQ(band->text(), u"≪　厨房　≫"_s);
    EXPECT_TRUE(Child<QCheckBox>(d.get(), "Check6")->isEnabled());
}

TEST_F(ShiftListDialogTest, WeekButtonsAndClamp)
{
    auto d = Open();
    auto* from = Child<QDateEdit>(d.get(), "DTPicker1");
    auto* to = Child<QDateEdit>(d.get(), "DTPicker2");
    Child<QPushButton>(d.get(), "Command6")->click();
    // The week counts its first day, so it ends six days after the start: March 1 gives March 7.
    EXPECT_EQ(to->date(), QDate(2024, 3, 7));
    Child<QPushButton>(d.get(), "Command5")->click();
    // Extending treats the present end as the first day of another week, so March 7 becomes March
    // 13 and not March 14. The start stays where it is.
    EXPECT_EQ(to->date(), QDate(2024, 3, 13));
    EXPECT_EQ(from->date(), QDate(2024, 3, 1));
    // The two dates may not cross. The one just set wins and pulls the other along, first the end
    // up to April 1 and then, in the next step, the start down to February 1.
    from->setDate(QDate(2024, 4, 1));
    EXPECT_EQ(to->date(), QDate(2024, 4, 1));
    to->setDate(QDate(2024, 2, 1));
    EXPECT_EQ(from->date(), QDate(2024, 2, 1));
    from->setDate(QDate(1999, 1, 1));
    // Dates before 2001 are raised to January 1, 2001, the earliest day the field accepts.
    EXPECT_EQ(from->date(), QDate(2001, 1, 1));
}

TEST_F(ShiftListDialogTest, EmployeeModeAndSearch)
{
    auto d = Open();
    auto* check1 = Child<QCheckBox>(d.get(), "Check1");
    auto* check2 = Child<QCheckBox>(d.get(), "Check2");
    auto* name = Child<QComboBox>(d.get(), "dbcName");
    check1->setChecked(true);
    check2->setChecked(true);
    // Entering employee mode clears the box as well as disabling it, because a list of undecided
    // shifts has no employee to belong to. The copies field is disabled in this mode too.
    EXPECT_FALSE(check1->isChecked());
    EXPECT_FALSE(check1->isEnabled());
    EXPECT_FALSE(name->isHidden());
    EXPECT_TRUE(Child<QPushButton>(d.get(), "Command9")->isHidden());
    EXPECT_FALSE(Child<QSpinBox>(d.get(), "Text26")->isEnabled());

    name->setEditText(u"花"_s);
    // One match is enough to choose: 花 occurs only in 山田花子, so the box completes the name and the
    // number field receives her ID 2.
    EXPECT_EQ(name->currentText(), u"山田花子"_s);
    EXPECT_EQ(Child<QLineEdit>(d.get(), "txtID")->text(), u"2"_s);
    name->setEditText(u"山田"_s);  // contained in both names
    EXPECT_EQ(d->Choices().size(), 2);
    // The typed text is matched literally. Taken as a pattern, a percent sign would match both
    // employees; here it leaves the list empty.
    name->setEditText(u"%"_s);  // a wildcard matches itself only
    EXPECT_TRUE(d->Choices().isEmpty());

    check2->setChecked(false);
    // Leaving the mode enables the box but does not bring back the tick it had before. The name is
    // emptied and both employees are offered again.
    EXPECT_TRUE(check1->isEnabled());
    EXPECT_FALSE(check1->isChecked());
    EXPECT_EQ(name->currentText(), QString());
    EXPECT_EQ(d->Choices().size(), 2);
}

TEST_F(ShiftListDialogTest, PresetsOfTheWeekCalendarAndClosingKeepsThePeriod)
{
    auto d = Open();
    ShiftListPrintRequest r;
    r.from = QDate(2024, 3, 4);
    r.to = QDate(2024, 3, 10);
    r.undecidedOnly = true;
    r.schedule = true;
    r.reservations = true;
    r.employeeName = u"山田花子"_s;
    r.perEmployee = true;
    d->ApplyRequest(r);
    EXPECT_TRUE(Child<QCheckBox>(d.get(), "Check2")->isChecked());
    // A user who enters employee mode loses this tick, but an opener may ask for both together.
    // The box then stays ticked although it is disabled, so the presets must not be undone by the
    // switch into the mode.
    EXPECT_TRUE(Child<QCheckBox>(d.get(), "Check1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(d.get(), "Check1")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(d.get(), "dbcName")->currentText(), u"山田花子"_s);
    EXPECT_EQ(d->Layout(), ShiftListLayout::LandscapeWithDiary);
    d->reject();
    // Closing hands the dialog's period back to the session, where it replaces the March period
    // set by the fixture.
    EXPECT_EQ(session.Period, (SharedPeriod{QDate(2024, 3, 4), QDate(2024, 3, 10)}));
}

TEST_F(ShiftListDialogTest, EmptyPeriodIsToldAndNothingIsWritten)
{
    auto d = Open();
    d->ApplyRequest(Period(QDate(2024, 5, 1), QDate(2024, 5, 31)));
    const QString file = out.filePath(u"empty.pdf"_s);
    d->PrintAllShifts(file);
    EXPECT_EQ(messages, QStringList{u"この期間に該当するシフトはありません。"_s});
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ShiftListDialogTest, CancelledPrintDialogPrintsNothing)
{
    auto d = Open();
    auto* copies = Child<QSpinBox>(d.get(), "Text26");
    copies->setValue(2);
    bool shown = false;
    // The print dialog blocks inside PrintAllShifts, so the click has to be queued beforehand and
    // runs in that dialog's own event loop. The button is looked up under the print dialog because
    // the shift list dialog has a Command5 of its own.
    QTimer::singleShot(0, d.get(), [&] {
        auto* print = d->findChild<QDialog*>(u"frmPrinter"_s);
        ASSERT_NE(print, nullptr);
        shown = true;
        Child<QPushButton>(print, "Command5")->click();
    });
    d->PrintAllShifts();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_TRUE(messages.isEmpty());
    // A cancelled run leaves the number of copies as it was, whereas a finished run sets it back
    // to 1.
    EXPECT_EQ(copies->value(), 2);
}

TEST_F(ShiftListDialogTest, AllShiftsInCopiesToPdf)
{
    auto d = Open();
    Child<QSpinBox>(d.get(), "Text26")->setValue(3);
    const QString file = out.filePath(u"all.pdf"_s);
    d->PrintAllShifts(file);
    // The run ends saying where the file went, and says nothing else.
    EXPECT_EQ(messages, QStringList{PdfWrittenMessage(file)}) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_GT(QFileInfo(file).size(), 1000);
    if (const int pages = PdfPages(file); pages >= 0) {
        // The month's four shifts fit on one page and each copy starts a new one, so three copies
        // give three pages.
        EXPECT_EQ(pages, 3);
    }
    EXPECT_EQ(Child<QSpinBox>(d.get(), "Text26")->value(), 1);
}

TEST_F(ShiftListDialogTest, AllEmployeesAskFirstAndPrintEachOnItsOwnPage)
{
    auto d = Open();
    Child<QCheckBox>(d.get(), "Check2")->setChecked(true);
    const QString file = out.filePath(u"each.pdf"_s);
    // With no name chosen, the run would cover everyone and asks first. After No there is no file,
    // and the choice of all employees still stands.
    answer = QMessageBox::No;
    d->PrintEmployee(file);
    EXPECT_EQ(messages, QStringList{u"すべての従業員分を印刷します。よろしいですか？"_s});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Child<QComboBox>(d.get(), "dbcName")->currentText(), u"すべての従業員分"_s);

    answer = QMessageBox::Yes;
    messages.clear();
    d->PrintEmployee(file);
    ASSERT_TRUE(QFile::exists(file));
    if (const int pages = PdfPages(file); pages >= 0) {
        // Two employees have shifts in March and each gets a page. The undecided shift belongs to
        // nobody and adds none.
        EXPECT_EQ(pages, 2);
    }
}

TEST_F(ShiftListDialogTest, OneEmployeeOneList)
{
    auto d = Open();
    // The value has to be set before Check2 is ticked, since the field is disabled afterwards. The
    // single page at the end shows that the 3 had no effect.
    Child<QSpinBox>(d.get(), "Text26")->setValue(3);  // not read per employee
    Child<QCheckBox>(d.get(), "Check2")->setChecked(true);
    Child<QComboBox>(d.get(), "dbcName")->setEditText(u"山田花子"_s);
    ASSERT_EQ(d->Choices().size(), 1);
    const QString file = out.filePath(u"one.pdf"_s);
    d->PrintEmployee(file);
    EXPECT_EQ(messages, QStringList{PdfWrittenMessage(file)}) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::exists(file));
    if (const int pages = PdfPages(file); pages >= 0) {
        EXPECT_EQ(pages, 1);
    }
}

TEST_F(ShiftListDialogTest, WeekButtonTooltipsFollowTheDates)
{
    auto d = Open();
    auto* week = Child<QPushButton>(d.get(), "Command6");
    auto* extend = Child<QPushButton>(d.get(), "Command5");
    EXPECT_EQ(week->toolTip(), u"一週間"_s);
    // The tooltips are brought up to date when the pointer enters a button. sendEvent delivers at
    // once and leaves ownership with the caller, so one event on the stack serves both buttons.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(week, &enter);
    QCoreApplication::sendEvent(extend, &enter);
    EXPECT_EQ(week->toolTip(), u"2024/03/01 から一週間"_s);
    EXPECT_EQ(extend->toolTip(), u"2024/03/31 から一週間"_s);
}

TEST_F(ShiftListDialogTest, EnterMovesThroughThePeriod)
{
    auto d = Open();
    d->show();
    d->activateWindow();
    // Keyboard focus is given only to a widget in the active window; without this wait the focus
    // checks below would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    auto* from = Child<QDateEdit>(d.get(), "DTPicker1");
    from->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QDateEdit>(d.get(), "DTPicker2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QCheckBox>(d.get(), "Check2"));
    EXPECT_TRUE(d->isVisible());  // Enter does not close the dialog
    d->reject();
}

TEST_F(ShiftListDialogTest, RegisteredFormTakesTheOpenersPresets)
{
    ScreenTable table;
    RegisterPrintingScreens(table);
    const ScreenFactory* factory = table.Find(u"DialogPrintS1"_s);
    ASSERT_NE(factory, nullptr);
    // The context passes pointers to the fixture's objects, which therefore have to outlive the
    // dialog made from them. The returned dialog belongs to the caller, hence the unique_ptr.
    ScreenContext c;
    c.db = work.db();
    c.session = &session;
    c.printer = &printer;
    c.printers = &catalog;
    std::unique_ptr<QDialog> d((*factory)(c, Period(QDate(2024, 3, 6), QDate(2024, 3, 6))));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Child<QDateEdit>(d.get(), "DTPicker1")->date(), QDate(2024, 3, 6));
    d->reject();
    EXPECT_EQ(session.Period, (SharedPeriod{QDate(2024, 3, 6), QDate(2024, 3, 6)}));
}

TEST_F(ShiftListDialogTest, EmployeesWithoutShiftsAreToldNotPrinted)
{
    auto d = Open();
    d->ApplyRequest(Period(QDate(2024, 3, 5), QDate(2024, 3, 5)));
    // The only shift on March 5 has no employee. The period is thus not empty as such, but there
    // is nothing to print for the chosen name, and the run says so once and writes no file.
    work.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
             u"('2024-03-05', 1, 0, NULL, '09:00', '12:00');"_s);
    Child<QCheckBox>(d.get(), "Check2")->setChecked(true);
    Child<QComboBox>(d.get(), "dbcName")->setEditText(u"山田"_s);
    const QString file = out.filePath(u"none.pdf"_s);
    d->PrintEmployee(file);
    EXPECT_EQ(messages, QStringList{u"この期間に該当するシフトはありません。"_s});
    EXPECT_FALSE(QFile::exists(file));
}

// The "Acrobat Distiller" links as the user clicks them: the file is asked
// for only when there is a list to print, and an existing file is replaced
// only after the user said yes.
struct PdfLinkCase {
    // This becomes the last part of the test's name, so it must be unique and may hold only
    // letters, digits and underscores.
    const char* name;
    bool perEmployee;
    const char16_t* typedName;   // typed into the name box (per employee)
    bool emptyPeriod;
    bool fileExists;
    QMessageBox::StandardButton overwriteAnswer;
    bool asksFile;
    // The messages are listed in the order they appear, without the closing one that names the
    // written file; the test adds that when writes is true.
    QStringList messages;
    bool writes;
};

class ShiftListPdfLinkTest : public ShiftListDialogTest, public ::testing::WithParamInterface<PdfLinkCase> {};

TEST_P(ShiftListPdfLinkTest, AsksForTheFileOnlyWhenItWillWrite)
{
    const PdfLinkCase& c = GetParam();
    const QString file = out.filePath(u"list.pdf"_s);
    const QByteArray before = "an earlier file";
    if (c.fileExists) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    int asked = 0;
    // The handler replies with a name that has no ending. The existing file is list.pdf, so the
    // overwrite cases also show that the ending is added before the dialog looks for a file of
    // that name.
    SetFileHandler([&](QWidget*, const FileRequest& r) {
        ++asked;
        EXPECT_EQ(r.mode, FileDialogMode::Save);
        return out.filePath(u"list"_s);  // the ending is added
    });
    auto d = Open();
    d->show();
    if (c.emptyPeriod)
        d->ApplyRequest(Period(QDate(2024, 5, 1), QDate(2024, 5, 31)));
    const char* link = "Label4";
    if (c.perEmployee) {
        QTest::mouseClick(Child<QCheckBox>(d.get(), "Check2"), Qt::LeftButton);
        auto* name = Child<QComboBox>(d.get(), "dbcName");
        test::CommitOver(name->lineEdit(), QString::fromUtf16(c.typedName));  // over the preset text
        link = "Label5";
    }
    // This is set just before the click, so it answers the questions raised by the link and
    // nothing earlier.
    answer = c.overwriteAnswer;
    QTest::mouseClick(Child<ClickLabel>(d.get(), link), Qt::LeftButton);
    EXPECT_EQ(asked, c.asksFile ? 1 : 0);
    // A run that wrote the file ends saying where.
    QStringList expected = c.messages;
    // The message names the full path with the added ending, not the text that the file handler
    // returned.
    if (c.writes)
        expected << PdfWrittenMessage(file);
    EXPECT_EQ(messages, expected);
    if (c.writes) {
        ASSERT_TRUE(QFile::exists(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A PDF file starts with these characters, so the earlier file's text cannot pass for a
        // new list.
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
        if (const int pages = PdfPages(file); pages >= 0) {
            EXPECT_EQ(pages, 1);
        }
    } else if (c.fileExists) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);  // No to the question: untouched
    } else {
        EXPECT_FALSE(QFile::exists(file));
    }
}

const QString kOverwrite = u"指定した名前のファイルが存在します。\n上書きしますか？"_s;

// The order of checks shows in the cases: an unknown name or an empty period ends the run before a
// file is asked for, and the overwrite question comes after the file is named. With
// OverwriteNoKeepsTheFile the file is asked for once, one question is recorded and the old bytes
// remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftListPdfLinkTest,
    ::testing::Values(
        PdfLinkCase{"NewFile", false, u"", false, false, QMessageBox::Yes, true, {}, true},
        PdfLinkCase{"OverwriteNoKeepsTheFile", false, u"", false, true, QMessageBox::No, true, {kOverwrite}, false},
        PdfLinkCase{"OverwriteYesReplaces", false, u"", false, true, QMessageBox::Yes, true, {kOverwrite}, true},
        PdfLinkCase{"EmptyPeriodAsksNoFile", false, u"", true, false, QMessageBox::Yes, false,
                    {u"この期間に該当するシフトはありません。"_s}, false},
        PdfLinkCase{"OneEmployee", true, u"花子", false, false, QMessageBox::Yes, true, {}, true},
        PdfLinkCase{"NameOfNobodyIsAboutTheName", true, u"鈴木", false, false, QMessageBox::Yes, false,
                    {u"従業員氏名を選択してください。"_s}, false},
        PdfLinkCase{"EmptyPeriodPerEmployeeAsksNoFile", true, u"花子", true, false, QMessageBox::Yes, false,
                    {u"この期間に該当するシフトはありません。"_s}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftListDialogTest, ShiftRowsInPrintOrder)
{
    ShiftListSelection s;
    s.from = QDate(2024, 3, 1);
    s.to = QDate(2024, 3, 31);
    const auto rows = LoadShiftListRows(work.db(), s);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4);
    EXPECT_EQ((*rows)[0].start, u"09:00"_s);
    EXPECT_EQ((*rows)[1].start, u"10:00"_s);
    EXPECT_EQ((*rows)[2].start, u"e01:00"_s);  // after midnight comes last in its day
    // One selection is reused, so each filter is set back to its neutral value before the next is
    // tried. The undecided shift and the one with duty 2 are the same row; employee 2 has the row
    // after midnight and the one on March 6.
    s.undecidedOnly = true;
    EXPECT_EQ(LoadShiftListRows(work.db(), s)->size(), 1);
    s.undecidedOnly = false;
    s.dutyId = 2;
    EXPECT_EQ(LoadShiftListRows(work.db(), s)->size(), 1);
    s.dutyId = 0;
    s.employeeId = 2;
    EXPECT_EQ(LoadShiftListRows(work.db(), s)->size(), 2);

    ShiftListDayStore days(work.db());
    ASSERT_EQ(days.Reservations(QDate(2024, 3, 5)).size(), 1);
    EXPECT_EQ(days.Reservations(QDate(2024, 3, 5))[0].name, u"小林"_s);
    ASSERT_EQ(days.DiaryEntries(QDate(2024, 3, 4)).size(), 1);
    EXPECT_EQ(days.DiaryEntries(QDate(2024, 3, 4))[0].content, u"朝礼"_s);
    EXPECT_TRUE(days.FirstError().isEmpty());
}

// Each layout prints the sample month to a PDF; DIVEZ_KEEP_PRINTS keeps the
// files in that folder for a look.
TEST(ShiftListSamplePrint, EveryLayoutPrintsTheSampleMonth)
{
    test::TempWorkplace sample(true);
    // Rows dated before 2001 are left out of the start date, as the dialog could not select them
    // either.
    const QDate from = FromStoredDate(sample.Scalar(u"SELECT MIN(日付) FROM シフト表 WHERE 日付 >= '2001-01-01'"_s).toString());
    const QDate to = FromStoredDate(sample.Scalar(u"SELECT MAX(日付) FROM シフト表"_s).toString());
    ASSERT_TRUE(from.isValid());
    ShiftListSelection s;
    s.from = from;
    s.to = to;
    const auto rows = LoadShiftListRows(sample.db(), s);
    ASSERT_TRUE(rows);
    ASSERT_FALSE(rows->isEmpty());
    QTemporaryDir temp;
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    // The temporary folder is deleted at the end of the test, so files meant to be looked at go to
    // the folder from the variable.
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    ShiftListDayStore days(sample.db());
    ShiftListPrintOptions o;
    o.baseHour = 5;
    o.from = from;
    o.to = to;
    o.reservations = true;
    o.dutyIds = true;
    o.fontName = u"ＭＳ ゴシック"_s;
    const std::pair<ShiftListLayout, const char*> layouts[] = {
        {ShiftListLayout::Portrait, "portrait"},
        {ShiftListLayout::PortraitWithDiary, "portrait-diary"},
        {ShiftListLayout::LandscapeWithDiary, "landscape-diary"},
        {ShiftListLayout::LandscapeHours, "landscape-hours"}};
    for (const auto& [layout, name] : layouts) {
        const QString file = folder + u"/shift-list-"_s + QString::fromLatin1(name) + u".pdf"_s;
        auto canvas = PainterCanvas::ForPdfFile(file);
        ASSERT_TRUE(canvas);
        RenderShiftList(*canvas, layout, *rows, days, o);
        // The document has to be ended before its result is judged, since ending it is what
        // completes the file.
        ASSERT_TRUE(canvas->EndDoc()) << name;
        EXPECT_GE(canvas->PagesPrinted(), 1) << name;
        // Failed day queries are collected in the store and do not stop the printing, so they must
        // be asked for separately.
        EXPECT_TRUE(days.FirstError().isEmpty());
    }
}

}  // namespace
}  // namespace divez
