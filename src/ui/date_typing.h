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
// or into a part the user selected) replace that part only. A month and day
// alone ("12/8", 「１２・８」, 「１２月８日」) are that day in the year the box
// shows, wherever the typing began; the year changes only where four digits
// were typed for it. Typing that gives no date (2026/13/40, a date outside
// the box's range, six digits in a box with a day) is refused with
// 「日付に誤りがあります。…」 and the box keeps the date it had, so a date the
// user did not type is never taken.
//
// The typing is one run from its first digit to Enter, Tab, a click, the
// focus leaving or a pause, whether the characters come as keys, as one
// commit of the input method or as several (ibus commits the first digit
// alone when its composition replaces a selected part): digits that go on
// a run go on into the same part, a whole date split over commits is read
// whole, and the box tells its date once, when the run ends, never a date
// on the way. The box's own range and rules stay as the screen set them.
// The behaviour lives in a child of `edit`.
void AcceptTypedDates(QDateTimeEdit* edit);

// The same for every date box (QDateEdit) of the program, each as it is
// first polished: the programs' mains install it once, so the screens keep
// making their boxes as they do.
void AcceptTypedDatesEverywhere(QCoreApplication* app);

// Takes `typed` (as an input method or a file gives it) as a date typed
// whole into `box` from its start, read as the box reads a run: true and
// the box at that date when it can be read, else 「日付に誤りがあります。…」
// is told for the box, which keeps its date, and false.
bool TakeTypedDate(QDateTimeEdit* box, const QString& typed);

// "日付に誤りがあります。…": a date the box cannot read.
QString BadTypedDateMessage();

// Reads `typed` (half-width digits and '/' between the parts) as the box's
// year, month and day from its date part `firstPart` on (0 the year), the
// parts not typed kept from `base`. From the year, a first part of one or
// two digits before one more part is the month and day alone in a box with
// a day; any other year needs its four digits, and six digits in a row are
// no date in a box with a day. An invalid date when the typing gives no
// date the box can take.
QDate ReadTypedDate(const QDateTimeEdit* box, const QString& typed, int firstPart, const QDate& base);

// Tells 「日付に誤りがあります。…」 for `box` once the current event has
// returned, and once however often it is asked meanwhile; the box then has
// the focus with its text selected for the next try.
void TellBadTypedDate(QDateTimeEdit* box);

}  // namespace divez
