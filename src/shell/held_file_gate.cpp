#include "shell/held_file_gate.h"

#include "data/database.h"
#include "shifts/day_shift_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QWidget>

#include <sqlite3.h>

namespace divez {
namespace {

// Shorter waits pass unseen: a time card's stamp holds the file for a few
// milliseconds.
constexpr int kBoxAfterMs = 300;
constexpr int kLookEveryMs = 100;

}  // namespace

HeldFileGate::HeldFileGate(QWidget* window) : QObject(window), window_(window)
{
    look_.setInterval(kLookEveryMs);
    connect(&look_, &QTimer::timeout, this, &HeldFileGate::LookAgain);
}

bool HeldFileGate::WaitBeforeOpening(const QSqlDatabase& db)
{
    if (refusing_ || !WorkplaceFileHeld(db))
        return true;
    const int budgetMs = BusyBudgetMs();
    QElapsedTimer waited;
    waited.start();
    // Over the screen that asked, when a screen asked: a box under it would
    // take no click.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
    QProgressDialog box(over);
    box.setWindowTitle(QStringLiteral("Information"));
    box.setLabelText(QStringLiteral("他のプログラムがこのファイルを使用中です。使用が終わるのを待っています…"));
    box.setCancelButtonText(QStringLiteral("中止"));
    box.setRange(0, 0);
    box.setMinimumDuration(0);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setWindowModality(Qt::WindowModal);
    box.hide();
    bool free = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kLookEveryMs / 2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!WorkplaceFileHeld(db)) {
            free = true;
            loop.quit();
        } else if (waited.elapsed() >= budgetMs) {
            loop.quit();
        } else if (waited.elapsed() >= kBoxAfterMs && !box.isVisible()) {
            // From now on the user may stop the wait: the box takes the input.
            box.show();
            loop.quit();
        }
    });
    QObject::connect(&box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    poll.start();
    // Until the box shows, clicks wait their turn: nothing else opens
    // meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!free && box.isVisible() && !box.wasCanceled() && waited.elapsed() < budgetMs)
        loop.exec();
    poll.stop();
    const bool stopped = box.wasCanceled();
    box.hide();
    if (stopped && !free)
        return false;
    if (!free)
        StartRefusing(db);
    return true;
}

void HeldFileGate::StartRefusing(const QSqlDatabase& db)
{
    sqlite3* handle = NativeHandle(db);
    if (!handle)
        return;
    connection_ = db.connectionName();
    refusing_ = true;
    sqlite3_busy_timeout(handle, 0);
    look_.start();
}

void HeldFileGate::LookAgain()
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    sqlite3* handle = db.isValid() && db.isOpen() ? NativeHandle(db) : nullptr;
    if (handle && WorkplaceFileHeld(db))
        return;
    look_.stop();
    refusing_ = false;
    // A connection opened anew meanwhile came with its own wait.
    if (handle)
        sqlite3_busy_timeout(handle, BusyBudgetMs());
}

}  // namespace divez
