// Qt's classes that write a file by themselves, and Qt's file moves.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

class QSaveFile;
void Fill(QSaveFile& file, QTemporaryFile* work, const QLockFile& lock);

void QtWriters(const QString& path, const QString& other, QProcess& process, QFile& file, QObject* parent)
{
    QSaveFile save(path);  // writes: QSaveFile
    auto* made = new QSaveFile(path, parent);  // writes: QSaveFile
    QTemporaryFile reserve(path + "/x-XXXXXX");  // writes: temporary file
    auto work = std::make_unique<QTemporaryFile>();  // writes: temporary file
    QFile* native = QTemporaryFile::createNativeFile(path);  // writes: temporary file
    QLockFile lock(path + ".lock");  // writes: lock file
    std::optional<QLockFile> later;  // writes: lock file
    QSettings settings(path, QSettings::IniFormat);  // writes: settings file
    QSettings user;  // writes: settings file
    auto store = std::make_unique<QSettings>();  // writes: settings file
    std::unique_ptr<QSettings> held;
    const auto format = QSettings::IniFormat;
    process.setStandardOutputFile(path);  // writes: process output file
    process.setStandardErrorFile(path, QIODevice::Append);  // writes: process output file, open for writing

    QFile::copy(path, other);  // writes: file copy
    file.copy(other);  // writes: file copy
    std::filesystem::copy_file(path.toStdString(), other.toStdString());  // writes: file copy
    QFile::rename(path, other);  // writes: rename or link
    file.rename(other);  // writes: rename or link
    QDir().rename(path, other);  // writes: rename or link
    QFile::link(path, other);  // writes: rename or link
    std::filesystem::rename(path.toStdString(), other.toStdString());  // writes: rename or link
    std::filesystem::create_symlink(path.toStdString(), other.toStdString());  // writes: rename or link
    QFile::resize(path, 0);  // writes: truncation
    std::filesystem::resize_file(path.toStdString(), 0);  // writes: truncation
    QFile::remove(path);
    QDir().mkpath(path);
}
