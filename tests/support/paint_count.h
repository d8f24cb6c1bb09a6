#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

namespace divez::test {

// Counts the paints a widget receives while it lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintCount() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// A small window of its own that takes the activation from every other
// while it lives; null when the window system did not activate it.
inline std::unique_ptr<QWidget> AnotherActiveWindow()
{
    auto other = std::make_unique<QWidget>();
    other->resize(200, 100);
    other->show();
    other->activateWindow();
    if (!QTest::qWaitForWindowActive(other.get()))
        return nullptr;
    return other;
}

}  // namespace divez::test
