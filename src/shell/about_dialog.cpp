/*
 * Builds the about box from an AboutInfo and hands the user on to an installed system-information
 * program. An AboutInfo left at its defaults reads the application's version when it is created,
 * so that version must be set beforehand. The program is searched for at each press of the button,
 * and a failed search or start ends in a message while the dialog stays open.
 */
#include "shell/about_dialog.h"

#include "ui/messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace divez {

// Parses into a separate array, so text that fails halfway gives the whole default and not a mix:
// "3.1.x" gives 3.0.0, while "3.2" gives 3.2.0 because the third number starts at 0.
ProgramVersion CurrentProgramVersion()
{
    ProgramVersion version;
    const QStringList parts =
        QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return version;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return version;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

QString VersionCaption(const ProgramVersion& version)
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision);
}

// The order is the preference, since the search stops at the first usable entry.
QStringList DefaultSystemInformationPrograms()
{
    return {QStringLiteral("/usr/bin/hardinfo2"), QStringLiteral("/usr/bin/hardinfo"),
            QStringLiteral("/usr/bin/kinfocenter")};
}

QString FindSystemInformationProgram(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // A relative path would depend on the current directory, and a directory can carry the
        // execute permission too, so both are passed over.
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

// The argument is moved into info_, so the body must read info_ and not info.
AboutDialog::AboutDialog(QWidget* parent, AboutInfo info) : QDialog(parent), info_(std::move(info))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Stands only until the end of the constructor, where the title from info_ is put in front.
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* version = new QLabel(this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto* description =
        new QLabel(QStringLiteral("パート・アルバイトのシフト勤務管理及び給料を計算するソフトウエア"), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* sysInfo = new QPushButton(QStringLiteral("ｼｽﾃﾑ情報(&S)..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, [this] { StartSystemInformation(); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    buttons->addStretch();
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addSpacing(12);
    texts->addWidget(description);
    texts->addStretch();
    auto* layout = new QHBoxLayout(this);
    // The stretch of 1 gives the extra width to the texts; the button column keeps its own.
    layout->addLayout(texts, 1);
    layout->addLayout(buttons);

    // On load: caption, version, title.
    setWindowTitle(info_.title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    version->setText(VersionCaption(info_.version));
    title->setText(info_.title);
    resize(540, 200);
}

bool AboutDialog::StartSystemInformation()
{
    const QString program = FindSystemInformationProgram(info_.systemInformationPrograms);
    // An empty path and a failed start both fall through to the same message. The program runs
    // detached, so it stays open when the dialog or the whole application closes.
    if (!program.isEmpty() && QProcess::startDetached(program, {}))
        return true;
    MessageRequest request;
    request.icon = QMessageBox::NoIcon;
    request.title = info_.title;
    request.text = QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません");
    ShowMessage(this, request);
    return false;
}

}  // namespace divez
