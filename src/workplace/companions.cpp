#include "workplace/companions.h"

#include "workplace/server_passwords.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace divez {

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
    // An absolute program path keeps QProcess from searching PATH.
    outcome.status = QProcess::startDetached(outcome.path, arguments) ? LaunchStatus::Started
                                                                : LaunchStatus::NotStarted;
    return outcome;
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
    QSaveFile file(outcome.path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.status = ShortcutStatus::WriteFailed;
        return outcome;
    }
    const QByteArray bytes = DesktopEntryText(shortcutName, targetPath).toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    // Launchers only run desktop entries that are executable.
    const bool executable =
        written && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                       QFileDevice::ExeOther);
    if (!written || !executable) {
        file.cancelWriting();
        outcome.status = ShortcutStatus::WriteFailed;
        return outcome;
    }
    outcome.status = file.commit() ? ShortcutStatus::Written : ShortcutStatus::WriteFailed;
    return outcome;
}

}  // namespace divez
