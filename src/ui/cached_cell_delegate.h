#pragma once

// Draws the cells of a grid whose cells hold long texts (a month of shifts,
// hundreds of lines a day) from a picture of each cell kept between paints.
// Laying out such a text is most of what a paint costs, and a repaint comes
// with every scroll, hover or focus change while the texts stay the same.
//
// A cell taller than the grid's window is only partly seen, so only the
// band of it that shows is drawn. Its lines are laid out once per text, a
// few dozen at a time and only as far down as was ever shown, and drawn
// from those layouts where the panel, the colours and the places are the
// style's own; what the style would set otherwise (the lines at a cell's
// foot) it draws itself, as the text of a cell that starts where they
// start. So scrolling lays out only the lines that come into view. A line
// is laid out once for every cell that holds it (one person's shift on many
// days of a month, and again in the next month), and a line too wide for
// its cell, cut short with "…", is cut once for all of them.
// The picture looks exactly as the standard delegate draws the cell (the
// tests compare them pixel for pixel); it is drawn afresh whenever anything
// that shapes the cell (text, font, colours, size, state) differs from when
// it was kept, or the band shown leaves the one kept; a window's activation
// alone, where the palette is the same either way, changes nothing. UI
// thread only.

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QStringView>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

namespace divez {

class CachedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Drops every kept picture and measure (the memory, not the look: the
    // next paint draws them again).
    void Forget()
    {
        kept_.clear();
        cut_.clear();
        laidLines_.clear();
    }
    int KeptCount() const { return int(kept_.size()); }
    // How many cells with text were drawn through the standard delegate so
    // far (each one's shown lines laid out again).
    int DrawnCount() const { return drawn_; }
    // How many lines were handed to the style to draw so far: a cell far
    // taller than the window costs the lines that show, not all of them.
    qint64 DrawnLines() const { return drawnLines_; }
    // How many of those the style laid out afresh (the lines at a cell's
    // foot, a cell's single line, text drawn whole) rather than drawn from
    // the lines measured and kept.
    qint64 StyledLines() const { return styledLines_; }
    // How many lines too wide for their cell were cut short and laid out so
    // far: a line the same in several cells (one person's shift on many
    // days) is cut once for all of them.
    qint64 CutLinesLaidOut() const { return cutLaidOut_; }
    // How many lines were laid out whole to be measured so far: a line
    // some cell already showed (the same text in the same look) is not
    // measured again.
    qint64 MeasuredLines() const { return measuredLines_; }

private:
    // One line of a cell as laid out: the layout it is a line of (a few
    // dozen lines laid out together), which line of it, how high it is, and
    // whether it is too wide for its cell (drawn cut short).
    struct LaidLine {
        std::shared_ptr<QTextLayout> layout;
        int line = 0;
        qreal height = 0;
        bool wide = false;
    };
    struct Kept {
        QStyleOptionViewItem option;  // as initStyleOption made it, at its own place
        QBrush underneath;
        qreal pixelRatio = 0;
        // The text's lines, each with its separator but the last (views
        // into option.text, which holds them), and where each measured line
        // starts below the text's top; one more entry than lines measured
        // (the last measured line's end).
        QList<QStringView> lines;
        QList<qreal> tops;
        // Which measured lines are too wide for the cell (drawn cut short),
        // and up to which line the tops count them as drawn.
        QList<bool> wide;
        qsizetype exactTo = 0;
        // Each measured line as laid out (in this cell or another that holds
        // it), drawn from as it is; none where the lines had to be measured
        // one at a time.
        QList<LaidLine> laid;
        // Lines too wide, as drawn cut short, by line.
        QHash<qsizetype, std::shared_ptr<QTextLayout>> elided;
        // The picture of the cell's rows [pictureTop, pictureBottom), in
        // pixels from the cell's top.
        QPixmap picture;
        int pictureTop = 0;
        int pictureBottom = 0;
    };

    // Measures lines until one starts at or below `below` (from the text's
    // top) or every line is measured.
    void MeasureTo(Kept& kept, qreal below) const;
    // Makes the tops of the lines up to `line` exact where lines too wide
    // were taken as high as they are whole.
    void ExactTo(Kept& kept, qsizetype line) const;
    // What tells one line of a cell from another in the kept lines: the
    // text, and everything that shapes its cut (the font, the room, the
    // elision, the direction and the alignment).
    QString LineKey(QStringView text, const QStyleOptionViewItem& look, qreal width) const;
    // The line `text` of a cell looking like `look` as drawn cut short to
    // `width`, laid out once for every cell that holds it.
    std::shared_ptr<QTextLayout> CutLine(QStringView text, const QStyleOptionViewItem& look, qreal width) const;
    // Draws the band [top, bottom) of the cell into a new kept picture.
    void DrawBand(Kept& kept, const QPainter* target, int top, int bottom) const;

    mutable QHash<quint64, Kept> kept_;
    // Lines cut short, by LineKey, as drawn.
    mutable QHash<QString, std::shared_ptr<QTextLayout>> cut_;
    // Every line laid out so far, by LineKey: a month's cells hold the same
    // lines on many days (the same people at their usual times), and the
    // month before or after holds them again, so a line is shaped once for
    // all of them. A changed text, font or width is another key.
    mutable QHash<QString, LaidLine> laidLines_;
    // The last look's part of LineKey, made once for all its lines.
    mutable QFont lookKeyFont_;
    mutable qreal lookKeyWidth_ = -1;
    mutable Qt::TextElideMode lookKeyMode_ = Qt::ElideNone;
    mutable Qt::LayoutDirection lookKeyDirection_ = Qt::LeftToRight;
    mutable Qt::Alignment lookKeyAlignment_;
    mutable QString lookKey_;
    mutable qint64 cutLaidOut_ = 0;
    mutable qint64 measuredLines_ = 0;
    mutable int drawn_ = 0;
    mutable qint64 drawnLines_ = 0;
    mutable qint64 styledLines_ = 0;
};

}  // namespace divez
