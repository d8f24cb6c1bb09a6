#pragma once

// Names, file names and captions that can be longer than the room a screen
// gives them. They are cut with an ellipsis where they are drawn and shown
// whole in a tooltip, so a long text never widens a window, never sets its
// minimum size and never pushes a one-line list's names out of sight.

#include <QLabel>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QHelpEvent;
class QListWidget;

namespace divez {

// A one-line caption that gives way to its layout: it asks for the room of
// its whole text but needs only a few characters, and draws what does not fit
// as an ellipsis. While its text is cut, its tooltip is the whole text
// (otherwise the label's own tooltip, if it has one).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // True while the text is wider than the label shows.
    bool IsCut() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// `line` as drawn in `width` with `font`: whole where it fits, else cut
// short with "…" before its last `tail` characters, which stay whole (a
// count after a name: 「株式会社ロン…120名様」, never 「…12…」). Where even
// the tail does not fit beside the mark, the line is cut at its end.
QString ElidedBeforeTail(const QString& line, qsizetype tail, const QFont& font, qreal width);

// The tooltip of a widget whose text is drawn cut: the whole text, and the
// widget's own tooltip on the next line when that says more.
void ShowWholeTextTip(QWidget* widget, const QHelpEvent* event, const QString& whole);

// Item drawing for lists and grids of names: an item never asks for more
// width than the view shows, so no sideways scroll bar appears for a long
// name; the style cuts it with an ellipsis, and the tooltip over a cut item
// is its whole text.
class ElidedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// A list of names as wide as it stands: no sideways scroll bar, long names
// cut with an ellipsis at their end and shown whole in a tooltip.
void ElideLongNames(QListWidget* list);

// The same for a list one line high, which stays one line of names: a
// sideways scroll bar would take that line.
void KeepNamesOnOneLine(QListWidget* list);

}  // namespace divez
