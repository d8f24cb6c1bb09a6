/*
 * Gives screens their real message boxes, beeps and nested dialogs; each call is virtual, so
 * another host can replace it, and one shared instance serves the rest.
 */
#include "ui/ui_host.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "ui/messages.h"

namespace divez {

namespace {

QMessageBox::Icon ToBoxIcon(UiHost::Icon icon)
{
    switch (icon) {
    case UiHost::Icon::Question: return QMessageBox::Question;
    case UiHost::Icon::Warning: return QMessageBox::Warning;
    // Leaves the switch for the return below, which also catches a value outside the enum.
    case UiHost::Icon::Information: break;
    }
    return QMessageBox::Information;
}

}  // namespace

void UiHost::Inform(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    // The same path as every other screen's messages, so one handler answers
    // them all in tests.
    ShowMessage(parent, {ToBoxIcon(icon), title, text, QMessageBox::Ok});
}

bool UiHost::Ask(QWidget* parent, const QString& title, const QString& text, Icon icon,
                 bool defaultYes)
{
    // Only an explicit Yes gives true; any other result counts as no.
    return ShowMessage(parent, {ToBoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No,
                                defaultYes ? QMessageBox::Yes : QMessageBox::No}) ==
           QMessageBox::Yes;
}

void UiHost::Beep()
{
    QApplication::beep();
}

int UiHost::RunModal(QDialog* dialog)
{
    // Blocks in a nested event loop until the dialog closes; nothing here deletes it.
    return dialog->exec();
}

UiHost& UiHost::Default()
{
    static UiHost host;
    return host;
}

}  // namespace divez
