#include "workplace/background_backup.h"

#include <QThread>

namespace divez {

BackgroundBackup::BackgroundBackup(QObject* parent) : QObject(parent) {}

BackgroundBackup::~BackgroundBackup()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void BackgroundBackup::Start(const QString& sourcePath, const QString& target, const QByteArray& expected)
{
    Wait();
    auto result = std::make_shared<FileOpResult>();
    result_ = result;
    // The thread opens and closes its own connection; QtSql connections
    // belong to the thread that made them.
    thread_ = QThread::create([result, sourcePath, target, expected] {
        *result = MakeBackupCopyOfFile(sourcePath, target, expected);
    });
    const quint64 run = ++run_;
    connect(thread_, &QThread::finished, this, [this, run] {
        if (run == run_ && thread_)
            Done();
    }, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
}

bool BackgroundBackup::IsRunning() const
{
    return thread_ && !thread_->isFinished();
}

void BackgroundBackup::Wait()
{
    if (!thread_)
        return;
    thread_->wait();
    Done();
}

void BackgroundBackup::Done()
{
    delete thread_;
    thread_ = nullptr;
    const FileOpResult result = result_ ? *result_ : FileOpResult::Ok();
    result_.reset();
    // Queued, so whoever waited finishes its own step before the message.
    QMetaObject::invokeMethod(
        this, [this, result] { emit Finished(result); }, Qt::QueuedConnection);
}

}  // namespace divez
