#pragma once

// Menu commands that start the companion programs and place desktop
// shortcuts to them.

#include <QString>

class QWidget;

namespace divez {

// Starts `program` (TimeCardProgram() or TodaysShiftProgram()) from the main
// program's folder. When it is missing or will not start, says so in a
// message owned by `parent`. True when it started.
bool LaunchCompanionProgram(QWidget* parent, const QString& program);

// Creates or replaces the desktop shortcut `shortcutName` to `program` and
// tells the user the outcome: the success message only when the shortcut
// file really was written, an error otherwise. True on success.
bool DesktopShortcut(QWidget* parent, const QString& shortcutName, const QString& program);

// Starts `program` on `workplaceFile`, the file the main program has open
// (the companion falls back to the stored last file when it is empty).
bool LaunchCompanionOnFile(QWidget* parent, const QString& program, const QString& workplaceFile);

// The same two in a given folder (the program folder and the desktop folder
// are otherwise those of the running program and the user).
bool LaunchCompanionProgram(QWidget* parent, const QString& program, const QString& folder,
                            const QString& workplaceFile = QString());
bool DesktopShortcut(QWidget* parent, const QString& shortcutName, const QString& program,
                     const QString& programFolder, const QString& desktopFolder);

}  // namespace divez
