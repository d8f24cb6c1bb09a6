#pragma once
// The address block of postcards and envelopes as a pure line model: which
// font, how many blank lines, which texts, and where the body rectangle sits
// on the paper. Lengths are twips (1440 per inch); the printer's unprintable
// margins come in as twips too, so the layout does not depend on a device.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace divez {

enum class AddressPaperKind { Postcard, StandardEnvelope, EnvelopeA5, EnvelopeA4 };

// Everything that depends on the paper kind.
struct AddressPaperInfo {
    AddressPaperKind kind;
    const char* optionName;   // the option button's object name
    const char* caption;      // its caption
    const char* chosenKey;    // "Settings/HagakiAop4" … "True"/"False"
    const char* bodyFileKey;  // "Settings/sFile4" …
    int wrapWidthTwips;       // editor wrap width
    int bodyTopTwips;         // top of the body rectangle on the paper
};

// The four kinds in the order of the screen's options (postcard first).
const std::array<AddressPaperInfo, 4>& AddressPaperKinds();
const AddressPaperInfo& PaperInfo(AddressPaperKind kind);

// The face the postal-code row prints in.
inline constexpr const char* kPostalRowFont = "ＭＳ Ｐ明朝";
// The address font on first use.
inline constexpr const char* kDefaultAddressFont = "ＭＳ 明朝";

// Nearest whole number, a half to the even neighbour.
int RoundHalfEvenInt(double value);

// Device pixels → twips at the device's pixels per inch, halves to even.
int DevicePixelsToTwips(double pixels, double pixelsPerInch);

// The printer's unprintable margin at the left and top edge, in twips.
struct PhysicalOffset {
    int x = 0;
    int y = 0;
};

// The seven characters of the code boxes: characters 1-3 and 5-8 of an
// eight-character code, all of a seven-character one, else seven empty ones.
// Characters are taken as they are (full- or half-width, digits or not).
std::array<QString, 7> PostalDigits(const QString& zip);
// The code boxes spaced for the large envelopes (row A) and for the postcard
// and standard envelope (row B).
QString PostalDigitRowA(const std::array<QString, 7>& d);
QString PostalDigitRowB(const std::array<QString, 7>& d);

// Base counts of 4-point blank lines and spaces before the code row
// (postcard and standard envelope) from the top and left margin. A margin of
// 6 mm or more takes the count of the widest row of the table, so a printer
// with large margins still gets a whole, positive count.
int BaseLineCount(AddressPaperKind kind, int offsetYTwips);
int BaseSpaceCount(AddressPaperKind kind, int offsetXTwips);
// adjustment + base, halves to even, never below 0.
int AdjustedCount(double adjustment, int base);

// An adjustment box's text after an edit: empty → "0", below the floor → the
// floor, not a number → "0". Numbers keep the text as typed.
QString NormalizedOffsetText(const QString& text, int floor);
inline constexpr int kHorizontalOffsetFloor = -2;
inline constexpr int kVerticalOffsetFloor = -5;

// What prints in the address block.
struct AddressFields {
    QString name;
    QString zip;
    QString address1;
    QString address2;
};

// One step of the line model. The cursor starts at the top left of the
// printable area.
struct AddressStep {
    enum class Kind {
        Font,        // face `font` at `size` points from now on
        BlankLines,  // `count` lines of the current font down, back at the left edge
        Line,        // `text`, then back to the left edge one line down
        Text,        // `text`, the cursor stays behind it
    };
    Kind kind = Kind::Line;
    QString font;
    double size = 0;
    int count = 0;
    QString text;
    friend bool operator==(const AddressStep&, const AddressStep&) = default;
};

AddressStep FontStep(const QString& font, double size);
AddressStep BlankStep(int count);
AddressStep LineStep(const QString& text);
AddressStep TextStep(const QString& text);

// What follows the name on its line ("　様").
QString AddressNameTail();

// n spaces (U+0020).
QString Spaces(int n);

// The name's point size: on the postcard and the standard envelope 14, or 11
// for a name of more than 11 characters; on the large envelopes always 12.
double NamePointSize(AddressPaperKind kind, const QString& name);

// The whole address block of a paper kind. `horizontal`/`vertical` are the
// adjustment boxes (ignored by the large envelopes).
QList<AddressStep> AddressBlockSteps(AddressPaperKind kind, const AddressFields& fields,
                                     const QString& addressFont, double horizontal,
                                     double vertical, const PhysicalOffset& offset);

// The body rectangle in the coordinates of the printable area (twips), so
// that it sits 0.5 cm inside the paper's left and right edge, from the
// kind's top down to the paper's bottom edge. W and H are the paper's size.
struct BodyTwipsRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const BodyTwipsRect&, const BodyTwipsRect&) = default;
};
BodyTwipsRect BodyRectangle(AddressPaperKind kind, int paperWidthTwips, int paperHeightTwips,
                        const PhysicalOffset& offset);

inline constexpr double kTwipsPerMm = 1440.0 / 25.4;

}  // namespace divez
