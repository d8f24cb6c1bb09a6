#include "ui/messages.h"

#include <QFileDialog>

namespace divez {
namespace {

MessageHandler& CurrentMessageHandler()
{
    static MessageHandler handler;
    return handler;
}

FileHandler& CurrentFileHandler()
{
    static FileHandler handler;
    return handler;
}

}  // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request)
{
    if (CurrentMessageHandler())
        return CurrentMessageHandler()(parent, request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    else if (request.buttons & QMessageBox::No)
        box.setDefaultButton(QMessageBox::No);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Inform(QWidget* parent, const QString& text, const QString& title)
{
    ShowMessage(parent, {QMessageBox::Information, title, text, QMessageBox::Ok});
}

void Caution(QWidget* parent, const QString& text, const QString& title)
{
    ShowMessage(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok});
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title,
              QMessageBox::StandardButton defaultButton)
{
    return ShowMessage(parent, {QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, defaultButton}) == QMessageBox::Yes;
}

QString AskFileName(QWidget* parent, const FileRequest& request)
{
    if (CurrentFileHandler())
        return CurrentFileHandler()(parent, request);
    if (request.mode == FileDialogMode::Open)
        return QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
    // The commands ask their own overwrite question.
    return QFileDialog::getSaveFileName(parent, request.title, request.folder, request.filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    return std::exchange(CurrentMessageHandler(), std::move(handler));
}

FileHandler SetFileHandler(FileHandler handler)
{
    return std::exchange(CurrentFileHandler(), std::move(handler));
}

}  // namespace divez
