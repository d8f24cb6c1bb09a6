// The print dialog and the printer settings dialog, driven offscreen over a
// catalog of made-up printers.
#include "core/printing/print_canvas.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "printing/printer_settings_dialog.h"
#include "ui/messages.h"
#include "workplace/session_state.h"
#include "support/fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Four printers at fixed positions, which the tests choose by index: 0 has several papers and a
// tray line, 1 is the fixture's current printer, 2 reports no capabilities and 3 is the PDF
// output.
class FakeCatalog : public PrinterCatalog {
public:
    QStringList PrinterNames() const override
    {
        return {u"Laser A"_s, u"Postcard B"_s, u"Broken C"_s, PdfPrinterName()};
    }
    PrinterCapabilities Capabilities(const QString& name) const override
    {
        // Broken C matches no branch below and goes back with these defaults, which is how the
        // tests get a printer without papers.
        PrinterCapabilities caps;
        if (name == u"Laser A"_s) {
            // Codes and names belong together by position: entry 1 is code 11 with the name A5,
            // and choosing entry 1 in the size box must apply 11.
            caps.paperCodes = {9, 11, 8};
            caps.paperNames = {u"A4"_s, u"A5"_s, u"A3"_s};
            caps.maxCopies = 999;
            caps.paperSource = 7;
            caps.paperCode = 9;
            caps.physicalSizeMm = QSizeF(210, 297);
        } else if (name == u"Postcard B"_s) {
            caps.paperCodes = {43, 256};
            // The first name carries a NUL and more text behind it, and the box must show just
            // はがき. The second is 64 characters long without a NUL and must come out uncut.
            caps.paperNames = {u"はがき"_s + QChar(u'\0') + u"xx"_s, QString(64, u'P')};
            caps.maxCopies = 0;
            caps.paperSource = 12;
            caps.paperCode = 43;
            caps.physicalSizeMm = QSizeF(100, 148);
        } else if (name == PdfPrinterName()) {
            caps.paperCodes = {9};
            caps.paperNames = {u"A4"_s};
            caps.paperCode = 9;
            caps.physicalSizeMm = QSizeF(210, 297);
        }
        return caps;
    }
    // Records the request instead of changing a printer, as "name=code". Tests compare the whole
    // list, so an extra call would fail them as well as a missing one.
    bool SetDefaultPaper(const QString& name, int code) override
    {
        applied << u"%1=%2"_s.arg(name).arg(code);
        return true;
    }
    // Sends the property button down its refusal path, where the dialog writes 表示できません。 into
    // Label4.
    bool HasPropertySheet(const QString&) const override { return false; }

    QStringList applied;
};

// Finds a control by its object name, so renaming a control in a dialog breaks the tests here. The
// check is an EXPECT because gtest's ASSERT cannot be used in a function that returns a value; the
// null pointer still goes back to the caller.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs `answer` on the first modal dialog of type T that opens under `parent`.
template <class T>
void AnswerNextDialog(QWidget* parent, std::function<void(T*)> answer)
{
    // Must be called before the click that opens the dialog: a modal dialog blocks that click, and
    // the timer fires from the dialog's own event loop. The answer is copied because this function
    // has returned by then, and the timer is dropped if the parent is destroyed first.
    QTimer::singleShot(0, parent, [parent, answer] {
        T* d = parent->findChild<T*>();
        if (d)
            answer(d);
    });
}

class PrintDialogTest : public ::testing::Test {
protected:
    // Acts like a user's choice. setCurrentIndex alone does not send activated, which Qt keeps for
    // user actions, so the signal is emitted by hand, after the index is set so that a handler
    // reads the new entry.
    void Choose(QWidget* dialog, const char* comboName, int index)
    {
        auto* combo = Child<QComboBox>(dialog, comboName);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    SessionState session;
    // Entry 1 of the catalog, with no PDF file chosen yet. The dialogs write the user's choice
    // back into this object, so a test that needs another start sets it before building the
    // dialog.
    CurrentPrinter printer{u"Postcard B"_s, {}};
    FakeCatalog catalog;
};

TEST_F(PrintDialogTest, FormAndCaptions)
{
    PrintDialog dialog(session, printer, catalog);
    EXPECT_EQ(dialog.objectName(), u"frmPrinter"_s);
    EXPECT_EQ(dialog.windowTitle(), u"印刷"_s);
    EXPECT_EQ(Child<QGroupBox>(&dialog, "Frame2")->title(), u"プリンタ"_s);
    EXPECT_EQ(Child<QGroupBox>(&dialog, "Frame1")->title(), u"プリンタの用紙"_s);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label1")->text(), u"名前(&N)："_s);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label2")->text(), u"サイズ(&Z)："_s);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label3")->text(), u"給紙方法："_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command3")->text(), u"ﾌﾟﾛﾊﾟﾃｨ(&U)..."_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command1")->text(), u"印刷(&P)"_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command5")->text(), u"ｷｬﾝｾﾙ"_s);
    EXPECT_EQ(dialog.size(), QSize(520, 250));
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo3")->geometry(), QRect(96, 16, 241, 20));
    // Combo1 holds the papers with their codes and stays hidden. isVisibleTo is asked because the
    // dialog is not shown yet, when isVisible would be false for any child.
    EXPECT_FALSE(Child<QComboBox>(&dialog, "Combo1")->isVisibleTo(&dialog));
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(u"/tmp/divez_frmPrinter.png"_s));
}

TEST_F(PrintDialogTest, OpeningKeepsTheCurrentPrinterAndClearsTheDecision)
{
    // A true left from an earlier print must not pass for this dialog's answer, so building the
    // dialog has to clear it.
    session.PrintConfirmed = true;
    PrintDialog dialog(session, printer, catalog);
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_EQ(dialog.ChosenPrinterIndex(), 1);
    auto* combo3 = Child<QComboBox>(&dialog, "Combo3");
    EXPECT_EQ(combo3->currentText(), u"Postcard B"_s);
    EXPECT_EQ(combo3->count(), 4);
    // The form goes out on A4 on this printer too: the size box says so; no
    // source line, copies as the printer says.
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), u"A4、210 x 297 mm"_s);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label7")->text(), QString());
    EXPECT_EQ(Child<QLabel>(&dialog, "Label6")->text(), u"このプリンターの最大印刷部数は　0枚です。"_s);
    auto* combo2 = Child<QComboBox>(&dialog, "Combo2");
    // The A4 text shown above is neither of these two entries: the box can show a paper that is
    // not in the printer's list.
    ASSERT_EQ(combo2->count(), 2);
    EXPECT_EQ(combo2->itemText(0), u"はがき"_s);
    EXPECT_EQ(combo2->itemText(1), QString(64, u'P'));
    auto* combo1 = Child<QComboBox>(&dialog, "Combo1");
    // The hidden box joins the paper's name and code in its text and keeps the bare code as item
    // data, here 256 for the second entry.
    EXPECT_EQ(combo1->itemText(0), u"JAPANESE_POSTCARD(43)"_s);
    EXPECT_EQ(combo1->itemData(1).toInt(), 256);

    // Cancelling still leaves the printer's name in the session; PrintConfirmed alone tells the
    // caller whether to print.
    dialog.reject();
    EXPECT_EQ(printer.deviceName, u"Postcard B"_s);
    EXPECT_EQ(session.PrinterDeviceName, u"Postcard B"_s);
    EXPECT_FALSE(session.PrintConfirmed);
}

// A queue whose own paper is Letter.
class LetterCatalog : public FakeCatalog {
public:
    // A shorter list than the base class has: here index 1 is the PDF printer.
    QStringList PrinterNames() const override { return {u"Letter Q"_s, PdfPrinterName()}; }
    PrinterCapabilities Capabilities(const QString& name) const override
    {
        // The PDF printer keeps its A4 capabilities from the base class.
        if (name != u"Letter Q"_s)
            return FakeCatalog::Capabilities(name);
        PrinterCapabilities caps;
        caps.paperCodes = {1, 9};
        caps.paperNames = {u"Letter"_s, u"A4"_s};
        // Letter is the queue's own paper although A4 is in its list too, so a size box that
        // followed the printer would show Letter.
        caps.paperCode = 1;
        caps.physicalSizeMm = QSizeF(215.9, 279.4);
        return caps;
    }
};

TEST_F(PrintDialogTest, TheSizeBoxShowsThePaperTheFormIsPrintedOn)
{
    LetterCatalog letter;
    CurrentPrinter queue{u"Letter Q"_s, {}};
    PrintDialog dialog(session, queue, letter);
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo3")->currentText(), u"Letter Q"_s);
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), u"A4、210 x 297 mm"_s);
    // A postcard form says its own paper.
    dialog.ShowFormPaper(QPageSize(QPageSize::Postcard));
    // The expected text comes from PaperDescription itself, so this checks which paper is shown;
    // the wording is checked by the literal A4 text above.
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), PaperDescription(43, QSizeF(100, 148)));
    // Another printer chosen: still the form's paper.
    Choose(&dialog, "Combo3", 1);
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), PaperDescription(43, QSizeF(100, 148)));
    // Runs when the variable names a folder. The queue and A4 are chosen again first, because the
    // steps above left the PDF printer and the postcard.
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty()) {
        Choose(&dialog, "Combo3", 0);
        dialog.ShowFormPaper(QPageSize(QPageSize::A4));
        dialog.show();
        dialog.grab().save(out + QStringLiteral("/print_dialog_letter_queue.png"));
    }
}

// The printer's name is a choice from the list: keys typed into the box
// (meant for the box the dialog opened over) leave the chosen printer as it
// is, and the arrow keys still choose another one.
TEST_F(PrintDialogTest, ThePrinterIsChosenByKeysNeverTyped)
{
    PrintDialog dialog(session, printer, catalog);
    dialog.show();
    // A widget has the keyboard focus only in the active window, so the dialog is activated and
    // waited for before the keys are sent.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* names = Child<QComboBox>(&dialog, "Combo3");
    names->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(names->hasFocus());
    QTest::keyClicks(names, u"77799"_s);
    EXPECT_EQ(names->currentText(), u"Postcard B"_s);
    EXPECT_EQ(printer.deviceName, u"Postcard B"_s);
    // A combo box has a line edit only when it is editable, so null shows that there is nothing to
    // type into.
    EXPECT_EQ(names->lineEdit(), nullptr);
    // From entry 1, Down goes to 2, and the two Ups below go back over 1 to 0. The current printer
    // follows the keys at once, without a print or an OK.
    QTest::keyClick(names, Qt::Key_Down);
    EXPECT_EQ(names->currentText(), u"Broken C"_s);
    EXPECT_EQ(printer.deviceName, u"Broken C"_s);
    QTest::keyClick(names, Qt::Key_Up);
    QTest::keyClick(names, Qt::Key_Up);
    EXPECT_EQ(names->currentText(), u"Laser A"_s);
    EXPECT_EQ(printer.deviceName, u"Laser A"_s);
    dialog.reject();
}

TEST_F(PrintDialogTest, UnknownCurrentPrinterFallsToTheFirstEntry)
{
    // A name that the catalog does not know, such as a removed printer. The dialog falls back to
    // entry 0 and also writes that name into the current printer.
    printer.deviceName = u"Gone"_s;
    PrintDialog dialog(session, printer, catalog);
    EXPECT_EQ(dialog.ChosenPrinterIndex(), 0);
    EXPECT_EQ(printer.deviceName, u"Laser A"_s);
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), u"A4、210 x 297 mm"_s);
    // Laser A's paper source brings up the tray sentence, while the one of Postcard B leaves
    // Label7 empty.
    EXPECT_EQ(Child<QLabel>(&dialog, "Label7")->text(), u"現在の既定値のトレーの用紙を使います。"_s);
}

TEST_F(PrintDialogTest, ChosenPrinterStaysCurrentAfterCancel)
{
    PrintDialog dialog(session, printer, catalog);
    // The choice takes effect here, before a button is pressed, and the cancel below does not put
    // Postcard B back.
    Choose(&dialog, "Combo3", 0);
    EXPECT_EQ(printer.deviceName, u"Laser A"_s);
    EXPECT_EQ(dialog.ChosenPrinterIndex(), 0);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label6")->text(), u"このプリンターの最大印刷部数は　999枚です。"_s);
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command5"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_EQ(session.PrinterDeviceName, u"Laser A"_s);
    EXPECT_EQ(printer.deviceName, u"Laser A"_s);
}

TEST_F(PrintDialogTest, PrintConfirmsOnARealPrinter)
{
    PrintDialog dialog(session, printer, catalog);
    // open() returns at once, so the click can follow; exec() would wait for an answer that never
    // comes.
    dialog.open();
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(session.PrintConfirmed);
    EXPECT_EQ(session.PrinterDeviceName, u"Postcard B"_s);
}

TEST_F(PrintDialogTest, CloseBoxLeavesTheDecisionFalse)
{
    PrintDialog dialog(session, printer, catalog);
    // QDialog turns a close into a reject only while it is visible, so the dialog is shown first.
    dialog.show();
    dialog.close();
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_EQ(session.PrinterDeviceName, u"Postcard B"_s);
}

TEST_F(PrintDialogTest, PrinterWithoutPapersDisablesThePaperFrame)
{
    PrintDialog dialog(session, printer, catalog);
    Choose(&dialog, "Combo3", 2);  // Broken C
    EXPECT_EQ(printer.deviceName, u"Broken C"_s);
    // Both paper boxes are emptied, so papers of the printer shown before cannot be chosen for
    // this one.
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo1")->count(), 0);
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->count(), 0);
    EXPECT_FALSE(Child<QComboBox>(&dialog, "Combo2")->isEnabled());
    EXPECT_FALSE(Child<QLabel>(&dialog, "Label2")->isEnabled());
    // The controls inside are disabled one by one; the group box itself stays enabled.
    EXPECT_TRUE(Child<QGroupBox>(&dialog, "Frame1")->isEnabled());
    // The copies line of the printer shown before stays.
    EXPECT_EQ(Child<QLabel>(&dialog, "Label6")->text(), u"このプリンターの最大印刷部数は　0枚です。"_s);
    // A printer with papers has to switch the controls on again.
    Choose(&dialog, "Combo3", 0);
    EXPECT_TRUE(Child<QComboBox>(&dialog, "Combo2")->isEnabled());
}

TEST_F(PrintDialogTest, ChosenPaperBecomesThePrinterDefault)
{
    // Set before the dialog is built, which takes its first entry from the current printer.
    printer.deviceName = u"Laser A"_s;
    PrintDialog dialog(session, printer, catalog);
    Choose(&dialog, "Combo2", 1);
    // One entry in all: opening the dialog applies no paper, just the user's choice does.
    EXPECT_EQ(catalog.applied, QStringList{u"Laser A=11"_s});
    // The hidden box moves along with the size box, so both stand on the same paper.
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo1")->currentText(), u"A5(11)"_s);
    // Not refreshed: the box shows the chosen paper's name.
    EXPECT_EQ(Child<QComboBox>(&dialog, "Combo2")->currentText(), u"A5"_s);
}

TEST_F(PrintDialogTest, PropertiesWithoutASheetSayItCannotShowThem)
{
    PrintDialog dialog(session, printer, catalog);
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command3"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label4")->text(), u"表示できません。"_s);
    Choose(&dialog, "Combo3", 0);
    // Choosing another printer does not clear the message from before.
    EXPECT_EQ(Child<QLabel>(&dialog, "Label4")->text(), u"表示できません。"_s);
    EXPECT_EQ(printer.deviceName, u"Laser A"_s);
}

TEST_F(PrintDialogTest, PdfOutputAsksForTheFileBeforeConfirming)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"shifts.pdf"_s);
    PrintDialog dialog(session, printer, catalog);
    dialog.show();
    Choose(&dialog, "Combo3", 3);
    ASSERT_TRUE(printer.IsPdf());

    // Cancelling the file question prints nothing and keeps the dialog open.
    QString answerFile;
    QList<FileRequest> asked;
    // Takes the place of the file dialog and hands back the handler that was set before. It reads
    // answerFile by reference, so the test changes the answer between clicks; an empty name stands
    // for a cancel.
    const FileHandler previousFiles = SetFileHandler([&](QWidget*, const FileRequest& r) {
        asked << r;
        return answerFile;
    });
    QStringList questions;
    // Read by reference in the handler below: No for the second click, Yes for the third.
    QMessageBox::StandardButton overwrite = QMessageBox::No;
    const MessageHandler previousMessages = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        questions << r.text;
        return overwrite;
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileDialogMode::Save);
    EXPECT_EQ(asked[0].title, u"PDF ファイルに印刷"_s);

    // A file that exists is replaced only after yes; No keeps the dialog open.
    {
        // The block closes the file, so its three bytes are on disk before the next click.
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    answerFile = dir.filePath(u"shifts"_s);  // the ending is added
    // The given name shifts becomes shifts.pdf before the dialog looks for an existing file;
    // otherwise it would not find the target and would not ask.
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{u"指定した名前のファイルが存在します。\n上書きしますか？"_s});
    EXPECT_FALSE(session.PrintConfirmed);
    EXPECT_TRUE(dialog.isVisible());
    // Still the three bytes of "old": the refused overwrite has not touched the file.
    EXPECT_EQ(QFileInfo(target).size(), 3);

    overwrite = QMessageBox::Yes;
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    // The handlers refer to local variables of this test, so the earlier ones go back before it
    // ends.
    SetFileHandler(previousFiles);
    SetMessageHandler(previousMessages);
    EXPECT_TRUE(session.PrintConfirmed);
    EXPECT_EQ(printer.pdfFile, target);
    EXPECT_EQ(session.PrinterDeviceName, PdfPrinterName());
}

// A print to PDF proposes the screen's own name and period, beside the last
// PDF or else beside the open file; the run ends telling where it wrote.
struct ProposalCase {
    const char* name;
    bool lastPdfElsewhere;  // a PDF was printed before into another folder
};

// PrintDialogTest is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PdfProposalTest : public PrintDialogTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(PdfProposalTest, ProposesTheScreensNameAndPeriod)
{
    QTemporaryDir fileFolder, pdfFolder;
    // With a slash at the end here and without one in the title test below, so the folder has to
    // work in both forms.
    session.DatabaseFolder = fileFolder.path() + u"/"_s;
    printer.deviceName = PdfPrinterName();
    if (GetParam().lastPdfElsewhere)
        printer.pdfFile = pdfFolder.filePath(u"前回.pdf"_s);
    const QString folder = GetParam().lastPdfElsewhere ? pdfFolder.path() : fileFolder.path();
    PrintDialog dialog(session, printer, catalog);
    // The proposal carries no ending; .pdf is added before the file question is asked.
    dialog.ProposePdfName(
        PdfFileProposal(u"勤務実績表"_s, QDate(2026, 12, 1), QDate(2026, 12, 31)));
    dialog.show();
    ASSERT_TRUE(printer.IsPdf());
    QList<FileRequest> asked;
    const FileHandler previousFiles = SetFileHandler([&](QWidget*, const FileRequest& r) {
        asked << r;
        // An empty answer cancels, so nothing is printed; the test is about the request alone.
        return QString();
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    SetFileHandler(previousFiles);
    ASSERT_EQ(asked.size(), 1);
    // The request's folder field holds the full path with the proposed file name, not just a
    // folder.
    EXPECT_EQ(QFileInfo(asked[0].folder).absoluteFilePath(),
              QDir(folder).filePath(u"勤務実績表_20261201-20261231.pdf"_s));
}

INSTANTIATE_TEST_SUITE_P(Folders, PdfProposalTest,
                         ::testing::Values(ProposalCase{"BesideTheOpenFile", false},
                                           ProposalCase{"BesideTheLastPdf", true}),
                         [](const ::testing::TestParamInfo<ProposalCase>& info) {
                             return std::string(info.param.name);
                         });

// A screen that names no period proposes its own title, never 印刷.pdf,
// also after an earlier PDF of another screen; what a file name cannot
// hold is left out.
struct TitleCase {
    const char* name;
    const char* title;
    const char* proposed;
    bool earlierPdf;
};

// Here ProposePdfName is not called, so the name has to come from the title of the parent window.
class PdfTitleProposalTest : public PrintDialogTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PdfTitleProposalTest, ProposesTheCallingScreensTitle)
{
    QTemporaryDir fileFolder;
    session.DatabaseFolder = fileFolder.path();
    printer.deviceName = PdfPrinterName();
    // The earlier PDF lies in the same folder, so the proposed name is what shows whether 前回 was
    // wrongly taken over.
    if (GetParam().earlierPdf)
        printer.pdfFile = fileFolder.filePath(u"前回.pdf"_s);
    // Declared before the dialog, its child, so that the dialog is destroyed first; the other way
    // round the parent would delete a child that lives on the stack.
    QWidget screen;
    screen.setWindowTitle(QString::fromUtf8(GetParam().title));
    PrintDialog dialog(session, printer, catalog, &screen);
    dialog.show();
    QList<FileRequest> asked;
    const FileHandler previousFiles = SetFileHandler([&](QWidget*, const FileRequest& r) {
        asked << r;
        return QString();
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    SetFileHandler(previousFiles);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QFileInfo(asked[0].folder).absoluteFilePath(),
              QDir(fileFolder.path()).filePath(QString::fromUtf8(GetParam().proposed)));
}

// The wide space and the slash each become an underscore, while the full-width brackets stay. With
// an empty title the name falls back to 印刷.pdf.
INSTANTIATE_TEST_SUITE_P(
    Titles, PdfTitleProposalTest,
    ::testing::Values(TitleCase{"Plain", "曜日別シフト勤務表", "曜日別シフト勤務表.pdf", false},
                      TitleCase{"AfterAnEarlierPdf", "宛名印刷", "宛名印刷.pdf", true},
                      TitleCase{"WideSpaceAndSlash", "シフト勤務予定表印刷　（カレンダー形式）/A", "シフト勤務予定表印刷_（カレンダー形式）_A.pdf", false},
                      TitleCase{"NoTitle", "", "印刷.pdf", false}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// Two different dates give a range, the same date twice gives it once, and invalid dates leave the
// bare title without an underscore.
TEST(PdfFileProposal, NamesThePeriodOnce)
{
    EXPECT_EQ(PdfFileProposal(u"出勤簿"_s, QDate(2026, 12, 1), QDate(2026, 12, 31)),
              u"出勤簿_20261201-20261231"_s);
    EXPECT_EQ(PdfFileProposal(u"出勤簿"_s, QDate(2026, 12, 1), QDate(2026, 12, 1)), u"出勤簿_20261201"_s);
    EXPECT_EQ(PdfFileProposal(u"出勤簿"_s, QDate(), QDate()), u"出勤簿"_s);
}

TEST(PdfRun, EndsSayingWhereTheFileWasWritten)
{
    QTemporaryDir dir;
    // The target file is already set, so the job writes to it without a file question.
    const CurrentPrinter pdf{PdfPrinterName(), dir.filePath(u"勤務実績表.pdf"_s)};
    FakeCatalog catalog;
    QStringList texts;
    const MessageHandler previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        texts << r.text;
        return QMessageBox::Ok;
    });
    const bool printed = RunPrintJob(nullptr, pdf, catalog, u"勤務実績表"_s,
                                     [](PrintCanvas& canvas) { canvas.Print(u"勤務実績表"_s); });
    SetMessageHandler(previous);
    EXPECT_TRUE(printed);
    EXPECT_TRUE(QFileInfo::exists(pdf.pdfFile));
    // Exactly one message for the run, and it must name the file in the platform's own path style.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(pdf.pdfFile))) << texts[0].toStdString();
}

TEST_F(PrintDialogTest, MachineWithoutPrintersStillOffersPdf)
{
    // The machine's real printers, whose number is unknown, so the test asks for at least one
    // entry and names none.
    SystemPrinterCatalog system;
    // Starts without a printer name; building the dialog has to fill it in.
    CurrentPrinter none;
    PrintDialog dialog(session, none, system);
    auto* combo3 = Child<QComboBox>(&dialog, "Combo3");
    EXPECT_GE(combo3->count(), 1);
    EXPECT_FALSE(none.deviceName.isEmpty());
    EXPECT_TRUE(Child<QPushButton>(&dialog, "Command1")->isEnabled());
}

// ------------------------------------------------------ printer settings

TEST_F(PrintDialogTest, SettingsDialogFormAndFontBox)
{
    session.PrintFontName = u"ＭＳ 明朝"_s;
    PrinterSettingsDialog dialog(session, printer, catalog);
    EXPECT_EQ(dialog.objectName(), u"frmPrinterP"_s);
    EXPECT_EQ(dialog.windowTitle(), u"プリンタの設定"_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command3")->text(), u"ﾌﾟﾛﾊﾟﾃｨ(&P)..."_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command1")->text(), u"OK"_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command5")->text(), u"ｷｬﾝｾﾙ"_s);
    EXPECT_EQ(Child<QPushButton>(&dialog, "Command6")->text(), u"ﾌｫﾝﾄ(&F)"_s);
    EXPECT_EQ(Child<QGroupBox>(&dialog, "Frame3")->title(), u"フォント"_s);
    EXPECT_EQ(Child<QLabel>(&dialog, "Label5")->text(), u"フォント名："_s);
    auto* frame12 = Child<QGroupBox>(&dialog, "Frame12");
    EXPECT_EQ(frame12->title(), u"出力位置の調整"_s);
    EXPECT_FALSE(frame12->isEnabled());
    dialog.show();
    EXPECT_EQ(Child<QLineEdit>(&dialog, "txtFontName")->text(), u"ＭＳ 明朝"_s);
    EXPECT_TRUE(dialog.grab().save(u"/tmp/divez_frmPrinterP.png"_s));
}

TEST_F(PrintDialogTest, SettingsOkAndCancelLeaveTheSameState)
{
    // Unlike PrintDialog, this dialog leaves PrintConfirmed as it was, and the chosen printer
    // stays with either button.
    for (const char* button : {"Command1", "Command5"}) {
        SCOPED_TRACE(button);
        session.PrintConfirmed = true;
        // A new one for each round, so the second button does not start from the printer chosen
        // with the first.
        CurrentPrinter p{u"Postcard B"_s, {}};
        PrinterSettingsDialog dialog(session, p, catalog);
        dialog.show();
        Choose(&dialog, "Combo3", 0);
        QTest::mouseClick(Child<QPushButton>(&dialog, button), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(session.PrintConfirmed);
        EXPECT_EQ(p.deviceName, u"Laser A"_s);
        EXPECT_EQ(session.PrinterDeviceName, u"Laser A"_s);
    }
}

TEST_F(PrintDialogTest, FontChoiceKeepsTheFaceOnly)
{
    session.PrintFontName = u"ＭＳ ゴシック"_s;
    PrinterSettingsDialog dialog(session, printer, catalog);
    dialog.show();
    auto* box = Child<QLineEdit>(&dialog, "txtFontName");

    // Set up before the click, which does not return until the font dialog is answered. This first
    // answer cancels and must leave the font alone; the second accepts another face.
    AnswerNextDialog<QInputDialog>(&dialog, [](QInputDialog* d) {
        EXPECT_EQ(d->objectName(), u"fontChooser"_s);
        EXPECT_EQ(d->textValue(), u"ＭＳ ゴシック"_s);  // preset
        EXPECT_FALSE(d->comboBoxItems().contains(u"ＭＳ Ｐゴシック"_s));
        d->reject();
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "Command6"), Qt::LeftButton);
    EXPECT_EQ(session.PrintFontName, u"ＭＳ ゴシック"_s);

    AnswerNextDialog<QInputDialog>(&dialog, [](QInputDialog* d) {
        d->setTextValue(u"ＭＳ 明朝"_s);
        d->accept();
    });
    QTest::mouseClick(box, Qt::LeftButton);  // a click in the box opens it too
    EXPECT_EQ(session.PrintFontName, u"ＭＳ 明朝"_s);
    EXPECT_EQ(box->text(), u"ＭＳ 明朝"_s);
}

TEST_F(PrintDialogTest, FixedPitchFacesLeaveOutProportionalOnes)
{
    const QStringList faces = FixedPitchPrintFaces();
    EXPECT_TRUE(faces.contains(u"ＭＳ ゴシック"_s));
    EXPECT_TRUE(faces.contains(u"ＭＳ 明朝"_s));
    EXPECT_FALSE(faces.contains(u"IPAPGothic"_s));
    EXPECT_FALSE(faces.contains(u"IPAPMincho"_s));
}

TEST_F(PrintDialogTest, HourglassOfTheOpenerBecomesTheArrowInside)
{
    // Override cursors form a stack for the whole application. The dialog must show its arrow over
    // this hourglass and take it away again when it is accepted, not when it is destroyed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        PrinterSettingsDialog dialog(session, printer, catalog);
        dialog.show();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        dialog.accept();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Takes away the hourglass set by this test, or later tests would start with it.
    QApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace divez
