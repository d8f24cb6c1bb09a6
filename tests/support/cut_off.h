#pragma once

// Finds texts that do not fit their box: labels, check boxes and option
// buttons whose text is wider than the widget, and grid header sections
// narrower than their caption. The Japanese fonts here are wider than the
// ones a screen was first sized for, so every caption is measured with the
// font it is drawn in.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTextDocument>

namespace divez::test {

// What is drawn of a caption: without the mnemonic marks.
inline QString ShownCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\\x01"), QStringLiteral("&"));
    return text;
}

// "objectName: text (needed > has)" for every cut-off text under `root`
// that is visible on its window.
inline QStringList CutOffTexts(QWidget* root)
{
    QStringList found;
    auto note = [&found](const QWidget* w, const QString& text, int needed, int has) {
        found << QStringLiteral("%1 \"%2\" (%3 > %4)")
                     .arg(w->objectName(), text)
                     .arg(needed)
                     .arg(has);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull() ||
                Qt::mightBeRichText(label->text()))
                continue;
            if (label->wordWrap()) {
                // A wrapped caption must fit the box's height.
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + 1)
                    note(label, label->text(), needed, label->height());
                continue;
            }
            const QString text = label->buddy() || label->text().contains(QLatin1Char('&'))
                                     ? ShownCaption(label->text())
                                     : label->text();
            int widest = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            const int has = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            if (widest > has + 1)
                note(label, text, widest, has);
            // Nor may a line lose its top or bottom.
            const int tall = label->fontMetrics().height() * int(text.count(QLatin1Char('\n')) + 1);
            if (tall > label->contentsRect().height() + 1)
                note(label, text + QStringLiteral(" (height)"), tall, label->contentsRect().height());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text().isEmpty())
                continue;
            const int needed = button->sizeHint().width();
            if (needed > button->width() + 1)
                note(button, ShownCaption(button->text()), needed, button->width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                    continue;
                const QString caption =
                    header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
                if (caption.isEmpty())
                    continue;
                const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
                if (needed > header->sectionSize(section) + 1)
                    note(header, caption, needed, header->sectionSize(section));
            }
        }
    }
    return found;
}

}  // namespace divez::test
