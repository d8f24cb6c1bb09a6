#pragma once

class QCoreApplication;
class QDate;
class QDateTimeEdit;
class QString;

namespace divez {

// Date boxes take the digits as a Japanese user types them. A date typed as
// a whole ("20261201", "2026/12/01", the year, month and day with any
// separator the input method gives) replaces the box's date wherever the
// cursor stood or whatever was selected when the typing began: after a
// click into the month or after the last digit as much as after Home.
// Digits that fit the part under the cursor ("15" after a click in the day,
// or into a part the user selected) replace that part only. Typing that
// gives no date (2026/13/40, a date outside the box's range) is refused
// with 「日付に誤りがあります。…」 and the box keeps the date it had, so a
// date the user did not type is never taken. The box's own range and rules
// stay as the screen set them. The behaviour lives in a child of `edit`.
void AcceptTypedDates(QDateTimeEdit* edit);

// The same for every date box (QDateEdit) of the program, each as it is
// first polished: the programs' mains install it once, so the screens keep
// making their boxes as they do.
void AcceptTypedDatesEverywhere(QCoreApplication* app);

// Reads `typed` (half-width digits and '/' between the parts) as the box's
// year, month and day from its date part `firstPart` on (0 the year), the
// parts not typed kept from `base`. An invalid date when the typing gives
// no date the box can take.
QDate ReadTypedDate(const QDateTimeEdit* box, const QString& typed, int firstPart, const QDate& base);

// Tells 「日付に誤りがあります。…」 for `box` once the current event has
// returned, and once however often it is asked meanwhile; the box then has
// the focus with its text selected for the next try.
void TellBadTypedDate(QDateTimeEdit* box);

}  // namespace divez
