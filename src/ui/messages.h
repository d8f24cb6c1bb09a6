#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace divez {

// Every message box and file dialog of the screens goes through these two
// calls, so a test can answer them instead of a person (and never blocks).

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button Enter chooses; NoButton: Yes where there is one, else the
    // first button. A question whose safe answer must be the default (a
    // destructive step that says so) names No here.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using MessageHandler =
    std::function<QMessageBox::StandardButton(QWidget* parent, const MessageRequest&)>;

// Shows a message (modal) and returns the button chosen.
QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request);

// Shorthands for the usual titles of the system.
void Inform(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Information"));
void Caution(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Caution"));
// For what a screen could not read while it was being built: the caution
// comes once the screen stands on the desktop (at once if it already does),
// over it and not before it; a screen destroyed first says nothing. Two
// calls for one screen before it shows say one message, their lines
// together.
void CautionWhenShown(QWidget* screen, const QString& text);
// Yes is the default answer unless the question names No.
bool AskYesNo(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Question"),
              QMessageBox::StandardButton defaultButton = QMessageBox::Yes);

// OpenSeveral: an open dialog in which several files may be chosen; a file
// handler answers it with the names one a line.
enum class FileDialogMode { Open, Save, OpenSeveral };
struct FileRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString folder;
    QString filter;  // "データベースファイル (*.qrd);;すべてのファイル (*)"
    // When given: the filter line the dialog starts on (the first when
    // empty), and on return the one the user left it on, which a file
    // handler may set as a person would.
    QString* chosenFilter = nullptr;
};
// Empty when the user cancelled.
using FileHandler = std::function<QString(QWidget* parent, const FileRequest&)>;
// `folder` may name a proposed file; an empty, relative or vanished one
// starts in the user's home folder (see DialogStartFolder).
QString AskFileName(QWidget* parent, const FileRequest& request);
// Several files to open at once (the request's mode is taken as
// OpenSeveral); empty when the user cancelled.
QStringList AskFileNames(QWidget* parent, const FileRequest& request);

// Where a file dialog asked to start at `start` opens: `start` itself when it
// is an absolute path in an existing folder, else the home folder (with the
// proposed file name of `start`, if it names one).
QString DialogStartFolder(const QString& start);

// The question before a save replaces an existing file.
QString OverwriteQuestionText();

// When `path` exists: asks OverwriteQuestionText() (No by default) and
// returns the answer; true when there is nothing to replace.
bool ConfirmReplace(QWidget* parent, const QString& path);

// The save dialog of every exported or printed file (PDF, CSV, xlsx, text):
// asks for the name, adds `suffix` ("pdf") when the name has no such ending,
// and, when that file exists, asks OverwriteQuestionText() (No by default).
// Empty when the user cancelled or chose not to replace the file. The
// caller checks that there is something to write before it asks.
QString AskSaveFileName(QWidget* parent, const FileRequest& request, const QString& suffix = {});

// Replaces the handlers (tests); an empty function restores the real dialogs.
// Returns the previous handler.
MessageHandler SetMessageHandler(MessageHandler handler);
FileHandler SetFileHandler(FileHandler handler);

}  // namespace divez
