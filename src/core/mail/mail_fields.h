#pragma once

// Checks and conversions of the texts that go into a mail's header fields
// (subject, names, addresses). A field with a line break could add header
// lines of its own and an angle bracket could change the address a server
// sees, so such fields are refused before anything is sent.

#include "core/shifts/time_cell.h"  // ToHalfWidth

#include <QString>

namespace divez {

// The 1-based position of the first CR or LF in `text`, 0 when it has none.
int LineBreakPosition(const QString& text);

// "件名の" + position + "文字目に改行コードが含まれています。件名を修正してください。"
QString SubjectLineBreakMessage(int position);

// True for one plain address: a local part, one "@" and a domain, printable
// ASCII without blanks, angle brackets, quotes, commas or semicolons.
bool IsPlainMailAddress(const QString& address);

// Why a header text may not be sent, in Japanese, or an empty text when it
// may. `what` names the field ("件名", "宛名", "送信者名").
QString HeaderTextRefusal(const QString& what, const QString& text);

// Why an address may not be sent, in Japanese, or an empty text when it may.
QString AddressRefusal(const QString& what, const QString& address);

// An address typed or pasted into the recipient picker: a leading "mailto:"
// dropped, at most 50 characters, lower case, half-width.
QString NormaliseTypedAddress(const QString& text);

// An address taken from a mailbox sender text: 50 characters, lower case,
// half-width, then what stands between "<" and ">" when it has them.
QString AddressFromSenderText(const QString& text);

}  // namespace divez
