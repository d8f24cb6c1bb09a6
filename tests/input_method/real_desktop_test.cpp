// The desktop itself: Mozc composes hiragana from keys typed through the X
// server, and a composition confirmed with Enter is committed once.
#include "input_method/real_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RealInputDesktopTest, MozcComposesWhatIsTypedAndCommitsItOnEnter)
{
    QLineEdit box;
    box.setObjectName(u"box"_s);
    box.resize(300, 40);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    test::InputMethodTrail& trail = test::InputMethodTrail::Instance();
    trail.Clear();
    ASSERT_TRUE(test::real::Click(&box));
    ASSERT_TRUE(box.hasFocus()) << trail.Text().toStdString();
    ASSERT_TRUE(test::real::Type(u"kana1"_s));
    EXPECT_EQ(trail.LastPreedit(), u"かな１"_s) << trail.Text().toStdString();
    EXPECT_EQ(box.text(), QString());
    ASSERT_TRUE(test::real::Key("Return"));
    EXPECT_EQ(box.text(), u"かな１"_s) << trail.Text().toStdString();
    ASSERT_EQ(trail.Commits().size(), 1) << trail.Text().toStdString();
}

}  // namespace
}  // namespace divez
