#include "ui/cached_cell_delegate.h"

#include "ui/cell_text_layout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace divez {
namespace {

// A month of a large workplace has a few thousand distinct lines: the lines
// kept for every cell are let go now and then rather than grow without end.
constexpr qsizetype kMostKeptLines = 20000;

// Whether a palette gives every role the same brush in an active window as
// in an inactive one: then a window's activation changes nothing drawn.
bool SameWhenActive(const QPalette& palette)
{
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        if (r != QPalette::NoRole && palette.brush(QPalette::Active, r) != palette.brush(QPalette::Inactive, r))
            return false;
    }
    return true;
}

// The states two looks differ in that change the drawing: the window's
// activation only picks the palette's colours, so where those are the same
// a window that opens inactive and is then activated (as a real window is,
// a moment after its first paint) keeps its cells' pictures.
bool SameState(const QStyleOptionViewItem& a, const QStyleOptionViewItem& b)
{
    const QStyle::State differ = a.state ^ b.state;
    if (differ == QStyle::State_None)
        return true;
    return differ == QStyle::State_Active && SameWhenActive(a.palette);
}

// Everything in a view item's options that shapes its drawing, compared
// field by field (the palette by value: the delegate sets its text colour
// into a fresh copy every time).
bool SameLook(const QStyleOptionViewItem& a, const QStyleOptionViewItem& b)
{
    return a.rect.size() == b.rect.size() && a.text == b.text && SameState(a, b) &&
           a.features == b.features && a.font == b.font && a.palette == b.palette &&
           a.backgroundBrush == b.backgroundBrush && a.displayAlignment == b.displayAlignment &&
           a.decorationAlignment == b.decorationAlignment && a.decorationPosition == b.decorationPosition &&
           a.decorationSize == b.decorationSize && a.textElideMode == b.textElideMode &&
           a.checkState == b.checkState && a.viewItemPosition == b.viewItemPosition &&
           a.direction == b.direction && a.showDecorationSelected == b.showDecorationSelected &&
           a.widget == b.widget && a.locale == b.locale;
}

// What the view has painted under its cells: the viewport's own background.
QBrush Underneath(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view)
        return {};
    const QWidget* port = view->viewport();
    if (!port->autoFillBackground())
        return {};
    return port->palette().brush(port->backgroundRole());
}

// The part of the cell the view shows, in the cell's own rows: all of it
// when the view is not known.
std::pair<int, int> ShownRows(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view)
        return {0, option.rect.height()};
    const QRect shown = option.rect & view->viewport()->rect();
    if (shown.isEmpty())
        return {0, 0};
    return {shown.top() - option.rect.top(), shown.bottom() + 1 - option.rect.top()};
}

const QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// One line as the style draws it cut short with "…" to the room it has,
// laid out on its own with the separator that ends it.
std::shared_ptr<QTextLayout> ElidedLine(const QString& text, const QStyleOptionViewItem& option, qreal width)
{
    QString bare = text;
    const bool separated = bare.endsWith(QChar::LineSeparator);
    if (separated)
        bare.chop(1);
    QString elided = QFontMetrics(option.font).elidedText(bare, option.textElideMode, int(width));
    if (separated)
        elided += QChar::LineSeparator;
    QTextOption layoutOption = CellLineOption(option);
    layoutOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    auto layout = std::make_shared<QTextLayout>(elided, option.font);
    layout->setTextOption(layoutOption);
    // Kept with its glyphs, as the measured lines are (MeasureTo).
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// The height of one line as the style lays out the whole text: a line of its
// own, with the separator that ends it, elided when wider than the room.
qreal LineHeight(const QString& text, const QStyleOptionViewItem& option, qreal width)
{
    QTextLayout layout(text, option.font);
    layout.setTextOption(CellLineOption(option));
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return 0;
    }
    first.setLineWidth(width);
    layout.endLayout();
    if (first.naturalTextWidth() <= width || option.textElideMode == Qt::ElideNone)
        return first.height();
    const auto elided = ElidedLine(text, option, width);
    return elided->lineCount() > 0 ? elided->lineAt(0).height() : 0;
}

// Whether the cell's text can be drawn a band at a time: lines stacked from
// the top, each its own (no wrapping), nothing beside them and no focus
// frame around them (a frame is drawn around the whole text).
bool DrawsInBands(const QStyleOptionViewItem& look)
{
    return !(look.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                              QStyleOptionViewItem::HasDecoration)) &&
           (look.displayAlignment & Qt::AlignTop) && look.direction == Qt::LeftToRight &&
           !(look.state & QStyle::State_HasFocus);
}

// The text's lines, each with the separator that ends it but the last, as
// views into the text (which the kept look holds): a busy cell holds a few
// hundred, and a string of its own for each would be made afresh for every
// new month's cell.
QList<QStringView> LinesOf(const QString& text)
{
    QList<QStringView> lines;
    lines.reserve(text.count(QChar::LineSeparator) + 1);
    const QStringView whole(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = whole.indexOf(QChar::LineSeparator, from);
        if (at < 0) {
            lines << whole.mid(from);
            return lines;
        }
        lines << whole.mid(from, at + 1 - from);
        from = at + 1;
    }
}

}  // namespace

void CachedCellDelegate::MeasureTo(Kept& kept, qreal below) const
{
    if (kept.tops.isEmpty())
        kept.tops << 0;
    const qreal width = CellTextWidth(kept.option);
    QTextOption layoutOption = CellLineOption(kept.option);
    layoutOption.setAlignment(QStyle::visualAlignment(kept.option.direction, kept.option.displayAlignment));
    const bool elides = kept.option.textElideMode != Qt::ElideNone;
    // A few dozen lines laid out together, each ending in its separator as
    // in the whole text, so each comes out as high as it is there. A line
    // too wide is drawn cut short with "…"; it is taken as high as it is
    // whole until a band below it needs its exact place (ExactTo).
    constexpr qsizetype kChunk = 24;
    // No more are laid out together than reach `below` at the font's line
    // spacing, and the few lines the drawing looks past a band: a band's
    // first drawing lays out little beyond what shows. Lines set taller
    // than the spacing only take one more round.
    constexpr qsizetype kLookedPast = 4;
    const qreal spacing = QFontMetricsF(kept.option.font).lineSpacing();
    while (kept.tops.size() <= kept.lines.size() && kept.tops.last() < below) {
        const qsizetype first = kept.tops.size() - 1;
        const qsizetype chunk =
            spacing > 0 ? qBound<qsizetype>(1, qsizetype(std::ceil((below - kept.tops.last()) / spacing)) + kLookedPast,
                                            kChunk)
                        : kChunk;
        // Lines some cell has already laid out (this cell's lines before a
        // new look, or the same lines of another day) are taken as they
        // were; a line too wide is then drawn from its cut layout, which
        // also sets its place (ExactTo), and until then it stands as high
        // as it was measured whole.
        qsizetype known = first;
        while (known < kept.lines.size() && known - first < chunk) {
            const auto found = laidLines_.constFind(LineKey(kept.lines.at(known), kept.option, width));
            if (found == laidLines_.cend())
                break;
            kept.laid << *found;
            kept.tops << kept.tops.last() + found->height;
            kept.wide << found->wide;
            ++known;
        }
        if (known > first)
            continue;
        // The lines laid out together stop before the next one laid out before.
        qsizetype end = first + 1;
        while (end < qMin(kept.lines.size(), first + chunk) &&
               !laidLines_.contains(LineKey(kept.lines.at(end), kept.option, width)))
            ++end;
        measuredLines_ += end - first;
        QString text;
        for (qsizetype i = first; i < end; ++i)
            text += kept.lines.at(i);
        auto layout = std::make_shared<QTextLayout>(text, kept.option.font);
        layout->setTextOption(layoutOption);
        // The glyphs shaped to measure the lines are kept for drawing them:
        // without, the layout lets them go at its end and every line is
        // shaped a second time when it is first drawn.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QList<LaidLine> laid;
        qreal y = 0;
        for (qsizetype i = first; i < end; ++i) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            // A line's length is known once it is laid out to its width.
            line.setLineWidth(width);
            if (line.textLength() != kept.lines.at(i).size())
                break;
            line.setPosition(QPointF(0, y));
            y += line.height();
            laid << LaidLine{layout, int(i - first), line.height(), elides && line.naturalTextWidth() > width};
        }
        layout->endLayout();
        if (laid.size() != end - first) {
            // Laid out otherwise than line by line: measured one at a time,
            // and drawn by the style.
            laid.clear();
            for (qsizetype i = first; i < end; ++i)
                laid << LaidLine{nullptr, 0, LineHeight(kept.lines.at(i).toString(), kept.option, width), false};
        } else {
            if (laidLines_.size() + laid.size() > kMostKeptLines)
                laidLines_.clear();
            for (qsizetype i = 0; i < laid.size(); ++i)
                laidLines_.insert(LineKey(kept.lines.at(first + i), kept.option, width), laid.at(i));
        }
        for (const LaidLine& l : laid) {
            kept.tops << kept.tops.last() + l.height;
            kept.wide << l.wide;
        }
        kept.laid += laid;
    }
}

QString CachedCellDelegate::LineKey(QStringView text, const QStyleOptionViewItem& look, qreal width) const
{
    if (lookKeyFont_ != look.font || lookKeyWidth_ != width || lookKeyMode_ != look.textElideMode ||
        lookKeyDirection_ != look.direction || lookKeyAlignment_ != look.displayAlignment || lookKey_.isEmpty()) {
        lookKeyFont_ = look.font;
        lookKeyWidth_ = width;
        lookKeyMode_ = look.textElideMode;
        lookKeyDirection_ = look.direction;
        lookKeyAlignment_ = look.displayAlignment;
        lookKey_ = QChar(0) + look.font.toString() + QChar(0) + QString::number(width, 'g', 17) + QChar(0) +
                   QString::number(int(look.textElideMode)) + QLatin1Char(',') + QString::number(int(look.direction)) +
                   QLatin1Char(',') + QString::number(int(look.displayAlignment));
    }
    QString key;
    key.reserve(text.size() + lookKey_.size());
    key.append(text);
    key.append(lookKey_);
    return key;
}

std::shared_ptr<QTextLayout> CachedCellDelegate::CutLine(QStringView text, const QStyleOptionViewItem& look,
                                                      qreal width) const
{
    const QString key = LineKey(text, look, width);
    if (const auto found = cut_.constFind(key); found != cut_.cend())
        return *found;
    if (cut_.size() >= kMostKeptLines)
        cut_.clear();
    ++cutLaidOut_;
    auto layout = ElidedLine(text.toString(), look, width);
    cut_.insert(key, layout);
    return layout;
}

void CachedCellDelegate::ExactTo(Kept& kept, qsizetype line) const
{
    const qreal width = CellTextWidth(kept.option);
    const qsizetype end = qMin(line, kept.wide.size());
    for (qsizetype i = kept.exactTo; i < end; ++i) {
        if (!kept.wide.at(i))
            continue;
        const auto elided = CutLine(kept.lines.at(i), kept.option, width);
        kept.elided.insert(i, elided);
        const qreal drawn = elided->lineCount() > 0 ? elided->lineAt(0).height() : 0;
        const qreal gap = drawn - (kept.tops.at(i + 1) - kept.tops.at(i));
        if (gap != 0)
            for (qsizetype j = i + 1; j < kept.tops.size(); ++j)
                kept.tops[j] += gap;
    }
    kept.exactTo = qMax(kept.exactTo, end);
}

void CachedCellDelegate::DrawBand(Kept& kept, const QPainter* target, int top, int bottom) const
{
    const QStyleOptionViewItem& look = kept.option;
    const QRect rect = look.rect;
    const int height = qMax(1, bottom - top);
    // The cell's picture before is drawn over when it is as large (the same
    // cell of another month): a new one would be memory touched afresh.
    const QSize size = QSize(rect.width(), height) * kept.pixelRatio;
    QPixmap picture;
    if (kept.picture.size() == size)
        picture.swap(kept.picture);
    else
        picture = QPixmap(size);
    picture.setDevicePixelRatio(kept.pixelRatio);
    picture.fill(kept.underneath.color());
    QPainter p(&picture);
    p.setRenderHints(target->renderHints());
    p.translate(-rect.left(), -(rect.top() + top));
    p.setClipRect(QRect(rect.left(), rect.top() + top, rect.width(), height));
    const QStyle* style = StyleOf(look);
    if (!DrawsInBands(look)) {
        // Text set some other way (wrapped, centred, beside an icon, framed
        // for the focus) is drawn whole.
        style->drawControl(QStyle::CE_ItemViewItem, &look, &p, look.widget);
        drawnLines_ += look.text.count(QChar::LineSeparator) + 1;
        styledLines_ += look.text.count(QChar::LineSeparator) + 1;
        p.end();
        kept.picture = picture;
        kept.pictureTop = top;
        kept.pictureBottom = top + height;
        return;
    }
    // The cell's panel (its back colour) over the whole cell, as the
    // standard drawing lays it, then the text of the lines in the band.
    QStyleOptionViewItem panel = look;
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &panel, &p, look.widget);

    // The line drawn first starts above the band (a glyph may reach a little
    // over its line's top) and is set where the lines above it end, so their
    // heights must be exact. Below the band a few more lines are handed over
    // than needed: the last one handed over ends the text, as no line of the
    // real text that shows does.
    MeasureTo(kept, bottom + 1);
    qsizetype first = 0;
    for (;;) {
        const auto firstBelow = std::upper_bound(kept.tops.cbegin(), kept.tops.cend(), qreal(top));
        first = qMax<qsizetype>(0, (firstBelow - kept.tops.cbegin()) - 2);
        if (kept.exactTo >= first)
            break;
        ExactTo(kept, first);
        MeasureTo(kept, bottom + 1);
    }
    const qsizetype shownEnd = std::lower_bound(kept.tops.cbegin(), kept.tops.cend(), qreal(bottom)) - kept.tops.cbegin();
    const qsizetype end = qMin(kept.lines.size(), shownEnd + 3);
    // Measured far enough to tell whether the last line handed over has a
    // whole line after it, and no further.
    while (kept.tops.size() < qMin(kept.lines.size(), end + 1) + 1 && kept.tops.size() <= kept.lines.size())
        MeasureTo(kept, kept.tops.last() + 1);
    ExactTo(kept, end);
    // Where the style sets a text: the cell's top, less a margin each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, look.widget) + 1;
    // Lines are drawn straight from their measured layout, in the colour the
    // style gives a cell's text, where the style would draw them as they are:
    // not cut short, and with the line after them whole inside the cell (at
    // the cell's foot the style cuts the last line that shows). The others
    // are handed to the style as the text of a cell that starts where they
    // start.
    QPalette::ColorGroup group = (look.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(look.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPen pen(look.palette.color(group, QPalette::Text));
    const auto styleDraws = [&](qsizetype from, qsizetype to) {
        QStyleOptionViewItem lines = look;
        lines.backgroundBrush = Qt::NoBrush;
        lines.text.clear();
        for (qsizetype i = from; i < to; ++i)
            lines.text += kept.lines.at(i);
        styledLines_ += to - from;
        if (lines.text.endsWith(QChar::LineSeparator))
            lines.text.chop(1);
        // The style sets the text at its cell's top in whole pixels; the
        // rest of the first line's place goes into the painter.
        const qreal at = kept.tops.at(from);
        const int whole = int(std::floor(at));
        lines.rect = QRect(rect.left(), rect.top() + whole, rect.width(), rect.height() - whole);
        p.save();
        p.translate(0, at - whole);
        style->drawControl(QStyle::CE_ItemViewItem, &lines, &p, look.widget);
        p.restore();
    };
    qsizetype i = first;
    for (; i < end; ++i) {
        const bool whole = i + 2 < kept.tops.size() && kept.tops.at(i + 2) <= rect.height() - 2;
        const LaidLine& laid = kept.laid.at(i);
        if (!whole)
            break;
        if (kept.wide.at(i)) {
            const std::shared_ptr<QTextLayout> elided = kept.elided.value(i);
            if (!elided || elided->lineCount() == 0) {
                styleDraws(i, i + 1);
                continue;
            }
            p.setPen(pen);
            elided->lineAt(0).draw(&p, QPointF(rect.left() + margin, rect.top() + kept.tops.at(i)));
            continue;
        }
        if (!laid.layout) {
            styleDraws(i, i + 1);
            continue;
        }
        const QTextLine line = laid.layout->lineAt(laid.line);
        p.setPen(pen);
        line.draw(&p, QPointF(rect.left() + margin, rect.top() + kept.tops.at(i) - line.y()));
    }
    if (i < end)
        styleDraws(i, end);
    drawnLines_ += end - first;
    p.end();
    kept.picture = picture;
    kept.pictureTop = top;
    kept.pictureBottom = top + height;
}

void CachedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const QBrush underneath = Underneath(look);
    // Kept pictures only stand in for plain, opaque cells with text drawn
    // unscaled on screen; anything else (an empty cell, icons, a selected or
    // hovered cell, whose shaded panel depends on where it lands, a
    // see-through view, printing, a scaled painter) is drawn directly.
    const int device = painter->device() ? painter->device()->devType() : 0;
    const bool keepable = !look.rect.isEmpty() && !look.text.isEmpty() && look.icon.isNull() &&
                          !(look.state & (QStyle::State_Selected | QStyle::State_MouseOver)) &&
                          underneath.style() == Qt::SolidPattern && underneath.isOpaque() &&
                          painter->transform().type() <= QTransform::TxTranslate &&
                          (device == QInternal::Widget || device == QInternal::Pixmap ||
                           device == QInternal::Image);
    if (!keepable) {
        if (!look.text.isEmpty()) {
            ++drawn_;
            drawnLines_ += look.text.count(QChar::LineSeparator) + 1;
        }
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Text that cannot be drawn a band at a time is kept whole.
    const auto [shownTop, shownBottom] =
        DrawsInBands(look) ? ShownRows(look) : std::pair<int, int>{0, look.rect.height()};
    if (shownTop >= shownBottom)
        return;
    const qreal ratio = painter->device()->devicePixelRatio();
    const quint64 key = (quint64(quint32(index.row())) << 32) | quint32(index.column());
    Kept& kept = kept_[key];
    const bool sameText = !kept.picture.isNull() && kept.pixelRatio == ratio && kept.underneath == underneath &&
                          SameLook(kept.option, look);
    // A kept cell may have moved (the grid scrolled): it is drawn where it
    // is, in the state it is now in.
    kept.option.rect = look.rect;
    kept.option.state = look.state;
    if (!sameText) {
        ++drawn_;
        kept.option = look;
        kept.underneath = underneath;
        kept.pixelRatio = ratio;
        kept.lines = LinesOf(kept.option.text);
        kept.tops.clear();
        kept.wide.clear();
        kept.exactTo = 0;
        kept.laid.clear();
        kept.elided.clear();
        DrawBand(kept, painter, shownTop, shownBottom);
    } else if (shownTop < kept.pictureTop || shownBottom > kept.pictureBottom) {
        // Scrolled to a band not kept: a window's height more each way, so
        // the next steps of the scroll find their lines drawn.
        ++drawn_;
        const int more = shownBottom - shownTop;
        DrawBand(kept, painter, qMax(0, shownTop - more), qMin(look.rect.height(), shownBottom + more));
    }
    painter->drawPixmap(QPoint(look.rect.left(), look.rect.top() + kept.pictureTop), kept.picture);
}

}  // namespace divez
