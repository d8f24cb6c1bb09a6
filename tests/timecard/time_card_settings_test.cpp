/*
 * Checks how the settings shared with the main program are read from a SettingsStore and turned
 * into HourOptions. The tests fill a store of their own, read it with ReadSharedTimeCardSettings
 * and compare the fields; the last one also passes earlier settings as a fallback.
 */
#include "core/timecard/time_card_settings.h"

#include "workplace/settings.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

TEST(TimeCardSettings, DefaultsWhenTheMainProgramNeverRan)
{
    SettingsStore store;
    const SharedTimeCardSettings s = ReadSharedTimeCardSettings(store);
    EXPECT_TRUE(s.databasePath.isEmpty());
    EXPECT_EQ(s.baseHour, 0);
    EXPECT_EQ(s.unitText, u"１５分"_s);
    EXPECT_FALSE(s.graceRounding);
    EXPECT_EQ(s.graceText, u"0"_s);
    EXPECT_TRUE(s.datedByBusinessDay);  // the time card's own default
    EXPECT_FALSE(s.DatingOptionApplies());
}

TEST(TimeCardSettings, TheMainProgramsKeysAndTheirHourOptions)
{
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::StartTime, 5));
    ASSERT_TRUE(store.Write(keys::CmbStartTime, u"午前５時"_s));
    ASSERT_TRUE(store.Write(keys::Combo1, u"３０分"_s));
    ASSERT_TRUE(store.Write(keys::timecheck1, CheckBox::Ticked));
    ASSERT_TRUE(store.WriteText("Settings/timeAd", u"5"_s));  // the spelling the main window writes
    ASSERT_TRUE(store.Write(keys::inputCheck3, CheckBox::Clear));
    const SharedTimeCardSettings s = ReadSharedTimeCardSettings(store);
    const HourOptions o = s.Options();
    EXPECT_EQ(o.baseHour, 5);
    // Options has to get the number 30 out of the stored label, whose digits are full width.
    EXPECT_EQ(o.unitMinutes, 30);
    EXPECT_TRUE(o.graceRounding);
    EXPECT_EQ(o.roundingGraceMinutes, 5);
    EXPECT_FALSE(s.datedByBusinessDay);
    EXPECT_TRUE(s.DatingOptionApplies());
}

TEST(TimeCardSettings, ABaseHourOutOfRangeKeepsThePreviousOne)
{
    SettingsStore store;
    ASSERT_TRUE(store.WriteText(keys::StartTime.key, u"13"_s));
    SharedTimeCardSettings previous;
    previous.baseHour = 4;
    // The stored 13 is rejected, and the answer is the 4 from previous, not 13 and not the default
    // 0.
    EXPECT_EQ(ReadSharedTimeCardSettings(store, previous).baseHour, 4);
}

}  // namespace
}  // namespace divez
