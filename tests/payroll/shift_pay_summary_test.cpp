#include "payroll/shift_pay_summary.h"

#include "data/paths.h"
#include "payroll/payroll_screens.h"
#include "core/payroll/payment_schedule_print.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/paint_count.h"
#include "ui/same_look_on_activation.h"
#include "workplace_checks.h"
#include "tax_table_files.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class ShiftPaySummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 深夜時給, 定期代, 住民税) VALUES "
              "(1, '山田', 0, 1000, 0, 3000, 1000), (2, '佐藤', 250000, 0, 0, 0, 0);"
              "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, '厨房');"
              "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 深夜時間, 通勤) VALUES "
              "('2026-05-02', 0, 1, '山田', 8, 2, 1), ('2026-05-03', 1, 1, '山田', 6, 0, 1), "
              "('2026-05-04', 2, 2, '佐藤', 8, 0, 1), ('2026-05-05', 7, 2, '佐藤', 4, 0, 1), "
              "('2026-05-31', 1, 9, '消えた人', 4, 0, 1);"_s);
        session.Period = {QDate(2026, 5, 1), QDate(2026, 5, 31)};
        session.DatabasePath = dir.filePath(u"sample.qrd"_s);
        session.DatabaseFolder = dir.path();
        duties = {{1, u"ホール"_s}, {2, u"厨房"_s}};
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return (r.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        previousFiles = SetFileHandler([this](QWidget*, const FileRequest& r) {
            proposed = r.folder;
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(previous);
        SetFileHandler(previousFiles);
    }

    std::unique_ptr<ShiftPaySummary> Open(EditRights rights = EditRights::Full(), const QString& taxFolder = {})
    {
        ScreenContext c;
        c.form = u"frmShiftF"_s;
        c.db = w.db();
        c.session = &session;
        c.rights = rights;
        c.opener = &opener;
        c.duties = &duties;
        auto screen = std::make_unique<ShiftPaySummary>(c, taxFolder.isEmpty() ? ProgramFolder() : taxFolder);
        screen->SetFileOpener([this](const QString& path) { openedFiles << path; });
        screen->show();
        return screen;
    }
    QString Cell(QAbstractItemModel* model, int row, const QString& heading)
    {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == heading)
                return model->index(row, c).data().toString();
        return u"<none>"_s;
    }

    test::TempWorkplace w;
    QTemporaryDir dir;
    SessionState session;
    QList<Duty> duties;
    QStringList messages;
    QStringList openedFiles;
    QString proposed;
    QString fileAnswer;
    MessageHandler previous;
    FileHandler previousFiles;
    QStringList opened;
    FunctionOpener opener{[this](const QString& form, const ScreenRequest&, QWidget*) {
        opened << form;
        session.Duty = DutyScope{2, u"厨房"_s};
        return 0;
    }};
};

TEST_F(ShiftPaySummaryTest, RegisteredForTheMainWindow)
{
    ScreenTable table;
    RegisterPayrollScreens(table);
    EXPECT_TRUE(table.Contains(u"frmShiftF"_s));
}

TEST_F(ShiftPaySummaryTest, OpeningSummarisesThePeriod)
{
    auto screen = Open();
    EXPECT_EQ(screen->DayCountText(), u"31 日間"_s);
    EXPECT_FALSE(screen->DutyCaptionShown());
    QAbstractItemModel* details = screen->DetailModel();
    ASSERT_EQ(details->rowCount(), 3);  // 山田 ×2 duties, 佐藤 in 厨房; duty 7 is unknown
    EXPECT_EQ(Cell(details, 0, u"担当"_s), u"指定なし"_s);
    EXPECT_EQ(Cell(details, 1, u"担当"_s), u"ホール"_s);
    EXPECT_EQ(Cell(details, 0, u"深夜手当"_s), u"0"_s);  // an unset night rate gives no premium
    EXPECT_EQ(Cell(details, 0, u"通勤手当"_s), u"3000"_s);
    EXPECT_EQ(Cell(details, 1, u"通勤手当"_s), u"0"_s);
    EXPECT_EQ(Cell(details, 1, u"住民税"_s), u"0"_s);
    EXPECT_EQ(Cell(details, 2, u"基本給"_s), u"250000"_s);
    EXPECT_EQ(screen->DutyTotalsModel()->rowCount(), 3);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"勤務時間合計"_s), u"26"_s);
    EXPECT_TRUE(screen->UnknownDutyWarningShown());
    EXPECT_TRUE(screen->UnlistedShown());
    EXPECT_EQ(screen->UnlistedText(), u"05 / 31 (日)　　消えた人\n"_s);
    // Stored once the grids have shown them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->StorePending(); }));
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 2);
    // Only 氏名, 支給額 and the duty stay visible in the frozen column.
    int visible = 0;
    for (int c = 0; c < details->columnCount(); ++c)
        visible += !screen->NameGrid()->isColumnHidden(c);
    EXPECT_EQ(visible, 4);
    EXPECT_TRUE(screen->DetailGrid()->isColumnHidden(2));

    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!shots.isEmpty())
        screen->grab().save(shots + u"/shift_pay_summary.png"_s);
}

// With every duty known, the duty totals add up to the total over all
// shifts: 山田 works 8 h (duty 0) and 6 h (ホール) at 8,000 yen (112,000, taxed; the
// first duty's 64,000 alone would not be), 250,000 for
// 佐藤 in 厨房. The month's insurance, tax and resident tax are counted once,
// on the first duty row, and come from the whole month's pay.
TEST_F(ShiftPaySummaryTest, DutyTotalsAddUpToTheWholeMonth)
{
    w.Run(u"UPDATE シフト表 SET 担当ID = 2 WHERE 担当ID = 7; DELETE FROM シフト表 WHERE 氏名ID = 9;"
          "UPDATE 従業員情報 SET 時間給 = 8000 WHERE 氏名ID = 1;"_s);
    auto screen = Open();
    EXPECT_FALSE(screen->UnknownDutyWarningShown());
    QStandardItemModel* duties = screen->DutyTotalsModel();
    ASSERT_EQ(duties->rowCount(), 3);
    for (const QString& heading : {u"支給額合計"_s, u"時間給合計"_s, u"通勤手当合計"_s}) {
        qint64 sum = 0;
        for (int r = 0; r < duties->rowCount(); ++r)
            sum += Cell(duties, r, heading).toLongLong();
        EXPECT_EQ(QString::number(sum), Cell(screen->GrandTotalModel(), 0, heading)) << heading.toStdString();
    }
    // And each duty's total is the sum of its rows in the detail grid.
    QAbstractItemModel* details = screen->DetailModel();
    qint64 rows = 0;
    for (int r = 0; r < details->rowCount(); ++r)
        rows += Cell(details, r, u"支給額"_s).toLongLong();
    EXPECT_EQ(QString::number(rows), Cell(screen->GrandTotalModel(), 0, u"支給額合計"_s));
}

// Hours × rate that do not come out whole: 山田 at 1,015 yen (night rate
// 1,270, a premium of 255) works 7.75 h with 0.75 h at night without a duty
// and 6.25 h with 0.25 h at night in ホール. The month: 14 h × 1,015 =
// 14,210 and 1 h × 255 = 255, so 14,465 earned; with the pass of 3,000, the
// resident tax of 1,000 and no income tax (below the table's first taxed
// line) 16,465 paid. The rows: 7,866 + 191 + 3,000 − 1,000 = 10,057 for the
// first duty and 14,465 − 8,057 = 6,408 for ホール; 10,057 + 6,408 = 16,465.
// Priced apart the second row would be 6,343 + 63 = 6,406 and the rows two
// yen short of the total.
TEST_F(ShiftPaySummaryTest, TotalsEqualTheRowsToTheYen)
{
    w.Run(u"DELETE FROM シフト表; UPDATE 従業員情報 SET 時間給 = 1015, 深夜時給 = 1270 WHERE 氏名ID = 1;"
          "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 深夜時間, 通勤) VALUES "
          "('2026-05-02', 0, 1, '山田', 7.75, 0.75, 1), ('2026-05-03', 1, 1, '山田', 6.25, 0.25, 1);"_s);
    auto screen = Open();
    QAbstractItemModel* details = screen->DetailModel();
    ASSERT_EQ(details->rowCount(), 2);
    EXPECT_EQ(Cell(details, 0, u"支給額"_s), u"10057"_s);
    EXPECT_EQ(Cell(details, 1, u"支給額"_s), u"6408"_s);
    EXPECT_EQ(Cell(details, 1, u"基本給"_s), u"6344"_s);
    EXPECT_EQ(Cell(details, 1, u"深夜手当"_s), u"64"_s);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"支給額合計"_s), u"16465"_s);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"時間給合計"_s), u"14465"_s);
    QStandardItemModel* duties = screen->DutyTotalsModel();
    ASSERT_EQ(duties->rowCount(), 2);
    EXPECT_EQ(Cell(duties, 0, u"支給額合計"_s), u"10057"_s);
    EXPECT_EQ(Cell(duties, 1, u"支給額合計"_s), u"6408"_s);
}

TEST_F(ShiftPaySummaryTest, PeriodAndOptionsShowAfterUpdateOnly)
{
    auto screen = Open();
    auto* from = screen->findChild<QDateEdit*>(u"DTPicker1"_s);
    auto* to = screen->findChild<QDateEdit*>(u"DTPicker2"_s);
    from->setDate(QDate(2026, 6, 10));
    EXPECT_EQ(to->date(), QDate(2026, 6, 10));
    EXPECT_EQ(screen->DayCountText(), u"1 日間"_s);
    EXPECT_EQ(screen->DetailModel()->rowCount(), 3);  // still the last run
    to->setDate(QDate(2026, 6, 1));
    EXPECT_EQ(from->date(), QDate(2026, 6, 1));
    screen->findChild<QPushButton*>(u"Command3"_s)->click();
    EXPECT_EQ(screen->DetailModel()->rowCount(), 0);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"支給額合計"_s), QString());

    screen->SetPeriod(QDate(2026, 5, 1), QDate(2026, 5, 31));
    screen->findChild<QCheckBox*>(u"Check1"_s)->setChecked(true);
    screen->RebuildSchedule();
    EXPECT_EQ(screen->DetailModel()->rowCount(), 2);
    screen->close();
    EXPECT_EQ(session.Period.From, QDate(2026, 5, 1));
    EXPECT_EQ(SettingsStore().Read(keys::frmFCheck1), CheckBox::Ticked);
    auto again = Open();
    EXPECT_TRUE(again->findChild<QCheckBox*>(u"Check1"_s)->isChecked());
}

TEST_F(ShiftPaySummaryTest, WithoutRightsWritesNothing)
{
    w.Run(u"UPDATE シフト表 SET 担当ID = NULL WHERE 日付 = '2026-05-02'; INSERT INTO 給料支払予定 (ID, 氏名) VALUES (9, 'x')"_s);
    auto screen = Open(EditRights::ReadOnly());
    EXPECT_EQ(screen->DetailModel()->rowCount(), 3);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s).toInt(), 1);
    EXPECT_EQ(w.Scalar(u"SELECT 氏名 FROM 給料支払予定"_s).toString(), u"x"_s);
}

// The summary is rebuilt on opening and on 更新: over unchanged shifts that
// is a read, and the file is left alone; a changed shift is summed anew and
// stored.
TEST_F(ShiftPaySummaryTest, UpdateOverUnchangedShiftsWritesNothing)
{
    auto first = Open();
    first->close();
    first.reset();
    const auto scratch = [&] {
        return test::StoredRowsText(w, u"SELECT 氏名, 勤務時間 FROM 給料支払予定 ORDER BY ID"_s, u":"_s, u","_s);
    };
    const QString before = scratch();
    ASSERT_FALSE(before.isEmpty());
    {
        const test::FileChangeWatch watch(w.path());
        auto screen = Open();
        auto* update = screen->findChild<QPushButton*>(u"Command3"_s);
        ASSERT_NE(update, nullptr);
        QTest::mouseClick(update, Qt::LeftButton);
        QTest::mouseClick(update, Qt::LeftButton);
        screen->close();
        EXPECT_FALSE(watch.Changed());
    }
    EXPECT_EQ(scratch(), before);

    w.Run(u"UPDATE シフト表 SET 勤務時間 = 5 WHERE 日付 = '2026-05-03'"_s);
    const test::FileChangeWatch watch(w.path());
    auto screen = Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->StorePending(); }));
    EXPECT_TRUE(watch.Changed());
    EXPECT_NE(scratch(), before);
    EXPECT_TRUE(scratch().contains(u"山田:13"_s)) << scratch().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(ShiftPaySummaryTest, DutyChoiceFiltersTheGrids)
{
    session.PerDutyMode = true;
    auto screen = Open();
    EXPECT_TRUE(screen->DutyCaptionShown());
    EXPECT_EQ(screen->DutyCaption(), u"≪　すべての勤務担当　≫　"_s);
    screen->ChooseDuty();
    EXPECT_EQ(opened, QStringList{u"frmSplashA"_s});
    EXPECT_EQ(screen->DutyCaption(), u"≪　厨房　≫"_s);
    ASSERT_EQ(screen->DetailModel()->rowCount(), 1);
    EXPECT_EQ(screen->DetailModel()->columnCount(), 28);
    EXPECT_EQ(screen->DutyTotalsModel()->rowCount(), 1);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"勤務時間合計"_s), u"26"_s);  // never filtered

    duties = {{1, u"ホール"_s}};
    opened.clear();
    screen->ChooseDuty();
    EXPECT_TRUE(opened.isEmpty());  // one real duty: nothing to choose
}

TEST_F(ShiftPaySummaryTest, FrozenNamesFollowScrolling)
{
    for (int i = 0; i < 40; ++i)
        w.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) VALUES ('2026-05-10', %1, 1, '山田', 1, 1);"_s
                  .arg(100 + i));
    for (int i = 0; i < 40; ++i)
        w.Run(u"INSERT INTO 担当 (担当ID, 担当) VALUES (%1, 'd%1')"_s.arg(100 + i));
    auto screen = Open();
    ASSERT_GT(screen->DetailModel()->rowCount(), 40);
    QApplication::processEvents();
    screen->DetailGrid()->verticalScrollBar()->setValue(20);
    ASSERT_EQ(screen->DetailGrid()->verticalScrollBar()->value(), 20) << screen->DetailGrid()->height();
    EXPECT_EQ(screen->NameGrid()->verticalScrollBar()->value(), 20);
}

// The detail grid's cells: every stored column in its order, then the
// duty's ID and name; texts (name, dates, duty) to the left, numbers to the
// right; none of them editable.
TEST_F(ShiftPaySummaryTest, DetailCellsHoldTheStoredColumnsThenTheDuty)
{
    auto screen = Open();
    QAbstractItemModel* details = screen->DetailModel();
    QStringList headings = PaymentScheduleColumns();
    headings << u"担当ID"_s << u"担当"_s;
    ASSERT_EQ(details->columnCount(), headings.size());
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(details->headerData(c, Qt::Horizontal).toString(), headings.at(c));
    struct Expected {
        const char* heading;
        QVariant value;
        bool left;
    };
    const Expected cells[] = {
        {"ID", qint64(1), false},         {"氏名ID", 1, false},           {"氏名", u"山田"_s, true},
        {"期間1", QDate(2026, 5, 1), true}, {"期間2", QDate(2026, 5, 31), true}, {"勤務日数", 1.0, false},
        {"勤務時間", 8.0, false},          {"深夜時間", 2.0, false},        {"基本給", qint64(8000), false},
        {"通勤手当", qint64(3000), false}, {"住民税", qint64(1000), false}, {"調整", u"指定なし"_s, true},
        {"調整額", 0, false},              {"時給", qint64(1000), false},   {"担当ID", 0, false},
        {"担当", u"指定なし"_s, true},
    };
    for (const Expected& e : cells) {
        const int c = int(headings.indexOf(QString::fromUtf8(e.heading)));
        ASSERT_GE(c, 0) << e.heading;
        const QModelIndex cell = details->index(0, c);
        EXPECT_EQ(cell.data(), e.value) << e.heading;
        EXPECT_EQ(cell.data(Qt::EditRole), e.value) << e.heading;
        const auto alignment = cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment, (e.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter) << e.heading;
        EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable) << e.heading;
    }
    // Over one duty the joined duty columns are not there.
    session.PerDutyMode = true;
    session.Duty = DutyScope{1, u"ホール"_s};
    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    EXPECT_EQ(details->columnCount(), PaymentScheduleColumns().size());
    ASSERT_EQ(details->rowCount(), 1);
    EXPECT_EQ(Cell(details, 0, u"調整"_s), u"ホール"_s);
}

// The figures are on the screen before anything is written: the store
// follows the grids' paint, and a rebuild, the screen's closing or its end
// never leaves it undone.
TEST_F(ShiftPaySummaryTest, FiguresAreStoredOnceTheGridsShowThem)
{
    w.Run(u"UPDATE シフト表 SET 担当ID = NULL WHERE 日付 = '2026-05-02'"_s);
    auto screen = Open();
    ASSERT_EQ(screen->DetailModel()->rowCount(), 3);
    EXPECT_TRUE(screen->StorePending());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 0);
    test::PaintCount details(screen->DetailGrid()->viewport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->StorePending(); }));
    EXPECT_GT(details.paints, 0);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 2);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s).toInt(), 0);

    // Closed at once, or deleted at once, the screen has stored what it showed.
    w.Run(u"DELETE FROM 給料支払予定"_s);
    screen = Open();
    ASSERT_TRUE(screen->StorePending());
    screen->close();
    EXPECT_FALSE(screen->StorePending());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 2);
    w.Run(u"DELETE FROM 給料支払予定"_s);
    screen = Open();
    screen.reset();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 2);

    // 更新 stores the figures of the rebuild before, then reads.
    w.Run(u"DELETE FROM 給料支払予定"_s);
    screen = Open();
    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 給料支払予定"_s).toInt(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A store that fails takes the figures off the screen and says so, as a
// rebuild that fails does; the file is left as it was.
TEST_F(ShiftPaySummaryTest, AFailedStoreIsToldAndShowsNothing)
{
    // The scratch table gone, pricing still works and the store cannot.
    w.Run(u"UPDATE シフト表 SET 担当ID = NULL WHERE 日付 = '2026-05-02'; DROP TABLE 給料支払予定"_s);
    auto screen = Open();
    ASSERT_EQ(screen->DetailModel()->rowCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(messages.first().startsWith(u"シフト勤務集計表を作成できませんでした。\n"_s)) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(u"no such table"_s)) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(u"does not exist"_s)) << messages.first().toStdString();
    EXPECT_EQ(screen->DetailModel()->rowCount(), 0);
    EXPECT_EQ(Cell(screen->GrandTotalModel(), 0, u"支給額合計"_s), QString());
    EXPECT_FALSE(screen->UnlistedShown());
    EXPECT_FALSE(screen->UnknownDutyWarningShown());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s).toInt(), 1);
    EXPECT_EQ(messages.size(), 1);
}

// 更新 lays the grids out before they paint: each grid paints its new rows
// once, not once with the old layout and again with the new.
TEST_F(ShiftPaySummaryTest, UpdatePaintsTheGridsOnce)
{
    auto screen = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    screen->SetPeriod(QDate(2026, 5, 2), QDate(2026, 5, 3));
    QApplication::processEvents();
    test::PaintCount details(screen->DetailGrid()->viewport());
    test::PaintCount names(screen->NameGrid()->viewport());
    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    ASSERT_EQ(screen->DetailModel()->rowCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details.paints > 0 && names.paints > 0; }));
    QTest::qWait(50);
    EXPECT_EQ(details.paints, 1);
    EXPECT_EQ(names.paints, 1);
}

// Widening the period and updating shows the grids exactly as a summary
// opened on the wider period shows them: rows, columns, hidden columns,
// widths and scroll bars all follow the new rows, none is left from before.
TEST_F(ShiftPaySummaryTest, AWidenedPeriodLooksAsOpenedOnIt)
{
    for (int i = 0; i < 40; ++i)
        w.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) VALUES ('2026-05-%1', %2, 1, '山田', 1, 1);"_s
                  .arg(10 + i % 20)
                  .arg(100 + i));
    for (int i = 0; i < 40; ++i)
        w.Run(u"INSERT INTO 担当 (担当ID, 担当) VALUES (%1, 'd%1')"_s.arg(100 + i));
    session.Period = {QDate(2026, 5, 2), QDate(2026, 5, 2)};
    auto widened = Open();
    QApplication::processEvents();
    const int dayRows = widened->DetailModel()->rowCount();
    widened->SetPeriod(QDate(2026, 5, 1), QDate(2026, 5, 31));
    QTest::mouseClick(widened->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_GT(widened->DetailModel()->rowCount(), dayRows + 30);
    EXPECT_EQ(widened->DetailGrid()->verticalHeader()->count(), widened->DetailModel()->rowCount());
    EXPECT_EQ(widened->NameGrid()->verticalHeader()->count(), widened->DetailModel()->rowCount());
    EXPECT_GT(widened->DetailGrid()->verticalScrollBar()->maximum(), 0);

    session.Period = {QDate(2026, 5, 1), QDate(2026, 5, 31)};
    auto opened = Open();
    QApplication::processEvents();
    EXPECT_EQ(widened->DetailGrid()->grab().toImage(), opened->DetailGrid()->grab().toImage());
    EXPECT_EQ(widened->NameGrid()->grab().toImage(), opened->NameGrid()->grab().toImage());
    // Scrolled the same way, both still show the same rows.
    widened->DetailGrid()->verticalScrollBar()->setValue(15);
    opened->DetailGrid()->verticalScrollBar()->setValue(15);
    QApplication::processEvents();
    EXPECT_EQ(widened->DetailGrid()->grab().toImage(), opened->DetailGrid()->grab().toImage());
    EXPECT_EQ(widened->NameGrid()->grab().toImage(), opened->NameGrid()->grab().toImage());
}

// The deleted-employee notice shows over the details grid, its text and
// its close box reached by Tab after the grids and before the close
// button; closed with ×, it stays closed until a rebuild finds such
// shifts again, and a period without them never shows it.
TEST_F(ShiftPaySummaryTest, DeletedEmployeeNoticeSitsBetweenTheGridsAndClose)
{
    auto screen = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    ASSERT_TRUE(screen->UnlistedShown());
    auto* frame = screen->findChild<QFrame*>(u"Frame2"_s);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->geometry().intersects(screen->DetailGrid()->geometry()));
    // Over the grid: the notice is what a click there reaches.
    EXPECT_EQ(screen->childAt(frame->geometry().center())->window(), screen.get());
    EXPECT_TRUE(frame->isAncestorOf(screen->childAt(frame->geometry().center())));
    QStringList order;
    QWidget* w = screen.get();
    do {
        w = w->nextInFocusChain();
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            order << w->objectName();
    } while (w != screen.get());
    const auto at = [&](const QString& name) { return order.indexOf(name); };
    EXPECT_LT(at(u"DataGrid1"_s), at(u"Text38"_s)) << order.join(u' ').toStdString();
    EXPECT_LT(at(u"Text38"_s), at(u"Command4"_s)) << order.join(u' ').toStdString();
    EXPECT_LT(at(u"Command4"_s), at(u"cmdClose"_s)) << order.join(u' ').toStdString();
    EXPECT_GE(at(u"DataGrid1"_s), 0) << order.join(u' ').toStdString();

    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
    EXPECT_FALSE(screen->UnlistedShown());
    EXPECT_FALSE(frame->isVisible());
    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    EXPECT_TRUE(screen->UnlistedShown());
    EXPECT_EQ(screen->UnlistedText(), u"05 / 31 (日)　　消えた人\n"_s);

    screen->SetPeriod(QDate(2026, 5, 1), QDate(2026, 5, 30));
    QTest::mouseClick(screen->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    EXPECT_FALSE(screen->UnlistedShown());
    EXPECT_TRUE(screen->UnlistedText().isEmpty());

    session.Period = {QDate(2026, 5, 1), QDate(2026, 5, 30)};
    auto without = Open();
    EXPECT_FALSE(without->UnlistedShown());
    EXPECT_TRUE(without->UnlistedText().isEmpty());
    // Nothing to tell: the notice is not even made.
    EXPECT_EQ(without->findChild<QFrame*>(u"Frame2"_s), nullptr);
}

// Every heading of the grids asks for the room a plain heading of the same
// texts and font asks for, at each opening and after the font changes.
TEST_F(ShiftPaySummaryTest, HeadingsNeedWhatPlainHeadingsNeed)
{
    const auto compare = [](QTableView* grid) {
        QTableView plain;
        plain.setFont(grid->font());
        plain.setModel(grid->model());
        plain.ensurePolished();
        QHeaderView* mine = grid->horizontalHeader();
        QHeaderView* theirs = plain.horizontalHeader();
        ASSERT_GT(mine->count(), 0);
        for (int c = 0; c < mine->count(); ++c) {
            if (mine->isSectionHidden(c))
                continue;
            EXPECT_EQ(mine->sectionSizeHint(c), theirs->sectionSizeHint(c)) << grid->objectName().toStdString() << c;
        }
        EXPECT_EQ(mine->sizeHint().height(), theirs->sizeHint().height()) << grid->objectName().toStdString();
        EXPECT_TRUE(mine->sectionsClickable());
        EXPECT_TRUE(mine->highlightSections());
    };
    for (int opening = 0; opening < 2; ++opening) {
        auto screen = Open();
        QApplication::processEvents();
        for (const char* name : {"DataGrid1", "DataGrid2", "DataGrid3", "DataGrid4"})
            compare(screen->findChild<QTableView*>(QString::fromLatin1(name)));
        QFont bigger = screen->DetailGrid()->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.6);
        screen->DetailGrid()->setFont(bigger);
        QApplication::processEvents();
        compare(screen->DetailGrid());
    }
}

using test::PaintCount;

struct ActivationCase {
    const char* name;
    bool inactiveColoursDiffer;
    const char* sheet;  // a style sheet given to the grid; empty for none
    bool repainted;
};

class ShiftPaySummaryActivationTest : public ShiftPaySummaryTest,
                                      public ::testing::WithParamInterface<ActivationCase> {};

// A window shown before the window manager activates it is painted, then
// activated. Where the grid looks the same either way it is not painted
// again (the pixels would be the same); where the inactive colours differ it
// is, so it never shows the colours of the other state.
TEST_P(ShiftPaySummaryActivationTest, GridsRepaintOnActivationOnlyWhenTheyWouldLookDifferent)
{
    const ActivationCase& c = GetParam();
    auto screen = Open();
    // As the screen table hands over every screen it opens.
    KeepGridsOnActivation(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QTableView* grid = screen->DetailGrid();
    if (c.inactiveColoursDiffer) {
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Inactive, QPalette::Base, QColor(200, 255, 200));
        grid->setPalette(palette);
    }
    if (*c.sheet)
        grid->setStyleSheet(QString::fromUtf8(c.sheet));
    QTest::qWait(50);
    const QImage active = grid->grab().toImage();

    const auto other = test::AnotherActiveWindow();
    ASSERT_TRUE(other);
    ASSERT_FALSE(screen->isActiveWindow());
    PaintCount viewport(grid->viewport());
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QTest::qWait(50);
    EXPECT_EQ(viewport.paints > 0, c.repainted);
    if (!c.repainted) {
        // What the grid would have been painted with, inactive, is what it shows.
        other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
        EXPECT_EQ(grid->grab().toImage(), active);
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ShiftPaySummaryActivationTest,
                         ::testing::Values(ActivationCase{"SameColours", false, "", false},
                                           ActivationCase{"InactiveColoursDiffer", true, "", true},
                                           ActivationCase{"SheetOfItsOwn", false, "QTableView { color: navy; }", false},
                                           ActivationCase{"SheetWithAnActiveLook", false,
                                                          "QTableView:!active { background: rgb(240, 240, 240); }",
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftPaySummaryTest, PrintDrawsTheShownRows)
{
    auto screen = Open();
    RecordingCanvas canvas;
    int printed = 0;
    screen->SetPrintRunner([&](QWidget&, const QString& name, const std::function<void(PrintCanvas&)>& draw) {
        EXPECT_EQ(name, u"給料支払予定明細表"_s);
        draw(canvas);
        ++printed;
        return canvas.EndDoc();
    });
    screen->findChild<QPushButton*>(u"Command1"_s)->click();
    EXPECT_EQ(printed, 1);
    int names = 0;
    for (const PrintOp& op : canvas.Ops())
        names += op.text == u"山田"_s;
    EXPECT_EQ(names, 2);

    screen->SetPeriod(QDate(2027, 1, 1), QDate(2027, 1, 2));
    screen->RebuildSchedule();
    screen->PrintSchedule();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(messages.last(), u"該当する期間のシフトが見つかりません。"_s);
}

// Reads the cells of Sheet1 back, a row per line and cells joined by tabs.
QStringList SheetRows(const QString& path)
{
    QProcess python;
    python.start(u"python3"_s,
                 {u"-c"_s,
                  u"import sys, zipfile, re, html\n"
                  "z = zipfile.ZipFile(sys.argv[1])\n"
                  "names = z.namelist()\n"
                  "shared = []\n"
                  "if 'xl/sharedStrings.xml' in names:\n"
                  "    shared = [html.unescape(re.sub(r'<[^>]+>', '', s)) for s in "
                  "re.findall(r'<si>(.*?)</si>', z.read('xl/sharedStrings.xml').decode(), re.S)]\n"
                  "x = z.read('xl/worksheets/sheet1.xml').decode()\n"
                  "for r in re.findall(r'<row .*?</row>', x, re.S):\n"
                  "    out = []\n"
                  "    for attrs, body in re.findall(r'<c ([^>]*?)(?:/>|>(.*?)</c>)', r, re.S):\n"
                  "        v = re.search(r'<v>(.*?)</v>', body or '')\n"
                  "        v = v.group(1) if v else ''\n"
                  "        out.append(shared[int(v)] if 't=\"s\"' in attrs and v else v)\n"
                  "    print('\\t'.join(out))\n"_s,
                  path});
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(ShiftPaySummaryTest, ExportWritesTheRunShownAsXlsx)
{
    auto screen = Open();
    // The pickers move on without an update: the workbook still holds the
    // run that is shown, under that run's date.
    screen->SetPeriod(QDate(2026, 7, 1), QDate(2026, 7, 31));
    fileAnswer = dir.filePath(u"summary"_s);
    screen->findChild<QPushButton*>(u"Command2"_s)->click();
    EXPECT_TRUE(proposed.endsWith(u"sample(シフト勤務集計表)2026_05_31.xlsx"_s));
    const QString written = fileAnswer + u".xlsx"_s;
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(openedFiles, QStringList{written});
    const QStringList rows = SheetRows(written);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(u"氏名\t期間1\t期間2\t勤務日数"_s));
    EXPECT_EQ(rows[0].split(u'\t').size(), 24);
    EXPECT_TRUE(rows[1].startsWith(u"山田\t"_s));
    EXPECT_TRUE(rows[2].startsWith(u"佐藤\t"_s));

    // Asked before replacing; refused, the old file stays.
    const qint64 size = QFileInfo(written).size();
    fileAnswer = written;
    (void)SetMessageHandler([this](QWidget*, const MessageRequest& r) {
        messages << r.text;
        return QMessageBox::No;
    });
    screen->ExportToExcel();
    EXPECT_EQ(messages.last(), u"指定した名前のファイルが存在します。\r上書きしますか？"_s);
    EXPECT_EQ(QFileInfo(written).size(), size);
    EXPECT_EQ(openedFiles.size(), 1);
}

TEST_F(ShiftPaySummaryTest, ExportRefusesWithoutRows)
{
    w.Run(u"DELETE FROM シフト表"_s);
    auto screen = Open();
    fileAnswer = dir.filePath(u"never.xlsx"_s);
    screen->ExportToExcel();
    EXPECT_EQ(messages.last(), u"該当する期間のシフトが見つかりません。"_s);
    EXPECT_FALSE(QFile::exists(fileAnswer));
}

// Without a tax table the summary still shows, after saying once that the
// income tax is left out.
TEST_F(ShiftPaySummaryTest, MissingTaxTableIsToldOnce)
{
    QTemporaryDir empty;
    auto screen = Open(EditRights::Full(), empty.path());
    EXPECT_EQ(screen->DetailModel()->rowCount(), 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"所得税は計算されず"_s));
    screen->RebuildSchedule();
    screen->Activate();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Cell(screen->DetailModel(), 2, u"所得税"_s), u"0"_s);
}

// A broken table is told like a missing one, naming the file and the line,
// and no tax is taken from it.
TEST_F(ShiftPaySummaryTest, BrokenTaxTableIsToldWithItsLine)
{
    const test::TableFolder cut(kMonthlyTaxTableFileName, test::CutToFortyBrackets);
    ASSERT_TRUE(cut.Ok());
    auto screen = Open(EditRights::Full(), cut.Path());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"源泉徴収税額表のファイル（2007_01.txt）の40行目に誤りがあります。"_s));
    EXPECT_TRUE(messages.first().contains(u"所得税は計算されず"_s));
    EXPECT_EQ(Cell(screen->DetailModel(), 2, u"所得税"_s), u"0"_s);
}

// Sums a column of a grid's model as whole yen (or hours).
double ColumnSum(QAbstractItemModel* model, const QString& heading)
{
    double sum = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != heading)
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            sum += model->index(r, c).data().toDouble();
    }
    return sum;
}

QString ColumnText(QAbstractItemModel* model, int row, const QString& heading)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == heading)
            return model->index(row, c).data().toString();
    return u"<none>"_s;
}

// The sample workplace's month (its shifts are laid out over the current
// month): the total over all shifts, the duty totals and the printed 合計
// are each the sum of the rows shown, to the yen.
TEST(ShiftPaySummarySampleTest, TotalsAreTheSumOfTheRows)
{
    test::TempWorkplace w(true);
    const QDate today = QDate::currentDate();
    SessionState session;
    session.Period = {QDate(today.year(), today.month(), 1),
                      QDate(today.year(), today.month(), today.daysInMonth())};
    QList<Duty> duties;
    const MessageHandler previous = SetMessageHandler([](QWidget*, const MessageRequest& r) {
        ADD_FAILURE() << r.text.toStdString();
        return QMessageBox::Ok;
    });
    ScreenContext c;
    c.form = u"frmShiftF"_s;
    c.db = w.db();
    c.session = &session;
    c.rights = EditRights::Full();
    c.duties = &duties;
    ShiftPaySummary screen(c, ProgramFolder());
    screen.show();

    ASSERT_FALSE(screen.UnknownDutyWarningShown());
    QAbstractItemModel* details = screen.DetailModel();
    ASSERT_GT(details->rowCount(), 0);
    QStandardItemModel* grand = screen.GrandTotalModel();
    QStandardItemModel* perDuty = screen.DutyTotalsModel();
    const qint64 net = qint64(ColumnSum(details, u"支給額"_s));
    EXPECT_EQ(ColumnText(grand, 0, u"支給額合計"_s), QString::number(net));
    EXPECT_EQ(qint64(ColumnSum(perDuty, u"支給額合計"_s)), net);
    EXPECT_EQ(ColumnText(grand, 0, u"通勤手当合計"_s), QString::number(qint64(ColumnSum(details, u"通勤手当"_s))));
    const qint64 hourly = qint64(ColumnSum(details, u"基本給"_s) + ColumnSum(details, u"残業手当"_s) +
                                 ColumnSum(details, u"早朝手当"_s) + ColumnSum(details, u"深夜手当"_s));
    EXPECT_EQ(ColumnText(grand, 0, u"時間給合計"_s), QString::number(hourly));
    // The table keeps the month's full figures per employee: the same total.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.StorePending(); }));
    EXPECT_EQ(w.Scalar(u"SELECT SUM(支給額) FROM 給料支払予定"_s).toLongLong(), net);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"schedule.pdf"_s);
    screen.SetPrintRunner([&](QWidget&, const QString&, const std::function<void(PrintCanvas&)>& draw) {
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        draw(*canvas);
        return canvas->EndDoc();
    });
    screen.findChild<QPushButton*>(u"Command1"_s)->click();
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(p.waitForFinished());
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    QString totalLine;
    for (const QString& line : lines)
        if (line.trimmed().startsWith(u"合計"_s))
            totalLine = line;
    ASSERT_FALSE(totalLine.isEmpty());
    const QStringList amounts = totalLine.simplified().split(u' ');
    EXPECT_EQ(amounts.last(), GroupedYen(net)) << totalLine.toStdString();
    SetMessageHandler(previous);
}

struct LayoutCase {
    const char* name;
    int width, height;
    QRect details, names, close;
};

class ShiftPaySummaryLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ShiftPaySummaryLayoutTest, GridsFollowTheWindow)
{
    const LayoutCase& c = GetParam();
    const ShiftPaySummaryLayout l = ShiftPaySummaryLayoutFor(c.width, c.height);
    EXPECT_EQ(l.details, c.details);
    EXPECT_EQ(l.names, c.names);
    EXPECT_EQ(l.close, c.close);
    EXPECT_EQ(l.grandTotal.width(), c.width - 895 < 0 ? 10740 : c.width - 895);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShiftPaySummaryLayoutTest,
    ::testing::Values(
        LayoutCase{"Designed", 15480, 11400, QRect(2160, 3360, 12770, 6840), QRect(360, 3360, 1815, 6840),
                   QRect(13080, 10680, 1455, 375)},
        LayoutCase{"Wide", 24000, 15000, QRect(2160, 3360, 21290, 10440), QRect(360, 3360, 1815, 10440),
                   QRect(21600, 14280, 1455, 375)},
        LayoutCase{"TooSmallKeepsDesignedExtents", 500, 3000, QRect(2160, 3360, 9495, 4935),
                   QRect(360, 3360, 1815, 4935), QRect(-1900, 2280, 1455, 375)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
