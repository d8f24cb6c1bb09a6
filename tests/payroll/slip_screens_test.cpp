/*
 * Drives the pay slip, bonus slip, envelope and pay history screens as a user would, and checks
 * that what they show is what they store and print. The main fixture fills a temporary workplace
 * with employees and April 2026 attendance, and replaces message boxes and the printer with
 * members the tests can steer or read. A test chooses an employee, types into boxes found by
 * object name, runs a command, and then compares the boxes with the history table and with text
 * taken from the PDF. The derived fixtures add history rows or one more employee and so need the
 * base setup to run first. Printed pages are read with pdftotext and pdfinfo and the exported
 * workbook with python3, so those programs must be on the path.
 */
#include "payroll/bonus_slip_dialog.h"
#include "payroll/pay_envelope_dialog.h"
#include "payroll/pay_history_browser.h"
#include "payroll/pay_slip_dialog.h"
#include "payroll/payroll_screens.h"

#include "data/paths.h"
#include "core/payroll/pay_history_store.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "tax_table_files.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/number_typing.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QTest>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Runs pdftotext with its output sent to standard output ("-") and the page layout kept. If the
// tool cannot start or reads nothing, the result is an empty string, so a check that some text is
// present fails, while a check that a name is absent says something only next to one that finds
// text.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from the line of pdfinfo's output that starts with "Pages:"; the 6 skips those
// six characters, so "Pages:   2" gives 2. No such line, for instance because the file does not
// exist, gives 0.
int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// Saves a picture of a screen when DIVEZ_SHOT_DIR names a folder.
void Shot(QWidget& widget, const char* name)
{
    const QString dir = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!dir.isEmpty())
        widget.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Keeps a copy of a printed PDF under the folder in DIVEZ_SHOT_DIR and does nothing when the
// variable is unset. Needed because the fixture's own folder is deleted when the test ends.
void KeepPdf(const QString& pdf, const char* name)
{
    const QString dir = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!dir.isEmpty()) {
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first or it
        // would stay in place of the new one.
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf"));
        QFile::copy(pdf, dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf"));
    }
}

// Four employees: hourly 山田太郎 (unset early and night rates), salaried
// 山田 (employment insurance 6 ‰, daily commuting), 佐藤花子 in 乙欄, and a
// retired one; April's attendance.
class SlipScreensTest : public ::testing::Test {
protected:
    // Builds the data, then the session, then the message and print replacements. The lambdas
    // capture this and read the members when they are called, so a test can change answerYes or
    // confirmPrint after a dialog has been made.
    void SetUp() override
    {
        // The expected amounts in the tests come from these rows. 山田太郎 works 8 + 8 + 8 + 8 + 9.5 =
        // 41.5 hours on five days, 1.5 of them overtime, with early and night hours but rates of 0
        // for them. 山田 has 2.5 early hours on two days, 佐藤花子 a single day of 8 hours. The retired
        // 退職者 also has attendance, so a missing filter on 退職 would show up as a fourth person.
        w.Run(QStringLiteral(
            "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 早朝時給, 深夜時給, 通勤手当, 定期代, 厚生年金, "
            "社会保険, 労働保険, 住民税, 税表区分, 扶養親族, 雇用保険料率, 退職) VALUES"
            " (1, '山田太郎', 0, 1000, 1250, 0, 0, 0, 10000, 0, 0, 0, 0, '甲欄', 0, 0, 0),"
            " (2, '山田', 250000, 0, 0, 200, 300, 400, 0, 20000, 8000, 500, 10000, '甲欄', 1, 6, 0),"
            " (3, '佐藤花子', 0, 1200, 1500, 1300, 1500, 0, 0, 0, 0, 300, 0, '乙欄', 0, 0, 0),"
            " (4, '退職者', 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, '甲欄', 0, 0, -1);"
            "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, "
            "特別手当, 通勤) VALUES"
            " ('2026-04-01', 1, '山田太郎', 'e05:00', '14:00', 60, 8, 0, 2, 0, 0, 1),"
            " ('2026-04-02', 1, '山田太郎', '18:00', '03:00', 60, 8, 0, 0, 3, 1, 1),"
            " ('2026-04-03', 1, '山田太郎', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 1),"
            " ('2026-04-04', 1, '山田太郎', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 1),"
            " ('2026-04-05', 1, '山田太郎', '09:00', '19:30', 60, 9.5, 1.5, 0, 0, 0, 1),"
            " ('2026-04-06', 2, '山田', '05:00', '14:00', 60, 8, 0, 2.5, 0, 0, 1),"
            " ('2026-04-07', 2, '山田', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 1),"
            " ('2026-04-08', 3, '佐藤花子', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 1),"
            " ('2026-04-09', 4, '退職者', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 1);"));
        // Covers all the attendance above, so a slip that takes its period from the session counts
        // every inserted day.
        session.Period = {QDate(2026, 4, 1), QDate(2026, 4, 30)};
        // This rate and the allowance below are repeated as PayRunRules in the test that compares
        // the slip with the payroll run; change them in both places or that comparison fails.
        session.Payroll.SecondaryColumnTaxRate = 3.063;
        session.Payroll.SpecialAllowanceAmount = 500;
        session.CompanyName = QStringLiteral("ダイブ商店");
        session.PrintFontName = QStringLiteral("ＭＳ ゴシック");
        // Records the text and answers at once, since a real message box would wait for a user. A
        // request that offers Yes gets Yes or No according to answerYes; one without Yes, a plain
        // notice, gets Ok.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return (r.buttons & QMessageBox::Yes) ? (answerYes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok;
        });
        service.confirm = [this](QWidget&) { return confirmPrint; };
        // Each print job opens its own file and is counted in jobs. The name is built before the
        // entry is appended, so the first job is job0.pdf and jobs[0] is its path.
        service.open = [this](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
            jobs << dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size()));
            return PainterCanvas::ForPdfFile(jobs.last());
        };
    }
    // The installed handler captures this fixture, so it must be taken out before the fixture is
    // destroyed; otherwise the next message box would call into a dead object.
    void TearDown() override { SetMessageHandler(previous); }

    // For queries that give one number. A NULL converts to 0, so a test that expects 0 cannot tell
    // the two apart.
    qint64 Scalar(const QString& sql) const { return w.Scalar(sql).toLongLong(); }

    // Makes a shown slip on the fixture's workplace, session and opener, with printing redirected
    // before anything can be printed. Pass EditRights::ReadOnly() to test what a user without
    // rights can do.
    std::unique_ptr<EmployeePaySlipDialog> PaySlip(EditRights rights = EditRights::Full())
    {
        auto d = std::make_unique<EmployeePaySlipDialog>(w.db(), &session, rights, &opener, ProgramFolder());
        d->SetPrintService(service);
        d->show();
        return d;
    }

    // The bonus counterpart of PaySlip, with the same redirection of print jobs and the same
    // opener, so jobs and opened record both kinds of slip in one sequence.
    std::unique_ptr<BonusSlipDialog> BonusSlip(EditRights rights = EditRights::Full())
    {
        auto d = std::make_unique<BonusSlipDialog>(w.db(), &session, rights, &opener, ProgramFolder());
        d->SetPrintService(service);
        d->show();
        return d;
    }

    // Reads a box by its object name. The name must belong to a QLineEdit of the dialog, because
    // the found pointer is used directly. The extra "template" keyword is required since the type
    // of the dialog is a template parameter.
    template <class T>
    static QString Box(T& dialog, const char* name)
    {
        return dialog.template findChild<QLineEdit*>(QLatin1String(name))->text();
    }
    // Replaces the whole text of a box, not just part of it: the selection made first is what the
    // insert overwrites. Focus is not involved, so tests about clicks, Tab or the end of an edit
    // send real events instead.
    template <class T>
    static void Type(T& dialog, const char* name, const QString& text)
    {
        auto* box = dialog.template findChild<QLineEdit*>(QLatin1String(name));
        box->selectAll();
        box->insert(text);  // as typing does: textEdited and textChanged
    }

    test::TempWorkplace w;
    SessionState session;
    // The text of every message the code under test asked for, oldest first. Tests read the last
    // one, or clear the list first when they need to know that a message came from one particular
    // step.
    QStringList messages;
    bool answerYes = true;
    // Result of the replaced print confirmation; false plays a user who cancels the print dialog.
    bool confirmPrint = true;
    // The handler that was active before SetUp, put back by TearDown.
    MessageHandler previous;
    QTemporaryDir dir;
    // Paths of the print jobs in the order they were opened. Its size is the number of jobs,
    // whatever the number of copies or pages inside each.
    QStringList jobs;
    PayrollRunWindow::PrintService service;
    // Form names of the screens the dialogs asked to open, in order. No screen really opens.
    QStringList opened;
    QList<PayEnvelopeRequest> envelopeRequests;
    // Stands in for the program's way of opening other screens: it notes the form name, keeps the
    // request when it is one for envelopes, and returns 0 at once as if the opened screen had been
    // closed.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& request, QWidget*) {
        opened << form;
        if (const auto* r = request.As<PayEnvelopeRequest>())
            envelopeRequests << *r;
        return 0;
    }};
};

// ---- Pay slip ---------------------------------------------------------------

TEST_F(SlipScreensTest, PaySlipAgreesWithThePayrollRun)
{
    // The payroll run is done first and serves as the expected result, so the two ways of
    // computing a month's pay are held against each other instead of against fixed numbers.
    MonthlyTaxTable table;
    ASSERT_TRUE(LoadMonthlyTaxTable(ProgramFolder(), table).ok);
    PayRunRules rules;
    rules.specialAllowanceAmount = 500;
    // The session's 3.063 percent in millionths of a percent: 3.063 × 1,000,000 = 3,063,000.
    rules.secondaryRatePercentMicros = 3'063'000;
    ASSERT_TRUE(RunPayroll(w.db(), {QDate(2026, 4, 1), QDate(2026, 4, 30)}, rules, table).result.ok);
    QList<PayHistoryRow> run;
    ASSERT_TRUE(ReadPayRows(w.db(), {QDate(2026, 4, 1), QDate(2026, 4, 30)}, PeriodMatch::Exact, run).ok);
    // Three of the four employees: the retired one gets no row in spite of attendance in the
    // period.
    ASSERT_EQ(run.size(), 3);

    auto d = PaySlip();
    for (const PayHistoryRow& expected : run) {
        d->ChooseEmployee(expected.name);
        ASSERT_EQ(d->EmployeeId(), expected.employeeId) << expected.name.toStdString();
        PayHistoryRow shown = d->ShownPay();
        // The key and the period are copied over because they belong to the stored row; every
        // other field must match by itself for the comparison below to hold.
        shown.id = expected.id;
        shown.from = expected.from;
        shown.to = expected.to;
        EXPECT_EQ(shown, expected) << expected.name.toStdString();
        EXPECT_EQ(Box(*d, "Text11"), QString::number(expected.net));
    }
}

TEST_F(SlipScreensTest, PaySlipWorkedExamples)
{
    // Each expected value can be worked out from the fixture's rows. Part of a name is enough
    // here: 太郎 occurs only in 山田太郎.
    auto d = PaySlip();
    d->ChooseEmployee(QStringLiteral("太郎"));
    ASSERT_EQ(d->EmployeeId(), 1);
    EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("dbcName"))->currentText(), QStringLiteral("山田太郎"));
    EXPECT_EQ(Box(*d, "Text1"), QStringLiteral("41.5"));
    // Overtime is taken out of the hours before the base pay: (41.5 − 1.5) × 1,000 = 40,000. The
    // overtime then pays 1.5 × 1,250 = 1,875 in the next box.
    EXPECT_EQ(Box(*d, "Text6"), QStringLiteral("40000"));
    EXPECT_EQ(Box(*d, "Text7"), QStringLiteral("1875"));
    EXPECT_EQ(Box(*d, "Text29"), QStringLiteral("0"));  // unset early rate: no premium
    EXPECT_EQ(Box(*d, "Text32"), QStringLiteral("0"));  // unset night rate: no premium, never negative
    // One special allowance in the attendance, on April 2, times the session's 500.
    EXPECT_EQ(Box(*d, "Text33"), QStringLiteral("500"));
    EXPECT_EQ(Box(*d, "Text4"), QStringLiteral("10000"));  // the pass
    // Days of attendance, one for each of the five rows.
    EXPECT_EQ(Box(*d, "Text8"), QStringLiteral("5"));
    EXPECT_EQ(d->ShownPay().earlyRate, 1000);  // stored as the hourly rate

    // A new period recomputes and keeps what the manager entered.
    Type(*d, "Text23", QStringLiteral("700"));
    Type(*d, "Text22", QStringLiteral("手当"));
    d->SetPeriod(QDate(2026, 4, 1), QDate(2026, 4, 3));
    // April 1 to 3 is three days of 8 hours.
    EXPECT_EQ(Box(*d, "Text1"), QStringLiteral("24"));
    EXPECT_EQ(Box(*d, "Text23"), QStringLiteral("700"));
    EXPECT_EQ(Box(*d, "Text22"), QStringLiteral("手当"));
    // The shown net must still be what NetPay makes of the other shown figures, with the 700
    // entered above kept as the adjustment.
    EXPECT_EQ(d->ShownPay().net, NetPay(d->ShownPay()));
    // Back to the whole month, because the figures checked next for 山田 use the attendance of April
    // 6 and 7.
    d->SetPeriod(QDate(2026, 4, 1), QDate(2026, 4, 30));

    // The full name of 山田 is part of 山田太郎's: typing it in full chooses it.
    d->ChooseEmployee(QStringLiteral("山田"));
    ASSERT_EQ(d->EmployeeId(), 2);
    EXPECT_EQ(Box(*d, "Text6"), QStringLiteral("250000"));
    EXPECT_EQ(Box(*d, "Text29"), QStringLiteral("500"));  // 200 × 2.5 h on top of the salary
    EXPECT_EQ(Box(*d, "Text4"), QStringLiteral("800"));   // 400 a day, 2 days
    // 6 ‰ of (250,000 + 500 + 800 commuting) = 1,507.8 → 1,508, plus 社会保険 8,000.
    EXPECT_EQ(Box(*d, "Text18"), QStringLiteral("9508"));

    // Part of a name that two employees share chooses nobody.
    d->ChooseEmployee(QStringLiteral("田"));
    // 田 is in both 山田太郎 and 山田. With nobody chosen, printing and recomputing are switched off, so
    // no slip can be made for the employee shown before.
    EXPECT_FALSE(d->EmployeeChosen());
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("Command3"))->isEnabled());
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("Command2"))->isEnabled());
    // Only the retired employee's name contains 退職, and retired people cannot be chosen on this
    // screen.
    d->ChooseEmployee(QStringLiteral("退職"));
    EXPECT_FALSE(d->EmployeeChosen());
}

// An amount box reached by a click or by Tab has its whole text selected:
// what the user types replaces the shown amount.
TEST_F(SlipScreensTest, PaySlipAmountBoxesSelectTheirTextOnFocus)
{
    auto d = PaySlip();
    d->activateWindow();
    // Focus events depend on an active window, so the test stops here if the window never becomes
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->ChooseEmployee(QStringLiteral("佐藤"));
    ASSERT_EQ(d->EmployeeId(), 3);
    struct Case {
        const char* box;
        bool byTab;
    };
    // Covers four boxes by click and one by Tab, as focus arrives by a different route in each
    // case.
    for (const Case c : {Case{"Text9", false}, Case{"Text23", false}, Case{"Text33", false}, Case{"Text4", false},
                         Case{"Text23", true}}) {
        SCOPED_TRACE(std::string(c.box) + (c.byTab ? " tab" : " click"));
        auto* box = d->findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->text().isEmpty());
        if (c.byTab) {
            // From the box before it in the tab order.
            QWidget* before = box->previousInFocusChain();
            // Walks back over widgets that Tab would not stop at: those without tab focus, hidden
            // or disabled. The chain is a ring, so coming back to the box itself ends the search,
            // and the check after the loop turns that into a failure.
            while (before != box && !((before->focusPolicy() & Qt::TabFocus) && before->isVisible() && before->isEnabled()))
                before = before->previousInFocusChain();
            ASSERT_NE(before, box);
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(box->hasFocus());
        } else {
            // A click near the end of the text, where the cursor would land.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
            ASSERT_TRUE(box->hasFocus());
        }
        // Lets pending events run before the selection is checked, so a selection made by a queued
        // call counts as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->selectedText(), box->text());
        // With the whole text selected, the first key removes it. Without the selection the digits
        // would be added to the old amount.
        QTest::keyClicks(box, QStringLiteral("1200"));
        EXPECT_EQ(box->text(), QStringLiteral("1200"));
        // A second click into the focused box places the cursor as usual.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        EXPECT_FALSE(box->hasSelectedText());
    }
}

TEST_F(SlipScreensTest, PaySlipStoresAndPrintsExactlyWhatItShows)
{
    auto d = PaySlip();
    d->ChooseEmployee(QStringLiteral("山田太郎"));
    // The net pay before any change is the base for the differences below, which keeps this test
    // independent of how the tax is worked out.
    const qint64 net = d->ShownPay().net;
    Type(*d, "Text4", QStringLiteral("12000"));  // a hand-set commuting allowance
    // The commuting allowance goes from 10,000 to 12,000 and the net rises by the full 2,000: for
    // this employee the change moves no tax or insurance.
    EXPECT_EQ(d->ShownPay().net, net + 2000);
    // Only a change to the adjustment itself counts as an edited adjustment; a hand-set commuting
    // allowance does not.
    EXPECT_FALSE(d->AdjustmentEdited());
    Type(*d, "Text23", QStringLiteral("-1,500"));
    EXPECT_TRUE(d->AdjustmentEdited());
    // An amount may be typed with a sign and commas: 2,000 − 1,500 leaves 500 above the starting
    // net.
    EXPECT_EQ(d->ShownPay().net, net + 500);
    EXPECT_EQ(Box(*d, "Text11"), QString::number(net + 500));
    Type(*d, "Text22", QStringLiteral("前払い"));
    // Text26 is the number of copies.
    d->findChild<QSpinBox*>(QStringLiteral("Text26"))->setValue(3);
    Shot(*d, "pay_slip_dialog");

    d->SaveAndPrintPaySlip();
    // The three copies are one job: one PDF file with every copy in it.
    ASSERT_EQ(jobs.size(), 1);
    // Three copies still make one history row. The queries below have no WHERE clause and rely on
    // that.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 通勤手当 FROM 給料明細履歴")), 12000);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 調整額 FROM 給料明細履歴")), -1500);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴")), net + 500);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 調整 FROM 給料明細履歴")).toString(), QStringLiteral("前払い"));
    const QString text = PdfText(jobs[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("給料明細")));
    EXPECT_TRUE(text.contains(QStringLiteral("前払い")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("05:00")));  // the marked start without its marker
    KeepPdf(jobs[0], "pay_slip");

    // A second confirmed print appends another row with the next key.
    d->findChild<QSpinBox*>(QStringLiteral("Text26"))->setValue(1);
    d->SaveAndPrintPaySlip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MAX(ID) FROM 給料明細履歴")), 2);
    ASSERT_EQ(jobs.size(), 2);
    // The length of a single copy is measured instead of assumed, so the checks still hold if the
    // slip grows to more pages; the same goes for how often the note appears on one copy.
    const int onePage = PdfPages(jobs[1]);
    ASSERT_GE(onePage, 1);
    EXPECT_EQ(PdfPages(jobs[0]), 3 * onePage);
    EXPECT_EQ(PdfText(jobs[0]).count(QStringLiteral("前払い")), 3 * PdfText(jobs[1]).count(QStringLiteral("前払い")));
    // A cancelled print dialog stores nothing.
    confirmPrint = false;
    // The confirmation has to come before the row is written, or a cancelled print would leave a
    // third row behind.
    d->SaveAndPrintPaySlip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 2);
}

TEST_F(SlipScreensTest, PaySlipRefusesBadAmountsAndNeedsRights)
{
    auto d = PaySlip();
    d->ChooseEmployee(QStringLiteral("佐藤"));
    // The box is named in the notice as soon as the text stops being an amount; saving then
    // repeats it as a message and opens no print job.
    Type(*d, "Text9", QStringLiteral("12a"));
    EXPECT_TRUE(d->Notice().contains(QStringLiteral("従業員販売")));
    d->SaveAndPrintPaySlip();
    EXPECT_EQ(messages.last(), QStringLiteral("従業員販売の金額に誤りがあります。"));
    EXPECT_TRUE(jobs.isEmpty());

    auto readOnly = PaySlip(EditRights::ReadOnly());
    readOnly->ChooseEmployee(QStringLiteral("佐藤"));
    EXPECT_TRUE(readOnly->EmployeeChosen());
    EXPECT_FALSE(readOnly->findChild<QPushButton*>(QStringLiteral("Command3"))->isEnabled());
    // Called directly, past the disabled button, to show that the command itself also checks the
    // rights.
    readOnly->SaveAndPrintPaySlip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
}

// With a broken table the slip says why (file and line) instead of a tax
// of 0 yen, and stores and prints nothing.
TEST_F(SlipScreensTest, PaySlipWithABrokenTaxTableSaysWhyAndStoresNothing)
{
    // A copy of the table folder in which the monthly table is cut short. The dialog is built by
    // hand here because the PaySlip helper passes the intact program folder.
    const test::TableFolder cut(kMonthlyTaxTableFileName, test::CutToFortyBrackets);
    ASSERT_TRUE(cut.Ok());
    EmployeePaySlipDialog d(w.db(), &session, EditRights::Full(), &opener, cut.Path());
    d.SetPrintService(service);
    d.show();
    d.ChooseEmployee(QStringLiteral("山田"));
    // The employee is still chosen: a broken table stops the tax, not the choice of a person.
    ASSERT_EQ(d.EmployeeId(), 2);
    const QString why = QStringLiteral("源泉徴収税額表のファイル（2007_01.txt）の40行目に誤りがあります。");
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("Label9"))->text().contains(why));
    // A disabled button would ignore the click, so the message checked at the end also shows that
    // the button stays usable and explains the refusal.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
    EXPECT_TRUE(jobs.isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(why));
}

TEST_F(SlipScreensTest, BonusSlipWithABrokenRateTableSaysWhyAndStoresNothing)
{
    const test::TableFolder cut(kPrimaryBonusRateFileName, [](QStringList& l) { l = l.mid(0, 10); });
    ASSERT_TRUE(cut.Ok());
    BonusSlipDialog d(w.db(), &session, EditRights::Full(), &opener, cut.Path());
    d.SetPrintService(service);
    d.show();
    d.ChooseEmployee(QStringLiteral("山田"));
    ASSERT_TRUE(d.EmployeeChosen());
    Type(d, "Text1", QStringLiteral("300000"));
    // The history is empty here, so there is no pay of the month before; the fault in the rate
    // table is still reported.
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("Label9"))
                    ->text()
                    .contains(QStringLiteral("賞与の算出率の表のファイル（2007_03.txt）の10行目に誤りがあります。")));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_F(SlipScreensTest, PaySlipCardReloadsTheEmployee)
{
    auto d = PaySlip();
    d->ChooseEmployee(QStringLiteral("佐藤"));
    // Changes the rate behind the open dialog's back, as the employee card would. The replaced
    // opener returns at once, and the dialog has to read the employee again after that.
    w.Run(QStringLiteral("UPDATE 従業員情報 SET 時間給 = 1300 WHERE 氏名ID = 3"));
    d->OpenEmployeeCard();
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmTekiyoSub")});
    // 8 hours × 1,300 = 10,400; with the old rate of 1,200 it would still be 9,600.
    EXPECT_EQ(d->ShownPay().basePay, 10400);
}

// ---- Bonus slip -------------------------------------------------------------

TEST_F(SlipScreensTest, BonusSlipUsesLastMonthsPayAndStoresTheEmployeesOwnName)
{
    // March pay of 山田太郎 after social insurance: 300,000 − 30,000 = 270,000.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 勤務時間, 基本給, 厚生年金, 社会保険等) "
                         "VALUES (5, 1, '山田太郎', '2026-03-01', '2026-03-31', 160, 300000, 20000, 10000)"));
    auto d = BonusSlip();
    // The month before the bonus date decides which pay is looked up, so April 10 finds the March
    // row inserted above.
    d->SetBonusDate(QDate(2026, 4, 10));
    d->ChooseEmployee(QStringLiteral("太郎"));
    ASSERT_TRUE(d->EmployeeChosen());
    Type(*d, "Text1", QStringLiteral("500000"));
    Type(*d, "Text17", QStringLiteral("45000"));
    Type(*d, "Text18", QStringLiteral("5000"));
    // 270,000 with no dependants: 6.126 % of 450,000.
    EXPECT_EQ(Box(*d, "Text12"), QStringLiteral("450000"));
    EXPECT_EQ(Box(*d, "Text2"), QStringLiteral("6.126"));
    EXPECT_EQ(Box(*d, "Text10"), QStringLiteral("27567"));
    EXPECT_EQ(Box(*d, "Text11"), QStringLiteral("422433"));
    EXPECT_EQ(d->Tax().method, BonusTaxMethod::RateTable);
    Shot(*d, "bonus_slip_dialog");

    d->SaveAndPrintBonusSlip();
    ASSERT_EQ(jobs.size(), 1);
    // The new key is 6 because the March row has 5. The name is stored as 山田太郎 although only 太郎
    // was typed, and both period columns hold the bonus date.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 氏名 || '|' || 期間1 || '|' || 期間2 || '|' || 基本給 || '|' || 所得税 || '|' "
                                      "|| 支給額 FROM 給料明細履歴 WHERE ID = 6"))
                  .toString(),
              QStringLiteral("山田太郎|2026-04-10|2026-04-10|500000|27567|422433"));
    const QString text = PdfText(jobs[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("賞与明細")));
    EXPECT_TRUE(text.contains(QStringLiteral("422,433")));
    KeepPdf(jobs[0], "bonus_slip");

    // Without last month's pay the monthly table is used, and the dialog says so.
    d->SetBonusDate(QDate(2026, 6, 10));
    EXPECT_EQ(d->Tax().method, BonusTaxMethod::MonthlyNoPreviousPay);
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("Label9"))->text().contains(QStringLiteral("月額表")));
    EXPECT_TRUE(Box(*d, "Text2").isEmpty());
}

TEST_F(SlipScreensTest, BonusSlipRecomputesBeforeStoringAndRefusesAnUnclearEmployee)
{
    auto d = BonusSlip();
    d->ChooseEmployee(QStringLiteral("田"));
    EXPECT_FALSE(d->EmployeeChosen());
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("Command3"))->isEnabled());
    // Called directly to show that the command stores nothing without a chosen employee, even when
    // the disabled button is bypassed.
    d->SaveAndPrintBonusSlip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);

    d->ChooseEmployee(QStringLiteral("佐藤"));
    ASSERT_TRUE(d->EmployeeChosen());
    // A value set without the edit signal is still recomputed before storing.
    d->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("100000"));
    d->SaveAndPrintBonusSlip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 基本給 FROM 給料明細履歴")), 100000);
    // Nothing is deducted or adjusted, so tax and payment together give back the 100,000 whatever
    // the rate is.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 所得税 + 支給額 FROM 給料明細履歴")), 100000);

    // Deductions above the bonus: no tax, and the adjustment is still paid.
    Type(*d, "Text17", QStringLiteral("100000"));
    // 100,000 − 100,000 leaves nothing to tax, and the 3,000 adjustment is added after that.
    Type(*d, "Text23", QStringLiteral("3000"));
    EXPECT_EQ(Box(*d, "Text10"), QStringLiteral("0"));
    EXPECT_EQ(Box(*d, "Text11"), QStringLiteral("3000"));

    Type(*d, "Text18", QStringLiteral("x"));
    d->SaveAndPrintBonusSlip();
    EXPECT_EQ(messages.last(), QStringLiteral("社会保険等の金額に誤りがあります。"));
    // Still the one row from the successful print above; the refused one added none.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 1);
}

// A box that holds no amount, typed from the keyboard, is named once in the
// message: the caption 賞与の金額 already ends in 金額.
TEST_F(SlipScreensTest, BonusSlipNamesTheBadAmountOnce)
{
    struct Case {
        const char* box;
        const char* message;
    };
    const Case cases[] = {
        {"Text1", "賞与の金額に誤りがあります。"},
        {"Text17", "厚生年金の金額に誤りがあります。"},
        {"Text18", "社会保険等の金額に誤りがあります。"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so a bad amount left in one box cannot be the one named for
        // the next.
        auto d = BonusSlip();
        d->ChooseEmployee(QStringLiteral("佐藤"));
        ASSERT_TRUE(d->EmployeeChosen());
        auto* box = d->findChild<QLineEdit*>(QLatin1String(c.box));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("1x"));
        // Typing may already have produced messages; clearing them makes sure the one checked
        // comes from the save.
        messages.clear();
        d->SaveAndPrintBonusSlip();
        ASSERT_FALSE(messages.isEmpty()) << c.box;
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.message)) << c.box;
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0) << c.box;
    }
}

// Every read-only box of the slip screens takes nothing: not from keys, not
// from a paste, not from an input method's composition or commit; and it
// tells the input method it takes nothing. What the screen shows is what is
// stored and printed.
TEST_F(SlipScreensTest, ReadOnlyBoxesOfTheSlipsTakeNoInput)
{
    // As the programs type numbers: full-width digits of an input method
    // in hiragana mode arrive as half-width ones.
    AcceptFullWidthNumbersEverywhere(qApp);
    // Tries the ways of changing text on each read-only box and text area of one dialog and
    // compares with the text before. It is shared by the three screens below, so a new read-only
    // box there is covered without further code.
    auto check = [this](QDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        int readOnly = 0;
        for (QLineEdit* box : d.findChildren<QLineEdit*>()) {
            if (!box->isReadOnly())
                continue;
            ++readOnly;
            SCOPED_TRACE(box->objectName().toStdString());
            const QString before = box->text();
            // A double click would select a word in a box that allowed it, giving the keys sent
            // later something to replace.
            QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
            box->setFocus(Qt::MouseFocusReason);
            // As the input method asks when the focus arrives.
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QCoreApplication::sendEvent(box, &query);
            EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
            // As an input method in hiragana mode: composed, then committed.
            test::ComposeAndCommit(box, test::FullWidth(QStringLiteral("1500")));
            EXPECT_EQ(box->text(), before);
            // A bare commit without a composition before it, as some input methods send for a
            // single character.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("9"));
            QCoreApplication::sendEvent(box, &commit);
            EXPECT_EQ(box->text(), before);
            QTest::keyClicks(box, QStringLiteral("77"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Delete);
            QApplication::clipboard()->setText(QStringLiteral("4321"));
            // Paste is tried with known clipboard text, then undo, which could otherwise bring
            // back an earlier value.
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(box->text(), before);
        }
        // The read-only text areas (the envelope's composed lines) alike.
        for (QTextEdit* area : d.findChildren<QTextEdit*>()) {
            if (!area->isReadOnly())
                continue;
            ++readOnly;
            SCOPED_TRACE(area->objectName().toStdString());
            const QString before = area->toPlainText();
            area->setFocus(Qt::MouseFocusReason);
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QCoreApplication::sendEvent(area, &query);
            EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
            test::ComposeAndCommit(area, test::FullWidth(QStringLiteral("1500")));
            QTest::keyClicks(area, QStringLiteral("77"));
            EXPECT_EQ(area->toPlainText(), before);
        }
        // Guards against an empty check: if no box were read-only, the loops would skip everything
        // and the test would pass without testing anything.
        EXPECT_GT(readOnly, 0);
    };

    // 山田 pays resident tax: the box shows it and nothing typed changes it.
    auto pay = PaySlip();
    pay->ChooseEmployee(QStringLiteral("山田"));
    ASSERT_EQ(pay->EmployeeId(), 2);
    // A value other than 0 is wanted here, so that a change to the box or to the stored column
    // would be visible.
    ASSERT_EQ(Box(*pay, "Text34"), QStringLiteral("10000"));
    check(*pay);
    EXPECT_EQ(Box(*pay, "Text34"), QStringLiteral("10000"));
    // Taken after the input attempts and compared with the stored row below, so screen and history
    // must agree on tax and net.
    const QString net = Box(*pay, "Text11");
    const QString tax = Box(*pay, "Text10");
    pay->SaveAndPrintPaySlip();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 住民税 FROM 給料明細履歴")), 10000);
    EXPECT_EQ(QString::number(Scalar(QStringLiteral("SELECT 所得税 FROM 給料明細履歴"))), tax);
    EXPECT_EQ(QString::number(Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴"))), net);
    EXPECT_TRUE(PdfText(jobs[0]).contains(QStringLiteral("10,000")));

    auto bonus = BonusSlip();
    bonus->ChooseEmployee(QStringLiteral("佐藤"));
    ASSERT_TRUE(bonus->EmployeeChosen());
    Type(*bonus, "Text1", QStringLiteral("100000"));
    const QString bonusTax = Box(*bonus, "Text10");
    check(*bonus);
    EXPECT_EQ(Box(*bonus, "Text10"), bonusTax);

    PayEnvelopeDialog envelope(w.db(), &session);
    envelope.show();
    auto* composer = envelope.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
    ASSERT_NE(composer, nullptr);
    // The check skips areas that are not read-only, and this one must not drop out unnoticed.
    ASSERT_TRUE(composer->isReadOnly());
    check(envelope);
}

// An editable amount box stores what it shows: a typed amount replaces the
// shown one, an amount typed with commas shows as it is read once the edit
// is over, and a mistyped or half-typed text is refused with the box's name
// and never stored as the part of it that reads as a number.
TEST_F(SlipScreensTest, EditableSlipBoxesStoreWhatTheyShow)
{
    AcceptFullWidthNumbersEverywhere(qApp);
    auto d = PaySlip();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->ChooseEmployee(QStringLiteral("佐藤"));
    ASSERT_EQ(d->EmployeeId(), 3);
    const qint64 net = d->ShownPay().net;
    auto* purchases = d->findChild<QLineEdit*>(QStringLiteral("Text9"));
    auto* commuting = d->findChild<QLineEdit*>(QStringLiteral("Text4"));

    // Half-typed through the input method: 「１２ｏ」 reads as no amount, the
    // figures stay those of the amount before (0), and the box is named.
    QTest::mouseClick(purchases, Qt::LeftButton, {}, QPoint(purchases->width() - 4, purchases->height() / 2));
    ASSERT_TRUE(purchases->hasFocus());
    test::ComposeAndCommit(purchases, test::FullWidth(QStringLiteral("12o")));
    EXPECT_EQ(purchases->text(), QStringLiteral("12o"));
    // The unreadable text is left in the box for correction, but the calculation keeps the last
    // amount it could read, 0, and not the 12 at its start.
    EXPECT_EQ(d->ShownPay().staffPurchases, 0);
    EXPECT_EQ(d->ShownPay().net, net);
    EXPECT_EQ(Box(*d, "Text11"), QString::number(net));
    EXPECT_EQ(d->Notice(), QStringLiteral("従業員販売の金額に誤りがあります。"));
    QTest::keyClick(purchases, Qt::Key_Tab);
    messages.clear();
    d->SaveAndPrintPaySlip();
    // The whole list is compared, so the refusal must come as exactly one message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("従業員販売の金額に誤りがあります。")});
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 0);
    // 再計算 shows the amount the box held before, not the prefix 12.
    d->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(purchases->text(), QStringLiteral("0"));

    // An amount with commas shows as it is read when the edit ends.
    QTest::mouseClick(commuting, Qt::LeftButton, {}, QPoint(commuting->width() - 4, commuting->height() / 2));
    ASSERT_TRUE(commuting->hasFocus());
    test::ComposeAndCommit(commuting, test::FullWidth(QStringLiteral("1,200")));
    QTest::keyClick(commuting, Qt::Key_Tab);
    // The comma is dropped only once Tab ends the edit; rewriting the text during typing would
    // move the cursor under the user.
    EXPECT_EQ(commuting->text(), QStringLiteral("1200"));
    QTest::mouseClick(purchases, Qt::LeftButton, {}, QPoint(purchases->width() - 4, purchases->height() / 2));
    // The click selects the 0 in the box, so the result is 300 and not 0300.
    QTest::keyClicks(purchases, QStringLiteral("300"));
    EXPECT_EQ(purchases->text(), QStringLiteral("300"));
    d->SaveAndPrintPaySlip();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 通勤手当 FROM 給料明細履歴")), 1200);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 従業員販売 FROM 給料明細履歴")), 300);
    EXPECT_EQ(QString::number(Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴"))), Box(*d, "Text11"));

    // The bonus box reached by a click takes the typed amount in place of
    // its 0 (it once showed 0500000).
    auto b = BonusSlip();
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.get()));
    b->ChooseEmployee(QStringLiteral("佐藤"));
    ASSERT_TRUE(b->EmployeeChosen());
    auto* amount = b->findChild<QLineEdit*>(QStringLiteral("Text1"));
    // Makes the starting text certain, so the test shows the typed amount replacing a 0.
    amount->setText(QStringLiteral("0"));
    QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(amount->width() - 4, amount->height() / 2));
    ASSERT_TRUE(amount->hasFocus());
    test::ComposeAndCommit(amount, test::FullWidth(QStringLiteral("500000")));
    EXPECT_EQ(amount->text(), QStringLiteral("500000"));
    auto* pension = b->findChild<QLineEdit*>(QStringLiteral("Text17"));
    QTest::mouseClick(pension, Qt::LeftButton, {}, QPoint(pension->width() - 4, pension->height() / 2));
    QTest::keyClicks(pension, QStringLiteral("1,000"));
    QTest::keyClick(pension, Qt::Key_Tab);
    EXPECT_EQ(pension->text(), QStringLiteral("1000"));
    b->SaveAndPrintBonusSlip();
    ASSERT_EQ(jobs.size(), 2);
    // The pay slip saved above is also in the table for the same employee. A bonus row has one
    // date in both period columns, while the pay slip covers a month, and that tells them apart.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 基本給 FROM 給料明細履歴 WHERE 氏名ID = 3 AND 期間1 = 期間2")), 500000);
    EXPECT_EQ(QString::number(Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE 期間1 = 期間2"))),
              Box(*b, "Text11"));
}

TEST_F(SlipScreensTest, BonusSlipHandsItsDateToTheEnvelopes)
{
    auto d = BonusSlip();
    d->SetBonusDate(QDate(2026, 7, 15));
    // The button opens the envelope screen with the bonus date as both ends of the period and
    // payEnvelopes false, which selects bonus envelopes; the slip itself closes.
    d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(opened, QStringList{QStringLiteral("DialogPrintD")});
    ASSERT_EQ(envelopeRequests.size(), 1);
    EXPECT_EQ(envelopeRequests[0].from, QDate(2026, 7, 15));
    EXPECT_EQ(envelopeRequests[0].to, QDate(2026, 7, 15));
    EXPECT_FALSE(envelopeRequests[0].payEnvelopes);
    EXPECT_FALSE(d->isVisible());
}

// ---- Pay history browser ---------------------------------------------------

class PayHistoryBrowserTest : public SlipScreensTest {
protected:
    // Adds five rows chosen around the edges of April. Row 3 starts in April but ends in May, row
    // 4 starts in March and ends on April 1, with NULL in two amounts, and row 5 has a single
    // date, as a bonus has.
    void SetUp() override
    {
        SlipScreensTest::SetUp();
        w.Run(QStringLiteral(
            "INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 勤務時間, 基本給, 残業手当, 通勤手当, 所得税, 支給額) "
            "VALUES (1, 2, '山田', '2026-04-01', '2026-04-30', 16, 250000, 0, 800, 5000, 230000),"
            " (2, 1, '山田太郎', '2026-04-01', '2026-04-30', 41.5, 40000, 1875, 10000, 0, 52375),"
            " (3, 1, '山田太郎', '2026-04-20', '2026-05-10', 8, 8000, 0, 0, 0, 8000),"
            " (4, 4, '退職者', '2026-03-20', '2026-04-01', 8, 8000, NULL, NULL, 0, 8000);"
            "INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 基本給, 所得税, 支給額, 調整, 調整額) "
            "VALUES (5, 3, '佐藤花子', '2026-04-25', '2026-04-25', 100000, 10210, 89790, '調整額', 0);"));
    }

    // Makes the browser after the rows exist; the tests expect it to show the session's period
    // without a query of their own. A row inserted later appears only after QueryHistory.
    std::unique_ptr<PayHistoryBrowser> Browser(EditRights rights = EditRights::Full())
    {
        auto b = std::make_unique<PayHistoryBrowser>(w.db(), &session, rights);
        b->SetPrintService(service);
        b->show();
        return b;
    }

    // The keys in the order the rows are shown, so comparing them checks the sorting as well as
    // the choice of rows.
    static QList<qint64> Ids(const PayHistoryBrowser& b)
    {
        QList<qint64> ids;
        for (const HistoryRecord& r : b.ShownRows())
            ids << r.Id();
        return ids;
    }
};

TEST_F(PayHistoryBrowserTest, ShowsRowsEndingInThePeriod)
{
    auto b = Browser();
    // The end date decides: row 4 is in, ending on April 1, and row 3 is out, ending on May 10.
    // The order fits the start date and then the employee number, which puts row 2 (employee 1)
    // before row 1 (employee 2).
    EXPECT_EQ(Ids(*b), (QList<qint64>{4, 2, 1, 5}));
    auto* grid = b->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_TRUE(grid->isColumnHidden(0));
    Shot(*b, "pay_history_browser");

    b->FilterEmployeePick(QStringLiteral("太郎"));
    EXPECT_EQ(b->findChild<QComboBox*>(QStringLiteral("dbcName"))->currentText(), QStringLiteral("山田太郎"));
    EXPECT_EQ(Ids(*b), (QList<qint64>{2}));
    b->SetPeriod(QDate(2026, 4, 1), QDate(2026, 5, 31));
    // Extending the period to the end of May brings in row 3, and the employee filter stays in
    // force.
    EXPECT_EQ(Ids(*b), (QList<qint64>{2, 3}));
    // A name that fits nobody keeps what is shown, and so does every command.
    b->FilterEmployeePick(QStringLiteral("該当なし"));
    EXPECT_EQ(Ids(*b), (QList<qint64>{2, 3}));
    // The scope keeps employee 1 although the box now holds a name that fits nobody. Commands work
    // from this scope and not from the text, as the delete and export tests rely on.
    EXPECT_EQ(*b->ShownScope().employeeId, 1);
}

TEST_F(PayHistoryBrowserTest, DeletesActOnTheShownRowsOnly)
{
    auto b = Browser();
    b->FilterEmployeePick(QStringLiteral("太郎"));
    // The box now shows a name that fits nobody while the row of 山田太郎 is still listed; the delete
    // must take that row and no other.
    b->FilterEmployeePick(QStringLiteral("該当なし"));
    b->DeleteShownHistory();
    // Deleting everything shown asks twice, and both questions must be answered with Yes.
    EXPECT_EQ(messages.mid(messages.size() - 2),
              (QStringList{QStringLiteral(" 表示中の給料明細履歴を削除します。よろしいですか？"), QStringLiteral("よろしいですか？")}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴 WHERE ID = 2")), 0);
    // The scope is still 山田太郎 in April. His other row, number 3, ends in May, so it is neither
    // shown nor deleted.
    EXPECT_TRUE(b->ShownRows().isEmpty());

    b->FilterEmployeePick(QString());
    EXPECT_EQ(Ids(*b), (QList<qint64>{4, 1, 5}));
    // Rows are counted from 0, so this is the second of 4, 1, 5: key 1, the pay of 山田.
    b->SetCurrentRow(1);
    b->DeleteHistoryRow();
    EXPECT_EQ(messages.last(), QStringLiteral("2026/04/01 山田の履歴を削除します。よろしいですか？"));
    EXPECT_EQ(Ids(*b), (QList<qint64>{4, 5}));
    answerYes = false;
    b->DeleteHistoryRow();
    // Rows 3, 4 and 5 are left; the No given above removed nothing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 3);

    auto readOnly = Browser(EditRights::ReadOnly());
    // Yes again, so that only the missing rights can stop the two deletes.
    answerYes = true;
    readOnly->DeleteShownHistory();
    readOnly->DeleteHistoryRow();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")), 3);
}

// Opens the workbook as a zip archive with Python and reads its XML, independent of the code that
// wrote it. Headings are stored as indexes into the shared strings, so they are looked up there.
// If the script fails, including on a sheet not named Sheet1, it prints nothing and the result is
// 0 rows and no headings.
QStringList SheetHeadings(const QString& path, int* rows)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, re\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "wb = z.read('xl/workbook.xml').decode()\n"
                                 "assert 'name=\"Sheet1\"' in wb\n"
                                 "s = z.read('xl/sharedStrings.xml').decode()\n"
                                 "strings = re.findall(r'<t[^>]*>(.*?)</t>', s)\n"
                                 "x = z.read('xl/worksheets/sheet1.xml').decode()\n"
                                 "rows = re.findall(r'<row .*?</row>', x)\n"
                                 "first = re.findall(r'<c [^>]*t=\"s\"[^>]*><v>(\\d+)</v>', rows[0])\n"
                                 "print(len(rows))\n"
                                 "print('\\t'.join(strings[int(i)] for i in first))\n"),
                  path});
    python.waitForFinished();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
    *rows = lines.isEmpty() ? 0 : lines.first().toInt();
    return lines.size() < 2 ? QStringList() : lines.at(1).split(u'\t');
}

TEST_F(PayHistoryBrowserTest, ExportWritesTheShownRowsInTwentyFourColumns)
{
    auto b = Browser();
    b->FilterEmployeePick(QStringLiteral("太郎"));
    b->FilterEmployeePick(QStringLiteral("該当なし"));  // the export keeps 山田太郎's row alone
    // Given without an ending on purpose: the export has to add .xlsx itself.
    const QString target = dir.filePath(QStringLiteral("history"));
    const FileHandler previousFiles = SetFileHandler([&](QWidget*, const FileRequest&) { return target; });
    QString openedFile;
    // Replaces the step that would show the file in another program and keeps the path for the
    // checks.
    b->SetFileOpener([&](const QString& path) { openedFile = path; });
    b->ExportHistoryToExcel();
    SetFileHandler(previousFiles);
    ASSERT_EQ(openedFile, target + QStringLiteral(".xlsx"));
    int rows = 0;
    const QStringList headings = SheetHeadings(openedFile, &rows);
    // The heading row and the one row of 山田太郎.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(headings, HistoryExportColumns());
    EXPECT_EQ(headings.size(), 24);

    // No to the overwrite question leaves the file as it is.
    answerYes = false;
    // Cut to 10 bytes, the file is easy to recognise: any rewriting would change its size.
    QFile::resize(openedFile, 10);
    SetFileHandler([&](QWidget*, const FileRequest&) { return openedFile; });
    b->ExportHistoryToExcel();
    SetFileHandler(previousFiles);
    EXPECT_EQ(QFileInfo(openedFile).size(), 10);
}

TEST_F(PayHistoryBrowserTest, ListPrintsTheShownRowsWithTheirPeriods)
{
    // Sixteen rows: fifteen on the first page, the last and the totals on the second.
    for (int i = 0; i < 12; ++i) {
        // Twelve rows with keys 100 to 111, all dated April 2. With the four rows already shown
        // for April that makes sixteen.
        w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 基本給, 支給額) "
                             "VALUES (%1, 3, '佐藤花子', '2026-04-02', '2026-04-02', 1000, 1000)")
                  .arg(100 + i));
    }
    auto b = Browser();
    ASSERT_EQ(b->ShownRows().size(), 16);
    b->PrintHistoryList();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(PdfPages(jobs[0]), 2);
    const QString text = PdfText(jobs[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("給料支払明細")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026/03/20")));
    EXPECT_TRUE(text.contains(QStringLiteral("合計")));
    KeepPdf(jobs[0], "pay_history_list");

    // Exactly fifteen rows: the totals share the last page with them.
    w.Run(QStringLiteral("DELETE FROM 給料明細履歴 WHERE ID = 111"));
    // The list prints the rows held by the screen, so the deletion counts only after they have
    // been read again.
    b->QueryHistory();
    b->PrintHistoryList();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(PdfPages(jobs[1]), 1);
}

TEST(HistoryListRowsTest, BonusRowsShowTheirBonusAndBlanks)
{
    HistoryRecord r;
    // The values must follow the order of PayHistoryColumns, because a record is read by position.
    // Only the amount and the two dates are filled, as in a bonus row.
    for (const QString& c : PayHistoryColumns()) {
        if (c == QStringLiteral("基本給"))
            r.values << qint64(300000);
        else if (c == QStringLiteral("期間1") || c == QStringLiteral("期間2"))
            r.values << QDate(2026, 6, 30);
        else
            r.values << QVariant();
    }
    const QList<PayrollListRow> rows = HistoryListRows({r});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].basePay, 300000);
    // A blank column stays without a value instead of turning into 0, so the list can leave the
    // place empty.
    EXPECT_FALSE(rows[0].commuting.has_value());
    EXPECT_EQ(rows[0].periodFrom, QDate(2026, 6, 30));
}

// ---- Envelopes ---------------------------------------------------------------

// A click empties the placeholder; leaving the box by Tab, which moves the
// focus from the combo and never from its line edit, puts it back.
TEST_F(SlipScreensTest, PayEnvelopeNameBoxGetsItsPlaceholderBackOnLeaving)
{
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(service);
    d.show();
    // Makes the dialog active without waiting for the window system; key and focus events need an
    // active window.
    QApplication::setActiveWindow(&d);
    auto* name = d.findChild<QComboBox*>(QStringLiteral("dbcName"));
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(name->currentText().isEmpty());
    // The key goes to whichever widget has the focus, which may be the combo or the line edit
    // inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(name->currentText(), PayEnvelopeDialog::AllText());
}

TEST_F(SlipScreensTest, PayEnvelopesSkipEmployeesWithoutPay)
{
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(service);
    d.show();
    EXPECT_TRUE(d.PayMode());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("給料袋印刷"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("dbcName"))->currentText(), PayEnvelopeDialog::AllText());
    // The retired employee is not offered an envelope.
    ASSERT_EQ(d.Listed().size(), 3);

    // May, without attendance: the salaried employee and the commuter pass
    // have pay, 佐藤花子 has none and gets no envelope.
    d.Apply({QDate(2026, 5, 1), QDate(2026, 5, 31), true});
    d.PrintForAll();
    // Both envelopes in one job: one file, one page each.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(PdfPages(jobs[0]), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("該当するすべての給料袋を印刷しました。"));
    const QString text = PdfText(jobs[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("山田太郎")));
    EXPECT_FALSE(text.contains(QStringLiteral("佐藤花子")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026/05/01")));
    EXPECT_TRUE(text.contains(QStringLiteral("ダイブ商店")));
    KeepPdf(jobs[0], "pay_envelope");

    // One employee without pay: the single print asks first.
    d.FilterEmployees(QStringLiteral("佐藤"));
    answerYes = false;
    d.PrintForOne();
    EXPECT_EQ(messages.last(), QStringLiteral("この期間の支給額はありません。印刷しますか？"));
    EXPECT_EQ(jobs.size(), 1);
    answerYes = true;
    d.PrintForAll();  // one listed: as the single print
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_TRUE(d.ComposedText().contains(QStringLiteral("                佐藤花子　　　殿")));

    // 山田 typed in full is 山田, not 山田太郎 listed before it.
    d.FilterEmployees(QStringLiteral("山田"));
    ASSERT_EQ(d.Listed().size(), 2);
    // Both names stay listed, but the current one is the exact match, so a single print goes to
    // employee 2.
    EXPECT_EQ(d.Listed().at(d.CurrentIndex()).id, 2);

    // Emptied without choosing anybody: the earlier choice of 山田 must not be used for the print.
    d.findChild<QComboBox*>(QStringLiteral("dbcName"))->setEditText(QString());
    d.PrintForOne();
    EXPECT_EQ(messages.last(), QStringLiteral("従業員氏名が選択されていません。"));
    Shot(d, "pay_envelope_dialog");
}

// The success message of the envelope run comes only when the job was
// written; a file that cannot be written is named instead.
TEST_F(SlipScreensTest, EnvelopeRunThatCannotWriteReportsNoSuccess)
{
    const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/envelopes.pdf"));
    // A copy of the fixture's print service in which only the opening of the file differs,
    // pointing to a folder that does not exist.
    PayrollRunWindow::PrintService failing = service;
    failing.open = [&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        return PainterCanvas::ForPdfFile(unwritable);
    };
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(failing);
    d.Apply({QDate(2026, 7, 15), QDate(2026, 7, 15), false});
    d.PrintForAll();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_NE(messages.last(), QStringLiteral("該当するすべての給料袋を印刷しました。"));
    // The whole list is searched too, so a success message followed by an error would also fail.
    EXPECT_FALSE(messages.contains(QStringLiteral("該当するすべての給料袋を印刷しました。")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("印刷できませんでした。\n"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(unwritable)) << messages.last().toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(SlipScreensTest, BonusEnvelopesPrintForEveryone)
{
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(service);
    d.Apply({QDate(2026, 7, 15), QDate(2026, 7, 15), false});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("賞与袋印刷"));
    d.PrintForAll();
    ASSERT_EQ(jobs.size(), 1);
    // One page for each active employee. Bonus envelopes do not ask whether there is pay, so 佐藤花子
    // gets one here.
    EXPECT_EQ(PdfPages(jobs[0]), 3);
    EXPECT_FALSE(d.ComposedText().contains(QStringLiteral("期間")));
    EXPECT_TRUE(d.ComposedText().contains(QStringLiteral("               賞　与")));

    // The replaced chooser returns a name with a leading @, which marks the vertical variant of a
    // font on Windows. The dialog drops the sign before it stores the name in the session and
    // shows it.
    d.SetFontChooser([](QWidget&, const QString&) { return std::optional<QString>(QStringLiteral("@IPAGothic")); });
    d.ChooseFont();
    EXPECT_EQ(session.PrintFontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtFontName"))->text(), QStringLiteral("IPAGothic"));
}

TEST(EnvelopeLinesTest, PayEnvelopeLayout)
{
    const QList<EnvelopeLine> lines =
        PayEnvelopeLines(QDate(2026, 4, 1), QDate(2026, 4, 30), QStringLiteral("山田"), QStringLiteral("ダイブ商店"));
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines[6].text, QStringLiteral("              給  料"));
    EXPECT_EQ(lines[6].size, 17);
    EXPECT_EQ(lines[8].text, QStringLiteral("　              期間　2026/04/01 ～ 2026/04/30"));
    EXPECT_EQ(lines[8].size, 10);
    EXPECT_EQ(lines[9].text, QStringLiteral("              　") + QString(39, QLatin1Char('-')));
    EXPECT_EQ(lines[10].text, QStringLiteral("                山田　　　殿"));
    EXPECT_EQ(lines[10].size, 12);
    EXPECT_EQ(lines[27].text, QStringLiteral("              ダイブ商店"));
    const QList<EnvelopeLine> bonus = BonusEnvelopeLines(QStringLiteral("山田"), QStringLiteral("ダイブ商店"));
    ASSERT_EQ(bonus.size(), 29);
    EXPECT_TRUE(bonus[8].text.isEmpty());
    EXPECT_EQ(bonus[10].text, lines[10].text);
}

// ---- Registration ------------------------------------------------------------

TEST(SlipScreenRegistrationTest, FormNamesOpenTheScreens)
{
    test::TempWorkplace w;
    SessionState session;
    ScreenTable table;
    RegisterPayrollScreens(table);
    for (const char* form : {"DialogPrintB", "DialogPrintC", "DialogPrintD", "frmRireki1"}) {
        const ScreenFactory* factory = table.Find(QLatin1String(form));
        ASSERT_NE(factory, nullptr) << form;
        ScreenContext context;
        context.db = w.db();
        context.session = &session;
        // Each factory gets the same envelope request, so the other screens must also open when
        // handed a request that is not meant for them.
        std::unique_ptr<QDialog> dialog((*factory)(context, PayEnvelopeRequest{QDate(2026, 1, 5), QDate(2026, 1, 5), false}));
        ASSERT_NE(dialog, nullptr);
        // The object name must equal the form name under which the screen was found.
        EXPECT_EQ(dialog->objectName(), QLatin1String(form));
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The screens on the sample workplace: every active employee gets a slip.
TEST(SlipScreensSampleTest, SampleEmployeesComputeAndPrint)
{
    // Uses the sample data instead of the fixture's rows, which is why this test sets up its own
    // message handler and print service.
    test::TempWorkplace w(true);
    SessionState session;
    session.Period = {QDate(2007, 4, 1), QDate(2007, 4, 30)};
    const MessageHandler previous =
        SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Yes; });
    QTemporaryDir dir;
    int jobs = 0;
    PayrollRunWindow::PrintService service;
    service.confirm = [](QWidget&) { return true; };
    // The counter goes up before the name is formed, so the files start at job1.pdf and the
    // counter is the number of jobs opened.
    service.open = [&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        return PainterCanvas::ForPdfFile(dir.filePath(QStringLiteral("job%1.pdf").arg(++jobs)));
    };
    QList<EmployeePick> picks;
    ASSERT_TRUE(ReadEmployeePicks(w.db(), PickScope::Active, std::nullopt, picks).ok);
    ASSERT_FALSE(picks.isEmpty());
    EmployeePaySlipDialog slip(w.db(), &session, EditRights::Full(), nullptr, ProgramFolder());
    slip.SetPrintService(service);
    BonusSlipDialog bonus(w.db(), &session, EditRights::Full(), nullptr, ProgramFolder());
    bonus.SetPrintService(service);
    for (const EmployeePick& p : std::as_const(picks)) {
        slip.ChooseEmployee(p.name);
        // Full names are used, and each must lead to its own employee even when it is also part of
        // another name; stopping here avoids printing for the wrong person.
        ASSERT_EQ(slip.EmployeeId(), p.id) << p.name.toStdString();
        slip.SaveAndPrintPaySlip();
        bonus.ChooseEmployee(p.name);
        ASSERT_EQ(bonus.EmployeeId(), p.id);
        // Sets the text without an edit signal; the save computes the bonus again before it
        // stores.
        bonus.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("200000"));
        bonus.SaveAndPrintBonusSlip();
    }
    // One pay slip and one bonus slip for each employee; a refused slip would leave the count
    // short.
    EXPECT_EQ(jobs, 2 * picks.size());
    PayHistoryBrowser browser(w.db(), &session, EditRights::Full());
    // At least, not exactly, because the sample data may hold rows of its own for the period.
    EXPECT_GE(browser.ShownRows().size(), 2 * picks.size());
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the real name box of each slip screen and left
// with Tab. Beside the fixture's 山田太郎 and 山田 (a name that starts
// another), 山田 花子 shares their start.
struct SlipNameCase {
    const char* name;
    QString typed;
    // What the box shows once the focus has left: the completed name after a single match,
    // otherwise the text as typed.
    QString shownAfterLeaving;
    int chosen;  // 0: nobody
};

// GoogleTest finds this by argument lookup and prints the case name in a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const SlipNameCase& c, std::ostream* os) { *os << c.name; }

class SlipTypedNameTest : public SlipScreensTest, public ::testing::WithParamInterface<SlipNameCase> {
protected:
    // Employee 5 is added after the base data. Three active names now start with 山田, and the added
    // one contains a space, which the typing must pass through.
    void SetUp() override
    {
        SlipScreensTest::SetUp();
        w.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 時間給, 税表区分, 退職) VALUES (5, '山田 花子', 1100, '甲欄', 0)"));
    }

    // Types into the dialog's name box and leaves it with Tab.
    static EmployeeNameBox* TypeAndLeave(QDialog& dialog, const QString& typed)
    {
        QApplication::setActiveWindow(&dialog);
        auto* box = dialog.findChild<EmployeeNameBox*>(QStringLiteral("dbcName"));
        EXPECT_NE(box, nullptr);
        // ASSERT macros work only in functions that return nothing, so the missing box is reported
        // above and the caller gets null to check.
        if (!box)
            return nullptr;
        box->setFocus(Qt::MouseFocusReason);
        // The envelope screen starts with its text for all employees in the box; the click clears
        // it so the typed name is not added to it.
        if (box->currentText() == PayEnvelopeDialog::AllText())
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        test::TypeKeys(box->lineEdit(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        return box;
    }

    // The person a printed PDF is for: the longest of the names it holds.
    static QString PrintedFor(const QString& pdf)
    {
        const QString text = PdfText(pdf);
        // The order matters: 山田 is part of two other names, so it comes last, and finding it means
        // that none of the longer ones is there.
        for (const char* name : {"山田太郎", "山田 花子", "佐藤花子", "山田"}) {
            if (text.contains(QString::fromUtf8(name)))
                return QString::fromUtf8(name);
        }
        return QString();
    }
};

TEST_P(SlipTypedNameTest, PaySlipIsForTheTypedPerson)
{
    const SlipNameCase& c = GetParam();
    auto d = PaySlip();
    EmployeeNameBox* box = TypeAndLeave(*d, c.typed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(box->ChosenId().value_or(0), c.chosen);
    // The box and the dialog must agree on the person; 0 stands for nobody on both sides.
    EXPECT_EQ(d->EmployeeId(), c.chosen);
    auto* print = d->findChild<QPushButton*>(QStringLiteral("Command3"));
    EXPECT_EQ(print->isEnabled(), c.chosen != 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    if (c.chosen == 0)
        return;
    print->click();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(PrintedFor(jobs[0]), c.shownAfterLeaving);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 氏名ID FROM 給料明細履歴")).toInt(), c.chosen);
}

TEST_P(SlipTypedNameTest, BonusSlipIsForTheTypedPerson)
{
    const SlipNameCase& c = GetParam();
    auto d = BonusSlip();
    EmployeeNameBox* box = TypeAndLeave(*d, c.typed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(d->EmployeeId(), c.chosen);
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("Command3"))->isEnabled(), c.chosen != 0);
    // Separates the two ways of choosing nobody. 山 fits several people and the dialog asks to
    // narrow it down, while 鈴木 and the retired 退職者 fit nobody listed and must not bring up that
    // hint.
    const bool several = c.chosen == 0 && !box->Matches().isEmpty();
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label9"))->text() == QStringLiteral("従業員を一人に絞ってください。"),
              several);
}

TEST_P(SlipTypedNameTest, EnvelopeForOneIsForTheTypedPerson)
{
    const SlipNameCase& c = GetParam();
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(service);
    d.show();
    TypeAndLeave(d, c.typed);
    // A negative index means no current employee and is turned into 0 to compare with the case.
    EXPECT_EQ(d.CurrentIndex() < 0 ? 0 : d.Listed().at(d.CurrentIndex()).id, c.chosen);
    d.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    if (c.chosen == 0) {
        EXPECT_EQ(messages.last(), QStringLiteral("従業員氏名が選択されていません。"));
        EXPECT_TRUE(jobs.isEmpty());
        return;
    }
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(d.ComposedText().contains(c.shownAfterLeaving + QStringLiteral("　　　殿")))
        << d.ComposedText().toStdString();
}

// Each entry runs through the three tests above, for the pay slip, the bonus slip and the
// envelope, so an expected result here has to hold on all three screens.
INSTANTIATE_TEST_SUITE_P(
    Table, SlipTypedNameTest,
    ::testing::Values(SlipNameCase{"SharedStartChoosesNobody", QStringLiteral("山"), QStringLiteral("山"), 0},
                      SlipNameCase{"OneMatchIsCompleted", QStringLiteral("山田 花"), QStringLiteral("山田 花子"), 5},
                      SlipNameCase{"FullName", QStringLiteral("佐藤花子"), QStringLiteral("佐藤花子"), 3},
                      SlipNameCase{"NobodyChoosesNobody", QStringLiteral("鈴木"), QStringLiteral("鈴木"), 0},
                      SlipNameCase{"RetiredIsNotListed", QStringLiteral("退職者"), QStringLiteral("退職者"), 0},
                      SlipNameCase{"ANameThatStartsAnotherIsChosen", QStringLiteral("山田"), QStringLiteral("山田"), 2}),
    [](const ::testing::TestParamInfo<SlipNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the history browser's name box (clicked
// first, which empties "すべての従業員") and left with Tab: the rows shown
// are the chosen employee's, or everybody's the text lists.
struct HistoryNameCase {
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    // Empty when the rows are not limited to one employee.
    std::optional<int> scope;  // the employee of the rows shown
    // Keys of the rows expected on screen, in their order.
    QList<qint64> ids;
};

void PrintTo(const HistoryNameCase& c, std::ostream* os) { *os << c.name; }

// Takes its rows from the browser fixture. The extra employee is inserted in the test itself,
// because here 山田 花子 is retired, unlike in the slip tests.
class HistoryTypedNameTest : public PayHistoryBrowserTest, public ::testing::WithParamInterface<HistoryNameCase> {};

TEST_P(HistoryTypedNameTest, TheRowsAreTheTypedPersons)
{
    const HistoryNameCase& c = GetParam();
    // Inserted before the browser is made, so that its first query already finds row 6.
    w.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (5, '山田 花子', -1);"
                         "INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 支給額) VALUES (6, 5, '山田 花子', '2026-04-01', '2026-04-30', 1000)"));
    auto b = Browser();
    QApplication::setActiveWindow(b.get());
    auto* box = b->findChild<EmployeeNameBox*>(QStringLiteral("dbcName"));
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // The click must have emptied the box, or the keys would be added to the text for all
    // employees.
    ASSERT_TRUE(box->currentText().isEmpty());
    test::TypeKeys(box->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(b->ShownScope().employeeId, c.scope);
    EXPECT_EQ(Ids(*b), c.ids);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Unlike the slips, the browser also finds retired people, so 山田 花 is completed to the retired
// employee 5. Without a single match no employee limits the rows: 山 and 鈴木 both leave all five
// April rows, including those of 退職者 (4) and 佐藤花子 (5).
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryTypedNameTest,
    ::testing::Values(
        HistoryNameCase{"SharedStartListsEveryoneItHolds", QStringLiteral("山"), QStringLiteral("山"), std::nullopt,
                        {4, 2, 1, 6, 5}},
        HistoryNameCase{"OneMatchIsCompletedRetiredIncluded", QStringLiteral("山田 花"), QStringLiteral("山田 花子"), 5, {6}},
        HistoryNameCase{"FullName", QStringLiteral("佐藤花子"), QStringLiteral("佐藤花子"), 3, {5}},
        HistoryNameCase{"NobodyKeepsWhatIsShown", QStringLiteral("鈴木"), QStringLiteral("鈴木"), std::nullopt,
                        {4, 2, 1, 6, 5}},
        HistoryNameCase{"ANameThatStartsAnotherIsChosen", QStringLiteral("山田"), QStringLiteral("山田"), 2, {1}}),
    [](const ::testing::TestParamInfo<HistoryNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
