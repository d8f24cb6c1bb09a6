// The book over a long period reads its list a page at a time: what it shows
// must be the whole period in its order all the same, at the end as at the
// start, through edits, deletions and entries made far down the list.
#include "attendance/attendance_book.h"

#include "attendance/attendance_rows_model.h"
#include "attendance_fixture.h"
#include "book_support.h"
#include "core/attendance/attendance_pages.h"
#include "core/attendance/attendance_store.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Forty days of sixty rows, keys in the book's order: each day's starts
// run 06:00, 06:02, … 07:58, so row n of the list is the row of key n + 1.
constexpr int kDays = 40;
constexpr int kPerDay = 60;
constexpr int kRows = kDays * kPerDay;

class AttendanceBookPagesTest : public ::testing::Test {
protected:
    AttendanceBookPagesTest()
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0), (2, '佐藤花子', 0),"
               u" (3, '山田次郎', 0);"_s);
        FillAttendance(kRows);
        test::SetBookSession(session, QDate(2024, 4, 1), QDate(2024, 5, 31));
    }

    // `count` rows from 2024-04-01 on, kPerDay a day, for three employees.
    void FillAttendance(int count)
    {
        const QString rows =
            wp.onServer()
                ? u"SELECT i + 1, to_char(DATE '2024-04-01' + i / %1, 'YYYY-MM-DD'), i % 3 + 1, '社員' || (i % 3 + 1), "
                  "lpad((6 + (i % %1) / 30)::text, 2, '0') || ':' || lpad(((i % 30) * 2)::text, 2, '0'), "
                  "'23:00', 0, 8, 1 FROM n;"_s.arg(kPerDay)
                : u"SELECT i + 1, date('2024-04-01', '+' || (i / %1) || ' days'), i % 3 + 1, '社員' || (i % 3 + 1), "
                  "printf('%02d:%02d', 6 + (i % %1) / 30, (i % 30) * 2), '23:00', 0, 8, 1 FROM n;"_s.arg(kPerDay);
        wp.Run(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "_s.arg(count - 1) +
               rows);
    }

    std::unique_ptr<AttendanceBook> Open()
    {
        auto book = std::make_unique<AttendanceBook>(wp.db(), session, EditRights::Full(), &opener);
        book->findChild<QCheckBox*>(u"Check1"_s)->setChecked(false);
        book->show();
        book->activateWindow();
        QApplication::setActiveWindow(book.get());
        QApplication::processEvents();
        return book;
    }

    // The keys the list shows, row by row.
    static QList<qint64> ShownKeys(const AttendanceBook& book)
    {
        QList<qint64> keys;
        for (const AttendanceRow& r : book.ListModel()->Rows())
            keys << r.id;
        return keys;
    }

    static QList<qint64> KeysFromOne(int count, qint64 without = 0)
    {
        QList<qint64> keys;
        for (qint64 k = 1; k <= count; ++k)
            if (k != without)
                keys << k;
        return keys;
    }

    // Clicks a cell of the list as the user does, the grid scrolled to it.
    static void ClickCell(AttendanceBook& book, int row, AttendanceColumn column)
    {
        auto* grid = book.findChild<QTableView*>(u"DataGrid1"_s);
        const QModelIndex cell = book.ListModel()->index(row, static_cast<int>(column));
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(grid->currentIndex(), cell);
    }

    test::TempWorkplace wp;
    SessionState session;
    test::RecordingOpener opener;
    test::ScriptedMessages messages;
};

TEST_F(AttendanceBookPagesTest, OpensOnTheWholePeriodReadingOnlyWhatItShows)
{
    auto book = Open();
    ASSERT_EQ(book->ListModel()->rowCount(), kRows);
    EXPECT_LT(book->ListModel()->ReadRowCount(), kRows / 2);
    // Every row, in the order of the whole period's read.
    QList<AttendanceRow> whole;
    ASSERT_TRUE(AttendanceStore(wp.db()).List(QDate(2024, 4, 1), QDate(2024, 5, 31), std::nullopt, whole).ok);
    QList<qint64> wholeKeys;
    for (const AttendanceRow& r : whole)
        wholeKeys << r.id;
    EXPECT_EQ(wholeKeys, KeysFromOne(kRows));
    EXPECT_EQ(ShownKeys(*book), wholeKeys);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

TEST_F(AttendanceBookPagesTest, EndKeyShowsTheLastRow)
{
    auto book = Open();
    auto* grid = book->findChild<QTableView*>(u"DataGrid1"_s);
    ClickCell(*book, 0, AttendanceColumn::Name);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const QModelIndex last = grid->currentIndex();
    ASSERT_EQ(last.row(), kRows - 1);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(last)));
    EXPECT_EQ(book->ListModel()
                  ->data(book->ListModel()->index(last.row(), static_cast<int>(AttendanceColumn::Id)))
                  .toLongLong(),
              kRows);
    EXPECT_EQ(book->ListModel()->RowAt(last.row()).date, QDate(2024, 4, 1).addDays(kDays - 1));
    EXPECT_LT(book->ListModel()->ReadRowCount(), kRows / 2);
}

// A start corrected far down the list sorts the row first in its day; the
// list keeps it where it was shown and every other row once, in order, in
// pages read before and after the edit.
TEST_F(AttendanceBookPagesTest, CorrectionFarDownKeepsEveryRowOnce)
{
    auto book = Open();
    const int row = 2000;
    ClickCell(*book, row, AttendanceColumn::Start);
    auto* grid = book->findChild<QTableView*>(u"DataGrid1"_s);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"0545"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM 出勤簿 WHERE ID = %1"_s.arg(row + 1)).toString(), u"05:45"_s);
    EXPECT_EQ(book->ListModel()->RowAt(row).start, u"05:45"_s);
    EXPECT_EQ(ShownKeys(*book), KeysFromOne(kRows));
}

// The deleted row's day goes on into a page not read yet: that page is
// read without the row and without skipping the one after it.
TEST_F(AttendanceBookPagesTest, DeletionFarDownLeavesTheRestInOrder)
{
    auto book = Open();
    const int row = 2170;
    ClickCell(*book, row, AttendanceColumn::Name);
    messages.answers = {QMessageBox::Yes};
    QTest::mouseClick(book->findChild<QPushButton*>(u"cmdMasterCancel"_s), Qt::LeftButton);
    EXPECT_EQ(wp.Scalar(u"SELECT count(*) FROM 出勤簿"_s).toInt(), kRows - 1);
    ASSERT_EQ(book->ListModel()->rowCount(), kRows - 1);
    EXPECT_EQ(ShownKeys(*book), KeysFromOne(kRows, row + 1));
}

// A row entered while the list is open goes at its end, once, though its
// day is one of a page the list reads later.
TEST_F(AttendanceBookPagesTest, EnteredRowIsListedOnceAtTheEnd)
{
    auto book = Open();
    messages.answers = {QMessageBox::Yes};  // she has a row that day already
    book->findChild<QDateEdit*>(u"DTPicker1"_s)->setDate(QDate(2024, 4, 20));
    book->findChild<QComboBox*>(u"dbcName"_s)->setEditText(u"佐藤花子"_s);
    book->findChild<QLineEdit*>(u"Text1"_s)->setText(u"5"_s);
    book->findChild<QLineEdit*>(u"Text3"_s)->setText(u"9"_s);
    book->findChild<QLineEdit*>(u"Text15"_s)->setText(u"0"_s);
    book->AttendanceEntry();
    EXPECT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u'|').toStdString();
    ASSERT_EQ(book->ListModel()->rowCount(), kRows + 1);
    QList<qint64> keys = KeysFromOne(kRows);
    keys << wp.Scalar(u"SELECT max(ID) FROM 出勤簿"_s).toLongLong();
    EXPECT_EQ(ShownKeys(*book), keys);
}

// A page that cannot be read (here the table has gone away under the book)
// shows empty rows and is told once, after the paint that asked for it.
TEST_F(AttendanceBookPagesTest, PageThatCannotBeReadIsToldOnce)
{
    auto book = Open();
    wp.Run(u"ALTER TABLE 出勤簿 RENAME TO 出勤簿_退避"_s);
    auto* grid = book->findChild<QTableView*>(u"DataGrid1"_s);
    ClickCell(*book, 0, AttendanceColumn::Name);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 5000));
    // Further pages that cannot be read add no message of their own.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(grid, Qt::Key_PageUp);
    QTest::qWait(50);
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.Texts().first().startsWith(u"出勤簿の一部を読み取れませんでした。"_s))
        << messages.Texts().first().toStdString();
    EXPECT_EQ(book->ListModel()->RowAt(kRows - 1).id, 0);
    EXPECT_EQ(book->ListModel()->rowCount(), kRows);
}

// A book whose table cannot be read at all opens empty and says so, with
// the cause in Japanese, never the driver's words.
TEST_F(AttendanceBookPagesTest, ABookThatCannotBeReadIsToldWithItsCause)
{
    wp.Run(u"ALTER TABLE 出勤簿 RENAME TO 出勤簿_退避"_s);
    auto book = Open();
    ASSERT_FALSE(messages.Texts().isEmpty());
    for (const QString& text : messages.Texts()) {
        EXPECT_TRUE(text.startsWith(u"出勤簿を読み取れませんでした。\n"_s)) << text.toStdString();
        EXPECT_FALSE(test::HasDriverSentence(text)) << text.toStdString();
    }
    EXPECT_EQ(book->ListModel()->rowCount(), 0);
}

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The print takes every row of the period, not only the pages shown.
TEST_F(AttendanceBookPagesTest, PrintCoversRowsNeverShown)
{
    wp.Run(u"UPDATE 出勤簿 SET 出勤時刻 = '07:59' WHERE ID = %1"_s.arg(kRows));
    auto book = Open();
    ASSERT_LT(book->ListModel()->ReadRowCount(), kRows / 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"出勤簿.pdf"_s);
    book->SetPrintConfirmer([](QWidget*) { return true; });
    book->SetPrintJobOpener([&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        return PainterCanvas::ForPdfFile(pdf);
    });
    book->PrintAttendance();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(u"07:59"_s)) << text.right(2000).toStdString();
    EXPECT_EQ(book->ListModel()->ReadRowCount(), kRows);
}

// A period longer than the book counts at once: it opens on its total from
// the date index, its first and last days counted, and counts the days
// between a run at a time once the list is painted. Every row is listed
// all the same, in order, and the open rows of every day reach the panel.
constexpr int kLongDays = 300;
constexpr int kLongRows = kLongDays * kPerDay;
static_assert(kLongRows > AttendancePages::kRowsAtOnce);

class AttendanceBookLongPeriodTest : public AttendanceBookPagesTest {
protected:
    AttendanceBookLongPeriodTest()
    {
        wp.Run(u"DELETE FROM 出勤簿"_s);
        FillAttendance(kLongRows);
        session.Period = {kFirstDay, kFirstDay.addDays(kLongDays - 1)};
    }

    // Shown, the list not painted yet: the days between still to count.
    std::unique_ptr<AttendanceBook> Show()
    {
        auto book = std::make_unique<AttendanceBook>(wp.db(), session, EditRights::Full(), &opener);
        book->findChild<QCheckBox*>(u"Check1"_s)->setChecked(false);
        book->show();
        return book;
    }
    static bool CountingDone(const AttendanceBook& book)
    {
        return QTest::qWaitFor([&] { return !book.ListModel()->Counting(); }, 10000);
    }
    static QList<qint64> PanelKeys(const AttendanceBook& book)
    {
        QList<qint64> keys;
        for (const AttendanceRow& r : book.PanelModel()->Rows())
            keys << r.id;
        return keys;
    }
    void LeaveOpen(qint64 key) { wp.Run(u"UPDATE 出勤簿 SET 退勤時刻 = '' WHERE ID = %1"_s.arg(key)); }

    static inline const QDate kFirstDay{2024, 4, 1};
};

TEST_F(AttendanceBookLongPeriodTest, CountsTheDaysBetweenAfterThePaintAndListsEveryRow)
{
    auto book = Show();
    ASSERT_EQ(book->ListModel()->rowCount(), kLongRows);
    EXPECT_TRUE(book->ListModel()->Counting());
    ASSERT_TRUE(CountingDone(*book));
    EXPECT_EQ(book->ListModel()->rowCount(), kLongRows);
    EXPECT_EQ(ShownKeys(*book), KeysFromOne(kLongRows));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

// Rows asked for before their days are counted count them first: the end
// of the list, and every row, are there at once.
TEST_F(AttendanceBookLongPeriodTest, RowsAskedForWhileCountingAreThere)
{
    auto book = Show();
    ASSERT_TRUE(book->ListModel()->Counting());
    EXPECT_EQ(book->ListModel()->RowAt(kLongRows / 2).id, kLongRows / 2 + 1);
    EXPECT_EQ(book->ListModel()->RowAt(kLongRows - 1).id, kLongRows);
    EXPECT_EQ(ShownKeys(*book), KeysFromOne(kLongRows));
    EXPECT_FALSE(book->ListModel()->Counting());
}

// The rows still open in the last days show with the list; one left open
// in the days between joins the panel once its days are counted.
TEST_F(AttendanceBookLongPeriodTest, OpenRowsOfEveryDayReachThePanel)
{
    LeaveOpen(kLongRows / 2);
    LeaveOpen(kLongRows - 1);
    auto book = Show();
    EXPECT_TRUE(book->PanelShown());
    EXPECT_EQ(PanelKeys(*book), QList<qint64>{kLongRows - 1});
    ASSERT_TRUE(CountingDone(*book));
    QApplication::processEvents();
    EXPECT_EQ(PanelKeys(*book), (QList<qint64>{kLongRows / 2, kLongRows - 1}));
    EXPECT_TRUE(book->PanelShown());
}

// Another period chosen while the days are still being counted lists that
// period only: its rows, its count and its open rows.
TEST_F(AttendanceBookLongPeriodTest, AnotherPeriodWhileCountingShowsThatPeriodOnly)
{
    LeaveOpen(50 * kPerDay + 1);   // before the new period
    LeaveOpen(150 * kPerDay + 1);  // in it, among the days between
    auto book = Show();
    ASSERT_TRUE(book->ListModel()->Counting());
    QApplication::processEvents();
    auto* from = book->findChild<QDateEdit*>(u"DTPicker2"_s);
    from->setFocus();
    from->setDate(kFirstDay.addDays(100));
    ASSERT_TRUE(CountingDone(*book));
    QApplication::processEvents();
    const int rows = (kLongDays - 100) * kPerDay;
    ASSERT_EQ(book->ListModel()->rowCount(), rows);
    QList<qint64> keys;
    for (qint64 k = 100 * kPerDay + 1; k <= kLongRows; ++k)
        keys << k;
    EXPECT_EQ(ShownKeys(*book), keys);
    EXPECT_EQ(PanelKeys(*book), QList<qint64>{150 * kPerDay + 1});
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

}  // namespace
}  // namespace divez
