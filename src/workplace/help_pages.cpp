/*
 * Maps a command's help file name, matched without regard to case, to the absolute path of a page
 * under the program folder, without checking that it exists.
 */
#include "workplace/help_pages.h"

#include "data/paths.h"

#include <QDir>

namespace divez {

QString HelpPageFor(const QString& helpFile)
{
    if (helpFile.compare(WorkStepsHelpFile(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("workflow.html");
    if (helpFile.compare(ContentsHelpFile(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("index.html");
    return helpFile;
}

QString HelpFilePath(const QString& helpFile)
{
    return QDir(ProgramFolder()).absoluteFilePath(QStringLiteral("help/") + HelpPageFor(helpFile));
}

}  // namespace divez
