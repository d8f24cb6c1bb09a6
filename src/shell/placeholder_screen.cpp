/*
 * Builds a small dialog in its constructor: a message naming the screen that could not be opened,
 * above a Close button.
 */
#include "shell/placeholder_screen.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace divez {

PlaceholderScreen::PlaceholderScreen(const QString& formName, const QString& caption,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption.isEmpty() ? formName : caption);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("この画面を開くことができませんでした。\n（%1）").arg(formName), this);
    text->setObjectName(QStringLiteral("PlaceholderText"));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so a click arrives as rejected; without this
    // connection it would do nothing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace divez
