// The viewer's timeline as painted: a bar too short for its time draws the
// time whole past its end, as every chart does, never cut without a mark.
#include "dailora/dailora_window.h"
#include "data/stored_date.h"
#include "support/fixture.h"
#include "support/painted_text_runs.h"
#include "workplace/settings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ViewerBarText, AnHourLongBarDrawsItsTimeWholePastItsEnd)
{
    test::TempWorkplace wp(true);
    const QString day = ToStoredDate(QDate::currentDate());
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + day + u"';"
           u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           u"('"_s + day + u"', 1, 1, '甲', '13:00', '14:00'), ('"_s + day + u"', 1, 2, '乙', '09:00', '17:00');"_s);
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::cdbFileName, wp.path()));
    ASSERT_TRUE(store.Write(keys::StartTime, 0));
    store.Sync();
    DailoraWindow window;
    window.show();
    ASSERT_EQ(window.Bars().size(), 2);
    auto* timeline = window.findChild<QWidget*>(u"Picture1"_s);
    ASSERT_NE(timeline, nullptr);
    const QList<test::PaintedTextRun> runs = test::PaintedTextOf(timeline);
    const ViewerBar* hour = nullptr;
    for (const ViewerBar& bar : window.Bars())
        if (bar.text == u"13:00 - 14:00"_s)
            hour = &bar;
    ASSERT_NE(hour, nullptr);
    const test::PaintedTextRun* drawn = nullptr;
    QStringList all;
    for (const test::PaintedTextRun& run : runs) {
        all << run.text;
        if (run.text.contains(u"13:"_s))
            drawn = &run;
    }
    ASSERT_NE(drawn, nullptr) << all.join(u" | "_s).toStdString();
    EXPECT_EQ(drawn->text, u"13:00 - 14:00"_s);
    // Longer than its bar, it runs on past the bar's end and nothing cuts it.
    EXPECT_GT(drawn->place.right(), hour->left / 15 + hour->width / 15);
    if (!drawn->clip.isNull()) {
        EXPECT_GE(drawn->clip.right() + 0.5, drawn->place.right());
    }
}

}  // namespace
}  // namespace divez
