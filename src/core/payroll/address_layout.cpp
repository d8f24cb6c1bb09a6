/*
 * Computes where an address and a letter body go on a postcard or envelope, as plain data that
 * needs no printer. AddressBlockSteps turns the address fields into font, blank-line and text
 * steps, whose order matters because blank lines are counted in the font set before them. For the
 * postcard and the standard envelope the base counts come from the printer margins and are then
 * shifted by the user's adjustments. BodyRectangle gives the body's area in the same
 * printable-area coordinates.
 */
#include "core/payroll/address_layout.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace divez {

namespace {

const QString kIdeographicSpace = QString(QChar(0x3000));

}  // namespace

const std::array<AddressPaperInfo, 4>& AddressPaperKinds()
{
    static const std::array<AddressPaperInfo, 4> kinds{{
        {AddressPaperKind::Postcard, "Option4", "はがき", "Settings/HagakiAop4", "Settings/sFile4",
         5103, 4536},
        {AddressPaperKind::StandardEnvelope, "Option5", "封筒　定型　１２０×２３５",
         "Settings/HagakiAop5", "Settings/sFile5", 6237, 7938},
        {AddressPaperKind::EnvelopeA5, "Option1", "封筒　定形外　Ａ５", "Settings/HagakiAop1",
         "Settings/sFile1", 8505, 7938},
        {AddressPaperKind::EnvelopeA4, "Option2", "封筒　定形外　Ａ４", "Settings/HagakiAop2",
         "Settings/sFile2", 13608, 9072},
    }};
    return kinds;
}

const AddressPaperInfo& PaperInfo(AddressPaperKind kind)
{
    for (const AddressPaperInfo& info : AddressPaperKinds())
        if (info.kind == kind)
            return info;
    // A kind outside the table falls back to the first entry, the postcard.
    return AddressPaperKinds()[0];
}

int RoundHalfEvenInt(double value)
{
    return static_cast<int>(std::nearbyint(value));  // default rounding mode: to even
}

int DevicePixelsToTwips(double pixels, double pixelsPerInch)
{
    if (pixelsPerInch <= 0)
        return 0;
    // For example, 50 pixels at 300 per inch give 240 twips.
    return RoundHalfEvenInt(pixels * 1440.0 / pixelsPerInch);
}

std::array<QString, 7> PostalDigits(const QString& zip)
{
    std::array<QString, 7> d;
    if (zip.size() == 8) {
        // Index 3 is left out without a look at what stands there: "123-4567" gives 1 to 7.
        const int take[7] = {0, 1, 2, 4, 5, 6, 7};
        for (int i = 0; i < 7; ++i)
            d[i] = zip.at(take[i]);
    } else if (zip.size() == 7) {
        for (int i = 0; i < 7; ++i)
            d[i] = zip.at(i);
    }
    return d;
}

QString PostalDigitRowA(const std::array<QString, 7>& d)
{
    const QString& I = kIdeographicSpace;
    return d[0] + I + u"  "_s + d[1] + I + u"  "_s + d[2] + u" "_s + I + u" "_s + d[3] + u" "_s + I
        + d[4] + u" "_s + I + d[5] + u"   "_s + d[6];
}

QString PostalDigitRowB(const std::array<QString, 7>& d)
{
    const QString& I = kIdeographicSpace;
    return d[0] + I + d[1] + I + d[2] + I + u" "_s + d[3] + I + d[4] + I + d[5] + I + d[6];
}

namespace {

// Value of the last row whose test (q ≤ 5, ≤ 4, ≤ 3) holds; q ≥ 6 takes the
// first row's value.
int ByMillimetres(int offsetTwips, int at5, int at4, int at3)
{
    // 57 twips are about 1 mm, and the division drops the rest: 284 gives 4 and so at4, 285 gives
    // 5 and so at5. A larger margin takes the smaller count because the printable area already
    // starts further in.
    const int q = offsetTwips / 57;
    if (q <= 3)
        return at3;
    if (q <= 4)
        return at4;
    return at5;
}

}  // namespace

int BaseLineCount(AddressPaperKind kind, int offsetYTwips)
{
    if (kind == AddressPaperKind::StandardEnvelope)
        return ByMillimetres(offsetYTwips, 7, 8, 9);
    return ByMillimetres(offsetYTwips, 5, 6, 7);
}

int BaseSpaceCount(AddressPaperKind kind, int offsetXTwips)
{
    if (kind == AddressPaperKind::StandardEnvelope)
        return ByMillimetres(offsetXTwips, 9, 10, 11);
    return ByMillimetres(offsetXTwips, 2, 3, 4);
}

int AdjustedCount(double adjustment, int base)
{
    // A half goes to the even count: 0.5 on base 6 gives 6, on base 7 it gives 8. The box floors
    // -5 and -2 cancel the smallest bases 5 and 2 exactly, so the clamp acts only on adjustments
    // below those floors.
    const int n = RoundHalfEvenInt(adjustment + base);
    return n < 0 ? 0 : n;
}

QString NormalizedOffsetText(const QString& text, int floor)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return u"0"_s;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return u"0"_s;
    if (v < floor)
        return QString::number(floor);
    return text;
}

AddressStep FontStep(const QString& font, double size)
{
    AddressStep s;
    s.kind = AddressStep::Kind::Font;
    s.font = font;
    s.size = size;
    return s;
}

AddressStep BlankStep(int count)
{
    AddressStep s;
    s.kind = AddressStep::Kind::BlankLines;
    s.count = count;
    return s;
}

AddressStep LineStep(const QString& text)
{
    AddressStep s;
    s.kind = AddressStep::Kind::Line;
    s.text = text;
    return s;
}

AddressStep TextStep(const QString& text)
{
    AddressStep s;
    s.kind = AddressStep::Kind::Text;
    s.text = text;
    return s;
}

QString AddressNameTail()
{
    return kIdeographicSpace + u"様"_s;
}

QString Spaces(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

double NamePointSize(AddressPaperKind kind, const QString& name)
{
    if (kind == AddressPaperKind::EnvelopeA5 || kind == AddressPaperKind::EnvelopeA4)
        return 12;
    // Counts code points, so a kanji stored as a surrogate pair counts once. Eleven characters
    // still print at 14 points, twelve at 11.
    return name.toUcs4().size() > 11 ? 11 : 14;
}

QList<AddressStep> AddressBlockSteps(AddressPaperKind kind, const AddressFields& f,
                                     const QString& addressFont, double horizontal,
                                     double vertical, const PhysicalOffset& offset)
{
    const QString rowFont = QString::fromUtf8(kPostalRowFont);
    const auto digits = PostalDigits(f.zip);
    const QString sama = AddressNameTail();
    QList<AddressStep> s;
    if (kind == AddressPaperKind::Postcard || kind == AddressPaperKind::StandardEnvelope) {
        const bool card = kind == AddressPaperKind::Postcard;
        const int lines = AdjustedCount(vertical, BaseLineCount(kind, offset.y));
        const int spaces = AdjustedCount(horizontal, BaseSpaceCount(kind, offset.x));
        const int indent = card ? 6 : 10;
        // The 4-point font makes the blank lines and spaces small steps. The spaces are a Text
        // step, so the code row starts behind them; later lines begin at the left edge again.
        // `horizontal` therefore moves only the code row, while `vertical` moves the whole block.
        s << FontStep(rowFont, 4) << BlankStep(lines) << TextStep(Spaces(spaces))
          << FontStep(rowFont, 16) << LineStep(Spaces(card ? 24 : 34) + PostalDigitRowB(digits))
          << FontStep(addressFont, 16) << BlankStep(card ? 4 : 8) << FontStep(addressFont, 12)
          << LineStep(Spaces(indent) + u"〒"_s + f.zip);
        if (!card)
            s << BlankStep(1);
        s << LineStep(Spaces(indent) + f.address1) << LineStep(Spaces(indent) + f.address2)
          << BlankStep(card ? 1 : 2) << FontStep(addressFont, NamePointSize(kind, f.name))
          << LineStep(Spaces(card ? 8 : 12) + f.name + sama);
        return s;
    }
    const bool a5 = kind == AddressPaperKind::EnvelopeA5;
    const int indent = a5 ? 24 : 33;
    // The margins are not read here either. The name prints in the 12-point font still in force,
    // the size NamePointSize gives for these kinds.
    s << FontStep(rowFont, 12) << BlankStep(a5 ? 4 : 9) << FontStep(rowFont, 16)
      << LineStep(Spaces(a5 ? 46 : 64) + PostalDigitRowA(digits)) << FontStep(addressFont, 16)
      << BlankStep(8) << FontStep(addressFont, 12) << LineStep(Spaces(indent) + u"〒"_s + f.zip)
      << BlankStep(1) << LineStep(Spaces(indent) + f.address1)
      << LineStep(Spaces(indent) + f.address2) << BlankStep(2)
      << LineStep(Spaces(a5 ? 27 : 36) + f.name + sama);
    return s;
}

BodyTwipsRect BodyRectangle(AddressPaperKind kind, int paperWidthTwips, int paperHeightTwips,
                        const PhysicalOffset& offset)
{
    BodyTwipsRect r;
    // The offset is taken off because the printable area starts that far inside the paper; a
    // margin above 284 twips makes `left` negative.
    r.left = 284 - offset.x;
    r.top = PaperInfo(kind).bodyTopTwips - offset.y;
    const int fromLeft = paperWidthTwips - offset.x;
    // Taking off 284 or 283 keeps the result even: a width of 5669 gives 5386 with offset 0 and
    // 5384 with offset 1.
    r.right = fromLeft - (fromLeft % 2 == 0 ? 284 : 283);
    r.bottom = paperHeightTwips - offset.y;
    return r;
}

}  // namespace divez
