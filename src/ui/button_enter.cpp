#include "ui/button_enter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVariant>

namespace divez {
namespace {

constexpr const char* kName = "divezButtonEnter";

// A box that shows its text and takes no typing: a line edit, spin or date
// box, or text box set read-only.
bool IsReadOnlyBox(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant readOnly = widget->property("readOnly");
    return readOnly.isValid() && readOnly.toBool();
}

class ButtonEnterWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The key reaches a dialog only when the focused control left it
        // unused (a line edit passes Enter on to its dialog's default
        // button): from a read-only box it goes no further.
        if (qobject_cast<QDialog*>(watched) && IsReadOnlyBox(QApplication::focusWidget()))
            return true;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        // Made with Enter switched off, so that a dialog never presses it
        // from another control; focused, it is the user's choice.
        if (button->autoDefault() || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

}  // namespace

void PressFocusedButtonsOnEnter(QCoreApplication* app)
{
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new ButtonEnterWatcher(app);
    watcher->setObjectName(QString::fromLatin1(kName));
    app->installEventFilter(watcher);
}

}  // namespace divez
