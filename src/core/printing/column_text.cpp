/*
 * Fits texts into widths given in millimetres by measuring them on the canvas, shrinking them and,
 * where allowed, cutting them with a mark. FitColumnText settles a single line and FitColumnLines
 * a text over several; the Print functions call these, then place the result. Measuring changes
 * the canvas's font size, so the functions that try sizes put it back before they return. The
 * starting size is whatever the canvas has at the call, so a form must set its font first.
 */
#include "core/printing/column_text.h"

#include "core/printing/print_canvas.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Sizes are tried in steps of this many points.
constexpr double kStep = 0.05;
// Rounding of the text widths the metrics give.
constexpr double kSlack = 1e-6;

// A column holds one line: a stored line break would set the rest of the
// text on the next row. Breaks at the end are dropped, others read as a blank.
QString OneLine(QString text)
{
    // Breaks at the end go first, or they would become trailing blanks and widen the text. The
    // pair \r\n is replaced before the single characters, so that it gives one blank and not two.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x3000) || c == u'\t'; }

// Where the body may be cut: between two characters as the reader sees them
// (a surrogate pair or a combining mark stays with its base).
QList<qsizetype> CutPlaces(const QString& body)
{
    QList<qsizetype> places;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) {
        if (p < body.size())
            places << p;
    }
    return places;
}

// Blanks before the cut are dropped so that the mark follows a visible character. A length of 0
// leaves the mark alone.
QString CutBody(const QString& body, qsizetype length)
{
    QString kept = body.left(length);
    while (!kept.isEmpty() && IsBlank(kept.back()))
        kept.chop(1);
    return kept + u"…"_s;
}

// Remembers the canvas's font size and sets it again when the scope ends, on early returns too. It
// can't be copied, since a second copy would set the size once more at another moment. The canvas
// must outlive it.
class SizeKeeper {
public:
    explicit SizeKeeper(PrintCanvas& canvas) : canvas_(canvas), size_(canvas.Font().size) {}
    ~SizeKeeper() { canvas_.SetFontSize(size_); }
    SizeKeeper(const SizeKeeper&) = delete;
    SizeKeeper& operator=(const SizeKeeper&) = delete;
    double Size() const { return size_; }

private:
    PrintCanvas& canvas_;
    double size_;
};

// Leaves the canvas at `size`; the caller needs a SizeKeeper to get the old size back.
double WidthAt(PrintCanvas& canvas, double size, const QString& text)
{
    canvas.SetFontSize(size);
    return canvas.TextWidth(text);
}

}  // namespace

void PrintFittedText(PrintCanvas& canvas, double x, double y, const FittedText& fitted)
{
    if (fitted.text.isEmpty())
        return;
    // The ascent of the current size must be read before the size changes. With ascents of 3.0 and
    // 2.4 mm the smaller text moves down by 0.6 mm and so shares the baseline.
    const double ascent = canvas.TextAscent();
    SizeKeeper keep(canvas);
    canvas.SetFontSize(fitted.size);
    canvas.PrintAt(x, y + (ascent - canvas.TextAscent()), fitted.text);
}

namespace {

// Where each line of `text` ends when it is set over lines of `rooms` at the
// canvas's current size; the text is whole when the last break is its end.
// A line that would take nothing (a room narrower than one character) ends
// the setting.
QList<qsizetype> LineBreaks(PrintCanvas& canvas, const QString& text, const QList<qsizetype>& places,
                            const QList<double>& rooms)
{
    // `places` must be sorted and end with the text's length, or the last characters could never
    // be reached.
    QList<qsizetype> breaks;
    qsizetype from = 0;
    for (const double room : rooms) {
        if (from >= text.size())
            break;
        // The longest run of characters from `from` that fits the room.
        const qsizetype first = std::lower_bound(places.begin(), places.end(), from + 1) - places.begin();
        // From here on `low` is a place that fits, or `first - 1` while none is known, and `high`
        // is one that does not fit or lies past the list. Widths are taken without outer blanks,
        // as the lines are printed.
        qsizetype low = first - 1;  // none known to fit
        qsizetype high = places.size();
        while (high - low > 1) {
            const qsizetype mid = (low + high) / 2;
            if (canvas.TextWidth(text.mid(from, places.at(mid) - from).trimmed()) <= room + kSlack)
                low = mid;
            else
                high = mid;
        }
        if (low < first)
            break;
        qsizetype end = places.at(low);
        // A blank close to the end keeps a word of Latin letters together.
        if (end < text.size()) {
            // Only the last third of the line is searched, so that a far blank does not leave the
            // line mostly empty. For a line from 0 to 12, k runs from 12 down to 9, which tests
            // the characters 11 to 8.
            for (qsizetype k = end; k > from + (end - from) * 2 / 3; --k) {
                if (text.at(k - 1) == u' ') {
                    end = k;
                    break;
                }
            }
        }
        breaks << end;
        from = end;
        // Blanks at the break belong to neither line; the next one starts at a visible character.
        while (from < text.size() && IsBlank(text.at(from)))
            ++from;
    }
    return breaks;
}

}  // namespace

// Tries sizes in steps of 0.25 points and takes the first at which LineBreaks reaches the end of
// the text. Empty text or no rooms gives no lines at the current size.
FittedLines FitColumnLines(PrintCanvas& canvas, const QString& text, const QList<double>& rooms, double floor)
{
    const SizeKeeper keep(canvas);
    const double size = keep.Size();
    FittedLines fitted;
    fitted.size = size;
    const QString line = OneLine(text);
    if (line.isEmpty() || rooms.isEmpty())
        return fitted;
    QList<qsizetype> places = CutPlaces(line);
    places << line.size();
    // Must skip blanks after a break just as LineBreaks does, otherwise the lines would not start
    // where they were measured.
    auto setLines = [&](const QList<qsizetype>& breaks) {
        fitted.lines.clear();
        qsizetype from = 0;
        for (const qsizetype end : breaks) {
            fitted.lines << line.mid(from, end - from).trimmed();
            from = end;
            while (from < line.size() && IsBlank(line.at(from)))
                ++from;
        }
    };
    // A form size already below the floor is kept, so fitting never enlarges a text.
    const double smallest = std::min(floor, size);
    for (double s = size; s >= smallest - kSlack; s -= 0.25) {
        canvas.SetFontSize(s);
        const QList<qsizetype> breaks = LineBreaks(canvas, line, places, rooms);
        qsizetype end = breaks.isEmpty() ? 0 : breaks.back();
        // Blanks left behind the last break print nothing, so they don't count as text that failed
        // to fit.
        while (end < line.size() && IsBlank(line.at(end)))
            ++end;
        if (!breaks.isEmpty() && end >= line.size()) {
            setLines(breaks);
            fitted.size = s;
            fitted.smaller = s < size;
            return fitted;
        }
    }
    // At the floor: every line full, the last one cut with the mark.
    canvas.SetFontSize(smallest);
    fitted.size = smallest;
    fitted.smaller = smallest < size;
    fitted.cut = true;
    // The last room is held back: the other lines are broken as usual, and what remains goes to
    // FitColumnText. The canvas already stands at `smallest`, so that call can't shrink the rest
    // further, only cut it.
    QList<qsizetype> breaks = LineBreaks(canvas, line, places, rooms.mid(0, rooms.size() - 1));
    setLines(breaks);
    qsizetype from = breaks.isEmpty() ? 0 : breaks.back();
    while (from < line.size() && IsBlank(line.at(from)))
        ++from;
    const FittedText last =
        FitColumnText(canvas, ColumnText::Cuttable(line.mid(from)), rooms.back(), smallest);
    fitted.lines << last.text;
    return fitted;
}

// The first try keeps x and shrinks the label, with the name as the part that may be cut. If that
// is not enough, the label's full width at the floor decides how far it moves left, and it is
// fitted again from there.
FittedText PrintAxisLabel(PrintCanvas& canvas, double x, double y, double leftmost, double limit,
                          const QString& name, const QString& times)
{
    const ColumnText label{{}, name, times, true};
    FittedText fitted = FitColumnText(canvas, label, std::max(0.0, limit - x));
    if (fitted.cut || fitted.width > limit - x + kSlack) {
        // A room of 0 makes FitColumnText go straight to the floor size and give the whole width.
        // With a limit of 280, x at 270 and a width of 25, the label starts at 255, unless
        // `leftmost` is further right.
        const FittedText smallest = FitColumnText(canvas, ColumnText::Whole(name + times), 0);
        x = std::max(leftmost, std::min(x, limit - smallest.width));
        fitted = FitColumnText(canvas, label, limit - x);
        // Reached when the times alone are too wide, as they are never cut while they are the
        // tail. Joined with the name into one body, they can be cut from the end.
        if (fitted.width > limit - x + kSlack)
            fitted = FitColumnText(canvas, ColumnText::Cuttable(name + times), limit - x);
    }
    PrintFittedText(canvas, x, y, fitted);
    return fitted;
}

// Points to millimetres (72 points are 25.4 mm) plus a tenth: 9 points give 3.175 mm and a pitch
// of about 3.49 mm.
double LinePitch(double points) { return points * 25.4 / 72 * 1.1; }

int PrintNameInRow(PrintCanvas& canvas, double x, double y, double right, const QString& name)
{
    const FittedLines lines = PrintLinesInColumn(canvas, x, y, 0, {right}, 3, name);
    if (lines.lines.size() <= 1)
        return 0;
    // Rounded up so that the next row clears the last line: three lines at 6 points need 2 × 2.33
    // = 4.66 mm and give 5. The slack keeps a rounding error from adding a millimetre to a whole
    // number.
    return int(std::ceil(LinePitch(lines.size) * double(lines.lines.size() - 1) - kSlack));
}

// `y` is used only for a name that fits on one line; several lines are placed from `top` and
// `bottom` instead.
FittedLines PrintNameInCell(PrintCanvas& canvas, double x, double y, double right, double top, double bottom,
                            const QString& name)
{
    const double room = right - x;
    const FittedText one = FitColumnText(canvas, ColumnText::Cuttable(name), room);
    if (!one.cut) {
        PrintFittedText(canvas, x, y, one);
        return {one.text.isEmpty() ? QStringList{} : QStringList{one.text}, one.size, one.smaller, false};
    }
    const SizeKeeper keep(canvas);
    const double size = keep.Size();
    const double smallest = std::min(kColumnFloorPoints, size);
    // How many lines of this size the row holds.
    auto linesAt = [&](double s) {
        canvas.SetFontSize(s);
        return std::max(1, int(std::floor((bottom - top - canvas.TextHeight() + kSlack) / LinePitch(s))) + 1);
    };
    FittedLines fitted;
    bool set = false;
    for (double s = size; s >= smallest - kSlack && !set; s -= 0.25) {
        const int lines = linesAt(s);
        if (lines < 2)
            continue;
        // With s as both the canvas's size and the floor, just this one size is tried. The line
        // count depends on the size, so each size needs its own call.
        const FittedLines tried = FitColumnLines(canvas, name, QList<double>(lines, room), s);
        if (!tried.cut) {
            fitted = tried;
            set = true;
        }
    }
    if (!set) {
        const int lines = linesAt(smallest);
        fitted = FitColumnLines(canvas, name, QList<double>(lines, room), smallest);
    }
    // FitColumnLines compared with the size it was called at, not with the form's, so the flag is
    // set anew here.
    fitted.smaller = fitted.size < size;
    canvas.SetFontSize(fitted.size);
    const double pitch = LinePitch(fitted.size);
    const double height = canvas.TextHeight() + pitch * double(fitted.lines.size() - 1);
    // Centres the block of lines; one taller than the row starts at `top` rather than above it.
    const double first = top + std::max(0.0, (bottom - top - height) / 2);
    for (qsizetype i = 0; i < fitted.lines.size(); ++i)
        canvas.PrintAt(x, first + pitch * double(i), fitted.lines.at(i));
    return fitted;
}

// A smaller single line is preferred to several lines, so the text is set over more lines only
// when one line at the floor would still be cut.
FittedLines PrintLinesInColumn(PrintCanvas& canvas, double x, double y, double pitch, const QList<double>& rights,
                               int maxLines, const QString& text)
{
    const double room = (rights.isEmpty() ? x : rights.front()) - x;
    const FittedText one = FitColumnText(canvas, ColumnText::Cuttable(text), room);
    if (!one.cut || maxLines <= 1 || rights.isEmpty()) {
        PrintFittedText(canvas, x, y, one);
        return {one.text.isEmpty() ? QStringList{} : QStringList{one.text}, one.size, one.smaller, one.cut};
    }
    QList<double> rooms;
    // The last right edge repeats: x 20 with rights 80 and 100 and three lines gives rooms of 60,
    // 80 and 80.
    for (int i = 0; i < maxLines; ++i)
        rooms << rights.at(std::min<qsizetype>(i, rights.size() - 1)) - x;
    const FittedLines fitted = FitColumnLines(canvas, text, rooms);
    const double step = pitch > 0 ? pitch : LinePitch(fitted.size);
    for (qsizetype i = 0; i < fitted.lines.size(); ++i)
        PrintFittedText(canvas, x, y + step * double(i),
                        FittedText{fitted.lines.at(i), fitted.size, 0, fitted.smaller, false});
    return fitted;
}

// Goes from the current size to a smaller one and then to a cut. The result can still be wider
// than `room`, when the text may not be cut or when the lead, the mark and the tail alone are too
// wide, so callers that care compare `width`.
FittedText FitColumnText(PrintCanvas& canvas, const ColumnText& text, double room, double floor)
{
    const SizeKeeper keep(canvas);
    const double size = keep.Size();
    const ColumnText parts{OneLine(text.lead), OneLine(text.body), OneLine(text.tail), text.mayCut};
    FittedText fitted;
    fitted.text = parts.Joined();
    fitted.size = size;
    if (fitted.text.isEmpty())
        return fitted;
    fitted.width = WidthAt(canvas, size, fitted.text);
    if (fitted.width <= room + kSlack)
        return fitted;

    // Smaller, down to the floor (never larger than the form's own size).
    const double smallest = std::min(floor, size);
    if (smallest < size && room > 0) {
        // Width grows about in line with size, so one division lands near the answer: 9 points, 40
        // mm wide, in a room of 35 mm give 7.875, rounded down to 7.85. The loop below steps
        // further down where the real metrics are a little wider than that.
        double s = std::floor(size * room / fitted.width / kStep) * kStep;
        s = std::max(smallest, std::min(s, size - kStep));
        double w = WidthAt(canvas, s, fitted.text);
        while (w > room + kSlack && s - kStep >= smallest - kSlack) {
            s -= kStep;
            w = WidthAt(canvas, s, fitted.text);
        }
        fitted.size = s;
        fitted.width = w;
        fitted.smaller = true;
        if (w <= room + kSlack)
            return fitted;
    }
    fitted.size = smallest;
    fitted.smaller = smallest < size;
    fitted.width = WidthAt(canvas, smallest, fitted.text);
    if (!parts.mayCut || parts.body.isEmpty())
        return fitted;

    // Cut the body: the longest start of it that fits with "…" behind it.
    const QList<qsizetype> places = CutPlaces(parts.body);
    auto candidate = [&](qsizetype index) -> QString {
        return parts.lead + CutBody(parts.body, index < 0 ? 0 : places.at(index)) + parts.tail;
    };
    // The whole body is already known not to fit, so it is not among the candidates. `low` stays
    // at -1 if no start fits, and the body is then the mark alone.
    qsizetype low = -1;  // index of the longest start known to fit (-1: none but the empty one)
    qsizetype high = places.size();
    while (high - low > 1) {
        const qsizetype mid = (low + high) / 2;
        if (WidthAt(canvas, smallest, candidate(mid)) <= room + kSlack)
            low = mid;
        else
            high = mid;
    }
    fitted.text = candidate(low);
    fitted.width = WidthAt(canvas, smallest, fitted.text);
    fitted.cut = true;
    return fitted;
}

FittedText PrintInColumn(PrintCanvas& canvas, double x, double y, double right, const ColumnText& text)
{
    const FittedText fitted = FitColumnText(canvas, text, right - x);
    PrintFittedText(canvas, x, y, fitted);
    return fitted;
}

FittedText PrintInColumn(PrintCanvas& canvas, double x, double y, double right, const QString& text)
{
    return PrintInColumn(canvas, x, y, right, ColumnText::Cuttable(text));
}

FittedText PrintWholeInColumn(PrintCanvas& canvas, double x, double y, double right, const QString& text)
{
    return PrintInColumn(canvas, x, y, right, ColumnText::Whole(text));
}

// The start follows from the fitted width, so the right edge holds even for a text that is too
// wide at the floor; the overrun then goes to the left.
FittedText PrintRightInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& text)
{
    const FittedText fitted = FitColumnText(canvas, ColumnText::Whole(text), end - left);
    PrintFittedText(canvas, end - fitted.width, y, fitted);
    return fitted;
}

FittedText PrintAmountInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& amount)
{
    const double room = end - left;
    FittedText fitted = FitColumnText(canvas, ColumnText::Whole(amount), room);
    // Fits again from the form's size with the lower floor, so the amount shrinks no further than
    // it must. If it is too wide even then, it is still printed whole.
    if (fitted.width > room)
        fitted = FitColumnText(canvas, ColumnText::Whole(amount), room, kAmountLastFloorPoints);
    if (fitted.text.isEmpty())
        return fitted;
    // A smaller amount stands on the line's baseline.
    const double size = canvas.Font().size;
    // Both ascents are needed, so this one is read before the size changes. The size is set back
    // by hand at the end.
    const double ascent = canvas.TextAscent();
    canvas.SetFontSize(fitted.size);
    canvas.PrintAt(end - fitted.width, y + (ascent - canvas.TextAscent()), fitted.text);
    canvas.SetFontSize(size);
    return fitted;
}

}  // namespace divez
