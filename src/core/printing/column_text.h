#pragma once

// Texts of printed columns kept inside their columns. A form places each
// text of a row at its column's x; a long name or a big total would run on
// over the next column's text and make the line unreadable. Every column
// text goes through here instead: it is printed at the form's x and size
// where it fits; where it does not, it is drawn smaller, down to a size that
// still reads well, and only then is the part that may be shortened (a name,
// a duty) cut with "…". Amounts, numbers and times are never cut: they are
// drawn smaller instead, and at the smallest size whole even when they still
// overrun.

#include <QList>
#include <QString>
#include <QStringList>

namespace divez {

class PrintCanvas;

// The smallest size a column text is drawn at before it is cut.
inline constexpr double kColumnFloorPoints = 6.0;

// A column text in up to three parts. `lead` and `tail` are printed whole
// (a start time, a party size, a fixed caption); only `body` may be cut, and
// only when `mayCut` is on.
struct ColumnText {
    QString lead;
    QString body;
    QString tail;
    bool mayCut = true;

    // A name or another text that may be cut.
    static ColumnText Cuttable(const QString& text) { return {{}, text, {}, true}; }
    // An amount, a number, a date or a time: never cut.
    static ColumnText Whole(const QString& text) { return {{}, text, {}, false}; }
    QString Joined() const { return lead + body + tail; }
};

// What the fitting chose.
struct FittedText {
    QString text;       // as printed, line breaks turned into blanks
    double size = 0;    // points
    double width = 0;   // millimetres at that size
    bool smaller = false;
    bool cut = false;
};

// Fits the text into `room` millimetres in the canvas's current font: the
// current size where it fits, else the largest size down to `floor` at which
// it fits, else the body cut with "…" at the floor. A text that may not be
// cut is kept whole at the floor. The canvas's font is left as it was.
FittedText FitColumnText(PrintCanvas& canvas, const ColumnText& text, double room,
                         double floor = kColumnFloorPoints);

// Prints the text with its left edge at x so that it ends at `right` at the
// latest. A smaller text keeps the baseline of the current size, so it stands
// on the line with its neighbours. The canvas's font size is kept.
FittedText PrintInColumn(PrintCanvas& canvas, double x, double y, double right, const ColumnText& text);
// A text that may be cut (a name).
FittedText PrintInColumn(PrintCanvas& canvas, double x, double y, double right, const QString& text);
// A text that is never cut (a time, a date, an account number).
FittedText PrintWholeInColumn(PrintCanvas& canvas, double x, double y, double right, const QString& text);
// A right-aligned amount: it ends at `end` and does not start left of
// `left`; never cut.
FittedText PrintRightInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& text);

// A right-aligned amount of a list's totals column: as PrintRightInColumn,
// but a total too wide even at the column floor (a year of a large shop) is
// drawn smaller still, down to kAmountLastFloorPoints, rather than run into
// the amount before it.
inline constexpr double kAmountLastFloorPoints = 4.0;
FittedText PrintAmountInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& amount);

// Prints what FitColumnText chose with its left edge at x, on the baseline
// of the canvas's current size (a form that places the text itself: moved
// left so that it stays on the paper).
void PrintFittedText(PrintCanvas& canvas, double x, double y, const FittedText& fitted);

// A text over the lines of a cell: line i has rooms[i] millimetres. The text
// is printed whole on as few lines as it needs at the largest size down to
// the floor at which all of it fits, broken between characters as the reader
// sees them (after a blank where one is near the end of a line); only at the
// floor is the last line cut with "…".
struct FittedLines {
    QStringList lines;
    double size = 0;
    bool smaller = false;
    bool cut = false;
};
FittedLines FitColumnLines(PrintCanvas& canvas, const QString& text, const QList<double>& rooms,
                           double floor = kColumnFloorPoints);

// The distance in millimetres between two lines of a text of this size.
double LinePitch(double points);

// Prints the lines from (x, y) down, `pitch` millimetres apart (0: the
// LinePitch of the size the lines are drawn at), line i ending
// at rights[i] at the latest (the last right holds for further lines). A text
// that fits on the first line, smaller down to the floor, is printed there
// as PrintInColumn would; otherwise it is set over up to `maxLines` lines as
// FitColumnLines sets it. The canvas's font size is kept.
FittedLines PrintLinesInColumn(PrintCanvas& canvas, double x, double y, double pitch, const QList<double>& rights,
                               int maxLines, const QString& text);

// A bar's label on a time axis, from x on: the name and the times, smaller
// where the axis ends (`limit`) before them. A label that would still have
// to be cut is moved left, as far as it must and never left of `leftmost`,
// so that it stands whole before the axis ends; only a label longer than
// the whole axis is cut, its name first. Never past `limit`.
FittedText PrintAxisLabel(PrintCanvas& canvas, double x, double y, double leftmost, double limit,
                          const QString& name, const QString& times);

// A name in a column of a list whose rows are one line high: printed as
// PrintLinesInColumn prints it over up to three lines. Gives the whole
// millimetres the row must grow by for the lines below the first.
int PrintNameInRow(PrintCanvas& canvas, double x, double y, double right, const QString& name);

// A name in a column of a list whose rows keep their height (a fixed number
// of rows a page): printed at (x, y) as PrintInColumn prints it where it fits
// on that line, smaller down to the floor; a name that would have to be cut
// there is set over as many lines as the row holds between `top` and
// `bottom`, as large as that allows, and stands in the middle of the row.
// Only a name too long even for those lines at the floor is cut, on its last
// line.
FittedLines PrintNameInCell(PrintCanvas& canvas, double x, double y, double right, double top, double bottom,
                            const QString& name);

}  // namespace divez
