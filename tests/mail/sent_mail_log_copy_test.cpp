// 送信済ログファイルを保存 from the sent-mail log viewer: onto a full disk,
// over a read-only older copy and onto a folder it is told as not saved, with
// the file and the cause, and the older copy stays byte for byte; with room
// the whole log is copied over the older one.
#include "core/mail/sent_mail_log.h"
#include "mail/sent_mail_log_viewer.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "ui/messages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// Far shorter than the log that WriteLog leaves, so a target that was partly or wholly replaced no
// longer compares equal to these bytes.
const QByteArray kOlderCopy = "older,copy\r\n";

// A log of some tens of KB, as a run to many recipients leaves.
void WriteLog(const QString& path)
{
    // The writer is local, so it is destroyed before the caller opens the same path in the viewer.
    SentMailLogWriter log;
    // A failed ASSERT returns from this helper only; the calling test goes on with whatever log
    // exists by then.
    ASSERT_TRUE(log.Open(path, {u"カフェ"_s, u"cafe@example.com"_s, u"smtp.example.com"_s, u"お知らせ"_s,
                                u"2026/12/24 9:00:00"_s}).ok);
    // The ASCII part of the error text alone is 55 characters, so 300 records hold more than 16
    // KB.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(log.Append({u"山田　太郎%1"_s.arg(i), QString(), u"staff%1@example.com"_s.arg(i),
                                u"送信エラー 550 mailbox unavailable for this recipient at this time"_s,
                                u"2026/12/24 9:00:01"_s})
                        .ok);
}

// What the folder holds, in one order.
QStringList Names(const QString& folder)
{
    // Hidden entries are listed too, so a temporary file left behind by a failed save shows up
    // whatever its name.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // By code unit, capitals sort before small letters: SendMail.csv comes ahead of log.csv, the
    // order the expectations use.
    names.sort(Qt::CaseSensitive);
    return names;
}

// Texts in the order they were shown. A question about overwriting is recorded as well, so the
// final report is the last entry.
struct SaveOutcome {
    QStringList told;
};

// Opens the viewer on `log` and picks ﾌｧｲﾙ → 送信済ログファイルを保存 with
// `target` chosen in the save dialog and 上書き answered はい.
SaveOutcome SaveCopy(const QString& log, const QString& target, const std::function<void(const std::function<void()>&)>& hold)
{
    SaveOutcome outcome;
    const MessageHandler previousMessage = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        outcome.told << r.text;
        // Yes goes to whatever question offers it, so the save proceeds past a confirmation; other
        // messages get Ok.
        return r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const FileHandler previousFile = SetFileHandler([&](QWidget*, const FileRequest&) { return target; });
    {
        // The inner scope destroys the viewer while both handlers are still in place, so a message
        // shown during closing is recorded too.
        SentMailLogViewer viewer(nullptr, log);
        viewer.show();
        QAction* save = viewer.findChild<QAction*>(u"mnuSave"_s);
        // ASSERT cannot be used in a function that returns a value, hence EXPECT followed by the
        // null check.
        EXPECT_NE(save, nullptr);
        if (save)
            hold([&] { save->trigger(); });
        viewer.hide();
    }
    // Both lambdas refer to locals and parameters of this call, so they must be taken out before
    // it returns.
    SetMessageHandler(previousMessage);
    SetFileHandler(previousFile);
    return outcome;
}

class SentLogCopyOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(SentLogCopyOnAFullDisk, IsToldWithItsCauseAndTheOlderCopyStays)
{
    // The log lives in an ordinary temporary folder; just the target is on the disk that gets
    // filled.
    QTemporaryDir logDir;
    const QString log = logDir.filePath(u"SendMail.csv"_s);
    WriteLog(log);
    const QString target = disk.PathOf(u"log.csv"_s);
    // The older copy is placed before the disk is filled, while there is still room for it.
    ASSERT_TRUE(disk.Place(u"log.csv"_s, kOlderCopy));
    ASSERT_TRUE(disk.Fill(0));
    // The viewer is opened outside Hold; the save action alone runs inside it.
    const SaveOutcome outcome = SaveCopy(log, target, [&](const std::function<void()>& work) { disk.Hold(work); });
    ASSERT_FALSE(outcome.told.isEmpty());
    EXPECT_TRUE(outcome.told.last().startsWith(u"「"_s + target + u"」に送信済ログを保存できませんでした。\n"
                                                                 u"ディスクの空き容量が足りないため、"_s))
        << outcome.told.last().toStdString();
    EXPECT_EQ(test::FileBytes(target), kOlderCopy);
    EXPECT_EQ(disk.Names(), QStringList{u"log.csv"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, SentLogCopyOnAFullDisk, ::testing::ValuesIn(test::kFullDiskKinds),
                         test::FullDiskCaseName);

// `cause` is UTF-8 text to be found in what the user is told; `folder` puts a directory at the
// target path instead of a read-only file.
struct RefusedCopy {
    const char* name;
    const char* cause;
    bool folder;
};

class SentLogCopyRefused : public ::testing::TestWithParam<RefusedCopy> {};

TEST_P(SentLogCopyRefused, IsToldAndTheOlderCopyStays)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"SendMail.csv"_s);
    WriteLog(log);
    const QString target = dir.filePath(u"log.csv"_s);
    if (GetParam().folder) {
        ASSERT_TRUE(QDir().mkpath(target));
    } else {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderCopy);
        older.close();
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const SaveOutcome outcome = SaveCopy(log, target, [](const std::function<void()>& work) { work(); });
    ASSERT_FALSE(outcome.told.isEmpty());
    EXPECT_TRUE(outcome.told.join(u'\n').contains(QString::fromUtf8(GetParam().cause)))
        << outcome.told.join(u'|').toStdString();
    if (!GetParam().folder) {
        EXPECT_EQ(test::FileBytes(target), kOlderCopy);
        // The write permission is still off, so the save did not lift the protection in order to
        // replace the file.
        EXPECT_EQ(QFile::permissions(target) & QFileDevice::WriteOwner, 0);
    }
    EXPECT_EQ(Names(dir.path()), (QStringList{u"SendMail.csv"_s, u"log.csv"_s}));
}

INSTANTIATE_TEST_SUITE_P(Targets, SentLogCopyRefused,
                         ::testing::Values(RefusedCopy{"ReadOnlyOlderCopy", "読み取り専用", false},
                                           RefusedCopy{"FolderAtThePath", "フォルダ", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SentLogCopyWithRoom, TheWholeLogReplacesTheOlderCopy)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"SendMail.csv"_s);
    WriteLog(log);
    const QString target = dir.filePath(u"log.csv"_s);
    {
        // Leaving the scope closes the file, which flushes the older bytes before the save
        // replaces them.
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderCopy);
    }
    const SaveOutcome outcome = SaveCopy(log, target, [](const std::function<void()>& work) { work(); });
    // A success message is allowed, and so is silence; what is refused is the failure wording.
    for (const QString& text : outcome.told)
        EXPECT_FALSE(text.contains(u"できませんでした"_s)) << text.toStdString();
    EXPECT_EQ(test::FileBytes(target), test::FileBytes(log));
    EXPECT_EQ(Names(dir.path()), (QStringList{u"SendMail.csv"_s, u"log.csv"_s}));
}

}  // namespace
}  // namespace divez
