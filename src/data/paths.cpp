/*
 * Resolves where the program reads its shipped data and where it writes, an environment variable
 * winning over the computed place in both cases. Asking for a folder to write in also creates it,
 * while the folder to read from is only looked up.
 */
#include "data/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace divez {
namespace {

QString EnsurePrivateFolder(const QString& path)
{
    QDir dir(path);
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        // Set only on a folder that was missing, so an existing one keeps its mode.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
    return dir.absolutePath();
}

}  // namespace

QString ProgramFolder()
{
    const QString overridden = qEnvironmentVariable("DIVEZ_PROGRAM_DIR");
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    const QString appDir = QCoreApplication::applicationDirPath();
    // Installed as <prefix>/bin/divez, the data lives in <prefix>/share/divez;
    // in a build tree everything sits beside the program.
    const QString shared = QDir(appDir).absoluteFilePath(QStringLiteral("../share/divez"));
    // From /usr/bin this looks for /usr/share/divez/divez.qrd.
    if (QFileInfo::exists(shared + QStringLiteral("/divez.qrd")))
        return QDir(shared).absolutePath();
    return appDir;
}

QString UserFolder()
{
    QString path = qEnvironmentVariable("DIVEZ_USER_DIR");
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/divez");
    }
    return EnsurePrivateFolder(path);
}

QString WorkFolder()
{
    // UserFolder() runs first, so the parent gets its private mode before mkpath adds temp.
    return EnsurePrivateFolder(UserFolder() + QStringLiteral("/temp"));
}

QString ProgramFile(const QString& name)
{
    return QDir(ProgramFolder()).absoluteFilePath(name);
}

QString UserFile(const QString& name)
{
    return QDir(UserFolder()).absoluteFilePath(name);
}

}  // namespace divez
