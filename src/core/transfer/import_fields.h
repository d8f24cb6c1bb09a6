#pragma once

// How the imports read the text of one field: numbers, dates, times and
// yes/no values as peers write them. Nothing here touches the database.

#include <QDate>
#include <QString>

#include <optional>

namespace divez {

// A whole number: blanks around it allowed, a fraction rounded to the nearest
// whole number and a half to the even one; nothing for empty or no number.
std::optional<qint64> ReadWholeNumber(const QString& text);
// A decimal number; nothing for empty or no number.
std::optional<double> ReadDecimal(const QString& text);
// A date as yyyy/m/d or yyyy-m-d (a time after a blank is ignored).
QDate ReadImportDate(const QString& text);
// A time as "hh:mm" (from "h:mm", "hh:mm" or "hh:mm:ss"); with `allowMarker`
// a leading "e" is kept. Empty when the text is no time.
QString ReadImportTime(const QString& text, bool allowMarker);
// A yes/no column as stored (-1 yes, 0 no) from the texts the ledger export
// writes (True/False) and the usual others; nothing for an unknown text.
std::optional<int> ReadYesNo(const QString& text);

}  // namespace divez
