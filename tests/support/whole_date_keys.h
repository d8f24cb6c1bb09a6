#pragma once

// A whole date typed into a date box as a user does it: the caret left by a
// click somewhere in the focused box (or a part selected by a double click),
// then the date as keys, as full-width keys, or through Mozc in hiragana
// mode (the reading underlined as it grows, then committed).

#include "support/key_typing.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez::test {

enum class DateStart { AtStart, InYear, InMonth, InDay, AtEnd, MonthSelected };
enum class DateForm { EightDigits, Slashes, FullWidthKeys, MozcMiddleDots, MozcEightDigits };

inline const char* NameOf(DateStart s)
{
    static const char* const names[] = {"AtStart", "InYear", "InMonth", "InDay", "AtEnd", "MonthSelected"};
    return names[int(s)];
}

inline const char* NameOf(DateForm f)
{
    static const char* const names[] = {"EightDigits", "Slashes", "FullWidthKeys", "MozcMiddleDots",
                                        "MozcEightDigits"};
    return names[int(f)];
}

inline constexpr DateStart kDateStarts[] = {DateStart::AtStart, DateStart::InYear,  DateStart::InMonth,
                                            DateStart::InDay,   DateStart::AtEnd,   DateStart::MonthSelected};
inline constexpr DateForm kDateForms[] = {DateForm::EightDigits, DateForm::Slashes, DateForm::FullWidthKeys,
                                          DateForm::MozcMiddleDots, DateForm::MozcEightDigits};

// Where each start leaves the caret in the box's text ("2026/12/18",
// "2026/12/18 (金)", "2026年 12月").
inline int CaretFor(DateStart start, const QString& text)
{
    const int month = int(text.indexOf(u'/') >= 0 ? text.indexOf(u'/') + 1 : text.indexOf(u' ') + 1);
    switch (start) {
    case DateStart::AtStart:
        return 0;
    case DateStart::InYear:
        return 2;
    case DateStart::InMonth:
    case DateStart::MonthSelected:
        return month + 1;
    case DateStart::InDay:
        return text.indexOf(u'/', month) >= 0 ? int(text.indexOf(u'/', month)) + 2 : month + 1;
    case DateStart::AtEnd:
        return int(text.size());
    }
    return 0;
}

// Clicks into the focused box's text where the caret is to go (a double
// click on the month for a selected part).
inline void ClickIntoDate(QDateEdit* box, DateStart start)
{
    QLineEdit* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const int caret = CaretFor(start, line->text());
    line->setCursorPosition(caret);
    const QPoint at(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), line->height() / 2);
    line->setCursorPosition(caret == 0 ? int(line->text().size()) : 0);
    if (start == DateStart::MonthSelected) {
        QTest::mouseDClick(line, Qt::LeftButton, {}, at);
        const bool padded = box->displayFormat().contains(QStringLiteral("MM"));
        ASSERT_TRUE(line->selectedText().startsWith(box->date().toString(padded ? QStringLiteral("MM")
                                                                                : QStringLiteral("M"))))
            << line->selectedText().toStdString();
    } else {
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
        ASSERT_EQ(line->cursorPosition(), caret);
    }
}

// Mozc in hiragana mode: each key grows the underlined reading, and Return
// commits it.
inline void MozcTypes(QWidget* box, const QString& reading)
{
    ComposeGrowingAndCommit(QApplication::focusObject() ? QApplication::focusObject() : box, reading);
}

// Types `date` into the box in the form given; a box of months gets the
// year and month only.
inline void TypeWholeDate(QDateEdit* box, DateForm form, const QDate& date, bool months)
{
    const QString y = date.toString(QStringLiteral("yyyy"));
    const QString m = date.toString(QStringLiteral("MM"));
    const QString d = date.toString(QStringLiteral("dd"));
    const QString digits = months ? QString(y + m) : QString(y + m + d);
    const QString slashed = months ? QString(y + u'/' + m) : QString(y + u'/' + m + u'/' + d);
    switch (form) {
    case DateForm::EightDigits:
        QTest::keyClicks(box, digits);
        break;
    case DateForm::Slashes:
        QTest::keyClicks(box, slashed);
        break;
    case DateForm::FullWidthKeys:
        TypeKeys(box, FullWidth(slashed));
        break;
    case DateForm::MozcMiddleDots:
        MozcTypes(box, FullWidth(slashed).replace(u'／', u'・'));
        break;
    case DateForm::MozcEightDigits:
        MozcTypes(box, FullWidth(digits));
        break;
    }
}

}  // namespace divez::test
