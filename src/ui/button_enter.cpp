#include "ui/button_enter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace divez {
namespace {

constexpr const char* kName = "divezButtonEnter";

class ButtonEnterWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!button || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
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
