#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace divez {

// The box of a wait that the window's thread runs in turns of its own (a
// transfer's progress calls): the window keeps painting meanwhile; once the
// wait has gone on kShowAfterMs a box says what it waits for and for how
// long, with 中止, and from then on it alone takes the user's input.
class WaitBox {
public:
    WaitBox(QWidget* over, QString text);
    ~WaitBox();
    WaitBox(const WaitBox&) = delete;
    WaitBox& operator=(const WaitBox&) = delete;

    // One turn of the wait, `waitedMs` into it: false once 中止 was pressed.
    bool Turn(qint64 waitedMs);

    static constexpr int kShowAfterMs = 300;

private:
    QPointer<QWidget> over_;
    QString text_;
    std::unique_ptr<QProgressDialog> box_;
};

}  // namespace divez
