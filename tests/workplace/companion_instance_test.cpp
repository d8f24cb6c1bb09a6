// A companion keeps one running copy per workplace: a start for the
// workplace already open reaches that copy, a start for another workplace
// (the main program switched to another shop) gets a copy of its own, and
// one workplace named two ways is one.
#include "data/paths.h"
#include "workplace/companions.h"
#include "workplace/single_instance.h"
#include "support/fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(CompanionInstanceTest, OneWorkplaceNamedTwoWaysIsOneAndTwoWorkplacesAreTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shopA = dir.filePath(u"本店.qrd"_s);
    const QString shopB = dir.filePath(u"支店.qrd"_s);
    EXPECT_EQ(CompanionInstanceName(u"Stampora"_s, shopA),
              CompanionInstanceName(u"Stampora"_s, dir.path() + u"/./本店.qrd"_s));
    EXPECT_NE(CompanionInstanceName(u"Stampora"_s, shopA), CompanionInstanceName(u"Stampora"_s, shopB));
    EXPECT_NE(CompanionInstanceName(u"Stampora"_s, shopA), CompanionInstanceName(u"Dailora"_s, shopA));
    // A server by its password-free address, whatever password or form.
    EXPECT_EQ(CompanionInstanceName(u"Stampora"_s, u"postgresql://shop:himitsu@db.example.jp:5432/wp"_s),
              CompanionInstanceName(u"Stampora"_s, u"postgres://shop@db.example.jp/wp"_s));
    EXPECT_NE(CompanionInstanceName(u"Stampora"_s, u"postgresql://shop@db.example.jp/wp"_s),
              CompanionInstanceName(u"Stampora"_s, u"postgresql://shop@db.example.jp/wpbig"_s));
    // The name carries neither the path nor the password, and fits a
    // local socket's path.
    const QString name = CompanionInstanceName(u"Stampora"_s, u"postgresql://shop:himitsu@h/wp"_s);
    EXPECT_FALSE(name.contains(u"himitsu"_s));
    EXPECT_FALSE(CompanionInstanceName(u"Stampora"_s, shopA).contains(u"本店"_s));
    EXPECT_LT(SingleInstance::ServerName(name).toUtf8().size(), 100);
}

TEST(CompanionInstanceTest, AStartForAnotherWorkplaceGetsItsOwnCopy)
{
    const QString shopA = u"postgresql://shop@db.example.jp/wp"_s;
    const QString shopB = u"postgresql://shop@db.example.jp/wpbig"_s;
    const QString program = u"GuardCompanion"_s;
    SingleInstance onA(CompanionInstanceName(program, shopA));
    ASSERT_TRUE(onA.IsPrimary());
    int activations = 0;
    onA.SetActivationHandler([&] { ++activations; });

    // The main program switched to shop B: its start is not handed to A.
    SingleInstance onB(CompanionInstanceName(program, shopB));
    EXPECT_TRUE(onB.IsPrimary());
    EXPECT_FALSE(onB.IsSecondary());

    // Shop A again: A comes to the front.
    SingleInstance againA(CompanionInstanceName(program, u"postgresql://shop:pw@db.example.jp:5432/wp"_s));
    ASSERT_TRUE(againA.IsSecondary());
    EXPECT_TRUE(againA.ActivateFirst());
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }, 3000));
}

// The built companions, started as the main program starts them: the time
// card or viewer of shop A runs; the main program switches to shop B and
// starts it again: a copy for B starts beside A's; shop A once more: A's
// copy is brought up and the start ends.
class CompanionStartTest : public ::testing::TestWithParam<const char*> {};

bool WaitForSocket(const QString& name, const QProcess& process)
{
    const QString path = SingleInstance::ServerName(name);
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (QFileInfo::exists(path))
            return true;
        QTest::qWait(20);
    }
    return false;
}

std::unique_ptr<QProcess> StartCompanion(const QString& program, const QString& workplace)
{
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, CompanionArguments(workplace));
    return process;
}

TEST_P(CompanionStartTest, AStartForAnotherShopOpensItsOwnWindow)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString program = ProgramFile(name);
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build it first: " << program.toStdString();
    test::TempWorkplace shopA(true, u"shop-a"_s);
    test::TempWorkplace shopB(true, u"shop-b"_s);
    const auto onA = StartCompanion(program, shopA.path());
    ASSERT_TRUE(onA->waitForStarted(30000));
    ASSERT_TRUE(WaitForSocket(CompanionInstanceName(name, shopA.path()), *onA));
    const auto onB = StartCompanion(program, shopB.path());
    ASSERT_TRUE(onB->waitForStarted(30000));
    EXPECT_TRUE(WaitForSocket(CompanionInstanceName(name, shopB.path()), *onB));
    EXPECT_EQ(onB->state(), QProcess::Running);
    const auto againA = StartCompanion(program, shopA.path());
    ASSERT_TRUE(againA->waitForStarted(30000));
    EXPECT_TRUE(againA->waitForFinished(30000));
    EXPECT_EQ(againA->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(againA->exitCode(), 0);
    EXPECT_EQ(onA->state(), QProcess::Running);
    for (QProcess* p : {onA.get(), onB.get()}) {
        p->kill();
        p->waitForFinished(30000);
    }
    // Killed, they leave their sockets as a crash does: taken away here.
    for (const QString& left : {CompanionInstanceName(name, shopA.path()), CompanionInstanceName(name, shopB.path()),
                                name}) {
        QFile::remove(SingleInstance::ServerName(left));
        QFile::remove(SingleInstance::ServerName(left) + u".lock"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Companions, CompanionStartTest, ::testing::Values("Stampora", "Dailora"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace divez
