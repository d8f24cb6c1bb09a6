#include "ui/font_preload.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Text measured while the fonts are still being read beside it measures as
// it does once they are read: the window built meanwhile waits for the read
// where it needs it, and never sees half a font list.
TEST(FontDatabasePreload, TextMeasuredDuringTheReadMeasuresAsAfterIt)
{
    const QString text = QStringLiteral("シフト表（日別）　FILE NAME : 12:00");
    StartFontConfigurationRead();
    int during = 0;
    {
        FontDatabasePreload preload;
        during = QFontMetrics(QApplication::font()).horizontalAdvance(text);
    }
    EXPECT_GT(during, 0);
    EXPECT_EQ(QFontMetrics(QApplication::font()).horizontalAdvance(text), during);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
}

// The fonts are read once a process: a later preload starts nothing.
TEST(FontDatabasePreload, OnlyTheFirstOfAProcessReads)
{
    StartFontConfigurationRead();
    FontDatabasePreload first;
    FontDatabasePreload second;
    EXPECT_FALSE(second.Started());
}

// Waiting for the configuration read is harmless whether it has started,
// ended or is waited for again, and text measures as it does without it.
TEST(FontDatabasePreload, WaitingForTheConfigurationReadIsHarmlessAtAnyTime)
{
    const QString text = QStringLiteral("勤務担当　FILE NAME");
    WaitForFontConfigurationRead();
    StartFontConfigurationRead();
    WaitForFontConfigurationRead();
    WaitForFontConfigurationRead();
    const int measured = QFontMetrics(QApplication::font()).horizontalAdvance(text);
    EXPECT_GT(measured, 0);
    EXPECT_EQ(QFontMetrics(QApplication::font()).horizontalAdvance(text), measured);
}

}  // namespace
}  // namespace divez
