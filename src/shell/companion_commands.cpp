/*
 * Turns a menu command into one attempt to start a program or write a shortcut, and the outcome
 * into a message box and a bool. The short overloads fill in the running program's folder and the
 * user's desktop folder and pass everything on to the long ones, which do the work. A successful
 * start shows nothing, while a shortcut reports both success and failure.
 */
#include "shell/companion_commands.h"

#include "workplace/companions.h"
#include "ui/messages.h"

#include <QDir>

namespace divez {
namespace {

// What the user calls the companion.
QString CompanionCaption(const QString& program)
{
    if (program == TimeCardProgram())
        return QStringLiteral("タイムカード");
    if (program == TodaysShiftProgram())
        return QStringLiteral("今日のシフト");
    // Any other program is its own caption, so a message then shows the same name for %1 and %2.
    return program;
}

}  // namespace

bool LaunchCompanionProgram(QWidget* parent, const QString& program)
{
    return LaunchCompanionProgram(parent, program, QCoreApplication::applicationDirPath());
}

bool LaunchCompanionOnFile(QWidget* parent, const QString& program, const QString& workplaceFile)
{
    return LaunchCompanionProgram(parent, program, QCoreApplication::applicationDirPath(), workplaceFile);
}

bool LaunchCompanionProgram(QWidget* parent, const QString& program, const QString& folder,
                            const QString& workplaceFile)
{
    // The first argument is a string, not a widget, so this picks the function that returns a
    // LaunchOutcome and does not call itself again.
    const LaunchOutcome outcome = LaunchCompanionProgram(program, folder, CompanionArguments(workplaceFile));
    if (outcome.status == LaunchStatus::Started)
        return true;
    const QString caption = CompanionCaption(program);
    MessageRequest request;
    request.icon = QMessageBox::Warning;
    request.title = caption;
    if (outcome.status == LaunchStatus::Missing) {
        // One arg() call with three strings fills all the places in a single pass, so a percent
        // sign and digit inside the path stay as they are.
        request.text = QStringLiteral("%1のプログラム（%2）が見つかりません。\n"
                                      "プログラムと同じフォルダにあるか確認してください。\n%3")
                           .arg(caption, program, QDir::toNativeSeparators(outcome.path));
    } else {
        request.text = QStringLiteral("%1のプログラム（%2）を起動できませんでした。\n%3")
                           .arg(caption, program, QDir::toNativeSeparators(outcome.path));
    }
    ShowMessage(parent, request);
    return false;
}

bool DesktopShortcut(QWidget* parent, const QString& shortcutName, const QString& program)
{
    return DesktopShortcut(parent, shortcutName, program, QCoreApplication::applicationDirPath(),
                           UserDesktopFolder());
}

bool DesktopShortcut(QWidget* parent, const QString& shortcutName, const QString& program,
                     const QString& programFolder, const QString& desktopFolder)
{
    const ShortcutOutcome outcome = WriteDesktopShortcut(
        desktopFolder, shortcutName, CompanionProgramPath(program, programFolder));
    MessageRequest request;
    request.title = QStringLiteral("ショートカットの作成");
    if (outcome.status == ShortcutStatus::Written) {
        request.icon = QMessageBox::Information;
        request.text = QStringLiteral("デスクトップにショートカットを作成しました。");
        ShowMessage(parent, request);
        return true;
    }
    request.icon = QMessageBox::Warning;
    // Without a desktop folder there is no path to name; any other failure shows the path tried
    // and the cause.
    if (outcome.status == ShortcutStatus::NoDesktopFolder) {
        request.text = QStringLiteral("デスクトップのフォルダが見つからないため、"
                                      "ショートカットを作成できませんでした。");
    } else {
        request.text = QStringLiteral("デスクトップにショートカットを作成できませんでした。\n%1\n%2")
                           .arg(QDir::toNativeSeparators(outcome.path), outcome.cause);
    }
    ShowMessage(parent, request);
    return false;
}

}  // namespace divez
