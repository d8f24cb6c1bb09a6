// The weekday shift table in the linked program: the totals lie in front of
// the table's lower half, and the print of a long weekday keeps every line
// at its place without printing the totals over them, up to the 50 lines a
// page holds. The PDFs are read back word by word with their places.
#include "app/app_driver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

constexpr double kPtPerMm = 72.0 / 25.4;

struct PdfWord {
    int page = 0;
    double x = 0;  // mm from the page's left edge
    double y = 0;  // mm from its top
    QString text;
};

// Every word of a PDF with its page and its top-left corner (pdftotext -bbox).
QList<PdfWord> PdfWords(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page "))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble() / kPtPerMm, m.captured(2).toDouble() / kPtPerMm, m.captured(3)});
    }
    return words;
}

const PdfWord* FindWord(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

// `count` Wednesday templates of one person, starting 06:00, 06:01, …, in
// place of the sample's Wednesday.
void AddWednesdayLines(const test::AppDriver& app, int count)
{
    QStringList values;
    for (int k = 0; k < count; ++k) {
        values << QStringLiteral("(%1, '2000-01-03', 0, 91, '甲野　一', '06:%2', '07:00', '0', 1)")
                      .arg(99500 + k)
                      .arg(k, 2, 10, QLatin1Char('0'));
    }
    app.workplace().Run(QStringLiteral(
        "DELETE FROM シフト表 WHERE 日付 = '2000-01-03';"
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 愛称) VALUES (91, '甲野　一', 0, '甲');"
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) VALUES ") +
                        values.join(QLatin1Char(',')));
}

void WithWeekdayTable(test::AppDriver& app, const std::function<void(QWidget*)>& drive)
{
    auto* menu = app.window().findChild<QAction*>(QStringLiteral("mnuCalenD2"));
    ASSERT_NE(menu, nullptr);
    const bool opened = app.WhenModal([&] { menu->trigger(); }, [&](QWidget* table) {
        ASSERT_EQ(table->objectName(), QStringLiteral("frmCalendarD2"));
        drive(table);
    });
    ASSERT_TRUE(opened);
}

struct LongDayCase {
    const char* what;
    int lines;
};

class WeekdayTablePrintTest : public ::testing::TestWithParam<LongDayCase> {};

// Line k stands 3k mm below the heading; past line 28 the totals move below
// the last line instead of being printed over the lines.
TEST_P(WeekdayTablePrintTest, EveryLineAtItsPlaceAndTheTotalsBelowThem)
{
    const int count = GetParam().lines;
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    AddWednesdayLines(app, count);
    const QString pdf = app.OutputPath(QStringLiteral("weekdays.pdf"));
    WithWeekdayTable(app, [&](QWidget* table) {
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(table, QStringLiteral("Command3"))); }, pdf);
    });
    if (qEnvironmentVariableIsSet("DIVEZ_SAVE_PRINTS"))
        QFile::copy(pdf, QDir::temp().filePath(QStringLiteral("weekday_%1.pdf").arg(count)));
    const QList<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const PdfWord* first = FindWord(words, QStringLiteral("06:00"));
    ASSERT_NE(first, nullptr);
    double lowest = first->y;
    for (int k = 1; k < count; ++k) {
        const QString start = QStringLiteral("06:%1").arg(k, 2, 10, QLatin1Char('0'));
        const PdfWord* w = FindWord(words, start);
        ASSERT_NE(w, nullptr) << start.toStdString();
        EXPECT_EQ(w->page, first->page) << start.toStdString();
        EXPECT_NEAR(w->y - first->y, 3.0 * k, 0.3) << start.toStdString();
        EXPECT_NEAR(w->x, first->x, 0.3) << start.toStdString();
        lowest = std::max(lowest, w->y);
    }
    // The totals heading: on the lines' page below the last line, or at the
    // top of a page of its own.
    const PdfWord* totals = nullptr;
    for (const PdfWord& w : words) {
        if (w.text.startsWith(QStringLiteral("氏名")) && w.text.contains(QStringLiteral("勤務日数")))
            totals = &w;
    }
    if (!totals) {
        for (const PdfWord& w : words) {
            if (w.text.startsWith(QStringLiteral("氏名")))
                totals = &w;
        }
    }
    ASSERT_NE(totals, nullptr);
    if (totals->page == first->page)
        EXPECT_GT(totals->y, lowest + 3.0);
    else
        EXPECT_EQ(totals->page, first->page + 1);
    EXPECT_GE(totals->y - first->y, 100.0 - 18.0 - 0.5);  // never above 100 mm
}

INSTANTIATE_TEST_SUITE_P(LongDays, WeekdayTablePrintTest,
                         ::testing::Values(LongDayCase{"TwentyEight", 28}, LongDayCase{"ThirtyFive", 35},
                                           LongDayCase{"Fifty", 50}),
                         [](const auto& info) { return std::string(info.param.what); });

// A 51st line of one weekday does not fit the page: nothing is printed and
// the message says which weekday and what to do; no printer is asked for.
TEST(WeekdayTablePrintLimitTest, AFiftyFirstLineStopsThePrint)
{
    test::AppDriver app;
    AddWednesdayLines(app, 51);
    WithWeekdayTable(app, [&](QWidget* table) {
        const bool dialog = app.WhenModal([&] { test::Click(Find<QPushButton>(table, QStringLiteral("Command3"))); },
                                          [](QWidget*) {}, 500);
        EXPECT_FALSE(dialog);
    });
    ASSERT_EQ(app.Messages().size(), 1);
    EXPECT_TRUE(app.Messages().first().text.startsWith(QStringLiteral("水曜日のシフトが51件あり")))
        << app.Messages().first().text.toStdString();
    EXPECT_TRUE(QDir(app.OutputFolder()).entryList(QDir::Files).isEmpty());
}

// The totals frame lies in front of the table's lower half, whatever the
// window's size: the table keeps the whole height below the bars.
TEST(WeekdayTableLayoutTest, TotalsLieOverTheLowerHalfOfTheTable)
{
    test::AppDriver app;
    WithWeekdayTable(app, [&](QWidget* screen) {
        auto* grid = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
        auto* totals = Find<QFrame>(screen, QStringLiteral("Frame2"));
        ASSERT_TRUE(grid && totals);
        for (const QSize& size : {screen->size(), QSize(1100, 760), QSize(900, 600)}) {
            screen->resize(size);
            QTRY_VERIFY(screen->size() == size);
            QCoreApplication::processEvents();
            ASSERT_TRUE(totals->isVisible());
            const QRect g = grid->geometry();
            const QRect f = totals->geometry();
            EXPECT_NEAR(f.top(), g.top() + g.height() / 2 - 8, 2) << size.width();
            EXPECT_NEAR(f.left(), g.left() + 8, 2) << size.width();
            EXPECT_NEAR(f.width(), g.width() - 13, 2) << size.width();
            EXPECT_NEAR(f.height(), g.height() / 2 - 6, 2) << size.width();
            // In front of the table: a point of the frame belongs to it.
            EXPECT_EQ(screen->childAt(f.center()) == totals || totals->isAncestorOf(screen->childAt(f.center())), true);
            if (qEnvironmentVariableIsSet("DIVEZ_SAVE_SCREENS"))
                screen->grab().save(QDir::temp().filePath(QStringLiteral("weekday_table_%1.png").arg(size.width())));
        }
    });
}

}  // namespace
}  // namespace divez
