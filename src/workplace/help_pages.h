#pragma once

// Where the help pages live: HTML pages in ProgramFolder()/help, one page
// standing for each of the help files the commands name.

#include <QString>

namespace divez {

// The help files the commands open.
inline QString WorkStepsHelpFile() { return QStringLiteral("Velmora.chm"); }   // 作業手順
inline QString ContentsHelpFile() { return QStringLiteral("divez.chm"); }      // 目次と検索
inline QString SupportHelpFile() { return QStringLiteral("support.html"); }    // オンラインサポート

// The page that stands for `helpFile` ("Velmora.chm" → "workflow.html",
// "divez.chm" → "index.html"); any other name is a page name already.
QString HelpPageFor(const QString& helpFile);

// The absolute path of that page in the program folder's help folder.
QString HelpFilePath(const QString& helpFile);

}  // namespace divez
