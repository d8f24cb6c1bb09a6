#pragma once

// The two companion programs installed beside the main program (the time
// card and today's-shift viewer): starting them by absolute path and placing
// desktop shortcuts to them. No widgets here; the menu commands in
// shell/companion_commands.h word the outcomes.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace divez {

// Program file names of the companions.
inline QString TimeCardProgram() { return QStringLiteral("Stampora"); }
inline QString TodaysShiftProgram() { return QStringLiteral("Dailora"); }

// Names of their desktop shortcuts (the file gets ".desktop").
inline QString TimeCardShortcutName() { return QStringLiteral("タイムカード"); }
inline QString TodaysShiftShortcutName() { return QStringLiteral("今日のシフト"); }

// The companion's absolute path: the folder of the running program (or
// `folder`) joined with the file name, one separator even at the root.
QString CompanionProgramPath(const QString& program,
                             const QString& folder = QCoreApplication::applicationDirPath());

enum class LaunchStatus { Started, Missing, NotStarted };

struct [[nodiscard]] LaunchOutcome {
    LaunchStatus status = LaunchStatus::NotStarted;
    QString path;  // the absolute path that was tried
};

// Starts the companion by its absolute path, never through PATH, with
// `arguments`, and does not wait for it.
LaunchOutcome LaunchCompanionProgram(const QString& program,
                                     const QString& folder = QCoreApplication::applicationDirPath(),
                                     const QStringList& arguments = {});

// The workplace file a companion opens is the one the program that starts it
// has open, which need not be the file stored as the last one (a file given
// on the command line is not stored). It goes on the command line as
// WorkplaceFileOption() followed by the path; a companion started without it
// (from its shortcut) opens the stored last file.
inline QString WorkplaceFileOption() { return QStringLiteral("--workplace-file"); }
// The arguments that hand `workplaceFile` over; none when it is empty.
QStringList CompanionArguments(const QString& workplaceFile);
// The path after WorkplaceFileOption() in a program's arguments (the first
// is the program itself); empty when there is none.
QString WorkplaceFileArgument(const QStringList& arguments);

// The workplace a companion's start opens: the one handed over in its
// arguments, else the stored last one.
QString WorkplaceOfStart(const QStringList& arguments);

// The name a companion's one-running-copy guard (SingleInstance) listens on
// for `workplace`: the program's name and a digest of the workplace
// (SingleInstance::WorkplaceKey), so a start for the workplace already open
// brings that window to the front, and a start for another one (the main
// program switched to another shop) opens its own window instead of
// bringing up the other shop's.
QString CompanionInstanceName(const QString& program, const QString& workplace);

// The password of a server workplace handed to a companion goes through a
// pipe the companion inherits, never its command line (which every user of
// the machine can read) nor a file: the option names the pipe's descriptor
// only. LaunchCompanionProgram adds it when the program it starts is handed
// a server workplace this program has a password for.
inline QString PasswordPipeOption() { return QStringLiteral("--password-fd"); }
// In the companion: reads the password from the pipe the arguments name (at
// most once; the pipe is closed after), and makes it the one its connections
// to the handed-over server use, before any sealed one. Without the option,
// or with a descriptor that is no pipe, nothing changes.
void TakeHandedOverPassword(const QStringList& arguments);

// The Exec= value of a desktop entry that runs `path` with no arguments,
// quoted and escaped as desktop entries require.
QString DesktopExecValue(const QString& path);

// The text of a desktop entry named `name` that runs `targetPath`.
QString DesktopEntryText(const QString& name, const QString& targetPath);

// <desktopFolder>/<shortcutName>.desktop
QString DesktopShortcutPath(const QString& desktopFolder, const QString& shortcutName);

// The current user's desktop folder ("" when the system names none).
QString UserDesktopFolder();

enum class ShortcutStatus { Written, NoDesktopFolder, WriteFailed };

struct [[nodiscard]] ShortcutOutcome {
    ShortcutStatus status = ShortcutStatus::WriteFailed;
    QString path;  // the shortcut file
    QString cause;  // why it was not written (FileFailureText's words)
};

// Creates or replaces the shortcut `shortcutName` to `targetPath` in
// `desktopFolder`, executable (0755). The old shortcut stays until the new
// one is complete. Written only when the file really is on disk.
ShortcutOutcome WriteDesktopShortcut(const QString& desktopFolder, const QString& shortcutName,
                                     const QString& targetPath);

}  // namespace divez
