#include "data/program_log.h"

#include "data/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <ctime>

namespace divez {
namespace {

// The log is trimmed to its newer half once it grows past this, so a program
// that fails in a loop cannot fill the disk with it.
constexpr qint64 kLogLimitBytes = 1024 * 1024;

QMutex& LogMutex()
{
    static QMutex mutex;
    return mutex;
}

void TrimIfLarge(const QString& path)
{
    QFile file(path);
    if (file.size() <= kLogLimitBytes || !file.open(QIODevice::ReadOnly))
        return;
    file.seek(file.size() - kLogLimitBytes / 2);
    QByteArray tail = file.readAll();
    file.close();
    const qsizetype firstLine = tail.indexOf('\n');
    if (firstLine >= 0)
        tail.remove(0, firstLine + 1);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(tail);
}

QtMessageHandler g_qtHandler = nullptr;

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message raised while a line is being written (the log's own file)
    // goes nowhere rather than round again.
    static thread_local bool writing = false;
    if (type == QtFatalMsg) {
        if (!writing) {
            writing = true;
            LogFailure(QStringLiteral("Qt"), message);
            writing = false;
        }
        if (g_qtHandler)
            g_qtHandler(type, context, message);
        return;
    }
    if (writing)
        return;
    writing = true;
    LogFailure(QStringLiteral("Qt"), message);
    writing = false;
}

}  // namespace

void SendQtMessagesToLog()
{
    const QtMessageHandler previous = qInstallMessageHandler(&LogQtMessage);
    if (previous != &LogQtMessage)
        g_qtHandler = previous;
}

QString ProgramLogPath()
{
    return UserFile(QStringLiteral("divez.log"));
}

void LogFailure(const QString& action, const QString& detail)
{
    const QMutexLocker lock(&LogMutex());
    const QString path = ProgramLogPath();
    TrimIfLarge(path);
    QFile file(path);
    // A log that cannot be written (the disk that is full may be this one)
    // must never turn into a second failure: the line is then dropped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("divez");
    QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                   program + QStringLiteral(" [") + action + QStringLiteral("] ") +
                   QString(detail).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    line += QLatin1Char('\n');
    file.write(line.toUtf8());
}

bool TimingLogged()
{
    static const bool logged = !qEnvironmentVariableIsEmpty("DIVEZ_TIMING");
    return logged;
}

void LogTiming(const QString& detail)
{
    if (TimingLogged())
        LogFailure(QStringLiteral("時間計測"), detail);
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace divez
