// The month grid draws its cells from kept pictures: it must look exactly as
// the standard cell drawing makes it, in every view and state, and draw a
// cell again only when something in it changed.
#include "calendars/day_marks_delegate.h"
#include "calendars/shift_calendar.h"
#include "ui/cached_cell_delegate.h"
#include "support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct PaintCase {
    const char* name;
    // What the user does before the grid is compared.
    std::function<void(ShiftCalendar&, QTableWidget*)> act;
};

class ShiftCalendarPaint : public ::testing::TestWithParam<PaintCase> {
protected:
    void SetUp() override
    {
        // Fifty employees on every day of this month and the next.
        // The day and the times are spelled by each kind's own functions.
        const QString first = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate);
        const QString shifts =
            wp.onServer()
                ? u"SELECT to_char(DATE '%1' + i / 50, 'YYYY-MM-DD'), 0, i % 50 + 1, '社員' || (i % 50 + 1), "
                  "lpad((6 + i % 12)::text, 2, '0') || ':00', lpad((12 + i % 10)::text, 2, '0') || ':00' FROM n;"_s.arg(first)
                : u"SELECT date('"_s + first + u"', '+' || (i / 50) || ' days'), 0, i % 50 + 1, '社員' || (i % 50 + 1), "
                  "printf('%02d:00', 6 + i % 12), printf('%02d:00', 12 + i % 10) FROM n;"_s;
        wp.Run(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) SELECT i, '社員' || i, 'S' || i, 0 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3099) "
               "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "_s + shifts);
        context.db = wp.db();
        context.session = &session;
    }
    test::TempWorkplace wp;
    SessionState session;
    ScreenContext context;
};

// The grid as the standard cell drawing paints it, with the day marks.
QImage StandardLook(QTableWidget* grid)
{
    QAbstractItemDelegate* own = grid->itemDelegate();
    DayMarksDelegate<QStyledItemDelegate> standard;
    grid->setItemDelegate(&standard);
    const QImage look = grid->grab().toImage();
    grid->setItemDelegate(own);
    return look;
}

TEST_P(ShiftCalendarPaint, LooksAsTheStandardDrawing)
{
    ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
    calendar.resize(1280, 960);
    calendar.show();
    QApplication::setActiveWindow(&calendar);
    auto* grid = calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    ASSERT_NE(grid, nullptr);
    auto* kept = dynamic_cast<CachedCellDelegate*>(grid->itemDelegate());
    ASSERT_NE(kept, nullptr);
    if (GetParam().act)
        GetParam().act(calendar, grid);
    QCoreApplication::processEvents();

    const QImage first = grid->grab().toImage();
    const QImage standard = StandardLook(grid);
    EXPECT_EQ(first, standard);
    if (first != standard && !qEnvironmentVariableIsEmpty("DIVEZ_SCREENSHOT_DIR")) {
        first.save(qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR") + u"/kept.png"_s);
        standard.save(qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR") + u"/standard.png"_s);
    }
    // A second paint of the unchanged grid draws no cell again.
    const int drawn = kept->DrawnCount();
    EXPECT_GT(drawn, 0);
    const QImage again = grid->grab().toImage();
    EXPECT_EQ(kept->DrawnCount(), drawn);
    EXPECT_EQ(again, first);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ShiftCalendarPaint,
    ::testing::Values(
        PaintCase{"MonthAsOpened", {}},
        PaintCase{"MonthWithTheGridFocused", [](ShiftCalendar&, QTableWidget* grid) { grid->setFocus(); }},
        PaintCase{"NextMonth",
                  [](ShiftCalendar& c, QTableWidget*) {
                      QTest::mouseClick(c.findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
                  }},
        PaintCase{"WeekView",
                  [](ShiftCalendar& c, QTableWidget*) { c.findChild<QAction*>(u"mnuWeek2"_s)->trigger(); }},
        PaintCase{"Narrowed", [](ShiftCalendar& c, QTableWidget*) { c.resize(900, 700); }},
        // Rows taller than the window: the lower lines of the cells show
        // as the grid is scrolled.
        PaintCase{"ScrolledPartWay",
                  [](ShiftCalendar&, QTableWidget* grid) {
                      QScrollBar* bar = grid->verticalScrollBar();
                      bar->setValue(bar->maximum() / 3 + 7);
                  }},
        PaintCase{"ScrolledToTheEnd",
                  [](ShiftCalendar&, QTableWidget* grid) {
                      QScrollBar* bar = grid->verticalScrollBar();
                      bar->setValue(bar->maximum());
                  }},
        PaintCase{"ShortWindowScrolled",
                  [](ShiftCalendar& c, QTableWidget* grid) {
                      c.resize(1280, 500);
                      QCoreApplication::processEvents();
                      QScrollBar* bar = grid->verticalScrollBar();
                      bar->setValue(bar->maximum() / 2 + 3);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A busy day's lines look alike whatever names they hold: the times and
// blanks beside a kana name are drawn in the very font of those beside a
// kanji name, so no line stands out or starts further right.
TEST(ShiftCalendarFont, EveryLineOfACellInOneFont)
{
    test::TempWorkplace wp;
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, 'さくら', 'さくら', 0), "
           "(2, 'アレクサンドラ', 'アレク', 0), (3, '健太', '健太', 0), (4, 'Ann', 'Ann', 0);"
           "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "('%1', 0, 1, 'さくら', '13:00', '19:30'), ('%1', 0, 2, 'アレクサンドラ', '14:00', '20:30'), "
           "('%1', 0, 3, '健太', '15:00', '21:30'), ('%1', 0, 4, 'Ann', '16:00', '22:00'), "
           "('%1', 0, 1, 'さくら', '17:00', '22:00');"_s.arg(day));
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
    calendar.show();
    auto* grid = calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    ASSERT_NE(grid, nullptr);
    QString text;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid->item(r, c); item && item->text().contains(u"健太"_s))
                text = item->text();
    ASSERT_FALSE(text.isEmpty());
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, grid->font());
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1000);
    layout.endLayout();
    QSet<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.insert(run.rawFont().familyName());
    EXPECT_EQ(families.size(), 1) << QStringList(families.begin(), families.end()).join(u", "_s).toStdString();
}

// The mouse wheel moves a busy month by a few lines of text, so that no
// part of a tall day is passed over between two steps.
TEST_F(ShiftCalendarPaint, AWheelStepMovesAFewLines)
{
    // Opened on the month's first day, the grid starts at its top: opened on
    // today it would start at its foot on the last days of a month, with no
    // room left to step down.
    const QDate today = QDate::currentDate();
    ShiftCalendar calendar(context, DayScheduleRequest{today.addDays(1 - today.day())});
    calendar.resize(1280, 700);
    calendar.show();
    QApplication::setActiveWindow(&calendar);
    auto* grid = calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int line = grid->fontMetrics().lineSpacing();
    const QPointF at = grid->viewport()->rect().center();
    int before = bar->value();
    for (int step = 0; step < 3; ++step) {
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCoreApplication::processEvents();
        const int moved = bar->value() - before;
        EXPECT_GT(moved, 0) << "step " << step;
        EXPECT_LE(moved, QApplication::wheelScrollLines() * line + 1) << "step " << step;
        before = bar->value();
    }
}

namespace {

// Counts the events of one kind a widget is sent.
class EventCount : public QObject {
public:
    EventCount(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

}  // namespace

// The calendar opens with its grid painted once before it is seen, and its
// showing costs the window no more layouts for the duty caption or the
// mail item, whichever way they are set: the one layout after the showing
// (the name box measures its names at its first show) takes them in.
TEST_F(ShiftCalendarPaint, OpensPaintedOnceWithNoLayoutForItsCaptionOrMail)
{
    std::optional<std::pair<int, int>> firstLayouts;
    for (const bool perDuty : {true, false})
        for (const bool mail : {true, false}) {
            session.PerDutyMode = perDuty;
            session.MailAllowed = mail;
            ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
            calendar.resize(1280, 700);
            auto* grid = calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
            ASSERT_NE(grid, nullptr);
            QWidget* band = calendar.findChild<QWidget*>(u"Label2"_s)->parentWidget();
            EventCount layouts(&calendar, QEvent::LayoutRequest);
            EventCount bandLayouts(band, QEvent::LayoutRequest);
            EventCount paints(grid->viewport(), QEvent::Paint);
            calendar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
            ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
            QCoreApplication::processEvents();
            const std::pair<int, int> counts{layouts.count, bandLayouts.count};
            if (!firstLayouts)
                firstLayouts = counts;
            EXPECT_EQ(counts, *firstLayouts) << "per duty " << perDuty << ", mail " << mail;
            EXPECT_EQ(paints.count, 1) << "per duty " << perDuty << ", mail " << mail;
            EXPECT_EQ(calendar.findChild<QWidget*>(u"lblTantou"_s)->isVisible(), perDuty);
            EXPECT_EQ(calendar.findChild<QAction*>(u"mnuMail"_s)->isEnabled(), mail);
            EXPECT_GT(calendar.RowCount(), 0);
        }
}

// A cell of three hundred lines in a short window: the first paint lays
// out the lines that show, and scrolling a page at a time down to the end
// shows every line as the standard drawing does.
TEST(CachedCellDelegate, TallCellShowsEveryLineAsScrolled)
{
    QTableWidget grid(2, 2);
    auto* kept = new DayMarksDelegate<CachedCellDelegate>(&grid);
    grid.setItemDelegate(kept);
    grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid.setWordWrap(false);
    constexpr int kLines = 300;
    for (int c = 0; c < 2; ++c) {
        QString text = u"  %1  元日"_s.arg(c + 1);
        for (int line = 1; line < kLines; ++line)
            text += u"\n従業員　%1 %2:00-%3:30"_s.arg(line, 3, 10, QLatin1Char('0')).arg(6 + line % 6).arg(14 + line % 8);
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid.setItem(0, c, item);
        grid.setItem(1, c, new QTableWidgetItem(u"短い"_s));
    }
    grid.setColumnWidth(0, 170);
    grid.setColumnWidth(1, 120);  // narrow: its long lines are cut short with "…"
    grid.setRowHeight(0, kLines * QFontMetrics(grid.font()).lineSpacing() + 3);
    grid.resize(400, 300);
    grid.show();

    QImage shown = grid.grab().toImage();
    EXPECT_EQ(shown, StandardLook(&grid));
    EXPECT_GT(kept->DrawnLines(), 0);
    EXPECT_LT(kept->DrawnLines(), 2 * kLines / 4);
    // The lines that show come from their measured layouts: the style lays
    // out only the few at each tall cell's foot and the short cells' one.
    EXPECT_LE(kept->StyledLines(), 2 * 4 + 2);
    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    int steps = 0;
    while (bar->value() < bar->maximum()) {
        QTest::keyClick(bar, Qt::Key_PageDown);
        shown = grid.grab().toImage();
        ASSERT_EQ(shown, StandardLook(&grid)) << "at " << bar->value();
        ++steps;
    }
    EXPECT_GT(steps, 10);
    // The end of the tall row came into the window.
    EXPECT_LE(grid.rowViewportPosition(0) + grid.rowHeight(0), grid.viewport()->height());
}

// A tall cell's first paint lays out about the lines that show, not a
// round of lines past them; the cell looks as the standard drawing makes it
// for windows of several heights.
TEST(CachedCellDelegate, FirstPaintLaysOutLittleBeyondWhatShows)
{
    for (const int height : {120, 200, 330, 470}) {
        QTableWidget grid(1, 1);
        auto* kept = new DayMarksDelegate<CachedCellDelegate>(&grid);
        grid.setItemDelegate(kept);
        grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        grid.setWordWrap(false);
        constexpr int kLines = 200;
        QString text = u"  1  "_s;
        for (int line = 1; line < kLines; ++line)
            text += u"\n %1:00 - %2:30  従業員%3"_s.arg(6 + line % 6).arg(14 + line % 8).arg(line);
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid.setItem(0, 0, item);
        grid.setColumnWidth(0, 220);
        const int spacing = QFontMetrics(grid.font()).lineSpacing();
        grid.setRowHeight(0, kLines * spacing + 3);
        grid.resize(300, height);
        grid.show();
        EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid)) << height;
        const qint64 shown = grid.viewport()->height() / spacing + 1;
        EXPECT_GE(kept->MeasuredLines(), shown) << height;
        EXPECT_LE(kept->MeasuredLines(), shown + 6) << height;
    }
}

// The same lines in several cells, too wide for them: each line is
// measured and cut short once for all the cells that hold it, and every
// cell still looks as the standard drawing makes it.
TEST(CachedCellDelegate, CutsALineSharedByCellsOnce)
{
    QTableWidget grid(1, 4);
    auto* kept = new DayMarksDelegate<CachedCellDelegate>(&grid);
    grid.setItemDelegate(kept);
    grid.setWordWrap(false);
    grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // More lines than the window shows, each in every cell, with a short
    // one that fits among them.
    constexpr int kLines = 40;
    QString shared;
    for (int line = 0; line < kLines; ++line)
        shared += line == 4 ? u"\n 09:00"_s : u"\n 06:00 - 14:30  従業員　%1"_s.arg(line, 3, 10, QLatin1Char('0'));
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(u"  %1  "_s.arg(c + 1) + shared);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid.setItem(0, c, item);
        grid.setColumnWidth(c, 90);
    }
    grid.setRowHeight(0, (kLines + 2) * QFontMetrics(grid.font()).lineSpacing());
    grid.resize(500, 300);
    // The first cell alone: what it measures and cuts to show its lines.
    for (int c = 1; c < 4; ++c)
        grid.item(0, c)->setText(QString());
    grid.show();
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    const qint64 cut = kept->CutLinesLaidOut();
    const qint64 measured = kept->MeasuredLines();
    EXPECT_GT(cut, 5);
    // The others, the same lines under their own day lines, cut no line
    // again and measure only their day line: the short line too was laid
    // out once for all of them.
    for (int c = 1; c < 4; ++c)
        grid.item(0, c)->setText(u"  %1  "_s.arg(c + 1) + shared);
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_EQ(kept->CutLinesLaidOut(), cut);
    EXPECT_EQ(kept->MeasuredLines(), measured + 3);
    // Scrolled down a page at a time, every cell still looks as drawn whole.
    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    while (bar->value() < bar->maximum()) {
        QTest::keyClick(bar, Qt::Key_PageDown);
        ASSERT_EQ(grid.grab().toImage(), StandardLook(&grid)) << "at " << bar->value();
    }
    // A cell of another width cuts its lines anew, to its own room.
    const qint64 before = kept->CutLinesLaidOut();
    grid.setColumnWidth(3, 80);
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_GT(kept->CutLinesLaidOut(), before);
}

// The same lines in cells of another month (the same people at their usual
// times on other days) are not laid out again; a line edited, or the grid's
// font changed, is, and every cell still looks as the standard drawing
// makes it.
TEST(CachedCellDelegate, LaysOutALineOnceUntilItsTextOrFontChanges)
{
    QTableWidget grid(1, 3);
    auto* kept = new DayMarksDelegate<CachedCellDelegate>(&grid);
    grid.setItemDelegate(kept);
    grid.setWordWrap(false);
    grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    constexpr int kLines = 12;
    const auto cellText = [](int day, int shift) {
        QString text = u"  %1  "_s.arg(day);
        for (int line = 0; line < kLines; ++line)
            text += u"\n %1:00 - %2:00  従業員　%3"_s.arg(7 + (line + shift) % 4, 2, 10, QLatin1Char('0'))
                        .arg(15 + (line + shift) % 4)
                        .arg(line, 3, 10, QLatin1Char('0'));
        return text;
    };
    const auto show = [&](int firstDay, int shift) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cellText(firstDay + c, (shift + c) % 3));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid.setItem(0, c, item);
        }
    };
    show(1, 0);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 200);
    grid.setRowHeight(0, (kLines + 2) * QFontMetrics(grid.font()).lineSpacing());
    grid.resize(700, 400);
    grid.show();
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    const qint64 first = kept->MeasuredLines();
    EXPECT_GE(first, 3 + kLines);
    // Another month: other day lines, the same shift lines in other cells.
    show(11, 1);
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_EQ(kept->MeasuredLines(), first + 3);
    // An edited shift is laid out anew, the rest taken as they were.
    grid.item(0, 1)->setText(grid.item(0, 1)->text().replace(u"従業員　005"_s, u"従業員　105"_s));
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_EQ(kept->MeasuredLines(), first + 3 + 1);
    // Another font size lays every line out again, in the new size.
    QFont bigger = grid.font();
    bigger.setPointSize(bigger.pointSize() + 3);
    grid.setFont(bigger);
    const qint64 before = kept->MeasuredLines();
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_GE(kept->MeasuredLines(), before + 3);
}

// A window shown inactive and then activated (a real window is activated a
// moment after its first paint): where the palette is the same either way,
// no cell is drawn again; where it is not, every cell is, in its new colours.
struct ActivationCase {
    const char* name;
    bool textDiffersWhenInactive;
};

class CachedCellActivation : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(CachedCellActivation, DrawsACellAgainOnlyWhenActivationChangesIt)
{
    QWidget other;
    other.show();
    QTableWidget grid(2, 3);
    auto* kept = new DayMarksDelegate<CachedCellDelegate>(&grid);
    grid.setItemDelegate(kept);
    grid.setWordWrap(false);
    QPalette palette = grid.palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        if (QPalette::ColorRole(role) != QPalette::NoRole)
            palette.setBrush(QPalette::Inactive, QPalette::ColorRole(role),
                             palette.brush(QPalette::Active, QPalette::ColorRole(role)));
    if (GetParam().textDiffersWhenInactive)
        palette.setColor(QPalette::Inactive, QPalette::Text, Qt::darkRed);
    grid.setPalette(palette);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(u"  %1  \n 06:00 - 14:30  従業員　%2"_s.arg(r * 3 + c + 1).arg(c));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid.setItem(r, c, item);
        }
    grid.resize(400, 200);
    grid.show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid.isActiveWindow());
    const QImage inactive = grid.grab().toImage();
    EXPECT_EQ(inactive, StandardLook(&grid));
    const int drawn = kept->DrawnCount();
    ASSERT_GT(drawn, 0);

    QApplication::setActiveWindow(&grid);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.isActiveWindow());
    const QImage active = grid.grab().toImage();
    EXPECT_EQ(active, StandardLook(&grid));
    if (GetParam().textDiffersWhenInactive) {
        EXPECT_EQ(kept->DrawnCount(), drawn + grid.rowCount() * grid.columnCount());
        EXPECT_NE(active, inactive);
    } else {
        EXPECT_EQ(kept->DrawnCount(), drawn);
        EXPECT_EQ(active, inactive);
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, CachedCellActivation,
                         ::testing::Values(ActivationCase{"SameEitherWay", false},
                                           ActivationCase{"TextDarkerWhenInactive", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CachedCellDelegate, DrawsAChangedCellAgain)
{
    QTableWidget grid(2, 2);
    auto* kept = new CachedCellDelegate(&grid);
    grid.setItemDelegate(kept);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(u"行%1\n列%2"_s.arg(r).arg(c)));
    grid.resize(400, 300);
    grid.show();
    const QImage before = grid.grab().toImage();
    const int drawn = kept->DrawnCount();
    grid.item(1, 1)->setText(u"変更"_s);
    const QImage changed = grid.grab().toImage();
    EXPECT_EQ(kept->DrawnCount(), drawn + 1);
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, StandardLook(&grid));
    grid.item(0, 0)->setBackground(Qt::yellow);
    EXPECT_EQ(grid.grab().toImage(), StandardLook(&grid));
    EXPECT_EQ(kept->DrawnCount(), drawn + 2);
}

}  // namespace
}  // namespace divez
