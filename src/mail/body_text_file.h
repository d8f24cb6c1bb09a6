#pragma once

// The attachment picker and the body text files of the mail screens. A body
// text file is CP932 with CR LF: the subject on line 1, the body after it;
// UTF-8 with its mark when the user would rather keep a character CP932
// cannot hold (asked before saving).

#include "core/transfer/table_text.h"

#include <QString>

#include <optional>

class QWidget;

namespace divez {

struct BodyText {
    QString subject;
    QString body;
};

// Mail texts keep CR LF line ends; the text boxes take plain "\n".
inline QString ToBoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline QString FromBoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The text of a body text file, and a file's text back (pure).
QByteArray BodyTextFileBytes(const BodyText& text, TextEncoding encoding = TextEncoding::Cp932);
BodyText ReadBodyTextBytes(const QByteArray& bytes);

// Asks for files to attach (starting in `folder`; several may be chosen at
// once) and gives back `attachmentList` with them added, Tab-joined in the
// dialog's order. Asks again when a chosen file is listed already (one file:
// a text match, as the list is text; several: any of them listed as it is).
// nullopt when nothing is to be added.
std::optional<QString> PickAttachmentFiles(QWidget* parent, const QString& folder, const QString& attachmentList);

// Asks for a body text file and reads it; nullopt when cancelled or
// unreadable (then with a message).
std::optional<BodyText> OpenBodyTextFile(QWidget* parent, const QString& folder);

// Asks for a file name and writes the subject and body; false when cancelled
// or not written (then with a message).
bool SaveBodyTextFile(QWidget* parent, const QString& folder, const BodyText& text);

}  // namespace divez
