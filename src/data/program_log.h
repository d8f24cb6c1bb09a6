#pragma once

#include <QString>

namespace divez {

// The program's own log, "divez.log" in the user folder: what a driver (SQLite,
// Qt, libcurl, the print system) said when something failed, with the time and
// what the user was doing. Screens show a Japanese cause instead; this is where
// the original words stay for whoever has to look into a failure.
//
//   LogFailure(QStringLiteral("シフトの追加"), query.lastError().text());
void LogFailure(const QString& action, const QString& detail);

// Sends Qt's own messages (a driver's "Unable to free statement", a
// plugin's complaint) to the log instead of the terminal, where they would
// stand in English above the program's own Japanese lines. A fatal one is
// logged and then ends the program as Qt's own handler does. Each program
// calls it once its name is set.
void SendQtMessagesToLog();

// With DIVEZ_TIMING set in the environment, the programs log how long
// their steps take, each line under 「時間計測」 (the runs by hand read them);
// without it, nothing is measured or written.
bool TimingLogged();
void LogTiming(const QString& detail);
// The calling thread's CPU time in milliseconds.
double ThreadCpuMs();

// The log's path (UserFolder()/divez.log).
QString ProgramLogPath();

}  // namespace divez
