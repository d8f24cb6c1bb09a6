#include "data/server_work_beside.h"

#include "data/database.h"
#include "data/server_address.h"
#include "data/workplace_kind.h"

#include <QCoreApplication>
#include <QFile>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>


namespace divez {
namespace {

// The work's own connection: one for each thread beside, named after it.
QString BesideConnectionName()
{
    return QStringLiteral("divez-beside-%1").arg(quintptr(QThread::currentThread()), 0, 16);
}

// On the thread beside: the connection like `source` (made anew when the
// window's address changed), renewed when the server closed it; invalid
// with `why` when none can be had.
QSqlDatabase OwnConnection(const QString& source, const QString& address, QString* why)
{
    const QString own = BesideConnectionName();
    static thread_local QString openedFor;
    if (openedFor != address || !QSqlDatabase::contains(own)) {
        if (QSqlDatabase::contains(own))
            CloseWorkplaceFile(own);
        openedFor.clear();
        if (const DbResult opened = OpenConnectionLike(source, own); !opened) {
            *why = opened.error;
            return {};
        }
        openedFor = address;
    }
    const QSqlDatabase db = QSqlDatabase::database(own, false);
    if (const DbResult connected = EnsureConnected(db); !connected) {
        *why = connected.error;
        return {};
    }
    return db;
}

}  // namespace

ServerWorkBeside::ServerWorkBeside(bool filesToo) : filesToo_(filesToo) {}

ServerWorkBeside::~ServerWorkBeside()
{
    if (!thread_)
        return;
    QMetaObject::invokeMethod(worker_, [] { CloseWorkplaceFile(BesideConnectionName()); },
                              Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

void ServerWorkBeside::Run(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work)
{
    // Only a workplace whose identity was taken at its open: the work's own
    // connection is then made to reach that same workplace or none.
    const bool beside = OnServer(db) || (filesToo_ && db.isValid() && db.isOpen() &&
                                         !OpenedWorkplaceIdentity(db.connectionName()).isEmpty());
    if (!beside || InTransaction(db) || QThread::currentThread() == thread_) {
        work(db);
        return;
    }
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("ServerWorkBeside"));
        worker_ = new QObject;
        worker_->moveToThread(thread_);
        thread_->start();
    }
    const QString source = db.connectionName();
    // The window opened another workplace (the main program's rebase, the
    // user's open): its own connection anew, made to reach that one. A file
    // merely put at the path by another program changes nothing here: the
    // connection kept still holds the workplace opened, and a new one would
    // be refused.
    const QString address = QStringList{db.hostName(), QString::number(db.port()), db.databaseName(), db.userName(),
                                        db.connectOptions(),
                                        QString::fromLatin1(OpenedWorkplaceIdentity(db.connectionName()))}
                                .join(QLatin1Char('\n'));
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    bool ended = false;
    QMetaObject::invokeMethod(worker_, [&work, &ended, waiting, source, address] {
        // A server that did not take the connection just now is not asked
        // again by the work's statements: they fail at once with its cause.
        const ServerRefusalScope refusals;
        QString why;
        const QSqlDatabase own = OwnConnection(source, address, &why);
        if (own.isValid())
            work(own);
        // Its connection could not be renewed: the work meets it closed,
        // and tells the cause as at any statement, on this thread still (a
        // statement of the window's own connection to a server that does
        // not answer would hold up the window until the answer limit).
        else if (const QSqlDatabase closed = QSqlDatabase::database(BesideConnectionName(), false); closed.isValid())
            work(closed);
        // Never made (the server down from the first work on): the work
        // goes to the window's connection.
        else
            QMetaObject::invokeMethod(
                waiting, [&work, source] { work(QSqlDatabase::database(source, false)); },
                Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(waiting, [&ended, waiting] {
            ended = true;
            waiting->quit();
        });
    });
    ++running_;
    bool noticed = false;
    QTimer notice;
    notice.setSingleShot(true);
    if (notice_) {
        QObject::connect(&notice, &QTimer::timeout, &notice, [this, &noticed] {
            noticed = true;
            notice_(true);
        });
        notice.start(kNoticeAfterMs);
    }
    {
        const InputGateScope gate(gate_);
        while (!ended)
            loop.exec(InputGateScope::LoopFlags());
    }
    notice.stop();
    --running_;
    if (noticed && notice_)
        notice_(false);
}

DbResult OpenWorkplaceBeside(const QString& path, const QString& connectionName, bool readOnly, QObject* inputGate)
{
    if (!IsServerAddress(path) || !QCoreApplication::instance())
        return OpenWorkplaceFile(path, connectionName, readOnly);
    DbResult tried = DbResult::Fail(QString());
    QByteArray triedIdentity;
    QThread* thread = QThread::create([&tried, &triedIdentity, path, readOnly] {
        const QString own = QStringLiteral("divez-open-beside-%1").arg(quintptr(QThread::currentThread()), 0, 16);
        tried = OpenWorkplaceFile(path, own, readOnly);
        triedIdentity = OpenedWorkplaceIdentity(own);
        if (QSqlDatabase::contains(own))
            CloseWorkplaceFile(own);
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    {
        const InputGateScope gate(inputGate);
        while (!thread->isFinished())
            loop.exec(InputGateScope::LoopFlags());
    }
    thread->wait();
    delete thread;
    if (!tried)
        return tried;
    // The workplace the trial reached, and no other taken meanwhile.
    return OpenWorkplaceFile(path, connectionName, readOnly, triedIdentity);
}

}  // namespace divez
