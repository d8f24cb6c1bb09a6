#pragma once

// The about box (frmAbout): program title, version and description, and a
// way to the system's own system-information program.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace divez {

struct ProgramVersion {
    int major = 3;
    int minor = 0;
    int revision = 0;
};

// The running program's version: QCoreApplication::applicationVersion()
// when it reads "major.minor[.revision]", else 3.0.0.
ProgramVersion CurrentProgramVersion();

// "ﾊﾞｰｼﾞｮﾝ 3.0.134": plain decimal numbers, no leading zeros.
QString VersionCaption(const ProgramVersion& version);

// The system-information programs looked for, in order (absolute paths).
QStringList DefaultSystemInformationPrograms();

// The first of `candidates` that exists and can be run; "" when none.
QString FindSystemInformationProgram(const QStringList& candidates);

// What the about box shows, and where it looks for system information.
struct AboutInfo {
    QString title = QStringLiteral("divez");
    ProgramVersion version = CurrentProgramVersion();
    QStringList systemInformationPrograms = DefaultSystemInformationPrograms();
};

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr, AboutInfo info = {});

    // cmdSysInfo: starts the system-information program, or says that none
    // can be used. True when a program was started.
    bool StartSystemInformation();

private:
    AboutInfo info_;
};

}  // namespace divez
