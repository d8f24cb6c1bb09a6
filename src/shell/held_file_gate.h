#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

class QWidget;

namespace divez {

// Stands before every screen the main window opens on a workplace file:
// while another program holds the file (a long write of another divez, a
// time card's backup), a screen's reads would each wait the whole busy wait
// on the window's thread, one after the other, the window frozen and
// saying nothing. The gate waits for the file once, the window painting,
// with a box that says so and can be stopped once the wait is noticeable.
// Should the file still be held when the busy wait has passed, the screen
// opens all the same and the window's connection meanwhile refuses at once
// instead of waiting, so each read says it could not read; as soon as the
// file is free again the usual wait comes back. On a server it does nothing.
class HeldFileGate : public QObject {
public:
    explicit HeldFileGate(QWidget* window);

    // True when the screen may open: the file free, or the wait passed. False
    // when the user stopped the wait: nothing is opened.
    bool WaitBeforeOpening(const QSqlDatabase& db);

    // Whether reads on the window's connection currently refuse at once.
    bool Refusing() const { return refusing_; }

private:
    void StartRefusing(const QSqlDatabase& db);
    void LookAgain();

    QWidget* window_;
    QString connection_;  // by name: the window may close or renew it meanwhile
    QTimer look_;
    bool refusing_ = false;
};

}  // namespace divez
