#include "shell/elided_button.h"

#include "ui/elided_text.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace divez {
namespace {

// Characters a cut caption keeps at its narrowest, the ellipsis included.
constexpr int kFewCharacters = 3;

bool IsBlank(QChar c) { return c == QChar(0x3000) || c == QLatin1Char(' '); }

// A caption without its trailing blanks, which hold no ink and give way
// before any character does.
QString WithoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// A caption without any of its blanks ("シフト表　（ 従業員別 ）" reads
// "シフト表（従業員別）"): spacing gives way before a character is cut.
QString WithoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return IsBlank(c); });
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

QSize ElidedButton::sizeHint() const
{
    // The room of the caption without its blanks: a row of such buttons
    // shares its width out by what each one needs to read whole, and a
    // button given more shows its blanks again.
    const QSize whole = QPushButton::sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize squeezed(metrics.horizontalAdvance(WithoutBlanks(Caption())), metrics.height());
    const int width = style()->sizeFromContents(QStyle::CT_PushButton, &option, squeezed, this).width();
    return {qMin(whole.width(), width), whole.height()};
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
    // What the style lays around a caption (bevel and margins), measured on
    // a caption wide enough that no least button width of the style counts.
    QStyleOptionButton option;
    initStyleOption(&option);
    constexpr int kWide = 1000;
    const QSize wide(kWide, fontMetrics().height());
    const int around = style()->sizeFromContents(QStyle::CT_PushButton, &option, wide, this).width() - kWide;
    return width() - around;
}

bool ElidedButton::IsCut() const
{
    return fontMetrics().horizontalAdvance(WithoutBlanks(Caption())) > TextRoom();
}

bool ElidedButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && IsCut()) {
        ShowWholeTextTip(this, static_cast<QHelpEvent*>(event), Caption());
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
    // Trailing blanks go first, then the blanks within; only then is the
    // caption elided, its mnemonic kept, so the cut caption still
    // underlines its key.
    const QString trimmed = WithoutTrailingBlanks(text());
    const QString squeezed = WithoutBlanks(text());
    if (fontMetrics().horizontalAdvance(WithoutTrailingBlanks(Caption())) <= room)
        option.text = trimmed;
    else if (!IsCut())
        option.text = squeezed;
    else
        option.text = fontMetrics().elidedText(squeezed, Qt::ElideRight, qMax(0, room), Qt::TextShowMnemonic);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace divez
