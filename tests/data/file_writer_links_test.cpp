// The careful writer and links: a chain of links is followed to the file
// it ends at, which alone is replaced (every link of it stays a link); a
// link that leads nowhere a file can be made is refused in words that name
// it. And the temporary files a killed write left are cleared at the next
// write into that folder, never one a write under way holds.
#include "data/file_writer.h"
#include "support/fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

struct ChainCase {
    const char* name;
    // Links from the written name on, each relative to its own folder; the
    // last one names the real file (sub/real.txt seen from the folder).
    QStringList links;
};

class LinkChainTest : public ::testing::TestWithParam<ChainCase> {
protected:
    QTemporaryDir dir_;
};

TEST_P(LinkChainTest, TheFileAtTheEndIsWrittenAndEveryLinkStays)
{
    const QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath(u"sub"_s) && root.mkpath(u"mid"_s));
    const QString real = root.filePath(u"sub/real.txt"_s);
    ASSERT_TRUE(WriteWholeFile(real, "OLD"));
    const QStringList& links = GetParam().links;
    // Made from the last link back to the first: "name=target".
    for (qsizetype i = links.size() - 1; i >= 0; --i) {
        const QString name = links.at(i).section(u'=', 0, 0);
        const QString target = links.at(i).section(u'=', 1);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root.filePath(name)).constData()),
                  0)
            << name.toStdString();
    }
    const QString first = root.filePath(links.first().section(u'=', 0, 0));
    const Result<> written = WriteWholeFile(first, "NEW");
    ASSERT_TRUE(written) << written.error.toStdString();
    EXPECT_EQ(test::FileBytes(real), "NEW");
    // A finished file put in place through the chain alike.
    const QString made = root.filePath(u"made.tmp"_s);
    ASSERT_TRUE(WriteWholeFile(made, "MADE"));
    const Result<> replaced = ReplaceWithFile(made, first);
    ASSERT_TRUE(replaced) << replaced.error.toStdString();
    EXPECT_EQ(test::FileBytes(real), "MADE");
    for (const QString& link : links)
        EXPECT_TRUE(QFileInfo(root.filePath(link.section(u'=', 0, 0))).isSymLink()) << link.toStdString();
    // Nothing but the links, the real file and its folders is left.
    EXPECT_EQ(QDir(root.filePath(u"sub"_s)).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks), QStringList{u"real.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Chains, LinkChainTest,
    ::testing::Values(ChainCase{"TwoLevels", {u"link1=link2"_s, u"link2=sub/real.txt"_s}},
                      ChainCase{"ThreeLevels", {u"link1=mid/link2"_s, u"mid/link2=../link3"_s, u"link3=sub/real.txt"_s}},
                      ChainCase{"RelativeInsideAFolder", {u"link1=sub/rel"_s, u"sub/rel=real.txt"_s}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(LinkTroubleTest, ALinkToNothingIsToldByNameAndGetsNothing)
{
    QTemporaryDir dir;
    const QString dangling = dir.filePath(u"dang.txt"_s);
    ASSERT_EQ(::symlink("nowhere/x.txt", QFile::encodeName(dangling).constData()), 0);
    const Result<> written = WriteWholeFile(dangling, "NEW");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error.contains(QDir::toNativeSeparators(dangling))) << written.error.toStdString();
    EXPECT_TRUE(written.error.contains(u"リンクの指す先"_s)) << written.error.toStdString();
    EXPECT_TRUE(written.error.contains(u"がありません"_s)) << written.error.toStdString();
    EXPECT_FALSE(written.error.contains(u"予期しないエラー"_s)) << written.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"nowhere"_s)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"dang.txt"_s});

    // A link into a folder that is there but to no file yet makes the file
    // it names, as a write through any link does.
    const QString toNew = dir.filePath(u"new.txt"_s);
    ASSERT_EQ(::symlink("made.txt", QFile::encodeName(toNew).constData()), 0);
    ASSERT_TRUE(WriteWholeFile(toNew, "MADE"));
    EXPECT_EQ(test::FileBytes(dir.filePath(u"made.txt"_s)), "MADE");
    EXPECT_TRUE(QFileInfo(toNew).isSymLink());
}

TEST(LinkTroubleTest, ALoopOfLinksIsToldAndGetsNothing)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.txt"_s);
    ASSERT_EQ(::symlink("b.txt", QFile::encodeName(a).constData()), 0);
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(dir.filePath(u"b.txt"_s)).constData()), 0);
    const Result<> written = WriteWholeFile(a, "NEW");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error.contains(u"循環"_s)) << written.error.toStdString();
    EXPECT_TRUE(QFileInfo(a).isSymLink());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// Sets a file's times `minutes` into the past.
void AgeFileBy(const QString& path, int minutes)
{
    const time_t then = QDateTime::currentDateTime().addSecs(-60 * minutes).toSecsSinceEpoch();
    const utimbuf times{then, then};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(LeftoverTemporaryTest, AKilledWritesFileIsClearedAtTheNextWriteThereAndALiveOneIsKept)
{
    QTemporaryDir dir;
    const auto leftover = [&dir](const QString& name, int minutes) {
        const QString path = dir.filePath(name);
        {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("half") == 4);
        }
        AgeFileBy(path, minutes);
        return path;
    };
    // A write that was killed a while ago: nobody holds its file.
    const QString killed = leftover(u".divez-write-AbC123"_s, 2);
    // A write under way in another program, slow for a minute: it holds its file.
    const QString live = leftover(u".divez-write-LiVe12"_s, 2);
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // One just made (its write may not have taken its lock yet).
    const QString young = leftover(u".divez-write-YoUnG1"_s, 0);
    // The workbook's (it holds no lock): only once long untouched.
    const QString oldBook = leftover(u".divez-write-Q1w2E3.xlsx"_s, 20);
    const QString newBook = leftover(u".divez-write-Q1w2E4.xlsx"_s, 2);
    // Not the writer's names.
    const QString other = leftover(u".divez-write-toolongname1"_s, 30);
    const QString mine = leftover(u"notes.txt"_s, 30);

    ASSERT_TRUE(WriteWholeFile(dir.filePath(u"export.txt"_s), "NEW"));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(oldBook));
    for (const QString& kept : {live, young, newBook, other, mine})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    ::close(held);
    // Once its holder has gone, the next write clears it too.
    ASSERT_TRUE(WriteWholeFile(dir.filePath(u"export.txt"_s), "NEWER"));
    EXPECT_FALSE(QFileInfo::exists(live));
    EXPECT_EQ(test::FileBytes(dir.filePath(u"export.txt"_s)), "NEWER");
}

}  // namespace
}  // namespace divez
