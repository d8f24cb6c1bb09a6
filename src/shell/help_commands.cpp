#include "shell/help_commands.h"

#include "workplace/help_pages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace divez {

bool OpenHelpFile(const QString& helpFile)
{
    const QString path = HelpFilePath(helpFile);
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool OpenSupportPage()
{
    return OpenHelpFile(SupportHelpFile());
}

}  // namespace divez
