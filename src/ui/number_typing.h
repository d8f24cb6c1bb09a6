#pragma once

class QCoreApplication;
class QString;

namespace divez {

// Every box that takes digits (yen amounts, counts, employee numbers, times,
// postal codes, telephone numbers) takes them as a Japanese input method in
// hiragana mode gives them: full-width digits and separators (２０２６／１２／０１,
// １７：３０, ０３－１２３４, the ideographic space) are typed as the half-width
// ones (data/half_width.h). A box takes digits when it is a spin box, or when
// its screen hinted numbers, a time or a telephone number for the input
// method; a box hinted as a time reads a converted time (９時３０分) as 9:30.
// Grids are left to their cells' own readers, and date boxes type their dates
// themselves (ui/date_typing.h).
// The programs' mains install it once, on the application, and with it the
// rules every box keeps (ui/typing_guards.h).
void AcceptFullWidthNumbersEverywhere(QCoreApplication* app);

// A date as typed, half-width with '/' for every mark an input method gives
// between its parts: ／ － − ー, Mozc's middle dot ・ (what it makes of '/' in
// hiragana mode) and the half-width ･, the kanji 年 月 日, '.', '-' and blanks.
QString ToTypedDateText(const QString& typed);

// A time as typed, half-width with ':' between the hour and the minutes:
// ：, and the kanji of a converted time (１８時３０分 -> 18:30, ９時 -> 9:00),
// read as the shift grids' time cells read it (ToTypedTime).
QString ToTypedTimeText(const QString& typed);

}  // namespace divez
