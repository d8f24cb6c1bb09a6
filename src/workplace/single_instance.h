#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace divez {

// Keeps each program to one running instance per user. The first instance
// listens on a local socket named for the program and the user, in the
// user's private runtime folder; a later start connects to it, sends the
// single word "activate" and ends, and the first instance then restores and
// raises its main window. The listener takes nothing else from a peer: any
// other byte closes the connection unheard. The socket is the system's own
// (no network library is loaded for it before the first window).
//
// Construct it in main() after the application object and before any window
// or setting is touched, so that a second start ends without changing
// anything. Lives in the GUI thread; the activation handler runs there.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& program, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Another instance of the program was running when this one started.
    bool IsSecondary() const { return secondary_; }
    // This instance listens for later starts (false for a secondary one, and
    // for an instance that could not listen and simply runs on its own).
    bool IsPrimary() const { return server_ >= 0; }

    // Asks the running instance to come to the front. False when the message
    // could not be handed over; the caller may then run on as a second
    // instance rather than vanish.
    bool ActivateFirst();

    // What the first instance does when a later start asks for it.
    void SetActivationHandler(std::function<void()> handler);

    // Restores `window` if it is minimised (keeping a maximised state) and
    // brings it to the front on each activation. A template so that this
    // library needs no widgets: Window is the program's QWidget main window.
    template <typename Window>
    void SetWindow(Window* window);

    // The full socket path for a program and the current user.
    static QString ServerName(const QString& program);

    // One text per workplace, for telling whether two names mean the one
    // workplace the running instance has open: a file's canonical path (the
    // path as given when it does not exist), or a server's password-free,
    // normalized URI (ServerUri), so "postgres://u:pw@h:5432/db" and
    // "postgresql://u@h/db" are one workplace. Empty for an empty name or a
    // server text that cannot be read.
    static QString WorkplaceKey(const QString& pathOrUri);

private:
    void AcceptPeer();
    void ListenTo(int peer);

    QString serverName_;
    int server_ = -1;  // the listening socket of a first instance
    int peer_ = -1;    // a later start's connection to the first, until the word is sent
    bool secondary_ = false;
    std::unique_ptr<QSocketNotifier> listening_;
    std::function<void()> handler_;
};

template <typename Window>
void SingleInstance::SetWindow(Window* window)
{
    QPointer<Window> target(window);
    SetActivationHandler([target] {
        if (!target)
            return;
        Qt::WindowStates state = target->windowState();
        if (state.testFlag(Qt::WindowMinimized)) {
            state.setFlag(Qt::WindowMinimized, false);
            target->setWindowState(state);
        }
        target->show();
        target->raise();
        target->activateWindow();
    });
}

}  // namespace divez
