// A companion keeps one running copy per workplace: a start for the
// workplace already open reaches that copy, a start for another workplace
// (the main program switched to another shop) gets a copy of its own, and
// one workplace named two ways is one.
#include "workplace/companions.h"
#include "workplace/single_instance.h"
#include "support/fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace divez
