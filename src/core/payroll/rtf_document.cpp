/*
 * Converts between RTF bytes and a QTextDocument, with file access on top. Reading walks the bytes
 * once, keeping a stack of group states; text bytes are gathered, decoded by code page and
 * inserted under the format of the group on top. It runs into a scratch document, so a failed read
 * leaves the caller's document as it was. Writing goes over the document twice, first to number
 * fonts and colours, then to emit blocks, text runs and PNG pictures that refer to those numbers.
 */
#include "core/payroll/rtf_document.h"

#include "data/file_writer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QVariant>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace divez {

namespace {

constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
// Font sizes are kept in half points as RTF gives them, so 24 is 12 pt.
constexpr int kDefaultHalfPoints = 24;

// What the bytes of a group mean. An inner group inherits the value from the group around it,
// which is how whatever is nested in a skipped destination is skipped too.
enum class Dest {
    Text,       // ordinary body text
    Skip,       // ignored destination (and everything inside)
    FontTable,
    ColorTable,
    Picture,
    Object,     // \object: only its \result is read
    ObjectData  // \objdata and the like: inert bytes, skipped
};

// Character formatting of a group. Font -1 means the document's default font, and colour 0 means
// no colour of its own.
struct CharState {
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
};

struct GroupState {
    Dest dest = Dest::Text;
    CharState chars;
    Qt::Alignment align = Qt::AlignLeft;
    int uc = 1;
    bool starred = false;  // a \* destination not (yet) known
    bool firstWord = true; // the next control word is the group's first
};

struct FontEntry {
    QString name;
    int charset = 0;
};

// The picture being read. The hex digits are kept as text and decoded when the picture's group
// closes; the scales are percentages.
struct PictureState {
    QByteArray hex;
    enum class Kind { None, Png, Jpeg, Other } kind = Kind::None;
    int goalW = 0;  // twips
    int goalH = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// Parser for a single run over one input. Text passes through two buffers: bytes_ holds raw bytes,
// pending_ holds decoded characters not yet in the document. Neither remembers its format, so
// FlushBytes and then Flush must run before the font, the format or the destination changes. The
// input and the document are held by reference and must outlive the reader.
class Reader {
public:
    Reader(const QByteArray& data, QTextDocument& doc) : data_(data), doc_(doc), cursor_(&doc) {}

    // Fails on a missing header, on groups nested too deeply and on input that ends before the
    // outer group closes. The document may by then hold part of the text.
    Result<> Run()
    {
        int i = 0;
        while (i < data_.size() && (data_[i] == ' ' || data_[i] == '\r' || data_[i] == '\n' || data_[i] == '\t'))
            ++i;
        if (!data_.mid(i, 5).startsWith("{\\rtf"))
            return Result<>::Fail(u"RTF 形式のファイルではありません。"_s);
        // Starts on the opening brace itself, so the loop pushes the outer group like the others.
        pos_ = i;
        while (pos_ < data_.size()) {
            const char c = data_[pos_];
            if (c == '{') {
                ++pos_;
                if (auto r = Open(); !r)
                    return r;
            } else if (c == '}') {
                ++pos_;
                Close();
                if (stack_.isEmpty())
                    break;  // end of the outer group; trailing bytes are ignored
            } else if (c == '\\') {
                ++pos_;
                ControlToken();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                // Raw line breaks in RTF are layout of the file, not text; \par makes the
                // paragraphs.
                ++pos_;
            } else {
                ++pos_;
                if (stack_.isEmpty())
                    continue;
                TextByte(static_cast<unsigned char>(c));
            }
        }
        if (!stack_.isEmpty() || !closedOuter_)
            return Result<>::Fail(u"RTF ファイルが途中で切れています。"_s);
        Flush();
        // The last paragraph may have no \par after it, so its alignment is applied here.
        ApplyBlockFormat();
        return Result<>::Ok();
    }

private:
    GroupState& Top() { return stack_.last(); }
    const GroupState& Top() const { return stack_.last(); }

    Result<> Open()
    {
        // Bounds the stack, since the input decides how many braces it opens.
        if (stack_.size() >= kRtfMaxDepth)
            return Result<>::Fail(u"RTF ファイルの入れ子が深すぎるため読み込めません。"_s);
        // Writes out the enclosing group's text while that group is still on top.
        FlushBytes();
        Flush();
        GroupState next = stack_.isEmpty() ? GroupState{} : Top();
        // A \* belongs to the group it stands in, so the copy must not carry it on.
        next.starred = false;
        next.firstWord = true;
        if (next.dest == Dest::Object)
            next.dest = Dest::ObjectData;  // sub-groups of an object are inert unless \result
        stack_.append(next);
        return Result<>::Ok();
    }

    // Flushes while the group is still on the stack, then pops it, then finishes tables, pictures
    // and objects. The finishing steps therefore see the enclosing group as the top one.
    void Close()
    {
        if (stack_.isEmpty())
            return;
        FlushBytes();
        Flush();  // the group's text keeps the group's formats
        const GroupState closing = stack_.takeLast();
        if (closing.dest == Dest::FontTable && pendingFontId_ >= 0) {
            // An entry without its closing ';'.
            FinishFont();
        }
        // A plain group nested in \pict inherits the Picture destination. The picture is finished
        // when the outermost of these groups closes, not at the inner braces.
        if (closing.dest == Dest::Picture && (stack_.isEmpty() || Top().dest != Dest::Picture))
            FinishPicture();
        // An object whose group held no \result leaves a placeholder in the text instead of
        // vanishing.
        if (closing.dest == Dest::Object && (stack_.isEmpty() || Top().dest != Dest::Object)) {
            if (!objectHadResult_)
                InsertText(QString::fromUtf16(kRtfObjectPlaceholder));
            objectHadResult_ = false;
        }
        if (stack_.isEmpty())
            closedOuter_ = true;
    }

    static bool SameChars(const CharState& a, const CharState& b)
    {
        return a.font == b.font && a.halfPoints == b.halfPoints && a.bold == b.bold
            && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike
            && a.colour == b.colour;
    }

    // Called with pos_ just after the backslash. Takes the letters, an optional signed number and
    // one delimiting blank: for "\fs28 Text" the word is fs, the number 28, and pos_ ends on the
    // T.
    void ControlToken()
    {
        if (pos_ >= data_.size())
            return;
        const char c = data_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        const int start = pos_;
        // Limits a word to 32 letters, so a long run of letters is not taken as one word.
        while (pos_ < data_.size() && pos_ - start < 32 && std::isalpha(static_cast<unsigned char>(data_[pos_])))
            ++pos_;
        const QByteArray word = data_.mid(start, pos_ - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (pos_ < data_.size() && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_[pos_]))) {
            // Digits after the tenth are consumed but not added, which keeps param within long
            // long. 123456789012 becomes 1234567890 and is then clamped to 1000000000.
            if (digits < 10)
                param = param * 10 + (data_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        hasParam = digits > 0;
        if (negative)
            param = -param;
        // One blank belongs to the control word; a second one is text.
        if (pos_ < data_.size() && data_[pos_] == ' ')
            ++pos_;
        if (stack_.isEmpty())
            return;
        const int p = static_cast<int>(std::clamp<long long>(param, -1000000000LL, 1000000000LL));
        ControlWord(word, hasParam, p);
        if (!stack_.isEmpty())
            Top().firstWord = false;
    }

    // Handles a backslash followed by a character that is not a letter; pos_ is already past that
    // character.
    void ControlSymbol(char c)
    {
        if (stack_.isEmpty())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Marked as escaped so that TextByte takes the character as content and not as syntax.
            TextByte(static_cast<unsigned char>(c), true);
            break;
        case '~':
            AppendChar(QChar(0x00a0));
            break;
        case '_':
            AppendChar(QChar(0x2011));
            break;
        case '*':
            // firstWord stays true here, so the word after \* still counts as the group's first
            // when ControlWord decides whether to skip the destination.
            Top().starred = true;
            break;
        case '\'': {
            if (pos_ + 2 <= data_.size()) {
                bool ok = false;
                const int v = data_.mid(pos_, 2).toInt(&ok, 16);
                // Both characters are consumed even when they are not valid hex; such a pair adds
                // no text.
                pos_ += 2;
                if (ok)
                    TextByte(static_cast<unsigned char>(v), true);
            } else {
                pos_ = data_.size();
            }
            break;
        }
        case '\r':
        case '\n':
            // A backslash at the end of a line means the same as \par.
            Paragraph();
            break;
        default:
            break;  // \- \: \| and others: nothing to show
        }
    }

    // The buffers must be emptied first, because FlushBytes chooses between the font name and the
    // body by the destination in force. Clearing starred marks the destination as known.
    void SetDest(Dest d)
    {
        FlushBytes();
        Flush();
        Top().dest = d;
        Top().starred = false;
    }

    // The order of the tests matters. Destinations come first, then unknown \* groups, then \bin,
    // and only then are words in skipped groups dropped. Table and picture words follow, and body
    // formatting comes last.
    void ControlWord(const QByteArray& w, bool hasParam, int p)
    {
        GroupState& g = Top();
        // Destinations.
        if (w == "fonttbl") return SetDest(Dest::FontTable);
        if (w == "colortbl") return SetDest(Dest::ColorTable);
        if (w == "pict") {
            // A picture inside skipped content stays skipped; changing the destination here would
            // bring it into the text.
            if (g.dest == Dest::Skip || g.dest == Dest::ObjectData)
                return;
            SetDest(Dest::Picture);
            picture_ = PictureState{};
            return;
        }
        if (w == "object") {
            if (g.dest == Dest::Skip || g.dest == Dest::ObjectData)
                return;
            SetDest(Dest::Object);
            objectHadResult_ = false;
            return;
        }
        if (w == "result") {
            // Counts only when the group directly around this one is the object. Open had made
            // this group ObjectData, and setting it back to Text lets the result be read as body
            // text.
            if (stack_.size() >= 2 && (stack_[stack_.size() - 2].dest == Dest::Object)) {
                g.dest = Dest::Text;
                g.starred = false;
                objectHadResult_ = true;
            }
            return;
        }
        if (w == "shppict" || w == "shprslt") {
            g.starred = false;  // Word's picture wrapper: read what is inside
            return;
        }
        if (w == "nonshppict" || w == "objdata" || w == "objclass" || w == "objname"
            || w == "info" || w == "stylesheet" || w == "header" || w == "footer"
            || w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr"
            || w == "listtable" || w == "listoverridetable" || w == "revtbl" || w == "rsidtbl"
            || w == "generator" || w == "themedata" || w == "colorschememapping"
            || w == "latentstyles" || w == "datastore" || w == "xmlnstbl" || w == "pgdsctbl"
            || w == "fldinst" || w == "footnote" || w == "annotation" || w == "bkmkstart"
            || w == "bkmkend") {
            // Skip and ObjectData are treated alike by the reader; the second just tells that the
            // bytes belong to an object.
            return SetDest(w == "objdata" || w == "objclass" || w == "objname" ? Dest::ObjectData : Dest::Skip);
        }
        if (g.starred && g.firstWord) {
            // An optional destination this reader does not know: skip it.
            return SetDest(Dest::Skip);
        }
        if (w == "bin") {
            // Raw bytes follow: skip them wherever they are.
            const qint64 n = hasParam && p > 0 ? p : 0;
            // The raw bytes may contain braces or backslashes, so they must be jumped over even in
            // skipped groups. The count is capped at the end of the input: \bin5 with three bytes
            // left stops there.
            pos_ = static_cast<int>(std::min<qint64>(data_.size(), pos_ + n));
            return;
        }
        if (g.dest == Dest::Skip || g.dest == Dest::ObjectData)
            return;
        if (w == "uc") {
            // The value lives in the group state, so it returns to the outer group's number at the
            // closing brace.
            g.uc = hasParam ? std::clamp(p, 0, 10) : 1;
            return;
        }
        if (w == "u") {
            if (!hasParam)
                return;
            // The parameter is a signed 16-bit number: -28466 becomes 37070, which is U+90CE. What
            // still lies outside 16 bits is replaced by U+FFFD.
            int v = p;
            if (v < 0)
                v += 65536;
            if (v < 0 || v > 0xffff)
                v = 0xfffd;
            FlushBytes();
            AppendChar(QChar(static_cast<char16_t>(v)));
            // The next uc characters are the fallback for readers without Unicode. TextByte and
            // ControlWord count them down and drop them.
            skip_ = g.uc;
            return;
        }
        if (g.dest == Dest::FontTable) {
            if (w == "f") {
                if (pendingFontId_ >= 0 && !fontName_.isEmpty())
                    FinishFont();
                // Opens an entry of the font table. The name arrives as text bytes, and the entry
                // is stored at its semicolon or when the group closes.
                pendingFontId_ = hasParam ? p : 0;
                pendingCharset_ = 0;
                fontName_.clear();
            } else if (w == "fcharset") {
                pendingCharset_ = p;
            }
            return;
        }
        if (g.dest == Dest::ColorTable) {
            if (w == "red") colour_.setRed(std::clamp(p, 0, 255));
            else if (w == "green") colour_.setGreen(std::clamp(p, 0, 255));
            else if (w == "blue") colour_.setBlue(std::clamp(p, 0, 255));
            // Tells a given colour from an empty entry, so explicit black and the automatic colour
            // stay apart.
            colourSet_ = true;
            return;
        }
        // Notes the format and size of the picture. Formats marked Other are recognised but not
        // decoded, and end as the placeholder.
        if (g.dest == Dest::Picture) {
            if (w == "pngblip") picture_.kind = PictureState::Kind::Png;
            else if (w == "jpegblip") picture_.kind = PictureState::Kind::Jpeg;
            else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap"
                     || w == "wbitmap" || w == "pmmetafile")
                picture_.kind = PictureState::Kind::Other;
            else if (w == "picwgoal") picture_.goalW = std::clamp(p, 0, 1000000);
            else if (w == "pichgoal") picture_.goalH = std::clamp(p, 0, 1000000);
            else if (w == "picscalex") picture_.scaleX = std::clamp(p, 1, 1000);
            else if (w == "picscaley") picture_.scaleY = std::clamp(p, 1, 1000);
            return;
        }
        if (g.dest == Dest::Object)
            return;
        // Document-level settings.
        if (w == "ansicpg") {
            // Applies to the bytes decoded from here on, unless the charset of the font overrides
            // it.
            codePage_ = p;
            return;
        }
        if (w == "deff") {
            defaultFont_ = p;
            return;
        }
        // Skipping the fallback characters of \u: a control word counts as one.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        CharState& ch = g.chars;
        // \b and \b1 switch the format on, \b0 switches it off.
        const bool on = !hasParam || p != 0;
        if (w == "par") return Paragraph();
        if (w == "line") return AppendChar(QChar::LineSeparator);
        if (w == "tab") return AppendChar(u'\t');
        if (w == "emdash") return AppendChar(QChar(0x2014));
        if (w == "endash") return AppendChar(QChar(0x2013));
        if (w == "lquote") return AppendChar(QChar(0x2018));
        if (w == "rquote") return AppendChar(QChar(0x2019));
        if (w == "ldblquote") return AppendChar(QChar(0x201c));
        if (w == "rdblquote") return AppendChar(QChar(0x201d));
        if (w == "bullet") return AppendChar(QChar(0x2022));
        if (w == "pard") {
            g.align = Qt::AlignLeft;
            // Kept outside the group state as well, because Run sets the last block's alignment
            // after the outer group has been popped.
            lastAlign_ = g.align;
            return;
        }
        if (w == "ql") { g.align = Qt::AlignLeft; lastAlign_ = g.align; return; }
        if (w == "qc") { g.align = Qt::AlignHCenter; lastAlign_ = g.align; return; }
        if (w == "qr") { g.align = Qt::AlignRight; lastAlign_ = g.align; return; }
        if (w == "qj") { g.align = Qt::AlignJustify; lastAlign_ = g.align; return; }
        // Changes are made on a copy and compared, so a word that changes nothing does not split
        // the text into another insertion.
        CharState next = ch;
        if (w == "plain") next = CharState{};
        else if (w == "b") next.bold = on;
        else if (w == "i") next.italic = on;
        else if (w == "ul") next.underline = on;
        else if (w == "ulnone") next.underline = false;
        else if (w == "strike") next.strike = on;
        else if (w == "fs") next.halfPoints = hasParam && p > 0 ? std::min(p, 3276) : kDefaultHalfPoints;
        else if (w == "f") next.font = hasParam ? p : -1;
        else if (w == "cf") next.colour = hasParam ? std::max(p, 0) : 0;
        else return;  // a word this reader does not need
        if (!SameChars(next, ch)) {
            // The text gathered so far belongs to the old format. In "\b abc\b0 def" the abc must
            // be inserted as bold before bold is switched off.
            FlushBytes();
            Flush();
            g.chars = next;
        }
    }

    // Bytes of text; \'hh bytes and raw bytes above 0x7f are decoded together
    // so a CP932 double-byte character split over two \'hh comes out whole.
    void TextByte(unsigned char b, bool escaped = false)
    {
        const Dest d = Top().dest;
        if (d == Dest::Skip || d == Dest::ObjectData || d == Dest::Object)
            return;
        if (d == Dest::Picture) {
            // Line breaks between the hex digits are dropped here, leaving a clean digit string.
            if (std::isxdigit(b) && !escaped)
                picture_.hex.append(static_cast<char>(b));
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (d == Dest::FontTable) {
            // An unescaped semicolon ends the font name; an escaped one is part of it.
            if (b == ';' && !escaped) {
                FlushBytes();
                FinishFont();
                return;
            }
            bytes_.append(static_cast<char>(b));
            return;
        }
        if (d == Dest::ColorTable) {
            if (b == ';') {
                // Entries are appended in file order, so the index is the number \cf uses. For
                // "\colortbl ;\red255\green0\blue0;" index 0 is empty, the automatic colour, and
                // index 1 is red.
                colours_.append(colourSet_ ? std::optional<QColor>(colour_) : std::nullopt);
                colour_ = QColor(0, 0, 0);
                colourSet_ = false;
            }
            return;
        }
        bytes_.append(static_cast<char>(b));
    }

    // In body text the font's charset goes before the file's code page: 128 selects CP932, and 0
    // in a CP932 file selects Windows-1252. Font names follow the file's code page alone. Other
    // pages, or a codec Qt does not have, are read as Latin-1. The decoder is new on each call, so
    // both bytes of a double-byte character must be in the same buffer.
    QString DecodeBytes(const QByteArray& bytes) const
    {
        int page = codePage_;
        const int font = Top().chars.font >= 0 ? Top().chars.font : defaultFont_;
        if (Top().dest == Dest::Text) {
            const auto it = fonts_.constFind(font);
            if (it != fonts_.constEnd()) {
                if (it->charset == 128) page = 932;
                else if (it->charset == 0 && page == 932) page = 1252;
            }
        }
        const char* name = page == 932 ? "windows-31j" : page == 1252 ? "windows-1252" : nullptr;
        if (!name) {
            QStringDecoder latin(QStringDecoder::Latin1);
            return latin(bytes);
        }
        QStringDecoder decoder(name);
        if (!decoder.isValid()) {
            QStringDecoder latin(QStringDecoder::Latin1);
            return latin(bytes);
        }
        return decoder(bytes);
    }

    // Moves the raw bytes on to the font name or the body text. Needs the group they were read in
    // on top, since that group's font selects the code page.
    void FlushBytes()
    {
        if (bytes_.isEmpty())
            return;
        const QByteArray b = bytes_;
        bytes_.clear();
        const QString text = DecodeBytes(b);
        if (!stack_.isEmpty() && Top().dest == Dest::FontTable)
            fontName_ += text;
        else
            pending_ += text;
    }

    // Adds a character that needs no decoding. Waiting bytes are decoded first to keep the text in
    // order. Outside body text and font names the character is dropped.
    void AppendChar(QChar c)
    {
        FlushBytes();
        if (Top().dest == Dest::FontTable)
            fontName_ += c;
        else if (Top().dest == Dest::Text)
            pending_ += c;
    }

    // Flushes before and after, so the text stands behind what was already read and is inserted by
    // itself.
    void InsertText(const QString& text)
    {
        Flush();
        pending_ = text;
        Flush();
    }

    // Stores the open font entry and marks that none is open. A second entry with the same number
    // replaces the first, and text without a preceding \f is discarded.
    void FinishFont()
    {
        FontEntry e;
        e.name = fontName_.trimmed();
        e.charset = pendingCharset_;
        if (pendingFontId_ >= 0)
            fonts_.insert(pendingFontId_, e);
        pendingFontId_ = -1;
        fontName_.clear();
    }

    // Translates the top group's state to a Qt format. An unknown font sets no family, so the
    // document's default font shows. The stack may already be empty, in which case the plain
    // defaults are used.
    QTextCharFormat Format() const
    {
        const CharState& c = stack_.isEmpty() ? CharState{} : stack_.last().chars;
        QTextCharFormat f;
        const int font = c.font >= 0 ? c.font : defaultFont_;
        const auto it = fonts_.constFind(font);
        if (it != fonts_.constEnd() && !it->name.isEmpty())
            f.setFontFamilies(QStringList{it->name});
        // Half points can give fractions: 21 is 10.5 pt.
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        // Colour 0, a number beyond the table and an empty table entry all leave the foreground
        // unset.
        if (c.colour > 0 && c.colour < colours_.size() && colours_[c.colour])
            f.setForeground(*colours_[c.colour]);
        return f;
    }

    // Inserts the decoded text under the format in force now, so it has to run before that format
    // changes.
    void Flush()
    {
        // Control characters other than the tab have no place in the body.
        pending_.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f; });
        if (pending_.isEmpty())
            return;
        cursor_.insertText(pending_, Format());
        pending_.clear();
        wroteSomething_ = true;
    }

    void ApplyBlockFormat()
    {
        // Changes the alignment only and keeps the rest of the block's format.
        QTextBlockFormat b = cursor_.blockFormat();
        b.setAlignment(lastAlign_);
        cursor_.setBlockFormat(b);
    }

    // In RTF the alignment in force at \par holds for the paragraph it ends. So the current block
    // is aligned first, and the new block gets its own alignment at the next \par or at the end of
    // the run. In "\qc A\par\ql B" A is centred and B is left-aligned.
    void Paragraph()
    {
        if (Top().dest != Dest::Text)
            return;
        FlushBytes();
        Flush();
        ApplyBlockFormat();
        cursor_.insertBlock(cursor_.blockFormat(), Format());
    }

    void FinishPicture()
    {
        FlushBytes();
        Flush();
        const PictureState pic = picture_;
        picture_ = PictureState{};
        // The enclosing group is on top by now; a picture whose surroundings are not body text is
        // dropped.
        if (stack_.isEmpty() || Top().dest != Dest::Text) {
            return;
        }
        QImage image;
        if (pic.kind == PictureState::Kind::Png || pic.kind == PictureState::Kind::Jpeg)
            image.loadFromData(QByteArray::fromHex(pic.hex), pic.kind == PictureState::Kind::Png ? "PNG" : "JPEG");
        // Reached by formats that are not decoded as well as by damaged PNG or JPEG data.
        if (image.isNull()) {
            InsertText(QString::fromUtf16(kRtfPicturePlaceholder));
            return;
        }
        // The count makes the name unique within this document; the image format refers to the
        // picture by this name alone.
        const QString name = u"rtfimage://%1"_s.arg(++imageCount_);
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        // Size on the page: the goal size in twips at 15 twips a pixel.
        if (pic.goalW > 0 && pic.goalH > 0) {
            // A goal of 1500 twips at 50 percent gives 50 pixels. The clamps in ControlWord keep
            // the integer product at 1000000 * 1000 at most, which fits an int.
            f.setWidth(pic.goalW * pic.scaleX / 100.0 / 15.0);
            f.setHeight(pic.goalH * pic.scaleY / 100.0 / 15.0);
        }
        cursor_.insertImage(f);
    }

    const QByteArray& data_;
    QTextDocument& doc_;
    QTextCursor cursor_;
    int pos_ = 0;
    QList<GroupState> stack_;
    bool closedOuter_ = false;
    QByteArray bytes_;
    QString pending_;
    int skip_ = 0;
    int codePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    // -1 while no font entry is open.
    int pendingFontId_ = -1;
    int pendingCharset_ = 0;
    QString fontName_;
    QList<std::optional<QColor>> colours_;
    QColor colour_{0, 0, 0};
    bool colourSet_ = false;
    PictureState picture_;
    bool objectHadResult_ = false;
    Qt::Alignment lastAlign_ = Qt::AlignLeft;
    int imageCount_ = 0;
    bool wroteSomething_ = false;
};

// ----------------------------------------------------------------- writer

QByteArray EscapeText(const QString& text, bool inFontTable = false)
{
    // Turns text into RTF that is plain ASCII. The blank after \tab and \line ends the control
    // word and is swallowed by a reader, so it adds no space to the text.
    QByteArray out;
    QStringEncoder cp932("windows-31j");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t' && !inFontTable) {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator && !inFontTable) {
            out += "\\line ";
        } else if (u == 0x00a0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x7f) {
            out += static_cast<char>(u);
        } else if (u < 0x20 || u == 0x7f) {
            // other control characters are dropped
        } else {
            // \uN with a CP932 fallback when the character has one, so old
            // readers still show it; \uc says how many bytes to skip.
            QByteArray fallback;
            if (cp932.isValid()) {
                // A new encoder for each character keeps an error on one from marking the next as
                // failed.
                QStringEncoder enc("windows-31j");
                fallback = enc(QString(c));
                // Only characters above 0x7f get here, so a question mark in the result is the
                // codec's replacement, not the text's own.
                if (enc.hasError() || fallback.contains('?'))
                    fallback.clear();
            }
            // RTF writes the number as signed 16-bit, so 37070 is written as -28466; the reader
            // adds 65536 back.
            const int signedValue = u > 32767 ? int(u) - 65536 : int(u);
            if (fallback.isEmpty()) {
                out += "\\uc1\\u" + QByteArray::number(signedValue) + "?";
            } else {
                out += "\\uc" + QByteArray::number(fallback.size()) + "\\u" + QByteArray::number(signedValue);
                for (unsigned char b : fallback)
                    out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            }
        }
    }
    return out;
}

// Both passes of WriteRtf must get the family from here. The second looks up the name the first
// one collected, and a different answer would not be found in the table.
QString FamilyOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    const QVariant v = f.property(QTextFormat::FontFamilies);
    const QStringList families = v.toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc.defaultFont().family();
}

double PointsOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    // Qt reports -1 for a font sized in pixels, and 12 pt is used then.
    const double d = doc.defaultFont().pointSizeF();
    return d > 0 ? d : 12.0;
}

}  // namespace

Result<> ReadRtf(const QByteArray& rtf, QTextDocument& document)
{
    QTextDocument scratch;
    // Text without a font of its own should take the same default as in the target document.
    scratch.setDefaultFont(document.defaultFont());
    Reader reader(rtf, scratch);
    if (auto r = reader.Run(); !r)
        return r;
    // Only a whole read replaces the document.
    document.clear();
    QTextCursor target(&document);
    for (QTextBlock b = scratch.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QString name = f.toImageFormat().name();
                // An image format holds just the name of its picture, so the picture itself is
                // registered in the target under the same name.
                document.addResource(QTextDocument::ImageResource, QUrl(name),
                                     scratch.resource(QTextDocument::ImageResource, QUrl(name)));
            }
        }
    }
    target.insertFragment(QTextDocumentFragment(&scratch));
    // insertFragment merges the first block's format into the existing empty
    // block; give it the read one.
    QTextCursor first(&document);
    first.setBlockFormat(scratch.begin().blockFormat());
    return Result<>::Ok();
}

QByteArray WriteRtf(const QTextDocument& document)
{
    // Font and colour tables first.
    QStringList fonts;
    // The position in these lists becomes the number in the file, so the order must not change
    // between the two passes.
    QList<QColor> colours;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FamilyOf(f, document);
            if (!fonts.contains(family))
                fonts.append(family);
            // Text without a brush has the automatic colour and gets no entry and no \cf.
            if (f.foreground().style() != Qt::NoBrush) {
                const QColor c = f.foreground().color();
                if (!colours.contains(c))
                    colours.append(c);
            }
        }
    }
    // The header names font 0 as the default, so the table needs at least one entry even for an
    // empty document.
    if (fonts.isEmpty())
        fonts.append(document.defaultFont().family());

    QByteArray out = "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1\r\n{\\fonttbl";
    // Charset 128 matches the CP932 fallback bytes that EscapeText writes.
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset128 " + EscapeText(fonts[i], true) + ";}";
    // The lone semicolon is entry 0, the automatic colour; the collected colours therefore start
    // at 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
            + "\\blue" + QByteArray::number(c.blue()) + ";";
    out += "}\r\n";

    bool firstBlock = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // \par goes between blocks, not after the last one. Three blocks give two \par, from which
        // the reader makes three blocks again.
        if (!firstBlock)
            out += "\\par\r\n";
        firstBlock = false;
        out += "\\pard";
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) out += "\\qc";
        else if (a & Qt::AlignRight) out += "\\qr";
        else if (a & Qt::AlignJustify) out += "\\qj";
        else out += "\\ql";
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat imf = f.toImageFormat();
                const QVariant res = document.resource(QTextDocument::ImageResource, QUrl(imf.name()));
                QImage image = res.value<QImage>();
                // The resource may be stored as an image or as a pixmap. A picture found as
                // neither is left out of the file.
                if (image.isNull())
                    image = res.value<QPixmap>().toImage();
                if (image.isNull())
                    continue;
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                const double w = imf.width() > 0 ? imf.width() : image.width();
                const double h = imf.height() > 0 ? imf.height() : image.height();
                // Neighbouring pictures with the same format share one fragment with one character
                // for each, so its length is the number of copies.
                const int copies = fragment.length();
                for (int n = 0; n < copies; ++n) {
                    // The goal size is in twips at 15 to the pixel, the reverse of what the reader
                    // does: 100 pixels are written as 1500.
                    out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich"
                        + QByteArray::number(image.height()) + "\\picwgoal"
                        + QByteArray::number(qRound(w * 15)) + "\\pichgoal"
                        + QByteArray::number(qRound(h * 15)) + "\r\n";
                    const QByteArray hex = png.toHex();
                    // Breaks the digits into lines of 128, which is 64 bytes of the picture; the
                    // reader ignores the line breaks.
                    for (qsizetype i = 0; i < hex.size(); i += 128)
                        out += hex.mid(i, 128) + "\r\n";
                    out += "}";
                }
                continue;
            }
            // A group around each run ends its formats at the closing brace, so nothing has to be
            // switched off for the next run.
            out += "{\\f" + QByteArray::number(fonts.indexOf(FamilyOf(f, document)));
            out += "\\fs" + QByteArray::number(qRound(PointsOf(f, document) * 2));
            // Weights below Bold, such as DemiBold, are written as normal text.
            if (f.fontWeight() >= QFont::Bold) out += "\\b";
            if (f.fontItalic()) out += "\\i";
            if (f.fontUnderline()) out += "\\ul";
            if (f.fontStrikeOut()) out += "\\strike";
            if (f.foreground().style() != Qt::NoBrush)
                out += "\\cf" + QByteArray::number(colours.indexOf(f.foreground().color()) + 1);
            // This blank ends the last control word. Without it, text starting with a digit would
            // be read as part of the number before it.
            out += ' ';
            out += EscapeText(fragment.text());
            out += '}';
        }
    }
    out += "\r\n}\r\n";
    return out;
}

// The size is checked before reading, so an oversized file is refused without being loaded into
// memory.
Result<> LoadRtfFile(const QString& path, QTextDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<>::Fail(u"ファイル「%1」を開けませんでした。"_s.arg(QFileInfo(path).fileName()));
    if (file.size() > kMaxFileBytes)
        return Result<>::Fail(u"ファイルが大きすぎるため読み込めません。"_s);
    const QByteArray data = file.readAll();
    return ReadRtf(data, document);
}

// The RTF is built completely in memory before the file is written. A failure is reported with the
// file's name followed by the writer's own reason.
Result<> SaveRtfFile(const QString& path, const QTextDocument& document)
{
    if (const Result<> written = WriteWholeFile(path, WriteRtf(document), u"文書の保存"_s); !written)
        return Result<>::Fail(u"ファイル「%1」に書き込めませんでした。\n"_s.arg(QFileInfo(path).fileName()) +
                              written.error);
    return Result<>::Ok();
}

}  // namespace divez
