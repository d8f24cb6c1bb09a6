// An import the file cannot take (the disk full): the whole import is undone,
// and the message names the disk, not a line of the user's file, and asks
// nobody to check imported data since nothing was imported. Once there is
// room the same file imports.
#include "core/transfer/import_runs.h"

#include "core/transfer/column_mapping.h"
#include "core/transfer/table_text.h"
#include "data/storage_failure.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

QString LedgerImportFile(const QString& folder, int rows)
{
    QStringList lines{MappingLabels(MappingKind::Employee).join(u'\t')};
    for (int i = 0; i < rows; ++i) {
        QStringList f(36, u"0"_s);
        f[0] = QString::number(901 + i);
        f[1] = u"取込%1"_s.arg(i);
        f[2] = u"ﾌﾘｶﾞﾅ"_s;
        f[4] = u"1000"_s;
        f[15] = u"甲欄"_s;
        for (int k = 17; k <= 31; ++k)
            f[k] = QString();
        f[32] = u"False"_s;
        f[33] = u"True"_s;
        f[34] = u"あい"_s;
        lines.append(f.join(u'\t'));
    }
    const QString path = QDir(folder).filePath(u"ledger.txt"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeCp932(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return path;
}

TEST(ImportStorageFailureTest, ADiskFullImportBlamesTheDiskNotALine)
{
    test::FileWorkplace w(true);
    QTemporaryDir dir;
    const QString path = LedgerImportFile(dir.path(), 200);
    // The file may not grow: the import's rows find no room.
    QSqlQuery q(w.db());
    ASSERT_TRUE(q.exec(u"PRAGMA page_count"_s) && q.next());
    ASSERT_TRUE(q.exec(u"PRAGMA max_page_count = %1"_s.arg(q.value(0).toLongLong())));
    const qint64 before = w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toLongLong();

    const ImportOutcome failed = ImportEmployeeLedger(w.db(), {path, false}, {});
    ASSERT_EQ(failed.status, ImportStatus::Failed);
    const QString text = failed.FailureText();
    EXPECT_EQ(StorageCauseIn(text), StorageCause::DiskFull) << text.toStdString();
    EXPECT_FALSE(text.contains(u"行目"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"チェックしてください"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"インポートは取り消され、データは変更されていません。"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"disk"_s)) << text.toStdString();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toLongLong(), before);

    w.Run(u"PRAGMA max_page_count = 1073741823"_s);
    const ImportOutcome done = ImportEmployeeLedger(w.db(), {path, false}, {});
    EXPECT_EQ(done.status, ImportStatus::Completed) << done.FailureText().toStdString();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toLongLong(), before + 200);
}

// A line of the user's file that is wrong is still named by its number.
TEST(ImportStorageFailureTest, ABadLineIsStillNamed)
{
    ImportOutcome o;
    o.status = ImportStatus::Failed;
    o.failedLine = 3;
    o.error = u"時給が数値ではありません。"_s;
    EXPECT_TRUE(o.FailureText().startsWith(kMsgImportFailed));
    EXPECT_TRUE(o.FailureText().contains(u"3 行目：時給が数値ではありません。"_s));
}

}  // namespace
}  // namespace divez
