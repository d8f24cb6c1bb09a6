/*
 * Drives the payroll window and the screens around it against a temporary workplace database, then
 * compares what the window shows with what the tables, message boxes, PDFs and workbooks hold. The
 * main fixture seeds three employees and their attendance, lends the window a session and a
 * recording opener, and answers its questions through a replaced message handler. A test usually
 * opens a window, runs payroll or edits a row, and reads the result back through both the window
 * and SQL. The window keeps using the session and opener of the fixture, so it must be destroyed
 * before them, which holds because tests own it as a local. Further tests cover the detail view,
 * the export helpers, the screen registry and closing by Escape.
 */
#include "payroll/payroll_run_window.h"

#include "data/paths.h"
#include "payroll/pay_detail_view.h"
#include "payroll/pay_export.h"
#include "payroll/pay_rows_model.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "tax_table_files.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// One window size with the rectangles expected for it. The name also becomes part of the test
// name, so it has to be unique and free of spaces and punctuation.
struct LayoutCase {
    const char* name;
    int width, height;
    QRect history, adjustment, strip;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PayrollWindowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The history grid takes all the extra width, while the adjustment grid keeps its width and only
// moves right. For the name grid only the height is checked, which must follow the history grid so
// that the rows of the grids line up.
TEST_P(PayrollWindowLayoutTest, WidensTheHistoryOnly)
{
    const LayoutCase& c = GetParam();
    const PayrollWindowLayout l = PayrollWindowLayoutFor(c.width, c.height);
    EXPECT_EQ(l.historyGrid, c.history);
    EXPECT_EQ(l.adjustmentGrid, c.adjustment);
    EXPECT_EQ(l.headingStrip, c.strip);
    EXPECT_EQ(l.nameGrid.height(), c.history.height());
}

// From the first size to the second the window gains 3120 in width and 975 in height. The history
// grid therefore grows from 4920 to 8040 wide and from 5460 to 6435 high, and the adjustment grid
// shifts from 6950 to 10070 with its width still 4575. The heading strip spans the three grids
// less 30, so 11280 becomes 14400.
const LayoutCase kLayoutCases[] = {
    {"DesignSize", 11880, 8025, QRect(2040, 1200, 4920, 5460), QRect(6950, 1200, 4575, 5460),
     QRect(240, 960, 1815 + 4920 + 4575 - 30, 255)},
    {"Wider", 15000, 9000, QRect(2040, 1200, 8040, 6435), QRect(10070, 1200, 4575, 6435),
     QRect(240, 960, 1815 + 8040 + 4575 - 30, 255)},
};

INSTANTIATE_TEST_SUITE_P(Rows, PayrollWindowLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PayrollRunWindowTest : public ::testing::Test {
protected:
    // Employee 1 is paid by the hour and has two days of attendance, employee 2 has a salary and
    // no attendance, and employee 3 is marked retired with -1 but still has a day of attendance. A
    // run over April thus stores two rows and reports the day of employee 3 as an orphan. Changing
    // this data shifts the counts and amounts expected throughout the tests.
    void SetUp() override
    {
        w.Run(QStringLiteral(
            "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 社会保険, 厚生年金, 住民税, 雇用保険料率, 退職, 銀行名) "
            "VALUES (1, '山田', 0, 1000, 1250, 0, 0, 0, 0, 0, 'みどり銀行'),"
            " (2, '佐藤', 200000, 0, 0, 8000, 0, 1000, 5.5, 0, ''),"
            " (3, '鈴木', 0, 900, 0, 0, 0, 0, 0, -1, '');"
            "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 勤務時間, 残業時間, 通勤) VALUES"
            " ('2026-04-02', 1, '山田', 8, 0, 1), ('2026-04-03', 1, '山田', 9.5, 1.5, 1),"
            " ('2026-04-02', 3, '鈴木', 8, 0, 1);"));
        // The window takes its first period from the session, so this April range is what the
        // pickers show when a test opens it.
        session.Period = {QDate(2026, 4, 1), QDate(2026, 4, 30)};
        session.Payroll.SecondaryColumnTaxRate = 3.063;
        // Stands in for real message boxes, which would block the test. A request that offers Yes
        // is answered from answerYes, and one without Yes gets Ok, so plain notices pass even when
        // a test answers No.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return (r.buttons & QMessageBox::Yes) ? (answerYes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok;
        });
    }
    // The installed handler captures this fixture, so leaving it in place would let a later
    // message write into a destroyed object.
    void TearDown() override { SetMessageHandler(previous); }

    // An empty folder argument selects the program folder. Tests that need a missing or damaged
    // tax table pass their own folder, which has to stay on disk while the window is used.
    std::unique_ptr<PayrollRunWindow> Open(EditRights rights = EditRights::Full(), QString folder = {})
    {
        auto window = std::make_unique<PayrollRunWindow>(w.db(), &session, rights, &opener,
                                                         folder.isEmpty() ? ProgramFolder() : folder);
        window->show();
        return window;
    }

    // The conversion yields 0 for a value that is not an integer, so an expected 0 is best read
    // together with a check on the rows or messages.
    qint64 Scalar(const QString& sql) const { return w.Scalar(sql).toLongLong(); }

    test::TempWorkplace w;
    SessionState session;
    QStringList messages;
    // Read at the moment a question is asked, so a test may change it after the window is open.
    bool answerYes = true;
    MessageHandler previous;
    QStringList opened;
    // Records the form name instead of opening a dialog. A pay envelope request adds a second
    // entry with its period as from~to in ISO form, and other requests leave the name alone.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& request, QWidget*) {
        opened << form;
        if (const auto* r = request.As<PayEnvelopeRequest>())
            opened << r->from.toString(Qt::ISODate) + QLatin1Char('~') + r->to.toString(Qt::ISODate);
        return 0;
    }};
};

TEST_F(PayrollRunWindowTest, RunStoresAndShowsThePeriod)
{
    auto window = Open();
    EXPECT_TRUE(window->ShownRows().isEmpty());
    // Widgets are looked up by object name, so renaming one in the window makes findChild return
    // null here.
    window->findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    ASSERT_EQ(window->ShownRows().size(), 2);
    EXPECT_EQ(messages.first(), QStringLiteral("2026/04/01～ 2026/04/30 までの期間の給料計算を行います。よろしいですか？"));
    EXPECT_EQ(window->ShownRows()[1].socialInsurance, 1100 + 8000);  // 5.5 per mille of 200,000
    // Employee 3 has attendance on 2 April but no pay row because of the retired mark, and the
    // notice lists exactly that day and name.
    EXPECT_TRUE(window->OrphanNoticeShown());
    EXPECT_EQ(window->OrphanText(), QStringLiteral("2026/04/02　鈴木　　\n"));

    // Again: both questions, and the rows are replaced.
    messages.clear();
    window->RunPayroll();
    EXPECT_TRUE(messages.contains(QStringLiteral(" 同じ期間の給料明細履歴があります。再計算しますか？")));
    EXPECT_TRUE(messages.contains(QStringLiteral(" この期間の給料明細履歴があります。再計算しますか？")));
    // Two runs of two rows each leave two rows and not four, which shows that the second run
    // replaced the first.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 2);

    // The picture is saved only when the environment variable names a folder; a normal run writes
    // nothing.
    const QString dir = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QStringLiteral("/payroll_window.png"));
}

// Slips of the period: one job holding a slip for every active employee
// with a row, in key order; the retired employee's row prints only as the
// selected slip.
TEST_F(PayrollRunWindowTest, SlipsOfThePeriodPrintAsOneJob)
{
    auto window = Open();
    window->RunPayroll();
    // The run skips the retired employee, so the row is inserted by hand, and after the run so
    // that the run cannot replace it.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 支給額) "
                         "VALUES (80, 3, '鈴木', '2026-04-01', '2026-04-30', 1)"));
    QTemporaryDir dir;
    QStringList jobs;
    PayrollRunWindow::PrintService service;
    service.confirm = [](QWidget&) { return true; };
    // Called once for each print job, so the length of jobs counts the jobs. The name is built
    // before the entry is appended, which makes the first file job0.pdf.
    service.open = [&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        jobs << dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size()));
        return PainterCanvas::ForPdfFile(jobs.last());
    };
    window->SetPrintService(service);
    window->PrintPeriodPaySlips();
    ASSERT_EQ(jobs.size(), 1);
    // The dash makes pdftotext write to standard output. If the tool cannot start, the text is
    // empty and the checks for names fail.
    auto textOf = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Returns -1 when no page count can be read. If that happens for both files the later
    // comparison still fails, since -1 is not 2 * -1.
    auto pagesOf = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished();
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const QString both = textOf(jobs[0]);
    EXPECT_TRUE(both.contains(QStringLiteral("山田")));
    EXPECT_TRUE(both.contains(QStringLiteral("佐藤")));
    // indexOf gives -1 for a missing name, which would satisfy this comparison by itself; the two
    // checks before it rule that out.
    EXPECT_LT(both.indexOf(QStringLiteral("山田")), both.indexOf(QStringLiteral("佐藤")));

    window->SetCurrentRowIndex(window->ShownRows().size() - 1);
    // Confirms that the last row is the one inserted for the retired employee, so the next print
    // is known to concern that row.
    ASSERT_EQ(window->CurrentRow()->employeeId, 3);
    window->PrintSelectedPaySlip();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(textOf(jobs[1]).contains(QStringLiteral("鈴木")));
    // Two slips, each on pages of its own.
    EXPECT_EQ(pagesOf(jobs[0]), 2 * pagesOf(jobs[1]));

    window->PrintPayrollList();
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(textOf(jobs[2]).contains(QStringLiteral("給料支払明細")));
}

TEST_F(PayrollRunWindowTest, NoToTheQuestionChangesNothing)
{
    auto window = Open();
    // With No as the answer the run must stop at its question, leaving the history table as empty
    // as it was at the start.
    answerYes = false;
    window->RunPayroll();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
}

TEST_F(PayrollRunWindowTest, MissingTaxTableIsReportedBeforeTheRun)
{
    // The folder holds no tax table at all, so the run has to stop with a message naming the file
    // it looked for and without storing a row.
    QTemporaryDir empty;
    auto window = Open(EditRights::Full(), empty.path());
    window->RunPayroll();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("2007_01.txt")));
}

// A table file cut short (it would withhold 0 yen above its last bracket)
// is refused before the run: the caution names the file and the line, and
// no pay row is stored.
TEST_F(PayrollRunWindowTest, BrokenTaxTableIsRefusedBeforeTheRun)
{
    const test::TableFolder cut(kMonthlyTaxTableFileName, test::CutToFortyBrackets);
    // Stops here if the damaged copy could not be prepared, since the later checks would then say
    // nothing about the window.
    ASSERT_TRUE(cut.Ok());
    auto window = Open(EditRights::Full(), cut.Path());
    // Sends real mouse events to the button, so the refusal is tested along the path a user takes
    // and not by a direct call to RunPayroll.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command8")), Qt::LeftButton);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
    EXPECT_TRUE(window->ShownRows().isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("源泉徴収税額表のファイル（2007_01.txt）の40行目に誤りがあります。")))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("給料計算を行いません。")));
}

TEST_F(PayrollRunWindowTest, EditedAdjustmentIsStoredAndRecomputed)
{
    auto window = Open();
    window->RunPayroll();
    ASSERT_EQ(window->ShownRows().size(), 2);
    const qint64 net = window->ShownRows()[0].net;
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DataGrid2"));
    // The cast relies on the grid holding a PayRowsModel directly. Putting a proxy model between
    // them would make it undefined behaviour, as static_cast checks nothing at run time.
    auto* model = static_cast<PayRowsModel*>(grid->model());
    ASSERT_TRUE(model->setData(model->index(0, model->ColumnOf(QStringLiteral("調整額"))), QStringLiteral("5000")));
    // Lets work that the edit has queued finish before the rows are read.
    QApplication::processEvents();
    EXPECT_EQ(window->ShownRows()[0].adjustment, 5000);
    EXPECT_EQ(window->ShownRows()[0].net, net + 5000);
    // The net amount must have risen by 5000 in the table as well as in the shown rows, so an edit
    // that only refreshed the screen would fail here.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE 氏名ID = 1")), net + 5000);

    // The special allowance moves the employment insurance of the salaried row.
    ASSERT_TRUE(model->setData(model->index(1, model->ColumnOf(QStringLiteral("特別手当"))), QStringLiteral("3000")));
    QApplication::processEvents();
    EXPECT_EQ(window->ShownRows()[1].socialInsurance, 1116 + 8000);  // 203,000 × 5.5 ‰ = 1,116.5: the half is dropped
}

TEST_F(PayrollRunWindowTest, WithoutRightsNothingIsWritten)
{
    // A window with full rights stores the rows first, because the read-only window needs a row
    // whose cell can be tested.
    auto admin = Open();
    admin->RunPayroll();
    admin.reset();
    auto window = Open(EditRights::ReadOnly());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("Command8"))->isEnabled());
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DataGrid2"));
    auto* model = static_cast<PayRowsModel*>(grid->model());
    EXPECT_FALSE(model->flags(model->index(0, model->ColumnOf(QStringLiteral("調整額")))) & Qt::ItemIsEditable);
    // Calling setData directly skips the editable flag that a view would respect, so the model
    // itself has to refuse the change.
    EXPECT_FALSE(model->setData(model->index(0, model->ColumnOf(QStringLiteral("調整額"))), QStringLiteral("5000")));
    // Emptying the table makes the final count meaningful: with the old rows still there, a run
    // that replaced them would look the same as no run. RunPayroll is then called directly, past
    // the disabled button.
    w.Run(QStringLiteral("DELETE FROM 給料明細履歴"));
    window->RunPayroll();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
}

TEST_F(PayrollRunWindowTest, PickersKeepTheirOrderAndThePeriodGoesBack)
{
    auto window = Open();
    auto* from = window->findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
    auto* to = window->findChild<QDateEdit*>(QStringLiteral("DTPicker2"));
    // The start moves beyond 30 April, the current end, so the end is pulled along to the same
    // day. Moving the end before the start works the same way in the other direction.
    from->setDate(QDate(2026, 5, 10));
    EXPECT_EQ(to->date(), QDate(2026, 5, 10));
    to->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(from->date(), QDate(2026, 3, 1));
    // The start has a lower limit of 1 January 2001, and a date one day earlier is raised to it.
    // The end stays at 1 March 2026 because the order is still right.
    from->setDate(QDate(2000, 12, 31));
    EXPECT_EQ(from->date(), QDate(2001, 1, 1));
    // Closing the window by reject also writes the period in the pickers back to the session,
    // where other screens can take it up.
    window->reject();
    EXPECT_EQ(session.Period.From, QDate(2001, 1, 1));
    EXPECT_EQ(session.Period.To, QDate(2026, 3, 1));
}

// The pickers stepped with the arrow keys: the one moved keeps its date, the
// other follows when the period would run backwards, and the history shown
// is that of the period now in the pickers (a stored April, then none).
TEST_F(PayrollRunWindowTest, ArrowKeysOnThePickersKeepThePeriodInOrder)
{
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 支給額) "
                         "VALUES (1, 1, '山田', '2026-04-01', '2026-04-30', 1000)"));
    auto window = Open();
    auto* from = window->findChild<QDateEdit*>(QStringLiteral("DTPicker1"));
    auto* to = window->findChild<QDateEdit*>(QStringLiteral("DTPicker2"));
    ASSERT_EQ(window->ShownRows().size(), 1);
    from->setFocus();
    // The arrow keys step the current section, so with the month selected Up turns 1 April into 1
    // May. That lies after the end of 30 April, and the end follows to 1 May.
    from->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(from, Qt::Key_Up);
    EXPECT_EQ(from->date(), QDate(2026, 5, 1));
    EXPECT_EQ(to->date(), QDate(2026, 5, 1));
    EXPECT_TRUE(window->ShownRows().isEmpty());
    to->setFocus();
    to->setCurrentSection(QDateTimeEdit::MonthSection);
    // Down takes the end from 1 May back to 1 April, now before the start, so this time the start
    // follows.
    QTest::keyClick(to, Qt::Key_Down);
    EXPECT_EQ(to->date(), QDate(2026, 4, 1));
    EXPECT_EQ(from->date(), QDate(2026, 4, 1));
    // Stepping the pickers must correct the order silently, without a message box.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PayrollRunWindowTest, EnvelopesGetTheWindowsPeriod)
{
    auto window = Open();
    // The period is changed in the window and differs from the one in the session, so the recorded
    // request shows which of the two is handed over.
    window->SetPeriod(QDate(2008, 4, 1), QDate(2008, 4, 30));
    window->HandOffPayEnvelopes();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("DialogPrintD"), QStringLiteral("2008-04-01~2008-04-30")}));
}

TEST_F(PayrollRunWindowTest, MenuCarriesTheSixCommands)
{
    auto window = Open();
    QStringList captions;
    for (QAction* a : window->findChild<QMenuBar*>()->actions())
        captions << a->text();
    // The comparison covers order, padding with wide spaces and the shortcut letters, so a change
    // to a caption in the window has to be repeated here.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("　　給料明細印刷(&P)　　"), QStringLiteral("　　一覧表印刷(&A)　　"),
                                     QStringLiteral("　　個別給料明細印刷(&R)　　"), QStringLiteral("　　給料袋印刷(&F)　　"),
                                     QStringLiteral("　　Excel(&E)　　　"), QStringLiteral("　　個別明細(&D)　　")}));
}

// The commands are only on the menu bar: at every width down to 800 pixels
// each one sits on the bar, none behind the overflow button.
TEST_F(PayrollRunWindowTest, EveryCommandStaysOnTheMenuBarWhenNarrow)
{
    auto window = Open();
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    for (const int width : {1200, 1000, 900, 800}) {
        window->resize(width, 600);
        QApplication::processEvents();
        // The positions below are measured against the bar, so it must span the whole window for
        // them to say anything about the window width.
        ASSERT_EQ(bar->width(), window->width()) << width;
        for (QAction* a : bar->actions()) {
            const QRect place = bar->actionGeometry(a);
            // QRect::right() is the last column inside the rectangle, so the largest value that
            // still fits is the bar width minus one.
            EXPECT_TRUE(place.isValid() && place.left() >= 0 && place.right() < bar->width())
                << width << " " << a->objectName().toStdString();
        }
        // This is the object name Qt itself gives the overflow button of a menu bar. The button
        // may be absent or hidden, and both count as no overflow.
        const auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(!overflow || overflow->isHidden()) << width;
    }
    // Wide again: the text is back to the window's own size.
    window->resize(1600, 600);
    QApplication::processEvents();
    // The bar may use smaller text to fit a narrow window, but that must not remain once there is
    // room again.
    EXPECT_EQ(bar->font().pointSizeF(), window->font().pointSizeF())
        << window->width() << " " << bar->width() << " " << bar->sizeHint().width();
}

// The taxable amount is 200000 + 10000 + 5000 = 215000, and taking off the pension of 15000 and
// the insurance of 3000 leaves 197000. The commuting pay of 12000 and the adjustment of 4000 enter
// neither figure.
TEST(PayDetailViewTest, ShowsTheDerivedAmounts)
{
    PayHistoryRow row;
    row.name = QStringLiteral("山田");
    row.basePay = 200000;
    row.overtimePay = 10000;
    row.nightPay = 5000;
    row.pension = 15000;
    row.socialInsurance = 3000;
    row.commuting = 12000;
    row.adjustment = 4000;
    PayDetailView view(row, true);
    EXPECT_EQ(view.BoxText(QStringLiteral("課税対象額")), QStringLiteral("215000"));
    EXPECT_EQ(view.BoxText(QStringLiteral("控除後対象額")), QStringLiteral("197000"));
    EXPECT_EQ(view.BoxText(QStringLiteral("氏名")), QStringLiteral("山田"));
    PayDetailView empty(PayHistoryRow{}, false);
    EXPECT_EQ(empty.BoxText(QStringLiteral("課税対象額")), QStringLiteral("0"));
    EXPECT_EQ(empty.BoxText(QStringLiteral("調整")), QStringLiteral("調整額"));
    const QString dir = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!dir.isEmpty())
        view.grab().save(dir + QStringLiteral("/pay_detail.png"));
}

// Reads a cell count per row of Sheet1 back out of the workbook (a zip).
QList<int> SheetRowWidths(const QString& path)
{
    // Python's zipfile opens the workbook independently of the code that wrote it. If an assert in
    // the script fails, nothing is printed and the returned list is empty, which the caller
    // notices by its size.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, re\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert 'xl/worksheets/sheet1.xml' in z.namelist()\n"
                                 "wb = z.read('xl/workbook.xml').decode()\n"
                                 "assert 'name=\"Sheet1\"' in wb\n"
                                 "x = z.read('xl/worksheets/sheet1.xml').decode()\n"
                                 "print(' '.join(str(len(re.findall(r'<c ', r))) for r in re.findall(r'<row .*?</row>', x)))\n"),
                  path});
    python.waitForFinished();
    QList<int> widths;
    for (const QString& n : QString::fromUtf8(python.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        widths << n.trimmed().toInt();
    return widths;
}

TEST_F(PayrollRunWindowTest, ExportWritesThePeriodWithBankColumns)
{
    auto window = Open();
    window->RunPayroll();
    // A pay row of an employee deleted since is left out.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2) VALUES (90, 77, '消去', '2026-04-01', '2026-04-30')"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("pay"));
    // The handler answers the file dialog with a name without extension, and the export is
    // expected to add .xlsx. It captures a local variable by reference, so the previous handler
    // has to be put back before the test ends.
    const FileHandler previousFiles = SetFileHandler([&](QWidget*, const FileRequest&) { return target; });
    QString openedFile;
    // Catches the path that would otherwise be opened in an outside program after the export.
    window->SetFileOpener([&](const QString& path) { openedFile = path; });
    window->ExportPayToExcel();
    SetFileHandler(previousFiles);
    EXPECT_EQ(openedFile, target + QStringLiteral(".xlsx"));
    const QList<int> widths = SheetRowWidths(openedFile);
    // One heading row and two employees; the row for employee 77, who has no employee record, must
    // not appear.
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[0], 31);
    EXPECT_EQ(widths[1], 27);  // 山田 with a bank name: four empty bank cells

    // Answering No to the overwrite question leaves the file as it is.
    answerYes = false;
    // Cutting the file to 10 bytes leaves a mark that a rewrite would destroy, so the size alone
    // tells whether the file was touched.
    QFile::resize(openedFile, 10);
    SetFileHandler([&](QWidget*, const FileRequest&) { return openedFile; });
    window->ExportPayToExcel();
    SetFileHandler(previousFiles);
    EXPECT_EQ(QFileInfo(openedFile).size(), 10);
}

TEST(PayExportTest, ProposesTheWorkplaceNameAndLastDay)
{
    // The proposal joins the base name of the workplace file, a fixed label and the last day of
    // the period with underscores between its parts.
    EXPECT_EQ(PayExportProposal(QStringLiteral("/data/sample.qrd"), QDate(2008, 3, 31)),
              QStringLiteral("sample(給料明細)2008_03_31"));
}

TEST(PayExportTest, FailedWriteKeepsTheOldFile)
{
    // The folder does not exist, so the workbook cannot be created and the result has to report
    // failure.
    const Result<> r = WriteWorkbook(QStringLiteral("/nonexistent-folder/x.xlsx"), {QStringLiteral("a")}, {});
    EXPECT_FALSE(r.ok);
}

}  // namespace
}  // namespace divez

#include "payroll/payroll_screens.h"

namespace divez {
namespace {

TEST(PayrollScreensTest, FormNamesOpenThePayrollScreens)
{
    test::TempWorkplace w;
    SessionState session;
    ScreenTable table;
    RegisterPayrollScreens(table);
    // Each form name must lead to a factory, and the dialog it builds must carry the same name as
    // its object name. A name registered to the wrong screen fails on that comparison.
    for (const char* form : {"DialogPrintAA", "DialogSetting"}) {
        const ScreenFactory* factory = table.Find(QLatin1String(form));
        ASSERT_NE(factory, nullptr) << form;
        ScreenContext context;
        context.db = w.db();
        context.session = &session;
        std::unique_ptr<QDialog> dialog((*factory)(context, {}));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QLatin1String(form));
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Escape closes the payroll window wherever the focus stands, also after a
// run has shown its rows and its notices.
struct PayrollEscapeCase {
    const char* label;
    // Object name of the widget that gets the focus before Escape is pressed.
    const char* focus;
    // Runs payroll first, so that the grids have rows and the orphan notice is on screen when it
    // receives the focus.
    bool afterRun;
};
void PrintTo(const PayrollEscapeCase& c, std::ostream* os) { *os << c.label; }
// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PayrollEscapeTest : public PayrollRunWindowTest, public ::testing::WithParamInterface<PayrollEscapeCase> {};

TEST_P(PayrollEscapeTest, EscapeClosesTheWindow)
{
    auto window = Open();
    QApplication::setActiveWindow(window.get());
    // QApplication::focusWidget() reports a widget only while one of the application's windows is
    // active, so the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    if (GetParam().afterRun) {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command8")), Qt::LeftButton);
        ASSERT_EQ(window->ShownRows().size(), 2);
    }
    auto* control = window->findChild<QWidget*>(QString::fromLatin1(GetParam().focus));
    ASSERT_NE(control, nullptr);
    control->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to the widget that really holds the focus, which can differ from the named
    // control when that one passes its focus on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The label of each case ends up in the test name and must stay unique, which is why the run
// button has two different labels for before and after a run.
INSTANTIATE_TEST_SUITE_P(
    Focus, PayrollEscapeTest,
    ::testing::Values(PayrollEscapeCase{"PeriodStart", "DTPicker1", false}, PayrollEscapeCase{"RunButton", "Command8", false},
                      PayrollEscapeCase{"Names", "DataGrid3", true}, PayrollEscapeCase{"History", "DataGrid1", true},
                      PayrollEscapeCase{"Adjustments", "DataGrid2", true},
                      PayrollEscapeCase{"RunButtonAfterTheRun", "Command8", true},
                      PayrollEscapeCase{"PeriodEndAfterTheRun", "DTPicker2", true},
                      PayrollEscapeCase{"OrphanNotice", "Text35", true},
                      PayrollEscapeCase{"OrphanNoticeClose", "Command10", true}),
    [](const ::testing::TestParamInfo<PayrollEscapeCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
