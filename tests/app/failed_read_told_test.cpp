// No screen of the screen table shows a failed read of the workplace as
// data. Every screen is opened while another program holds the file beyond
// the busy wait: each statement the screen starts on the window's thread
// then fails, and a screen that started one has said so (a message, or a
// note on the screen that it could not read) instead of showing an empty
// list, an empty day or zero amounts as if they were stored. What it says
// is in Japanese, never the driver's words. Opened again with the file free,
// the same screen says nothing of the kind: the control. The list of screens
// is read from the screen table, so a new screen is walked without a new
// case.
#include "app/app_driver.h"
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/command_forms.h"
#include "support/other_dialogs_closer.h"
#include "support/other_program_lock.h"
#include "support/server_cluster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <iostream>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kReadParts = 4;  // the screens are walked in this many pieces
constexpr int kShortBusyMs = 100;

// Statements started on the window's thread by any file connection of the
// process (the main window's, and any a screen opens for itself), while
// `on` is set.
struct WindowThreadStatements {
    QMutex lock;
    QStringList seen;
    bool on = false;
};
WindowThreadStatements& Watched()
{
    static WindowThreadStatements w;
    return w;
}

int SeenStatement(unsigned, void*, void*, void* sql)
{
    WindowThreadStatements& w = Watched();
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return 0;
    QMutexLocker locked(&w.lock);
    if (w.on)
        w.seen << QString::fromUtf8(static_cast<const char*>(sql)).simplified();
    return 0;
}

int WatchConnection(sqlite3* db, const char**, const void*)
{
    if (db)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &SeenStatement, nullptr);
    return SQLITE_OK;
}

// A statement that needs the file's content: not a transaction's frame, a
// setting of the connection or the look whether another program holds the
// file (made before a screen opens, and told by itself).
bool ReadsTheFile(const QString& sql)
{
    static const QRegularExpression frame(u"^(PRAGMA|BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return !frame.match(sql).hasMatch() && sql != u"SELECT COUNT(*) FROM sqlite_master"_s;
}

// Whether a text says that something could not be read, or names a cause of
// the storage layer's (another program holding the file): a message about
// anything else (no staff registered) does not count.
bool SaysNotRead(const QString& text)
{
    static const QRegularExpression notRead(u"読み込め|読み取れ|読めません|読み込んでいません"_s);
    return notRead.match(text).hasMatch() || StorageCauseIn(text) != StorageCause::None;
}

// What a screen shows as a note that it could not read: a label or status
// line with the program's words for it.
QStringList NotesOn(QWidget* screen)
{
    QStringList notes;
    if (!screen)
        return notes;
    for (QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisible() && SaysNotRead(label->text()))
            notes << label->text();
    for (QStatusBar* bar : screen->findChildren<QStatusBar*>())
        if (SaysNotRead(bar->currentMessage()))
            notes << bar->currentMessage();
    return notes;
}

struct Look {
    bool opened = false;
    QStringList statements;  // what the screen started on the window's thread
    QStringList messages;    // what it said in message boxes
    QStringList notes;       // what it said on itself
    QString step;            // the step button pressed, for a step's look
};

// Statements of the window's thread are gathered from now on.
void StartWatching()
{
    QMutexLocker locked(&Watched().lock);
    Watched().seen.clear();
    Watched().on = true;
}

// Ends the gathering: the statements seen that needed the file's content.
QStringList StopWatching()
{
    QMutexLocker locked(&Watched().lock);
    Watched().on = false;
    QStringList reads;
    for (const QString& sql : std::as_const(Watched().seen))
        if (ReadsTheFile(sql))
            reads << sql;
    return reads;
}

Look OpenAndLook(test::AppDriver& app, const QString& form)
{
    Look look;
    app.ClearMessages();
    StartWatching();
    look.opened = app.WhenModal([&] { app.window().Open(form, {}, &app.window()); },
                                [&](QWidget* screen) {
        const test::OtherDialogsCloser others(screen);
        // What the screen reads from a zero timer as it opens is in too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        look.notes = NotesOn(screen);
    });
    look.statements = StopWatching();
    look.messages = app.MessageTexts();
    return look;
}

// The buttons that step a screen to another day, week or month.
QList<QAbstractButton*> StepButtons(QWidget* screen)
{
    static const QRegularExpression step(u"[<>＜＞≪≫◀▶]|前日|翌日|前月|翌月|次月|前週|次週|翌週|次の|前の"_s);
    QList<QAbstractButton*> found;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) &&
            (step.match(b->text()).hasMatch() || step.match(b->toolTip()).hasMatch()))
            found << b;
    return found;
}

// Opens the screen with the file free, then steps it with each of its step
// buttons while another program holds the file: what each step read and
// said. Empty when the screen has no step.
QList<Look> StepAndLook(test::AppDriver& app, const QString& form)
{
    QList<Look> looks;
    app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [&](QWidget* screen) {
        const test::OtherDialogsCloser others(screen);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QList<QAbstractButton*> buttons = StepButtons(screen);
        for (const QPointer<QAbstractButton> button : buttons) {
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            Look look;
            {
                test::OtherProgramsLock lock(app.workplace().path());
                if (!lock.Held())
                    continue;
                app.ClearMessages();
                StartWatching();
                QTest::mouseClick(button, Qt::LeftButton);
                // A screen that waits for the file by a timer gives up
                // after the (short) busy wait.
                QTest::qWait(3 * kShortBusyMs);
                look.notes = NotesOn(screen);
                look.statements = StopWatching();
                look.messages = app.MessageTexts();
                look.opened = true;
                look.step = button->text().isEmpty() ? button->objectName() : button->text();
            }
            looks << look;
            // The file free again, the screen reads the day it shows.
            QTest::qWait(2 * kShortBusyMs);
        }
    });
    return looks;
}

// What a screen whose reads all worked said of a failed read (nothing, if
// all is well), each line led by `when`.
QStringList SaidOfAReadThatWorked(const Look& look, const QString& when)
{
    QStringList said;
    for (const QString& text : look.messages)
        if (SaysNotRead(text))
            said << when + u": "_s + text.left(160);
    if (!look.notes.isEmpty())
        said << when + u" it notes: "_s + look.notes.join(u" / ").left(160);
    return said;
}

std::string PartName(const ::testing::TestParamInfo<int>& info) { return "part" + std::to_string(info.param); }

class FailedReadToldTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&WatchConnection)); }
    static void TearDownTestSuite() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&WatchConnection)); }
    // Every connection of the program, the ones it opens beside the
    // window too, waits only briefly for the held file.
    void SetUp() override
    {
        budget_ = BusyBudgetMs();
        SetBusyBudgetMs(kShortBusyMs);
    }
    void TearDown() override { SetBusyBudgetMs(budget_); }
    // The program's own window connection is watched too (it was open
    // before the suite's watch), and a screen that asks whether to close
    // with what it could not read is closed: the user only looked.
    static void Prepare(test::AppDriver& app)
    {
        WatchConnection(NativeHandle(app.window().Database()), nullptr, nullptr);
        app.answer = [](const MessageRequest& m) {
            return m.text.contains(u"閉じると"_s) ? QMessageBox::Yes : QMessageBox::No;
        };
    }

private:
    int budget_ = 0;
};

TEST_P(FailedReadToldTest, EveryScreenSaysItCouldNotRead)
{
    if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
        GTEST_SKIP() << "the file is held by another program's connection";
    test::AppDriver app;
    ASSERT_NE(NativeHandle(app.window().Database()), nullptr);
    Prepare(app);
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    ASSERT_GT(forms.size(), 80);
    QStringList findings, reading, silent;
    for (int f = GetParam(); f < forms.size(); f += kReadParts) {
        const QString& form = forms[f];
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
            std::cout << form.toStdString() << " " << QTime::currentTime().toString(u"mm:ss.zzz"_s).toStdString()
                      << std::endl;
        Look held;
        {
            test::OtherProgramsLock lock(app.workplace().path());
            ASSERT_TRUE(lock.Held());
            held = OpenAndLook(app, form);
        }
        if (held.statements.isEmpty())
            continue;
        reading << form;
        const bool told = std::any_of(held.messages.cbegin(), held.messages.cend(), SaysNotRead) ||
                          !held.notes.isEmpty();
        if (!told)
            findings << form + u": read failed without a word (" + held.statements.first().left(120) + u")" +
                            (held.messages.isEmpty() ? QString() : u"; said only: "_s + held.messages.join(u" / ").left(200));
        for (const QString& text : std::as_const(held.messages))
            if (test::LooksEnglish(text) || text.contains(u"フェッチ"_s))
                findings << form + u": driver's words shown: " + text.left(160);
        // The control: with the file free the screen says nothing of a read.
        findings << SaidOfAReadThatWorked(OpenAndLook(app, form), form + u": with the file free"_s);
        if (!told)
            silent << form;
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    RecordProperty("reading", reading.join(u' ').toStdString());
    if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
        std::cout << "reading: " << reading.join(u' ').toStdString() << "\nsilent: " << silent.join(u' ').toStdString()
                  << "\n";
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, FailedReadToldTest, ::testing::Range(0, kReadParts), PartName);

// A screen open on good data and stepped to another day, week or month
// while another program holds the file says the new one could not be read:
// it never shows an empty day for the one it could not read.
class FailedStepToldTest : public FailedReadToldTest {};

TEST_P(FailedStepToldTest, EveryStepSaysItCouldNotRead)
{
    if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
        GTEST_SKIP() << "the file is held by another program's connection";
    test::AppDriver app;
    Prepare(app);
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    QStringList findings, stepped;
    for (int f = GetParam(); f < forms.size(); f += kReadParts) {
        const QString& form = forms[f];
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        for (const Look& look : StepAndLook(app, form)) {
            const QString& button = look.step;
            const QStringList& notes = look.notes;
            if (look.statements.isEmpty())
                continue;
            stepped << form + u" "_s + button;
            const bool told = std::any_of(look.messages.cbegin(), look.messages.cend(), SaysNotRead) ||
                              !notes.isEmpty();
            if (!told)
                findings << form + u" 「"_s + button + u"」: step's read failed without a word (" +
                                look.statements.first().left(120) + u")" +
                                (look.messages.isEmpty() ? QString() : u"; said only: "_s + look.messages.join(u" / ").left(200));
        }
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    RecordProperty("stepped", stepped.join(u", ").toStdString());
    if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
        std::cout << "stepped: " << stepped.join(u", ").toStdString() << "\n";
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, FailedStepToldTest, ::testing::Range(0, kReadParts), PartName);

// The same on a workplace on the server, stopped while the screens open:
// which screens read as they open is learnt on a file (a server connection
// has no statement trace), then each of them is opened with the server gone
// and must say it could not read; with the server back, nothing of the kind.
class FailedReadToldOnServerTest : public FailedReadToldTest {};

TEST_P(FailedReadToldOnServerTest, EveryScreenSaysItCouldNotRead)
{
    DIVEZ_REQUIRE_SERVER();
    QStringList reading;
    {
        test::AppDriver file(test::WorkplaceKind::File);
        Prepare(file);
        QStringList forms = file.window().Screens().Forms();
        forms.sort();
        for (int f = GetParam(); f < forms.size(); f += kReadParts) {
            if (test::IsCommandForm(forms[f]))
                continue;
            if (!OpenAndLook(file, forms[f]).statements.isEmpty())
                reading << forms[f];
        }
    }
    ASSERT_FALSE(reading.isEmpty());
    test::AppDriver app(test::WorkplaceKind::Server);
    Prepare(app);
    QStringList findings;
    {
        ASSERT_TRUE(test::StopServer());
        struct StartAgain {
            ~StartAgain() { test::StartServer(); }
        } startAgain;
        RenewLostServerConnections();
        for (const QString& form : std::as_const(reading)) {
            SCOPED_TRACE(form.toStdString());
            const Look down = OpenAndLook(app, form);
            if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
                std::cout << form.toStdString() << ": " << down.messages.join(u" / ").left(150).toStdString()
                          << (down.notes.isEmpty() ? "" : " [note]") << std::endl;
            const bool told = std::any_of(down.messages.cbegin(), down.messages.cend(), SaysNotRead) ||
                              !down.notes.isEmpty();
            if (!told)
                findings << form + u": the server down, nothing said" +
                                (down.messages.isEmpty() ? QString() : u"; said only: "_s + down.messages.join(u" / ").left(200));
            for (const QString& text : std::as_const(down.messages))
                if (test::LooksEnglish(text))
                    findings << form + u": driver's words shown: " + text.left(160);
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return EnsureConnected(app.window().Database()).ok; }, 10000));
    for (const QString& form : std::as_const(reading)) {
        findings << SaidOfAReadThatWorked(OpenAndLook(app, form), form + u": with the server back"_s);
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, FailedReadToldOnServerTest, ::testing::Range(0, kReadParts), PartName);

}  // namespace
}  // namespace divez
