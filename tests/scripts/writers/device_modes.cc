// A device opened for writing, whatever the mode's spelling.
#include <QFile>

void DeviceModes(QFile& file, QFile& out, QFile& f, QIODevice::OpenMode mode, int fd)
{
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);  // writes: open for writing
    out.open(QIODeviceBase::Append);  // writes: open for writing
    f.open(QIODeviceBase::OpenModeFlag::ReadWrite);  // writes: open for writing
    f.open(QFile::WriteOnly);  // writes: open for writing
    f.open(QFileDevice::ReadOnly | QFileDevice::Truncate);  // writes: open for writing
    f.open(QIODevice::NewOnly);  // writes: open for writing
    f.open(mode);  // writes: open for writing
    f.open(QIODevice::OpenMode(2));  // writes: open for writing
    f.open(fd, QIODevice::ReadWrite, QFile::AutoCloseHandle);  // writes: open for writing
    f.open(stdout, QIODeviceBase::WriteOnly);  // writes: open for writing
    const auto kept = QIODevice::WriteOnly;  // writes: open for writing
    using enum QIODeviceBase::OpenModeFlag;
    f.open(Append | Text);  // writes: open for writing
    f.open(  // writes: open for writing
        QIODevice::ReadOnly |
        QIODevice::Append);  // writes: open for writing
    f.open(QIODevice::ReadOnly);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    f.open(QFile::ReadOnly);
    f.open(QIODeviceBase::OpenModeFlag::ReadOnly | QIODeviceBase::Unbuffered);
    f.open(fd, QIODevice::ReadOnly, QFile::DontCloseHandle);
}

#define DIVEZ_FIXTURE_MODE QIODevice::Append  // writes: open for writing
