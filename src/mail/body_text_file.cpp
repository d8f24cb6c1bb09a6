/*
 * Lets the user pick attachments and turns a mail's subject and body into a text file and back.
 * Saving builds the text, checks it for characters CP932 lacks, settles the encoding with the user
 * and then writes the bytes; opening reads the whole file and decodes it by its first bytes. The
 * dialog functions keep no state and report a cancel or failure through their return value.
 */
#include "mail/body_text_file.h"

#include "core/transfer/table_text.h"
#include "data/file_writer.h"
#include "data/storage_failure.h"
#include "ui/messages.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace divez {

namespace {

// Subject S with body "a\nb" gives "S\r\na\r\nb\r\n".
QString BodyFileText(const BodyText& text)
{
    QString body = text.body;
    // Folded to a bare LF first; otherwise an existing CR LF would turn into CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.subject + QStringLiteral("\r\n") + body + QStringLiteral("\r\n");
}

}  // namespace

QByteArray BodyTextFileBytes(const BodyText& text, TextEncoding encoding)
{
    return FileStart(encoding) + EncodeText(BodyFileText(text), encoding);
}

BodyText ReadBodyTextBytes(const QByteArray& bytes)
{
    // A file saved as UTF-8 (with its mark) keeps what CP932 cannot hold.
    QString all = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : DecodeCp932(bytes);
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = all.split(QLatin1Char('\n'));
    // The line end that closes the file leaves one empty piece after the split, which is not a
    // body line. An empty file is left with no lines and gives an empty subject and body.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    BodyText text;
    if (lines.isEmpty())
        return text;
    text.subject = lines.takeFirst();
    // Each line gets its CR LF back, so "S\r\na\r\nb\r\n" gives the subject S and the body
    // "a\r\nb\r\n".
    for (const QString& line : lines)
        text.body += line + QStringLiteral("\r\n");
    return text;
}

std::optional<QString> PickAttachmentFiles(QWidget* parent, const QString& folder, const QString& attachmentList)
{
    const QStringList paths =
        AskFileNames(parent, {FileDialogMode::OpenSeveral, QStringLiteral("添付ファイル"), folder,
                              QStringLiteral("タブ区切りのテキストファイル (*.txt);;すべてのファイル (*);;"
                                             "PDF ファイル (*.PDF *.pdf);;htm ファイル (*.htm);;"
                                             "html ファイル (*.html);;エクセルファイル (*.xlsx);;"
                                             "カンマ区切りのテキストファイル(*.csv)")});
    if (paths.isEmpty())
        return std::nullopt;
    for (const QString& path : paths) {
        // Tab separates the entries of the list, so such a path would read back as two files. One
        // of them refuses the whole choice.
        if (path.contains(QLatin1Char('\t'))) {
            Inform(parent, QStringLiteral("ファイル名にタブを含むファイルは添付できません。"));
            return std::nullopt;
        }
    }
    const QStringList listed = attachmentList.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    // One file is looked for anywhere in the list's text, so /d/a.txt also asks when only
    // /d/a.txt.pdf is listed. Several files are compared with whole entries.
    const bool again = paths.size() == 1
                           ? !attachmentList.isEmpty() && attachmentList.contains(paths.first())
                           : std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return listed.contains(p); });
    if (again && !AskYesNo(parent, QStringLiteral("すでに登録されている添付ファイルが選択されました。よろしいですか？"),
                           QStringLiteral("Question"), QMessageBox::No))
        return std::nullopt;
    const QString added = paths.join(QLatin1Char('\t'));
    return attachmentList.isEmpty() ? added : attachmentList + QLatin1Char('\t') + added;
}

std::optional<BodyText> OpenBodyTextFile(QWidget* parent, const QString& folder)
{
    const QString path = AskFileName(parent, {FileDialogMode::Open, QStringLiteral("本文テキストファイルを開く"), folder,
                                              QStringLiteral("txt ﾌｧｲﾙ (*.txt);;すべてのファイル (*)")});
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Inform(parent, QStringLiteral("「") + path + QStringLiteral("」を開けません。"));
        return std::nullopt;
    }
    return ReadBodyTextBytes(file.readAll());
}

bool SaveBodyTextFile(QWidget* parent, const QString& folder, const BodyText& text)
{
    QString path = AskFileName(parent, {FileDialogMode::Save, QStringLiteral("名前を付けて保存"), folder,
                                        QStringLiteral("txtﾌｧｲﾙ (*.txt)")});
    if (path.isEmpty())
        return false;
    // Done before the replace question, so that it is asked about the name really written: memo
    // becomes memo.txt, while memo.v2 has a suffix and stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (!ConfirmReplace(parent, path))
        return false;
    // Never a "?" for a character without a word: asked first.
    TextEncoding encoding = TextEncoding::Cp932;
    // Checks the same text that is written below, with the subject as its first line.
    const QList<UnwritableLine> lacking = UnwritableLines(BodyFileText(text).split(QStringLiteral("\r\n")), 1);
    if (!lacking.isEmpty()) {
        const QMessageBox::StandardButton answer = ShowMessage(
            parent, {QMessageBox::Warning, QStringLiteral("Question"), UnwritableQuestionText(lacking),
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes});
        // Closing the question without a choice counts as Cancel, so nothing is written.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape || answer == QMessageBox::NoButton)
            return false;
        // Yes switches to UTF-8 with its mark, by which ReadBodyTextBytes recognises it; No stays
        // with CP932 despite the characters listed.
        if (answer == QMessageBox::Yes)
            encoding = TextEncoding::Utf8WithBom;
    }
    if (const Result<> written = WriteWholeFile(path, BodyTextFileBytes(text, encoding), QStringLiteral("本文の保存"));
        !written) {
        Inform(parent, QStringLiteral("「") + path + QStringLiteral("」に保存できませんでした。\n") +
                           ShownFailure(written.error, QStringLiteral("本文の保存")));
        return false;
    }
    return true;
}

}  // namespace divez
