#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

namespace divez {

// The ledger's dates (生年月日, 入社年月日, 退社年月日) are text boxes, stored as
// yyyy/MM/dd or empty. They take a date as the program's date boxes take
// one: the same normaliser of what the input method gives (full-width
// digits, Mozc's ・, 年月日, '-', '.') and the same reading of the parts.

// Reads a date typed whole into a ledger box: eight digits (20120603), or
// the year of four digits, the month and the day with any separator
// (2011/5/2, ２０１１・０５・０２, 2011年5月2日). A month and day alone (12/8,
// １２月８日) are that day in the year of `shown`, the date the box showed;
// refused when it showed none. A year of two digits is refused: a birth
// date of "78/04/12" is no date of this century. Nothing when not a date.
std::optional<QDate> ReadLedgerDate(const QString& typed, const QDate& shown = {});

// 「入社年月日に誤りがあります。年月日を数字で入力してください。」: the message of
// a date the box `caption` cannot take.
QString LedgerDateMessage(const QString& caption);

// Follows the typing into ledger date boxes, so that the date the user
// typed is taken whole wherever the caret stood: a whole date typed after a
// click into the digits is that date, not the old text with the new digits
// inserted into it ("202011050210/04/01"); digits that fit the part under
// the caret (15 after a click into the day, or over a selected part)
// replace that part. A typing run begins with a digit or separator, as
// keys or as an input method's commits, and lasts until the caret is moved
// or the text corrected by hand; the box's own text is read then.
class LedgerDateTyping final : public QObject {
public:
    explicit LedgerDateTyping(QObject* parent);

    void Watch(QLineEdit* box);

    // The date the box's typing gives in the stored form, or nothing when
    // it gives no date. `stored` is the box's date before the typing (its
    // year serves a month and day typed alone). Ends the typing record.
    std::optional<QString> Take(QLineEdit* box, const QString& stored);
    // Forgets what was typed into `box` (its text was set, or emptied).
    void Forget(QLineEdit* box);
    // The box's text when the typing Take reads began (an input method's
    // composition removes the selected text before anything is committed):
    // what a refused typing returns to. Nothing when nothing was typed.
    std::optional<QString> TextBefore(QLineEdit* box) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run {
        QString before;   // the text when the run began
        int part = -1;    // the date part (0 the year) under the caret then; -1: none
        QString typed;    // half-width digits and '/'
        bool open = false;
        bool corrected = false;  // edited by hand: the text as it stands counts
    };
    void StartRun(QLineEdit* box);
    void Type(QLineEdit* box, const QString& typed);

    QHash<QLineEdit*, Run> runs_;
};

}  // namespace divez
