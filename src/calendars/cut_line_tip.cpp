#include "calendars/cut_line_tip.h"

#include "calendars/reservation_cells.h"
#include "ui/cell_text_layout.h"
#include "ui/elided_text.h"

#include <QPoint>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace divez {

QString CutLineUnder(const QStyleOptionViewItem& option, const QPoint& pos)
{
    if (option.textElideMode == Qt::ElideNone || !option.rect.contains(pos) || option.text.isEmpty())
        return {};
    const qreal width = CellTextWidth(option);
    // The lines stand one under the other from the cell's top, as the style
    // lays them out: each its own, never wrapped.
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const qreal below = pos.y() - option.rect.top();
    QTextLayout layout(text, option.font);
    layout.setTextOption(CellLineOption(option));
    layout.beginLayout();
    qreal y = 0;
    QString found;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        const qreal height = line.height();
        if (below >= y && below < y + height) {
            if (line.naturalTextWidth() > width)
                found = text.mid(line.textStart(), line.textLength());
            break;
        }
        y += height;
        if (y > below)
            break;
    }
    layout.endLayout();
    while (found.endsWith(QChar::LineSeparator))
        found.chop(1);
    return found.trimmed().isEmpty() ? QString() : found;
}

QString WithPartiesKeptWhole(const QStyleOptionViewItem& option)
{
    // Most cells hold no reservation at all: those are passed over at once.
    const QString& text = option.text;
    if (option.textElideMode == Qt::ElideNone || option.rect.width() <= 0 || !text.contains(u'様'))
        return text;
    const qreal width = CellTextWidth(option);
    // The delegate gives the lines apart by line separators (a stored line
    // break before it does so); a line may keep the CR of its stored break.
    const auto breaksLine = [](QChar c) { return c == QChar::LineSeparator || c == QLatin1Char('\n'); };
    QString shown;
    qsizetype copied = 0;  // the text up to here is in `shown`
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = from;
        while (end < text.size() && !breaksLine(text.at(end)))
            ++end;
        qsizetype lineEnd = end;
        if (lineEnd > from && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        const QStringView line = QStringView(text).mid(from, lineEnd - from);
        if (const qsizetype tail = PartyTailLength(line); tail > 0) {
            const QString whole = line.toString();
            const QString cut = ElidedBeforeTail(whole, tail, option.font, width);
            if (cut != whole) {
                shown += QStringView(text).mid(copied, from - copied);
                shown += cut;
                copied = lineEnd;
            }
        }
        from = end + 1;
    }
    if (copied == 0)
        return text;
    shown += QStringView(text).mid(copied);
    return shown;
}

}  // namespace divez
