/*
 * Drives the address print dialog against a temporary workplace with a few known employees: whom
 * it prints for, its offset and size boxes, the body text with its RTF file, and the finished
 * page. Messages and file choices go through replaceable handlers that answer at once, so nothing
 * waits for a person and the wording can be compared. Controls are looked up by object name, which
 * makes those names part of what must stay stable. Choices are stored when the dialog is rejected,
 * and tests read them back through SettingsStore or a second dialog. Pages are judged from
 * recorded canvas operations, from the PDF file, or from its text as extracted by pdftotext.
 */
#include "payroll/address_print_dialog.h"
#include "payroll/address_screens.h"
#include "ui/screen_table.h"

#include "core/payroll/address_print.h"
#include "core/payroll/rtf_document.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/popup_pick.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// Shared by the dialog tests, including the parameterized ones further down. Each test starts with
// the same three employees and an empty message list, and the message handler found at the start
// is put back at the end.
class AddressPrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Existing rows are deleted first so that counts and ids are known. 山田 is also the start
        // of 山田太郎, which separates an exact choice from a prefix match, and its postal code has no
        // hyphen.
        place_.Run(u"DELETE FROM 従業員情報;"
                   "INSERT INTO 従業員情報 (氏名ID, 氏名, 郵便番号, 住所1, 住所2) VALUES "
                   "(1, '山田太郎', '100-0001', '東京都千代田区千代田1-1', 'サンプルビル3F'),"
                   "(2, '山田', '1500001', '東京都渋谷区神宮前2-2', ''),"
                   "(3, '佐藤花子', '530-0001', '大阪府大阪市北区梅田3-3', '梅田マンション101')"_s);
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            // The handler holds `this`, so TearDown has to remove it before the fixture is
            // destroyed.
            messages_.append(r.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageHandler(previous_); }

    test::TempWorkplace place_;
    MessageHandler previous_;
    QStringList messages_;
};

TEST_F(AddressPrintDialogTest, PickFromListPrintsThatExactEmployee)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    auto* box = dialog.findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 3);
    // An empty box prints for nobody (it once printed the first listed).
    EXPECT_EQ(dialog.SelectedEmployeeId(), 0);
    // An exact match is needed, because a search by beginning could stop at 山田太郎.
    const int index = box->findText(u"山田"_s, Qt::MatchExactly);
    ASSERT_GE(index, 0);
    // Picked from the drop-down list with the mouse.
    ASSERT_TRUE(test::PickFromPopup(box, index));
    EXPECT_EQ(box->currentText(), u"山田"_s);
    // Id 2 and the code 1500001 belong to the shorter name; employee 1 would give 100-0001.
    EXPECT_EQ(dialog.SelectedEmployeeId(), 2);
    EXPECT_EQ(dialog.Fields().name, u"山田"_s);
    EXPECT_EQ(dialog.Fields().zip, u"1500001"_s);
}

TEST_F(AddressPrintDialogTest, TypedTextFiltersByContainsAndTypedWildcardsMatchThemselves)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    auto* box = dialog.findChild<QComboBox*>(u"dbcName"_s);
    box->setEditText(u"花"_s);
    // 花 stands in the middle of 佐藤花子, so the list is filtered by containing, not by beginning. The
    // one remaining match supplies the fields without being picked.
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(dialog.Fields().name, u"佐藤花子"_s);
    // As an SQL LIKE wildcard, % would match everybody; an empty list shows that it is searched
    // for as an ordinary character.
    box->setEditText(u"%"_s);
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(dialog.Fields().name.isEmpty());
    dialog.PrintAddress();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_.first(), u"従業員氏名が選択されていません。"_s);
}

TEST_F(AddressPrintDialogTest, LedgerPresetPrintsWhatTheLedgerShows)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    AddressPrintRequest request;
    request.employeeId = 2;
    request.nameBoxText = u"山田"_s;
    request.name = u"山田"_s;
    // The stored code of employee 2 is 1500001. The request carries a different one, and the
    // dialog must use the request's values and not read the row again.
    request.zip = u"999-9999"_s;
    request.address1 = u"未保存の住所"_s;
    dialog.ApplyRequest(request);
    EXPECT_EQ(dialog.SelectedEmployeeId(), 2);
    EXPECT_EQ(dialog.Fields().zip, u"999-9999"_s);
    EXPECT_EQ(dialog.Fields().address1, u"未保存の住所"_s);
}

TEST_F(AddressPrintDialogTest, ChoicesAreKeptWhenTheScreenCloses)
{
    {
        AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
        EXPECT_EQ(dialog.PaperKind(), AddressPaperKind::Postcard);
        EXPECT_EQ(dialog.AddressFont(), u"ＭＳ 明朝"_s);
        // At 96 dpi a pixel is 1440 / 96 = 15 twips. Integer division gives 340 pixels here and
        // 907 for the A4 envelope below.
        EXPECT_EQ(dialog.Editor()->lineWrapColumnOrWidth(), 5103 / 15);
        dialog.SetPaperKind(AddressPaperKind::EnvelopeA4);
        EXPECT_EQ(dialog.Editor()->lineWrapColumnOrWidth(), 13608 / 15);
        auto* text8 = dialog.findChild<QLineEdit*>(u"Text8"_s);
        text8->setText(u"-9"_s);
        // Setting the text from code does not emit this signal, so the test sends it to run the
        // check made on leaving the box.
        emit text8->editingFinished();
        EXPECT_EQ(text8->text(), u"-5"_s);
        // Closing is what writes the settings read below; the scope then ends this dialog before
        // the second one is opened.
        dialog.reject();
    }
    SettingsStore settings;
    // The paper choice is kept as the words True and False under separate keys, and the second
    // dialog has to turn them back into one paper kind.
    EXPECT_EQ(settings.ReadText("Settings/HagakiAop2", {}), u"True"_s);
    EXPECT_EQ(settings.ReadText("Settings/HagakiAop4", {}), u"False"_s);
    EXPECT_EQ(settings.ReadText("Printer/letterOffsetY", {}), u"-5"_s);
    AddressPrintDialog again(place_.db(), nullptr, nullptr, nullptr);
    EXPECT_EQ(again.PaperKind(), AddressPaperKind::EnvelopeA4);
}

// An adjustment box left with text that is not a number keeps the number it
// held, and the user is told which box: on leaving it, on printing and on
// closing, where the setting keeps that number.
TEST_F(AddressPrintDialogTest, OffsetBoxRefusesTextThatIsNotANumber)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"address.pdf"_s);
    {
        AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
        // The PDF is created only when the dialog asks for a canvas, so a missing file later
        // proves that printing stopped before that point.
        dialog.SetCanvasSource([&](QWidget*, QString*) { return PainterCanvas::ForPdfFile(pdf, u"宛名印刷"_s); });
        dialog.show();
        // Keyboard focus moves only inside an active window; without this the Tab keys might not
        // make the box lose focus.
        QApplication::setActiveWindow(&dialog);
        auto* text1 = dialog.findChild<QLineEdit*>(u"Text1"_s);
        auto* text8 = dialog.findChild<QLineEdit*>(u"Text8"_s);
        auto* name = dialog.findChild<QComboBox*>(u"dbcName"_s);
        ASSERT_TRUE(text1 && text8 && name);
        text1->setFocus(Qt::TabFocusReason);
        text1->selectAll();
        QTest::keyClicks(text1, u"3"_s);
        QTest::keyClick(text1, Qt::Key_Tab);
        // From here on 3 is the number the box holds, and it is what later mistyped text falls
        // back to.
        EXPECT_EQ(text1->text(), u"3"_s);
        EXPECT_TRUE(messages_.isEmpty());
        // Half-typed, then left with Tab.
        text1->setFocus(Qt::TabFocusReason);
        text1->selectAll();
        // The second character is the letter o, so the text begins like a number but is not one.
        QTest::keyClicks(text1, u"2o"_s);
        QTest::keyClick(text1, Qt::Key_Tab);
        EXPECT_EQ(text1->text(), u"3"_s);
        EXPECT_EQ(messages_, QStringList{u"「横方向 右へ」には数値を入力してください。"_s});
        // Printing with a mistyped box prints nothing.
        name->setEditText(u"山田太郎"_s);
        // Text set from code triggers no check on leaving, so the bad value is still there when
        // PrintAddress looks at the boxes. This box was not changed before and falls back to 0.
        text8->setText(u"1x"_s);
        messages_.clear();
        dialog.PrintAddress();
        EXPECT_EQ(messages_, QStringList{u"「縦方向 下へ」には数値を入力してください。"_s});
        EXPECT_EQ(text8->text(), u"0"_s);
        EXPECT_FALSE(QFile::exists(pdf));
        // Closing with one left half-typed keeps the number it held.
        text1->setText(u"4x"_s);
        messages_.clear();
        // Closing makes the same check, so the stored horizontal offset is the 3 accepted earlier
        // and not 4 or the raw text.
        dialog.reject();
        EXPECT_EQ(messages_, QStringList{u"「横方向 右へ」には数値を入力してください。"_s});
    }
    SettingsStore settings;
    EXPECT_EQ(settings.ReadText("Printer/letterOffsetX", {}), u"3"_s);
    EXPECT_EQ(settings.ReadText("Printer/letterOffsetY", {}), u"0"_s);
}

TEST_F(AddressPrintDialogTest, SavedBodyIsRecordedForTheChosenPaperAndLoadsNextTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"card.rtf"_s);
    {
        AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
        dialog.SetPaperKind(AddressPaperKind::StandardEnvelope);
        dialog.Editor()->setPlainText(u"お元気ですか"_s);
        // The lambda refers to the local path, so the old handler is put back as soon as the
        // command has run.
        const FileHandler old = SetFileHandler([&](QWidget*, const FileRequest&) { return path; });
        dialog.RunToolbarCommand(u"保存"_s);
        SetFileHandler(old);
        dialog.reject();
    }
    SettingsStore settings;
    // Every paper has its own key: the standard envelope's is filled while the postcard's stays
    // empty. The second dialog must restore the paper first to know which body to load.
    EXPECT_EQ(settings.ReadText("Settings/sFile5", {}), path);
    EXPECT_TRUE(settings.ReadText("Settings/sFile4", {}).isEmpty());
    AddressPrintDialog again(place_.db(), nullptr, nullptr, nullptr);
    EXPECT_EQ(again.Editor()->toPlainText(), u"お元気ですか"_s);
}

// A body that cannot be written is told as every other file the program
// could not write is told, not as a mistyped entry.
TEST_F(AddressPrintDialogTest, UnwritableBodyIsToldAsAWriteFailure)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so the file cannot be created whatever the user's rights
    // are.
    const QString path = dir.filePath(u"no such folder/card.rtf"_s);
    QList<MessageRequest> shown;
    // The fixture's handler keeps just the text; this one keeps the whole request so that title
    // and icon can be checked.
    const MessageHandler before = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        shown.append(r);
        return QMessageBox::Ok;
    });
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    dialog.Editor()->setPlainText(u"お元気ですか"_s);
    const FileHandler old = SetFileHandler([&](QWidget*, const FileRequest&) { return path; });
    dialog.RunToolbarCommand(u"保存"_s);
    SetFileHandler(old);
    // Both handlers are restored before the first ASSERT, which could otherwise leave the test
    // early with lambdas referring to dead locals.
    SetMessageHandler(before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, u"Caution"_s);
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(shown[0].text.contains(u"card.rtf"_s)) << shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    SettingsStore settings;
    EXPECT_TRUE(settings.ReadText("Settings/sFile4", {}).isEmpty());
}

TEST_F(AddressPrintDialogTest, BadBodyFileKeepsTheEditorAndTheKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.rtf"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header looks like RTF but the groups are not closed. Reading has to fail before the
    // editor's content is replaced, and the path must not be remembered as the postcard's body.
    f.write("{\\rtf1 {{{ truncated");
    f.close();
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    dialog.Editor()->setPlainText(u"今の本文"_s);
    EXPECT_FALSE(dialog.OpenBodyFile(path));
    EXPECT_EQ(dialog.Editor()->toPlainText(), u"今の本文"_s);
    EXPECT_EQ(messages_.size(), 1);
    SettingsStore settings;
    EXPECT_TRUE(settings.ReadText("Settings/sFile4", {}).isEmpty());
}

TEST_F(AddressPrintDialogTest, BoldTogglesOverAPartlyBoldSelection)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    QTextEdit* editor = dialog.Editor();
    editor->setPlainText(u"あいうえお"_s);
    QTextCursor c(editor->document());
    c.setPosition(0);
    // Only the first two of five characters are made bold; the selection below then covers all
    // five, giving a mixed state.
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // On a mixed selection the command makes everything bold instead of flipping each character.
    // Only when all of it is bold does the second call clear it.
    dialog.RunToolbarCommand(u"太字"_s);
    auto weightAt = [&](int p) {
        QTextCursor probe(editor->document());
        // QTextCursor::charFormat describes the character before the cursor, so character p is
        // read from position p + 1.
        probe.setPosition(p + 1);
        return probe.charFormat().fontWeight();
    };
    for (int p = 0; p < 5; ++p)
        EXPECT_GE(weightAt(p), QFont::Bold) << p;
    dialog.RunToolbarCommand(u"太字"_s);
    for (int p = 0; p < 5; ++p)
        EXPECT_LT(weightAt(p), QFont::Bold) << p;
}

TEST_F(AddressPrintDialogTest, SizeBoxAcceptsFiftyAndRefusesFiftyOne)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    QTextEdit* editor = dialog.Editor();
    editor->setPlainText(u"文字"_s);
    editor->selectAll();
    auto* text7 = dialog.findChild<QLineEdit*>(u"Text7"_s);
    text7->setText(u"50"_s);
    dialog.ApplySizeText();
    EXPECT_EQ(editor->textCursor().charFormat().fontPointSize(), 50);
    text7->setText(u"51"_s);
    // A refused size leaves the selection as it was, so 50 is still read back after 51; the limit
    // of 50 itself is accepted.
    dialog.ApplySizeText();
    EXPECT_EQ(editor->textCursor().charFormat().fontPointSize(), 50);
    text7->setText(u"3"_s);
    dialog.ApplySizeText();
    EXPECT_EQ(editor->textCursor().charFormat().fontPointSize(), 3);
}

TEST_F(AddressPrintDialogTest, OnlyPicturesAreEmbeddedAndOnlyOnce)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(u"logo.png"_s);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    const QString document = dir.filePath(u"letter.doc"_s);
    QFile f(document);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xd0\xcf\x11\xe0 not a picture");
    f.close();

    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    // The accessor returns a reference, so assigning to it is how a file is queued for embedding.
    dialog.PendingEmbedPath() = picture;
    dialog.EmbedPendingDocument();
    // The first call clears the pending path, so this second one finds nothing to do and the
    // picture is not inserted twice.
    dialog.EmbedPendingDocument();
    // U+FFFC is the object replacement character that stands for an inline picture in a document's
    // plain text.
    EXPECT_EQ(dialog.Editor()->toPlainText().count(QChar(0xfffc)), 1);
    EXPECT_TRUE(dialog.PendingEmbedPath().isEmpty());
    dialog.PendingEmbedPath() = document;
    dialog.EmbedPendingDocument();
    EXPECT_EQ(dialog.Editor()->toPlainText().count(QChar(0xfffc)), 1);
    EXPECT_EQ(messages_.size(), 1);
    // The path is cleared after a refusal as well, so the same file is not reported again on the
    // next call.
    EXPECT_TRUE(dialog.PendingEmbedPath().isEmpty());
}

TEST_F(AddressPrintDialogTest, ScreenShowsItsControls)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    // A child widget counts as visible only once its window is shown, so this has to come before
    // the loop.
    dialog.show();
    for (const char* name : {"dbcName", "Option4", "Option5", "Option1", "Option2", "Text1", "Text8",
                             "txtFontName", "Command3", "Command7", "OKButton", "RichTextBox1",
                             "Toolbar1", "Text7", "Command1", "Picture2"}) {
        QWidget* w = dialog.findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_TRUE(w) << name;
        EXPECT_TRUE(w->isVisible()) << name;
    }
    // With this variable set, a picture of the dialog is saved for viewing; the result of the test
    // does not depend on it.
    const QString out = qEnvironmentVariable("DIVEZ_ADDRESS_PDF_DIR");
    if (!out.isEmpty())
        dialog.grab().save(out + u"/dialog.png"_s);
}

TEST_F(AddressPrintDialogTest, RegisteredFormOpensWithTheLedgerPreset)
{
    ScreenTable table;
    RegisterAddressScreens(table);
    const ScreenFactory* factory = table.Find(u"DialogHagakiA"_s);
    ASSERT_TRUE(factory);
    ScreenContext context;
    context.db = place_.db();
    AddressPrintRequest request;
    request.employeeId = 3;
    request.nameBoxText = u"佐藤"_s;
    request.name = u"佐藤花子"_s;
    // The form is created by its registered name, as a QDialog. The cast below confirms the actual
    // type before the address methods are used.
    std::unique_ptr<QDialog> dialog((*factory)(context, request));
    auto* address = qobject_cast<AddressPrintDialog*>(dialog.get());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->objectName(), u"DialogHagakiA"_s);
    EXPECT_EQ(address->windowTitle(), u"宛名印刷"_s);
    EXPECT_EQ(address->SelectedEmployeeId(), 3);
}

struct PaperRow {
    const char* name;
    AddressPaperKind kind;
};

// The base fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AddressPdfTest : public AddressPrintDialogTest, public ::testing::WithParamInterface<PaperRow> {};

TEST_P(AddressPdfTest, PageHoldsAddressAndBodyInItsRectangle)
{
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    dialog.SetPaperKind(GetParam().kind);
    // The box chooses nobody until a name is in it.
    dialog.findChild<QComboBox*>(u"dbcName"_s)->setEditText(u"山田太郎"_s);
    QTextDocument body;
    QTextCursor c(&body);
    QTextCharFormat big;
    big.setFontPointSize(16);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(0, 0, 200));
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    c.insertText(u"暑中お見舞い申し上げます"_s, big);
    // A picture in the body prints where it stands (after an RTF round trip).
    QImage picture(96, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    // The image format refers to the picture by name, so the picture must be registered under that
    // same name for the document to find it.
    body.addResource(QTextDocument::ImageResource, QUrl(u"picture1"_s), picture);
    QTextImageFormat pictureFormat;
    pictureFormat.setName(u"picture1"_s);
    c.insertBlock(centre);
    c.insertImage(pictureFormat);
    QTextCharFormat plain;
    plain.setFontPointSize(10.5);
    c.insertBlock(QTextBlockFormat());
    // Sixty copies in one paragraph are 780 characters, which forces the text to wrap over many
    // lines on every paper.
    for (int i = 0; i < 60; ++i)
        c.insertText(u"本文の行がここに続きます。"_s, plain);
    // The body reaches the editor through RTF, so the page is drawn from what a saved and reopened
    // letter would hold.
    ASSERT_TRUE(ReadRtf(WriteRtf(body), *dialog.Editor()->document()));

    // Measured with the real fonts: the body stays in its rectangle.
    RecordingCanvas recording(RecordingCanvas::Metric::Fonts);
    dialog.DrawPage(recording, {});
    ASSERT_TRUE(recording.EndDoc());
    // However long the body is, the address and the body stay on a single page.
    EXPECT_EQ(recording.PagesPrinted(), 1);
    const QSizeF paper = AddressPaperSize(GetParam().kind).size(QPageSize::Millimeter);
    // Layout values are in twips while canvas operations are in millimetres, so the limit is
    // converted before comparing.
    const double bodyTop = PaperInfo(GetParam().kind).bodyTopTwips / kTwipsPerMm;
    bool sawName = false;
    bool sawBody = false;
    int pictures = 0;
    for (const PrintOp& op : recording.Ops()) {
        if (op.kind == PrintOp::Kind::Image) {
            ++pictures;
            EXPECT_GE(op.y1, bodyTop - 0.01);
            EXPECT_NEAR(op.x2 - op.x1, 25.4, 0.1);  // 96 screen pixels: one inch
            // The height follows the same scale as the width: 48 pixels are half an inch, 12.7 mm.
            EXPECT_NEAR(op.y2 - op.y1, 12.7, 0.1);
        }
        if (op.kind != PrintOp::Kind::Text)
            continue;
        if (op.text.contains(u"山田太郎"_s))
            sawName = true;
        if (op.text.contains(u"本文"_s) || op.text.contains(u"暑中"_s)) {
            sawBody = true;
            EXPECT_GE(op.y1, bodyTop - 0.01);
            EXPECT_LE(op.y2, paper.height() + 0.5);
            // The layout's left edge of 284 twips is 284 / 1440 × 25.4 = 5.01 mm, hence the limit
            // of 5.
            EXPECT_GE(op.x1, 5.0 - 0.01);
        }
    }
    // Without these flags the checks inside the loop would pass on a page that holds no matching
    // text at all.
    EXPECT_TRUE(sawName);
    EXPECT_TRUE(sawBody);
    EXPECT_EQ(pictures, 1);

    // And as a PDF to look at.
    const QString out = qEnvironmentVariable("DIVEZ_ADDRESS_PDF_DIR");
    QTemporaryDir dir;
    const QString pdf = (out.isEmpty() ? dir.path() : out) + u"/"_s + QString::fromUtf8(GetParam().name) + u".pdf"_s;
    auto canvas = PainterCanvas::ForPdfFile(pdf, u"宛名印刷"_s);
    dialog.DrawPage(*canvas, {});
    // The document must be ended before the size is read, since the PDF is completed at that
    // point. The limit of 1000 bytes is coarse and merely rules out an empty file.
    ASSERT_TRUE(canvas->EndDoc());
    EXPECT_GT(QFile(pdf).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Papers, AddressPdfTest,
                         ::testing::Values(PaperRow{"Postcard", AddressPaperKind::Postcard},
                                           PaperRow{"StandardEnvelope", AddressPaperKind::StandardEnvelope},
                                           PaperRow{"EnvelopeA5", AddressPaperKind::EnvelopeA5},
                                           PaperRow{"EnvelopeA4", AddressPaperKind::EnvelopeA4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The offset and size boxes show their value once: beside each box only
// its arrows, which step the box's value.
struct ArrowsCase {
    // The object names of a box and its arrows, then the box's text at the start, after one click
    // up, and after one click down from there.
    const char* box;
    const char* arrows;
    const char* start;
    const char* afterUp;
    const char* afterDown;
};

class AddressArrowsTest : public AddressPrintDialogTest, public ::testing::WithParamInterface<ArrowsCase> {};

TEST_P(AddressArrowsTest, ArrowsStepTheBoxAndShowNoSecondValue)
{
    const ArrowsCase& c = GetParam();
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    dialog.show();
    auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(c.box));
    auto* arrows = dialog.findChild<QSpinBox*>(QString::fromLatin1(c.arrows));
    ASSERT_TRUE(box && arrows);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.start));
    // No value of its own on show: only the arrows, narrower than the box.
    for (const QLineEdit* inner : arrows->findChildren<QLineEdit*>())
        EXPECT_FALSE(inner->isVisible());
    EXPECT_LT(arrows->width(), box->width());
    // Without a focus policy, clicking the arrows does not pull the focus out of another box and
    // set off its check.
    EXPECT_EQ(arrows->focusPolicy(), Qt::NoFocus);
    // The click lands 3 pixels from the top, on the up arrow; the later one at three quarters of
    // the height hits the down arrow.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 3));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.afterUp));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, arrows->height() * 3 / 4));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.afterDown));
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(OffsetAndSize, AddressArrowsTest,
                         ::testing::Values(ArrowsCase{"Text1", "UpDown1", "0", "1", "0"},
                                           ArrowsCase{"Text8", "UpDown2", "0", "1", "0"},
                                           ArrowsCase{"Text7", "UpDown5", "12", "13", "12"}));

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the real name box and left with Tab; then
// "印刷(&P)" prints that person's address, or says nobody is chosen.
struct AddressNameCase {
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    int chosen;      // 0: nobody
    QString zip;     // printed for the chosen person
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AddressNameCase& c, std::ostream* os) { *os << c.name; }

class AddressTypedNameTest : public AddressPrintDialogTest, public ::testing::WithParamInterface<AddressNameCase> {};

TEST_P(AddressTypedNameTest, ThePrintIsForTheTypedPerson)
{
    const AddressNameCase& c = GetParam();
    // A fourth, retired employee whose name has an ASCII space. Three names now begin with 山田, and
    // one of them is exactly that.
    place_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 郵便番号, 住所1, 退職) VALUES (4, '山田 花子', '060-0001', '北海道札幌市', -1)"_s);
    AddressPrintDialog dialog(place_.db(), nullptr, nullptr, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"address.pdf"_s);
    dialog.SetCanvasSource([&](QWidget*, QString*) { return PainterCanvas::ForPdfFile(pdf, u"宛名印刷"_s); });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* box = dialog.findChild<QComboBox*>(u"dbcName"_s);
    box->setFocus(Qt::MouseFocusReason);
    // Sent as single keystrokes to the inner line edit, so filtering and completion run after each
    // key as they would for a user.
    test::TypeKeys(box->lineEdit(), c.typed);
    // Tab goes to whichever widget has the focus now, which need not be the combo box object
    // itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(dialog.SelectedEmployeeId(), c.chosen);
    dialog.findChild<QPushButton*>(u"Command3"_s)->click();
    // For nobody the message must appear and no PDF may exist; returning here keeps the text
    // extraction for cases that print.
    if (c.chosen == 0) {
        EXPECT_EQ(messages_, QStringList{u"従業員氏名が選択されていません。"_s});
        EXPECT_FALSE(QFile::exists(pdf));
        return;
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    QProcess text;
    // The dash sends the extracted text to standard output. The program must be installed and on
    // the path, or the wait below fails.
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished());
    // Spaces and line breaks are removed so that gaps made by the page layout cannot split the
    // digits being looked for.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).remove(u' ').remove(u'\n');
    // The first three digits come before any hyphen, so 1500001 and 530-0001 are checked the same
    // way, as 150 and 530.
    EXPECT_TRUE(printed.contains(c.zip.left(3))) << printed.toStdString();
    dialog.reject();
}

// 山 begins several names and equals none, so nobody is chosen. 山田 花 fits one person and is
// completed, while 山田 equals a whole name and wins although longer names begin with it.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressTypedNameTest,
    ::testing::Values(AddressNameCase{"SharedStartChoosesNobody", u"山"_s, u"山"_s, 0, QString()},
                      AddressNameCase{"OneMatchIsCompletedRetiredIncluded", u"山田 花"_s, u"山田 花子"_s, 4, u"060"_s},
                      AddressNameCase{"FullName", u"佐藤花子"_s, u"佐藤花子"_s, 3, u"530"_s},
                      AddressNameCase{"NobodyChoosesNobody", u"鈴木"_s, u"鈴木"_s, 0, QString()},
                      AddressNameCase{"ANameThatStartsAnotherIsChosen", u"山田"_s, u"山田"_s, 2, u"150"_s}),
    [](const ::testing::TestParamInfo<AddressNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
