/*
 * Puts message boxes, the beep and the running of modal dialogs behind one object, so that callers
 * need not call Qt directly. Inform, Ask and RunModal return only once the user has closed the box
 * or dialog.
 */
#include "staff/ui_host.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace divez {

namespace {

QMessageBox::Icon ToBoxIcon(UiHost::Icon icon)
{
    switch (icon) {
    case UiHost::Icon::Question: return QMessageBox::Question;
    case UiHost::Icon::Warning: return QMessageBox::Warning;
    case UiHost::Icon::Information: break;
    }
    return QMessageBox::Information;
}

}  // namespace

void UiHost::Inform(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(ToBoxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool UiHost::Ask(QWidget* parent, const QString& title, const QString& text, Icon icon,
                 bool defaultYes)
{
    QMessageBox box(ToBoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Anything but Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

void UiHost::Beep()
{
    QApplication::beep();
}

int UiHost::RunModal(QDialog* dialog)
{
    return dialog->exec();
}

UiHost& UiHost::Default()
{
    // Built at the first call and shared by all callers afterwards.
    static UiHost host;
    return host;
}

}  // namespace divez
