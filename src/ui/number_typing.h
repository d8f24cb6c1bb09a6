#pragma once

class QCoreApplication;
class QDateTimeEdit;
class QString;

namespace divez {

// Every box that takes digits (dates, yen amounts, counts, employee numbers,
// postal codes, telephone numbers) takes them as a Japanese input method in
// hiragana mode gives them: full-width digits and separators (２０２６／１２／０１,
// １７：３０, ０３－１２３４, the ideographic space) are typed as the half-width
// ones (data/half_width.h). A box takes digits when it is a spin or date box,
// or when its screen hinted numbers, a date, a time or a telephone number
// for the input method; grids are left to their cells' own readers.
//
// A date box also takes a whole date committed at once (２０２６１２１８,
// 2026/12/18, 2026年12月18日); a date that cannot be read or lies outside
// the box's range is refused with a message, never dropped in silence.
// The programs' mains install it once, on the application.
void AcceptFullWidthNumbersEverywhere(QCoreApplication* app);

// What a date box shows after `typed` was committed into it whole: the box
// takes the date, or says why it cannot and keeps its own. False when the
// text is no whole date, so the box takes it key by key.
bool TakeTypedDate(QDateTimeEdit* box, const QString& typed);

// "日付に誤りがあります。…": a date the box cannot read.
QString BadTypedDateMessage();

// A date as typed, half-width with '/' for every mark an input method gives
// between its parts: ／ － − ー, Mozc's middle dot ・ (what it makes of '/' in
// hiragana mode) and the half-width ･, the kanji 年 月 日, '.', '-' and blanks.
QString ToTypedDateText(const QString& typed);

// A time as typed, half-width with ':' between the hour and the minutes:
// ：, and the kanji of a converted time (１８時３０分 -> 18:30, ９時 -> 9:00).
QString ToTypedTimeText(const QString& typed);

}  // namespace divez
