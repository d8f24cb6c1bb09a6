#pragma once

#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez::test {

// The text of a file the export screens wrote in the Windows code page.
inline QString ReadCp932(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder d("windows-31j");
    return d.decode(f.readAll());
}

// Debian's python, which carries the readers the tests use (openpyxl,
// icalendar, pyftpdlib).
inline QString SystemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                            : QStringLiteral("python3");
}

// Runs a Python script on a file (more arguments after it); its standard
// output, or what went wrong.
inline QString RunPython(const QString& script, const QString& path, const QStringList& more = {})
{
    QProcess py;
    py.start(SystemPython(), QStringList{QStringLiteral("-c"), script, path} + more);
    if (!py.waitForFinished(30000))
        return QStringLiteral("(python did not finish)");
    if (py.exitCode() != 0)
        return QStringLiteral("(python failed) ") + QString::fromUtf8(py.readAllStandardError());
    return QString::fromUtf8(py.readAllStandardOutput());
}

// Answers every message and file dialog of a case: records the texts and
// the proposed folders and filters, answers Yes unless told otherwise
// (never to showing a written file), gives the prepared save path.
class Answers {
public:
    Answers()
    {
        previousMessage_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            icons << r.icon;
            if (!(r.buttons & QMessageBox::Yes))
                return QMessageBox::Ok;
            if (r.text.contains(QStringLiteral("ファイルを表示しますか")))
                return QMessageBox::No;
            for (const QString& no : alsoNoTo)
                if (r.text.contains(no))
                    return QMessageBox::No;
            return noTo.isEmpty() || !r.text.contains(noTo) ? QMessageBox::Yes : QMessageBox::No;
        });
        previousFile_ = SetFileHandler([this](QWidget*, const FileRequest& r) {
            proposals << r.folder;
            filters << r.filter;
            return savePath;
        });
    }
    ~Answers()
    {
        SetMessageHandler(previousMessage_);
        SetFileHandler(previousFile_);
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    QStringList messages;
    QList<QMessageBox::Icon> icons;  // one per message
    QStringList proposals;
    QStringList filters;
    QString savePath;
    QString noTo;
    QStringList alsoNoTo;  // more questions answered No

private:
    MessageHandler previousMessage_;
    FileHandler previousFile_;
};

// The workplace, the export folder and the session of an export screen case:
// the shop "カフェ" with full rights, exporting into this case's own folder.
class ExportScreenTest : public ::testing::Test {
protected:
    void OpenSession(const QString& databasePath, const QDate& from, const QDate& to, ScreenOpener* opener)
    {
        session_.DatabasePath = databasePath;
        session_.CompanyName = QStringLiteral("カフェ");
        session_.Period = {from, to};
        session_.ExportFolder = dir_.path();
        context_.db = w_.db();
        context_.session = &session_;
        context_.rights = EditRights::Full();
        context_.opener = opener;
    }

    TempWorkplace w_;
    QTemporaryDir dir_;
    SessionState session_;
    ScreenContext context_;
};

}  // namespace divez::test
