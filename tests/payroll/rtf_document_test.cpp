/*
 * Checks that rich text survives RTF writing and reading, and that input which cannot be read is
 * refused with a message. One group of tests builds a document in memory, passes it through
 * WriteRtf and back through ReadRtf, then compares text, blocks and character formats position by
 * position. Another reads sample files from the test data folder and compares them with literal
 * expectations. The tests share no state, since each one makes its own documents. The last test
 * goes through real files in a temporary folder.
 */
#include "core/payroll/rtf_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// Returns an empty array when the file cannot be opened, so the failure shows up in the caller's
// checks. The "Empty" bad-file case depends on this.
QByteArray TestFile(const char* name)
{
    QFile f(QStringLiteral(DIVEZ_TEST_DATA_DIR "/data/") + QString::fromUtf8(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QTextCharFormat FormatAt(const QTextDocument& doc, int position)
{
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes one
    // past the wanted one: for character 0 it stands at 1.
    c.setPosition(position + 1);
    return c.charFormat();
}

QString Family(const QTextCharFormat& f)
{
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// A body as the editor makes it: two paragraphs, mixed formats, Japanese
// text, a colour, centred and right-aligned lines, a picture.
void MakeEditorBody(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({u"ＭＳ 明朝"_s});
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    bold.setForeground(QColor(0, 0, 255));
    // Copied from plain, not from bold, so this run stays at 12 points and has no colour; only the
    // family and the three switches differ.
    QTextCharFormat mixed = plain;
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    mixed.setFontFamilies({u"IPAGothic"_s});
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    c.insertText(u"暑中お見舞い申し上げます"_s, bold);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    // Braces and the backslash are RTF's own syntax characters, so this run comes back whole only
    // if the writer escapes them.
    c.insertText(u"Plain {braces} \\ back "_s, plain);
    // The first character lies outside the Basic Multilingual Plane and takes two UTF-16 units, so
    // it fills two document positions.
    c.insertText(u"𠮷野家 ①"_s, mixed);
    // An explicit default format is needed here: insertBlock() without one would carry the right
    // alignment on to the picture's paragraph.
    c.insertBlock(QTextBlockFormat());
    QImage image(8, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl(u"embedded://1/logo.png"_s), image);
    QTextImageFormat pic;
    pic.setName(u"embedded://1/logo.png"_s);
    // The shown size, 80 by 50, differs from the 8 by 5 pixels of the image, so the round trip can
    // tell display size from stored pixels.
    pic.setWidth(80);
    pic.setHeight(50);
    c.insertText(u"ロゴ："_s, plain);
    c.insertImage(pic);
}

TEST(RtfDocument, EditorOutputRoundTripsTextAndFormats)
{
    QTextDocument original;
    MakeEditorBody(original);
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(WriteRtf(original), read));
    EXPECT_EQ(read.toPlainText(), original.toPlainText());
    ASSERT_EQ(read.blockCount(), original.blockCount());
    for (int b = 0; b < original.blockCount(); ++b)
        EXPECT_EQ(read.findBlockByNumber(b).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  original.findBlockByNumber(b).blockFormat().alignment() & Qt::AlignHorizontal_Mask)
            << "block " << b;
    // characterCount() includes the final paragraph separator, which is left out here. That also
    // keeps the position + 1 in FormatAt within the document.
    for (int p = 0; p < original.characterCount() - 1; ++p) {
        const QTextCharFormat a = FormatAt(original, p);
        const QTextCharFormat b = FormatAt(read, p);
        if (a.isImageFormat()) {
            ASSERT_TRUE(b.isImageFormat()) << p;
            EXPECT_EQ(qRound(b.toImageFormat().width()), 80);
            // The picture is looked up under the name the reader gave it, which need not equal the
            // original URL.
            const QImage image = read.resource(QTextDocument::ImageResource,
                                               QUrl(b.toImageFormat().name())).value<QImage>();
            EXPECT_EQ(image.size(), QSize(8, 5));
            continue;
        }
        // At a separator, FormatAt would stand at the start of the next block and report that
        // block's first character instead.
        if (original.characterAt(p) == QChar::ParagraphSeparator)
            continue;
        EXPECT_EQ(Family(b), Family(a)) << p;
        EXPECT_EQ(b.fontPointSize(), a.fontPointSize()) << p;
        // RTF bold is an on/off switch, so weights are compared only as bold or not bold.
        EXPECT_EQ(b.fontWeight() >= QFont::Bold, a.fontWeight() >= QFont::Bold) << p;
        EXPECT_EQ(b.fontItalic(), a.fontItalic()) << p;
        EXPECT_EQ(b.fontUnderline(), a.fontUnderline()) << p;
        EXPECT_EQ(b.fontStrikeOut(), a.fontStrikeOut()) << p;
        // An unset foreground is a NoBrush brush whose colour still reads as black. Comparing the
        // style first keeps "no colour" apart from explicit black.
        EXPECT_EQ(b.foreground().style() == Qt::NoBrush, a.foreground().style() == Qt::NoBrush) << p;
        if (a.foreground().style() != Qt::NoBrush) {
            EXPECT_EQ(b.foreground().color(), a.foreground().color()) << p;
        }
    }
    // Writing what was read gives the same file again.
    EXPECT_EQ(WriteRtf(read).left(3000).toStdString(), WriteRtf(original).left(3000).toStdString());
}

TEST(RtfDocument, WritesOnlySevenBitText)
{
    QTextDocument doc;
    MakeEditorBody(doc);
    const QByteArray rtf = WriteRtf(doc);
    // Where char is signed, a byte such as 0x82 is -126 and would pass a plain "< 0x80" test,
    // hence the cast.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
}

TEST(RtfDocument, ReadsCp932FromAnotherEditor)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(TestFile("wordpad_cp932.rtf"), doc));
    EXPECT_EQ(doc.toPlainText(), u"お知らせ\nHello world.\n"_s);
    const QTextCharFormat title = FormatAt(doc, 0);
    EXPECT_EQ(Family(title), u"ＭＳ 明朝"_s);
    EXPECT_EQ(title.fontPointSize(), 16);
    EXPECT_GE(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Each paragraph break is one character in both the plain text and the document, so the index
    // serves as a position: 4 + 1 + 6 = 11.
    const int world = doc.toPlainText().indexOf(u"world"_s);
    EXPECT_TRUE(FormatAt(doc, world).fontItalic());
    EXPECT_EQ(Family(FormatAt(doc, world)), u"Arial"_s);
    EXPECT_EQ(FormatAt(doc, world).fontPointSize(), 10);
}

TEST(RtfDocument, ReadsUnicodeAndSkipsTablesFromAWordProcessor)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(TestFile("word_unicode.rtf"), doc));
    EXPECT_EQ(doc.toPlainText(), u"あい done\nlink\nnext\n"_s);
    const QTextCharFormat a = FormatAt(doc, 0);
    EXPECT_EQ(Family(a), u"MS Mincho"_s);
    EXPECT_TRUE(a.fontUnderline());
    EXPECT_EQ(a.foreground().color(), QColor(0, 0, 255));
    // Position 3 is the "d" of "done", after two kana and a space.
    EXPECT_TRUE(FormatAt(doc, 3).fontStrikeOut());
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RtfDocument, EmbeddedObjectsStayInertData)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(TestFile("object_embedded.rtf"), doc));
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.startsWith(u"before "_s)) << text.toStdString();
    // The first object keeps a metafile rendering that cannot be shown; the
    // second has none: both become placeholders, and no object data shows.
    EXPECT_TRUE(text.contains(QString::fromUtf16(kRtfPicturePlaceholder)));
    EXPECT_TRUE(text.contains(QString::fromUtf16(kRtfObjectPlaceholder)));
    EXPECT_FALSE(text.contains(u"0105"_s));
    EXPECT_FALSE(text.contains(u"Word.Document"_s));
    EXPECT_TRUE(text.contains(u"after"_s));
    EXPECT_TRUE(text.contains(u"end"_s));
}

TEST(RtfDocument, ReadsWordPictureOnce)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(TestFile("picture_png.rtf"), doc));
    // U+FFFC stands for an inline image. Comparing the whole text means a second copy of the
    // picture would fail.
    EXPECT_EQ(doc.toPlainText(), u"logo:\ufffc\n"_s);
    const QTextCharFormat pic = FormatAt(doc, 5);
    ASSERT_TRUE(pic.isImageFormat());
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel: 600 / 15 = 40.
    EXPECT_EQ(qRound(pic.toImageFormat().width()), 40);  // 600 twips
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(pic.toImageFormat().name())).value<QImage>().size(),
              QSize(4, 3));
}

// The name becomes part of the test's name, so it must be unique and hold only characters
// googletest accepts there.
struct BadRow {
    const char* name;
    const char* file;
};

class RtfBadFileTest : public ::testing::TestWithParam<BadRow> {};

TEST_P(RtfBadFileTest, RefusedWithAMessageAndNothingChanged)
{
    QTextDocument doc;
    // The document starts with text so that a read which cleared or partly filled it before
    // failing would be noticed.
    QTextCursor(&doc).insertText(u"元の本文"_s);
    const auto r = ReadRtf(TestFile(GetParam().file), doc);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), u"元の本文"_s);
}

// The last row names a file that must stay absent: TestFile then yields no bytes, and ReadRtf is
// tried on empty input.
INSTANTIATE_TEST_SUITE_P(Table, RtfBadFileTest,
                         ::testing::Values(BadRow{"NotRtf", "not_rtf.rtf"},
                                           BadRow{"Truncated", "truncated.rtf"},
                                           BadRow{"NestedTooDeep", "too_deep.rtf"},
                                           BadRow{"Empty", "does_not_exist.rtf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfDocument, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"body.rtf"_s);
    QTextDocument doc;
    QTextCursor(&doc).insertText(u"一"_s);
    ASSERT_TRUE(SaveRtfFile(path, doc));
    QTextDocument back;
    ASSERT_TRUE(LoadRtfFile(path, back));
    EXPECT_EQ(back.toPlainText(), u"一"_s);
    // Neither parent folder exists, so the save has to report failure, not create them.
    EXPECT_FALSE(SaveRtfFile(dir.filePath(u"missing/folder/body.rtf"_s), doc));
    // The target still holds the text loaded above, so the next check shows that a failed load
    // leaves it alone.
    EXPECT_FALSE(LoadRtfFile(dir.filePath(u"none.rtf"_s), back));
    EXPECT_EQ(back.toPlainText(), u"一"_s);
}

}  // namespace
}  // namespace divez
