#include "workplace/companions.h"

#include "workplace/server_passwords.h"
#include "workplace/settings.h"
#include "workplace/single_instance.h"

#include "data/file_writer.h"
#include "data/server_address.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace divez {

QString WorkplaceOfStart(const QStringList& arguments)
{
    const QString handed = WorkplaceFileArgument(arguments);
    return handed.isEmpty() ? SettingsStore().Read(keys::cdbFileName) : handed;
}

QString CompanionInstanceName(const QString& program, const QString& workplace)
{
    // A digest keeps the socket's path short whatever the path or address,
    // and names no workplace in the runtime folder.
    const QByteArray key = SingleInstance::WorkplaceKey(workplace).toUtf8();
    return program + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

QString CompanionProgramPath(const QString& program, const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(program));
}

QStringList CompanionArguments(const QString& workplaceFile)
{
    // A command line is readable by every user of the machine: a server
    // goes by its password-free URI, its password through the sealed store.
    const QString name = PasswordFreeWorkplaceName(workplaceFile, true);
    if (name.isEmpty())
        return {};
    return {WorkplaceFileOption(), name};
}

QString WorkplaceFileArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == WorkplaceFileOption())
            return arguments.at(i + 1);
    }
    return {};
}

namespace {

// A pipe holding `password`, its writing end already closed: the reading
// end (returned; -1 on failure) is the only one left, and it alone is
// inherited by a program started next. Nobody else can open it.
int PasswordPipe(const QString& password)
{
#ifndef _WIN32
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const QByteArray bytes = password.toUtf8();
    // A password is far below what a pipe holds, so the write never waits.
    const bool written = ::write(ends[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(ends[1]);
    if (!written || ::fcntl(ends[0], F_SETFD, 0) != 0) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
#else
    Q_UNUSED(password);
    return -1;
#endif
}

// The password handed over to this program and the server it is for.
struct HandedOver {
    QString uri;
    QString password;
};

HandedOver& Handed()
{
    static HandedOver handed;
    return handed;
}

}  // namespace

LaunchOutcome LaunchCompanionProgram(const QString& program, const QString& folder,
                                     const QStringList& arguments)
{
    LaunchOutcome outcome;
    outcome.path = CompanionProgramPath(program, folder);
    const QFileInfo info(outcome.path);
    if (!info.exists() || info.isDir()) {
        outcome.status = LaunchStatus::Missing;
        return outcome;
    }
    // A server workplace connects with the password this program has for it
    // (typed this session, given in its address, or sealed): handed over
    // through a pipe, so the companion logs in as this program did.
    QStringList handedArguments = arguments;
    int pipe = -1;
    const QString workplace = WorkplaceFileArgument(QStringList{program} + arguments);
    if (IsServerAddress(workplace)) {
        if (const Result<ServerAddress> address = ParseServerAddress(workplace)) {
            const QString password = ServerPasswordFor(*address);
            if (!password.isEmpty())
                pipe = PasswordPipe(password);
            if (pipe >= 0)
                handedArguments << PasswordPipeOption() << QString::number(pipe);
        }
    }
    // An absolute program path keeps QProcess from searching PATH.
    outcome.status = QProcess::startDetached(outcome.path, handedArguments) ? LaunchStatus::Started
                                                                       : LaunchStatus::NotStarted;
#ifndef _WIN32
    if (pipe >= 0)
        ::close(pipe);
#endif
    return outcome;
}

void TakeHandedOverPassword(const QStringList& arguments)
{
#ifndef _WIN32
    int fd = -1;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == PasswordPipeOption()) {
            bool number = false;
            fd = arguments.at(i + 1).toInt(&number);
            if (!number)
                fd = -1;
        }
    }
    struct stat about {};
    if (fd <= 2 || ::fstat(fd, &about) != 0 || !S_ISFIFO(about.st_mode))
        return;
    QByteArray bytes;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0 && bytes.size() + n <= 4096) {
            bytes.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fd);
    const Result<ServerAddress> address = ParseServerAddress(WorkplaceFileArgument(arguments));
    if (!address || bytes.isEmpty())
        return;
    Handed() = {ServerUri(*address), QString::fromUtf8(bytes)};
    SetServerPasswordSource([](const ServerAddress& a) {
        const HandedOver& handed = Handed();
        if (ServerUri(a) == handed.uri)
            return handed.password;
        return StoredServerPassword(a);
    });
#else
    Q_UNUSED(arguments);
#endif
}

QString DesktopExecValue(const QString& path)
{
    // Inside a quoted Exec argument ", `, $ and \ take a backslash; the
    // string value itself then doubles every backslash, and % is doubled
    // so it is not read as a field code.
    QString quoted;
    for (const QChar ch : path) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            quoted += u'\\';
        quoted += ch;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

namespace {

// A string value of a desktop entry: line breaks and tabs escaped.
QString DesktopStringValue(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace

QString DesktopEntryText(const QString& name, const QString& targetPath)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + DesktopStringValue(name) + u'\n';
    text += QStringLiteral("Exec=") + DesktopExecValue(targetPath) + u'\n';
    text += QStringLiteral("Path=") + DesktopStringValue(QFileInfo(targetPath).absolutePath()) +
            u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text;
}

QString DesktopShortcutPath(const QString& desktopFolder, const QString& shortcutName)
{
    return QDir(desktopFolder).absoluteFilePath(shortcutName + QStringLiteral(".desktop"));
}

QString UserDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

ShortcutOutcome WriteDesktopShortcut(const QString& desktopFolder, const QString& shortcutName,
                                     const QString& targetPath)
{
    ShortcutOutcome outcome;
    if (desktopFolder.isEmpty() || !QFileInfo(desktopFolder).isDir()) {
        outcome.status = ShortcutStatus::NoDesktopFolder;
        outcome.path = desktopFolder;
        return outcome;
    }
    outcome.path = DesktopShortcutPath(desktopFolder, shortcutName);
    FileWriter file(outcome.path, QStringLiteral("ショートカットの作成"));
    // Launchers only run desktop entries that are executable.
    file.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    Result<> written = file.Write(DesktopEntryText(shortcutName, targetPath).toUtf8());
    if (written)
        written = file.Commit();
    outcome.status = written ? ShortcutStatus::Written : ShortcutStatus::WriteFailed;
    outcome.cause = written.error;
    return outcome;
}

}  // namespace divez
