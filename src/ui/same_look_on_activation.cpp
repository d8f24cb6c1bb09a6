#include "ui/same_look_on_activation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QVariant>

namespace divez {

namespace {

constexpr char kWatched[] = "divezSameLookOnActivation";

class SameLookWhenActivated final : public QObject {
public:
    explicit SameLookWhenActivated(QObject* parent) : QObject(parent) {}

    void Watch(QAbstractItemView* view)
    {
        view->viewport()->setProperty(kWatched, true);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
            return false;
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        // A viewport holding widgets of its own (an editor open in a cell)
        // passes the change on to them as ever.
        if (!view || !viewport->children().isEmpty())
            return false;
        return view->palette().isEqual(QPalette::Active, QPalette::Inactive) &&
               viewport->palette().isEqual(QPalette::Active, QPalette::Inactive) && !SheetTellsActive(view);
    }

private:
    // A style sheet can give an active window a look of its own (":active")
    // without a palette of its own: such a grid repaints as before.
    static bool SheetTellsActive(const QWidget* widget)
    {
        const auto tells = [](const QString& sheet) { return sheet.contains(u"active", Qt::CaseInsensitive); };
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (tells(w->styleSheet()))
                return true;
        }
        return tells(qApp->styleSheet());
    }
};

}  // namespace

void KeepGridsOnActivation(QWidget* screen)
{
    if (!screen)
        return;
    SameLookWhenActivated* filter = nullptr;
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>()) {
        if (view->viewport()->property(kWatched).toBool())
            continue;
        if (!filter)
            filter = new SameLookWhenActivated(screen);
        filter->Watch(view);
    }
}

}  // namespace divez
