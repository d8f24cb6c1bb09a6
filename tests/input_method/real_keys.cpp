#include "input_method/real_keys.h"

#include "support/loop_until.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib names event types as macros that Qt names as enumerators.
#undef KeyPress
#undef KeyRelease

namespace divez::test {

QString TrailName(const QObject* object)
{
    if (!object)
        return QStringLiteral("(nothing)");
    QString name = object->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QString::fromLatin1(object->metaObject()->className());
    for (const QObject* up = object->parent(); up; up = up->parent()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            name += QLatin1String(" in ") + up->objectName();
            break;
        }
    }
    return name;
}

InputMethodTrail& InputMethodTrail::Instance()
{
    static InputMethodTrail* trail = new InputMethodTrail;
    return *trail;
}

InputMethodTrail::InputMethodTrail()
{
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        lines_ << QStringLiteral("  focus %1 -> %2").arg(TrailName(from), TrailName(to));
    });
}

void InputMethodTrail::Clear()
{
    // Installed again, it comes first among the application's filters.
    qApp->installEventFilter(this);
    lines_.clear();
    commits_.clear();
    lastPreedit_.clear();
}

void InputMethodTrail::Note(const QString& step) { lines_ << step; }

bool InputMethodTrail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        if (!im->commitString().isEmpty()) {
            commits_.append({TrailName(watched), im->commitString()});
            lines_ << QStringLiteral("  %1 commit 「%2」").arg(TrailName(watched), im->commitString());
        }
        if (!im->preeditString().isEmpty() || im->commitString().isEmpty())
            lines_ << QStringLiteral("  %1 preedit 「%2」").arg(TrailName(watched), im->preeditString());
        lastPreedit_ = im->preeditString();
    } else if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType() && event->spontaneous()) {
        // Counted where the platform hands it in (to the window), whichever
        // widget then takes it or none does.
        ++released_;
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Pause) {
        // Taken here, so no widget sees it (nor passes it on to its parent).
        if (event->type() == QEvent::KeyRelease)
            ++settled_;
        return true;
    }
    return false;
}

namespace real {
namespace {

Display* XDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool Send(const std::function<void(Display*)>& send)
{
    Display* d = XDisplay();
    if (!d) {
        ADD_FAILURE() << "no connection to the X server";
        return false;
    }
    send(d);
    XSync(d, False);
    return true;
}

void PressModifiers(Display* d, Qt::KeyboardModifiers modifiers, bool down)
{
    const std::pair<Qt::KeyboardModifier, KeySym> keys[] = {
        {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}, {Qt::ShiftModifier, XK_Shift_L}};
    for (const auto& [modifier, sym] : keys)
        if (modifiers.testFlag(modifier))
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime);
}

bool SendKey(KeySym sym, Qt::KeyboardModifiers modifiers)
{
    return Send([&](Display* d) {
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (code == 0) {
            ADD_FAILURE() << "no key gives the keysym " << XKeysymToString(sym);
            return;
        }
        Qt::KeyboardModifiers held = modifiers;
        if (XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym)
            held |= Qt::ShiftModifier;
        PressModifiers(d, held, true);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        PressModifiers(d, held, false);
    });
}

}  // namespace

bool Settle()
{
    InputMethodTrail& trail = InputMethodTrail::Instance();
    const int before = trail.SettleAnswers();
    if (!SendKey(XK_Pause, Qt::NoModifier))
        return false;
    const bool answered = TurnLoopUntil([&] { return trail.SettleAnswers() > before; }, 10000);
    // What the answer's arrival set off (a focus change, a repaint) runs too.
    QCoreApplication::processEvents();
    return answered;
}

bool Type(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            ADD_FAILURE() << "only ASCII is typed key by key";
            return false;
        }
        if (!SendKey(KeySym(c.unicode()), Qt::NoModifier))
            return false;
    }
    return Settle();
}

bool Key(const char* name, Qt::KeyboardModifiers modifiers, bool settle)
{
    const KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) {
        ADD_FAILURE() << "no key named " << name;
        return false;
    }
    return SendKey(sym, modifiers) && (!settle || Settle());
}

bool Click(QWidget* widget, QPoint at, bool twice)
{
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "nothing shown to click";
        return false;
    }
    if (!QTest::qWaitForWindowExposed(widget->window()))
        ADD_FAILURE() << TrailName(widget).toStdString() << ": its window never showed";
    // The window the user works in has the keyboard: a window the window
    // manager has not focused yet (just shown, or shown again after another
    // closed) is given it first, so the keys that follow reach it.
    if (QWidget* top = widget->window(); !top->isActiveWindow() && !(top->windowType() == Qt::Popup)) {
        top->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(top, 2000);
    }
    // Where the window manager has put the window by now (a move it made
    // reaches Qt before the answer to a key sent after it).
    if (!Settle())
        return false;
    const QPoint global = widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at);
    const QRect screen = widget->screen() ? widget->screen()->geometry() : QRect(0, 0, 1366, 768);
    if (!screen.contains(global)) {
        ADD_FAILURE() << TrailName(widget).toStdString() << " lies off the screen, at " << global.x() << ","
                      << global.y();
        return false;
    }
    InputMethodTrail& trail = InputMethodTrail::Instance();
    const QString name = TrailName(widget);  // the click may close it
    const int clicks = twice ? 2 : 1;
    const int arrivedBefore = trail.ClicksArrived();
    const bool sent = Send([&](Display* d) {
        XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
        for (int n = 0; n < clicks; ++n) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
    });
    if (!sent)
        return false;
    // The window manager lets the click through once it has seen it (the
    // keys of a Settle sent meanwhile go past it).
    if (!TurnLoopUntil([&] { return trail.ClicksArrived() >= arrivedBefore + clicks; }, 10000))
        trail.Note(QStringLiteral("(the click on %1 never reached the program)").arg(name));
    return Settle();
}

bool ClickTitleBarClose(QWidget* window)
{
    Display* d = XDisplay();
    if (!d) {
        ADD_FAILURE() << "no connection to the X server";
        return false;
    }
    // Where the window manager has framed the window, asked of the X server:
    // a window just shown is framed a moment later (on a busy machine, well
    // after it is active), and Qt hears of its frame later still, or not
    // again once it had taken the window for unframed.
    const auto frame = [&]() -> QRect {
        const Window client = Window(window->winId());
        const Atom extentsName = XInternAtom(d, "_NET_FRAME_EXTENTS", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
        if (extentsName != 0 &&
            XGetWindowProperty(d, client, extentsName, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            format == 32 && items == 4)
            for (int i = 0; i < 4; ++i)
                extents[i] = reinterpret_cast<long*>(data)[i];
        if (data)
            XFree(data);
        XWindowAttributes attributes;
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(d, client, &attributes) ||
            !XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            return {};
        return QRect(QPoint(x - int(extents[0]), y - int(extents[2])),
                     QPoint(x + attributes.width - 1 + int(extents[1]), y - 1));  // the title bar
    };
    TurnLoopUntil([&] { return frame().height() >= 8; }, 5000);
    if (!Settle())
        return false;
    const QRect titleBar = frame();
    if (titleBar.height() < 8) {
        ADD_FAILURE() << TrailName(window).toStdString() << " has no title bar";
        return false;
    }
    const QPoint close(titleBar.right() - titleBar.height() / 2 - 2, titleBar.top() + titleBar.height() / 2);
    return Send([&](Display* dpy) {
        XTestFakeMotionEvent(dpy, -1, close.x(), close.y(), CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    });
}

bool ClickCell(QAbstractItemView* grid, const QModelIndex& cell, bool twice)
{
    if (!grid || !cell.isValid()) {
        ADD_FAILURE() << "no such cell";
        return false;
    }
    grid->scrollTo(cell);
    QCoreApplication::processEvents();
    return Click(grid->viewport(), grid->visualRect(cell).center(), twice);
}

bool AwaitLateCommit(const QString& composing, int times, int ms)
{
    InputMethodTrail& trail = InputMethodTrail::Instance();
    // The program's own filters may have made full-width digits plain
    // before the trail saw them.
    const auto plain = [](QString text) {
        for (QChar& c : text)
            if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
                c = QChar(char16_t(c.unicode() - 0xFEE0));
        return text;
    };
    const auto came = [&] {
        int seen = 0;
        for (const InputMethodTrail::Commit& c : trail.Commits())
            seen += plain(c.text) == plain(composing) ? 1 : 0;
        return seen >= times;
    };
    const bool seen = TurnLoopUntil(came, ms);
    if (!seen)
        trail.Note(QStringLiteral("(「%1」 was not committed %2 times)").arg(composing).arg(times));
    return Settle() && seen;
}

QString AwaitInputMethodReady(int ms)
{
    InputMethodTrail& trail = InputMethodTrail::Instance();
    QLineEdit probe;
    probe.setObjectName(QStringLiteral("input method probe"));
    probe.resize(300, 40);
    probe.show();
    if (!QTest::qWaitForWindowExposed(&probe))
        return QStringLiteral("its window never showed");
    const QDeadlineTimer deadline(ms);
    QString seen;
    for (int tries = 1;; ++tries) {
        trail.Clear();
        // Each try waits for ibus's answer to its key, not for a while.
        if (Click(&probe) && probe.hasFocus() && Type(QStringLiteral("a")) &&
            trail.LastPreedit() == QStringLiteral("あ"))
            break;
        seen = QStringLiteral("after %1 tries the box held 「%2」, the input method showed 「%3」:\n%4")
                   .arg(tries)
                   .arg(probe.text(), trail.LastPreedit(), trail.Text());
        if (deadline.hasExpired())
            return seen;
        // What the key made goes before the next try.
        if (!trail.LastPreedit().isEmpty())
            Key("Escape");
        probe.clear();
    }
    if (!Key("Return") || probe.text() != QStringLiteral("あ"))
        return QStringLiteral("Mozc composed 「あ」 but Enter left 「%1」:\n%2").arg(probe.text(), trail.Text());
    trail.Clear();
    return {};
}

}  // namespace real

}  // namespace divez::test
