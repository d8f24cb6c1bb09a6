/*
 * Keeps the window painting while a long job calls Turn repeatedly, and turns a press of the
 * cancel button into a false result.
 */
#include "ui/wait_box.h"

#include <QApplication>
#include <QProgressDialog>

namespace divez {

WaitBox::WaitBox(QWidget* over, QString text) : over_(over), text_(std::move(text)) {}

WaitBox::~WaitBox() = default;

bool WaitBox::Turn(qint64 waitedMs)
{
    // A turn at 299 ms builds nothing; one at 300 builds the box, once.
    if (!box_ && waitedMs >= kShowAfterMs) {
        box_ = std::make_unique<QProgressDialog>(over_);
        box_->setWindowTitle(QStringLiteral("Information"));
        box_->setCancelButtonText(QStringLiteral("中止"));
        box_->setRange(0, 0);
        box_->setMinimumDuration(0);
        box_->setAutoClose(false);
        box_->setAutoReset(false);
        // Only the box takes input while it stands: nothing else starts.
        box_->setWindowModality(Qt::ApplicationModal);
        box_->show();
    }
    if (!box_) {
        // Clicks and keys stay queued, so none starts another action during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    if (!box_->wasCanceled())
        box_->setLabelText(text_ + QStringLiteral("（%1 秒）").arg(waitedMs / 1000));
    QCoreApplication::processEvents();
    // Read after the events ran, so a press handled in this turn already ends it.
    return !box_->wasCanceled();
}

}  // namespace divez
