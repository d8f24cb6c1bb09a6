/*
 * Checks that settings read from an ini path in a fresh temporary folder give a key's default
 * before anything is written, and the written value afterwards.
 */
#include "shell/core/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(u"divez.ini"_s); }
    SettingsStore Store() const { return SettingsStore::AtPath(Path()); }
};

TEST_F(SettingsTest, MissingKeyGivesDefault)
{
    // Nothing is written first, so these reads can only be met by the defaults.
    SettingsStore store = Store();
    EXPECT_EQ(store.Read(keys::AmainWindowState), 2);
    EXPECT_EQ(store.Read(keys::Combo1), u"１５分"_s);
    EXPECT_EQ(store.Read(keys::DTPicker2), QDate::currentDate());
}

TEST_F(SettingsTest, RoundTrip)
{
    SettingsStore store = Store();
    ASSERT_TRUE(store.Write(keys::StartTime, 5));
    EXPECT_EQ(store.Read(keys::StartTime), 5);
}

}  // namespace
}  // namespace divez
