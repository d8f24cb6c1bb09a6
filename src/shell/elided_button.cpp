#include "shell/elided_button.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace divez {
namespace {

// Characters a cut caption keeps at its narrowest, the ellipsis included.
constexpr int kFewCharacters = 3;

// A caption without its trailing blanks, which hold no ink and give way
// before any character does.
QString WithoutTrailingBlanks(QString text)
{
    while (text.endsWith(QChar(0x3000)) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}  // namespace

ElidedButton::ElidedButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // The button may be given less than its caption's width (down to its
    // least size); the default policy would hold it at its whole caption.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QString ElidedButton::Caption() const
{
    QString caption = text();
    // "&&" is a drawn "&"; a single "&" marks the mnemonic and is not drawn.
    caption.replace(QStringLiteral("&&"), QString(QChar(0xE000)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    return caption;
}

QSize ElidedButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize few(metrics.horizontalAdvance(QChar(0x3042)) * kFewCharacters, metrics.height());
    const QSize least = style()->sizeFromContents(QStyle::CT_PushButton, &option, few, this);
    return {qMin(whole.width(), least.width()), whole.height()};
}

int ElidedButton::TextRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The style's margin each side of the caption inside its contents.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    return contents.width() - 2 * margin;
}

bool ElidedButton::IsCut() const
{
    return fontMetrics().horizontalAdvance(WithoutTrailingBlanks(Caption())) > TextRoom();
}

bool ElidedButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && IsCut()) {
        const QString own = toolTip();
        const QString tip = own.isEmpty() || own == Caption() ? Caption() : Caption() + QLatin1Char('\n') + own;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QPushButton::event(event);
}

void ElidedButton::paintEvent(QPaintEvent* event)
{
    const int room = TextRoom();
    if (fontMetrics().horizontalAdvance(Caption()) <= room)
        return QPushButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Trailing blanks go first; then the caption is elided with its
    // mnemonic kept, so the cut caption still underlines its key.
    option.text = IsCut() ? fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, room), Qt::TextShowMnemonic)
                          : WithoutTrailingBlanks(text());
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace divez
