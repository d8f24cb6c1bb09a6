// The upload of an export screen to a server that takes the login but will
// not list its folder, driven by the upload button: the refusal is told in
// the server's words and the file is sent all the same, as an empty listing
// lets the upload go ahead; a server that refuses the file too is told with
// both reasons and the file stays in the work folder.

#include "data/paths.h"
#include "export_fixture.h"
#include "ftp_test_servers.h"
#include "support/fixture.h"
#include "transfer/table_export_dialog.h"
#include "transfer/transfer_log.h"
#include "core/transfer/ftp_settings.h"
#include "ui/messages.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

struct RefusingServerCase {
    const char* name;
    const char* rights;
    bool stored;
};

class FtpUploadRefusalsTest : public test::ExportScreenTest, public ::testing::WithParamInterface<RefusingServerCase> {
protected:
    void SetUp() override
    {
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (1, '山田　太郎', 'ヤマダ', '', 0);
INSERT INTO 出勤簿 VALUES (20, '2024-03-31', 1, '山田　太郎', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 0, 0);
)"_s);
        OpenSession(u"/somewhere/shop.qrd"_s, QDate(2024, 3, 1), QDate(2024, 3, 31), nullptr);
    }
};

TEST_P(FtpUploadRefusalsTest, ARefusedListingIsToldAndTheFileStillGoes)
{
    const RefusingServerCase& c = GetParam();
    QTemporaryDir root;
    test::RightsFtpServer server(root.path(), QString::fromLatin1(c.rights));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    {
        SettingsStore store;
        ASSERT_TRUE(SaveFtpSettings(store, SecretBox(), FtpSettings{server.url(), {}, {}, {}}).ok);
    }
    const QString name = u"shop_2024_03_31(出勤簿).txt"_s;
    test::Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);

    const QString refusal = u"FTPサーバーがディレクトリの一覧を拒否しました。（サーバーの応答：550 Not enough privileges.）"_s;
    ASSERT_GE(answers.messages.size(), 2) << answers.messages.join(u" / "_s).toStdString();
    const QString told = answers.messages.last();
    EXPECT_FALSE(told.contains(u"見つかりませんでした"_s)) << told.toStdString();
    EXPECT_TRUE(dialog.Log()->Text().contains(refusal)) << dialog.Log()->Text().toStdString();
    EXPECT_FALSE(answers.messages.join(u"\n"_s).contains(u"上書きしますか"_s));
    if (c.stored) {
        EXPECT_EQ(told, refusal + u"\n一覧を読めなかったため、同じ名前のファイルがサーバーにあるかを確かめずに送信しました。"_s);
        EXPECT_TRUE(QFile::exists(root.filePath(name)));
        EXPECT_FALSE(QFile::exists(QDir(WorkFolder()).filePath(name)));
        EXPECT_TRUE(dialog.Log()->doneLabel()->isVisibleTo(&dialog));
    } else {
        EXPECT_TRUE(told.startsWith(u"アップロードに失敗しました。FTP通信ログをご確認ください。\n"_s + refusal +
                                    u"\nFTPサーバーがファイルの受け取りを拒否しました。"_s))
            << told.toStdString();
        EXPECT_FALSE(QFile::exists(root.filePath(name)));
        EXPECT_TRUE(QFile::exists(QDir(WorkFolder()).filePath(name)));
        EXPECT_FALSE(dialog.Log()->doneLabel()->isVisibleTo(&dialog));
        QFile::remove(QDir(WorkFolder()).filePath(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpUploadRefusalsTest,
                         ::testing::Values(RefusingServerCase{"StoreAllowed", "ew", true},
                                           RefusingServerCase{"StoreRefusedToo", "e", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
