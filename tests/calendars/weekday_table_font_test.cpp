// The weekday table's busy cell as painted: every line looks alike whatever
// script its name is written in.
#include "calendars/weekday_shift_table.h"
#include "calendars/weekday_table_cells.h"
#include "support/fixture.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The horizontal bands of a picture that hold ink (text lines), each as
// the picture of its rows.
QList<QImage> InkBandsOf(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QList<QImage> bands;
    int top = -1;
    for (int y = 0; y <= gray.height(); ++y) {
        bool ink = false;
        if (y < gray.height()) {
            const uchar* row = gray.constScanLine(y);
            for (int x = 0; x < gray.width() && !ink; ++x)
                ink = row[x] < 160;
        }
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0) {
            bands.append(gray.copy(0, top, gray.width(), y - top));
            top = -1;
        }
    }
    return bands;
}

// The times of every line of a busy Saturday are the same: painted in one
// font, the part of each line before its name is the same picture.
TEST(WeekdayTableFont, TheTimesOfEveryLineOfABusyCellArePaintedAlike)
{
    test::TempWorkplace wp(true);
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 >= '2000-01-01' AND 日付 <= '2000-01-07';"
           u"DELETE FROM 従業員情報;"
           u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, 'さくら', 'さくら', 0),"
           u" (2, 'アレクサンドラ', 'アレクサンドラ', 0), (3, '健太', '健太', 0), (4, 'Ann', 'Ann', 0),"
           u" (5, '翔', '翔', 0), (6, 'マクシミリアン', 'マクシミリアン', 0);"
           u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
           u" ('2000-01-06', 1, 1, 'さくら', '10:00', '18:00', 0),"
           u" ('2000-01-06', 1, 2, 'アレクサンドラ', '10:00', '18:00', 0),"
           u" ('2000-01-06', 1, 3, '健太', '10:00', '18:00', 0),"
           u" ('2000-01-06', 1, 4, 'Ann', '10:00', '18:00', 0),"
           u" ('2000-01-06', 1, 5, '翔', '10:00', '18:00', 0),"
           u" ('2000-01-06', 1, 6, 'マクシミリアン', '10:00', '18:00', 0);"_s);
    SessionState session;
    session.WeekStartsMonday = true;
    ScreenContext context;
    context.form = u"frmCalendarD2"_s;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::Full();
    WeekdayShiftTable screen(context, WeekdayTableRequest{0, std::nullopt});
    screen.resize(1300, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    auto* table = screen.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    ASSERT_NE(table, nullptr);
    const int saturday = ColumnOfWeekday(6, true);
    ASSERT_TRUE(table->item(0, saturday)->text().contains(u"Ann"_s));
    // The times and the blanks before the names, as the cell is painted.
    const QRect cell = table->visualRect(table->model()->index(0, saturday));
    const int timesWidth = table->fontMetrics().horizontalAdvance(u" 10:00 - 18:00"_s) + 2;
    const QImage painted = table->viewport()->grab(QRect(cell.left(), cell.top(), timesWidth, 200)).toImage();
    const QList<QImage> lines = InkBandsOf(painted);
    ASSERT_EQ(lines.size(), 6);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i), lines.first()) << "line " << i + 1 << " is drawn in another font";
}

}  // namespace
}  // namespace divez
