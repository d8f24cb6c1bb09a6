#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace divez::test {

// Turns the event loop until `done` holds or `ms` milliseconds have passed;
// gives whether it holds.
inline bool TurnLoopUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace divez::test
