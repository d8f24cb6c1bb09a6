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
#include "app/silent_server.h"
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/command_forms.h"
#include "support/other_dialogs_closer.h"
#include "support/other_program_lock.h"
#include "support/server_cluster.h"
#include "ui/held_file_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDialog>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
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
// The busy wait of the walk through the screens' actions: long enough that a
// statement left to wait it on the window's thread, or a window that stands
// still for it, stands out from any ordinary pause of a loaded machine.
constexpr int kActionBusyMs = 1200;
constexpr qint64 kWaitedMs = kActionBusyMs * 2 / 3;
constexpr qint64 kStillWithoutAWaitMs = kActionBusyMs * 3;

// Statements started on the window's thread by any file connection of the
// process (the main window's, and any a screen opens for itself), while
// `on` is set.
struct WindowThreadStatements {
    QMutex lock;
    QStringList seen;
    QStringList waited;  // those that took kWaitedMs or more (a busy wait)
    bool on = false;
};
WindowThreadStatements& Watched()
{
    static WindowThreadStatements w;
    return w;
}

int SeenStatement(unsigned type, void*, void* statement, void* detail)
{
    WindowThreadStatements& w = Watched();
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return 0;
    QMutexLocker locked(&w.lock);
    if (!w.on)
        return 0;
    if (type == SQLITE_TRACE_STMT)
        w.seen << QString::fromUtf8(static_cast<const char*>(detail)).simplified();
    else if (type == SQLITE_TRACE_PROFILE && *static_cast<const sqlite3_int64*>(detail) >= kWaitedMs * 1000000)
        w.waited << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified();
    return 0;
}

int WatchConnection(sqlite3* db, const char**, const void*)
{
    if (db)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SeenStatement, nullptr);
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
    Watched().waited.clear();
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

// The statements of the window's thread that waited in the file's busy
// handler since StartWatching.
QStringList WaitedOnTheWindowsThread()
{
    QMutexLocker locked(&Watched().lock);
    return Watched().waited;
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

// The screens of the table that part `part` of a walk takes, in name order,
// the commands (which open no screen of their own) left out.
QStringList FormsOfPart(test::AppDriver& app, int part)
{
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    QStringList taken;
    for (int f = part; f < forms.size(); f += kReadParts)
        if (!test::IsCommandForm(forms[f]))
            taken << forms[f];
    return taken;
}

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
    QStringList findings, stepped;
    for (const QString& form : FormsOfPart(app, GetParam())) {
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

// The buttons and boxes of a screen that start something: every one it
// shows enabled, but those that only close it or show help.
QList<QAbstractButton*> ActionButtons(QWidget* screen)
{
    static const QRegularExpression closes(u"閉じる|終了|キャンセル|戻る|ヘルプ|Cancel|Close"_s);
    QList<QAbstractButton*> found;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->window() == screen && !closes.match(b->text()).hasMatch() &&
            !closes.match(b->objectName()).hasMatch())
            found << b;
    return found;
}

// Every row of every table of the workplace file, read on a connection of
// the test's own: equal digests, equal tables.
QByteArray TablesDigest(const QString& path)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return {};
    }
    sqlite3_busy_timeout(handle, 5000);
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &list,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(list) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const QString& table : std::as_const(tables)) {
        digest.addData(table.toUtf8());
        sqlite3_stmt* rows = nullptr;
        const QByteArray sql = (u"SELECT * FROM \""_s + table + u"\" ORDER BY rowid"_s).toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &rows, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rows);
            continue;
        }
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
                digest.addData(QByteArray(text ? text : "\x01NULL"));
                digest.addData(QByteArrayView("\x1f"));
            }
        sqlite3_finalize(rows);
    }
    sqlite3_close(handle);
    return digest.result();
}

// The longest time the window's thread went without turning its loop,
// measured by a timer of its own while the watch lives.
class LoopTurnWatch {
public:
    LoopTurnWatch()
    {
        tick_.setInterval(20);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
        });
        since_.start();
        tick_.start();
    }
    qint64 LongestMs() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

struct HeldAction {
    QString button;
    QStringList reads;
    QStringList waited;
    QStringList messages;
    QStringList notes;
    qint64 stoodStillMs = 0;
};

// Dialogs a screen opens over itself while its actions are walked are closed
// as one who only looks would, and a button's menu dropped down by its press,
// but the box of the wait for the file: it ends by itself once the wait has
// passed.
bool IsTheWaitForTheFile(QWidget* modal)
{
    auto* box = qobject_cast<QProgressDialog*>(modal);
    return box && box->labelText() == HeldFileWaitText();
}

// A button's menu dropped down by its press is closed again while this
// lives.
class PopupMenusCloser {
public:
    PopupMenusCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// What a press said in the driver's words, as a finding.
void NoteDriversWords(const QString& where, const QStringList& messages, QStringList& findings)
{
    for (const QString& text : messages)
        if (test::LooksEnglish(text))
            findings << where + u": driver's words shown: " + text.left(160);
}

// The end of a walk through the screens' buttons: something was pressed,
// and nothing was found.
void ExpectAWalkWithoutFindings(const QStringList& pressedAll, const QStringList& findings)
{
    ::testing::Test::RecordProperty("pressed", pressedAll.join(u", ").toStdString());
    if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
        std::cout << "pressed: " << pressedAll.join(u", ").toStdString() << "\n";
    EXPECT_FALSE(pressedAll.isEmpty());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

// Opens the screen with the file free, then presses each of its action
// buttons in turn while another program holds the file beyond the busy
// wait: what each press read, said and how long the window stood still.
// `tables` gets what changed in the file's tables meanwhile (nothing, if
// all is well), looked at once the file is free again.
QList<HeldAction> PressWhileHeld(test::AppDriver& app, const QString& form, QString* tables)
{
    QList<HeldAction> pressed;
    app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [&](QWidget* screen) {
        const QPointer<QWidget> shown(screen);
        const test::OtherDialogsCloser others(screen, &IsTheWaitForTheFile);
        const PopupMenusCloser menus;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QByteArray before = TablesDigest(app.workplace().path());
        {
            test::OtherProgramsLock lock(app.workplace().path());
            if (!lock.Held())
                return;
            const QList<QAbstractButton*> buttons = ActionButtons(screen);
            for (const QPointer<QAbstractButton> button : buttons) {
                if (!shown || !shown->isVisible() || !button || !button->isVisible() || !button->isEnabled())
                    continue;
                HeldAction action;
                action.button = button->text().isEmpty() ? button->objectName() : button->text();
                app.ClearMessages();
                StartWatching();
                {
                    const LoopTurnWatch turns;
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTest::qWait(60);
                    action.stoodStillMs = turns.LongestMs();
                }
                action.notes = NotesOn(shown);
                action.reads = StopWatching();
                action.waited = WaitedOnTheWindowsThread();
                action.messages = app.MessageTexts();
                // A still window with no statement that waited on the file
                // may be only the loaded machine's pause (another test
                // program writing, a core taken away): the press is made
                // again, up to twice, and only a window that stands still
                // every time counts. A wait on the file stands still every
                // time.
                const auto canPressAgain = [&] {
                    return action.stoodStillMs >= kWaitedMs && action.waited.isEmpty() && shown &&
                           shown->isVisible() && button && button->isVisible() && button->isEnabled();
                };
                const bool pressedAgain = canPressAgain();
                for (int again = 0; again < 2 && canPressAgain(); ++again) {
                    StartWatching();
                    const LoopTurnWatch turns;
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTest::qWait(60);
                    action.stoodStillMs = std::min(action.stoodStillMs, turns.LongestMs());
                    StopWatching();
                    action.waited = WaitedOnTheWindowsThread();
                }
                if (!pressedAgain && action.waited.isEmpty() && action.stoodStillMs < kStillWithoutAWaitMs) {
                    // A press that closed its screen cannot be made again: a
                    // pause with no statement waiting on the file counts
                    // only when it is far longer than a loaded machine's.
                    action.stoodStillMs = 0;
                }
                pressed << action;
            }
        }
        // The file free again: nothing a screen kept back is written now.
        QTest::qWait(300);
        if (TablesDigest(app.workplace().path()) != before)
            *tables = u"the tables changed"_s;
    });
    return pressed;
}

// Inside an open screen every action meets a file another program holds as
// the opening does: the window goes on turning (a timer of its thread keeps
// ticking; no statement waits out the busy wait on it), a press that read
// says it could not read rather than show an empty result, and nothing is
// stored then or afterwards. The buttons are read from the screens, so a new
// one is pressed without a new case.
class HeldActionToldTest : public FailedReadToldTest {
protected:
    void SetUp() override
    {
        FailedReadToldTest::SetUp();
        SetBusyBudgetMs(kActionBusyMs);
    }
};

TEST_P(HeldActionToldTest, EveryPressWaitsPaintingAndSaysItCouldNotRead)
{
    if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
        GTEST_SKIP() << "the file is held by another program's connection";
    test::AppDriver app;
    Prepare(app);
    QStringList findings, pressedAll;
    for (const QString& form : FormsOfPart(app, GetParam())) {
        SCOPED_TRACE(form.toStdString());
        QString tables;
        for (const HeldAction& a : PressWhileHeld(app, form, &tables)) {
            const QString where = form + u" 「"_s + a.button + u"」"_s;
            pressedAll << where;
            for (const QString& sql : a.waited)
                findings << where + u": waited out the busy wait on the window's thread (" + sql.left(120) + u")";
            if (a.stoodStillMs >= kWaitedMs)
                findings << where + u": the window stood still " + QString::number(a.stoodStillMs) + u" ms";
            const bool told = std::any_of(a.messages.cbegin(), a.messages.cend(), SaysNotRead) ||
                              !a.notes.isEmpty() || a.messages.contains(HeldFileStoppedText());
            if (!a.reads.isEmpty() && !told)
                findings << where + u": read failed without a word (" + a.reads.first().left(120) + u")" +
                                (a.messages.isEmpty() ? QString() : u"; said only: "_s + a.messages.join(u" / ").left(200));
            NoteDriversWords(where, a.messages, findings);
        }
        if (!tables.isEmpty())
            findings << form + u": " + tables;
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ExpectAWalkWithoutFindings(pressedAll, findings);
}

INSTANTIATE_TEST_SUITE_P(Parts, HeldActionToldTest, ::testing::Range(0, kReadParts), PartName);

// The same walk on a workplace on the server that falls silent (its
// processes stopped) while each screen stands open: every press waits
// beside the window (a timer of its thread keeps ticking), the user is told
// (the wait box, then a message), and once the server answers again the
// tables are as they were. A user who sees the box stops the wait with 中止,
// as the walk does to stay short; the walk's first press waits out the
// (lowered) answer limit instead. Up to kSilentPressesPerScreen buttons of
// each screen are pressed, spread over its buttons.
constexpr int kSilentPressesPerScreen = 2;
constexpr int kSilentAnswerLimitMs = 2000;

bool IsTheWaitForTheServer(QWidget* modal)
{
    auto* box = qobject_cast<QProgressDialog*>(modal);
    return box && box->labelText() == ServerAnswerWaitText();
}

struct SilentAction {
    QString button;
    QStringList messages;
    bool boxSeen = false;
    qint64 stoodStillMs = 0;
};

// Stops the wait from its box (中止) once it shows, while `stop` is set;
// notes that it showed either way.
class ServerWaitBoxWatch {
public:
    ServerWaitBoxWatch()
    {
        tick_.setInterval(20);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && IsTheWaitForTheServer(box)) {
                    seen = true;
                    if (stop && !box->wasCanceled())
                        if (auto* button = box->findChild<QPushButton*>(); button && button->text() == u"中止"_s)
                            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                }
        });
        tick_.start();
    }
    bool stop = false;
    bool seen = false;

private:
    QTimer tick_;
};

// Opens the screen with the server answering, lets the window's last answer
// age (so the look before an action is made), stops the server and presses
// the screen's action buttons; the server going on again, compares the
// tables. What each press showed, said and how long the window stood still.
// While `waitOut` is set, a press waits out the answer limit (and clears it).
QList<SilentAction> PressWhileSilent(test::AppDriver& app, const QString& form, QString* tables, bool* waitOut)
{
    QList<SilentAction> pressed;
    app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [&](QWidget* screen) {
        const QPointer<QWidget> shown(screen);
        const test::OtherDialogsCloser others(screen, &IsTheWaitForTheServer);
        const PopupMenusCloser menus;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QList<QAbstractButton*> all = ActionButtons(screen);
        if (all.isEmpty())
            return;
        QList<QPointer<QAbstractButton>> buttons;
        const int step = std::max<int>(1, (all.size() + kSilentPressesPerScreen - 1) / kSilentPressesPerScreen);
        for (int b = 0; b < all.size() && buttons.size() < kSilentPressesPerScreen; b += step)
            buttons << all[b];
        // (What the screen stores as it opens is stored meanwhile.)
        if (!QTest::qWaitFor([&] { return !ServerAnsweredWithin(app.window().Database(), 1100); }, 5000))
            return;
        const QMap<QString, QByteArray> before = test::ServerTableDigests(app.workplace());
        {
            const test::SilentServer silent(app.workplace().db());
            if (!silent.Stopped()) {
                *tables = u"the server could not be stopped"_s;
                return;
            }
            ServerWaitBoxWatch box;
            for (const QPointer<QAbstractButton>& button : std::as_const(buttons)) {
                if (!shown || !shown->isVisible() || !button || !button->isVisible() || !button->isEnabled())
                    continue;
                SilentAction action;
                action.button = button->text().isEmpty() ? button->objectName() : button->text();
                app.ClearMessages();
                box.stop = !*waitOut;
                *waitOut = false;
                box.seen = false;
                {
                    const LoopTurnWatch turns;
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTest::qWait(60);
                    action.stoodStillMs = turns.LongestMs();
                }
                action.boxSeen = box.seen;
                action.messages = app.MessageTexts();
                pressed << action;
            }
        }
        // Answering again: nothing a press kept back is written now.
        QTest::qWait(300);
        if (const QStringList changed = test::ChangedServerTables(before, test::ServerTableDigests(app.workplace()));
            !changed.isEmpty())
            *tables = u"the tables changed: "_s + changed.join(u", "_s);
    });
    return pressed;
}

class SilentActionToldTest : public FailedReadToldTest {
protected:
    void SetUp() override
    {
        FailedReadToldTest::SetUp();
        SetServerAnswerLimitMs(kSilentAnswerLimitMs);
    }
    void TearDown() override
    {
        SetServerAnswerLimitMs(0);
        FailedReadToldTest::TearDown();
    }
};

TEST_P(SilentActionToldTest, EveryPressWaitsPaintingAndIsTold)
{
    DIVEZ_REQUIRE_SERVER();
    test::AppDriver app(test::WorkplaceKind::Server);
    Prepare(app);
    QStringList findings, pressedAll;
    bool waitOut = true;
    for (const QString& form : FormsOfPart(app, GetParam())) {
        SCOPED_TRACE(form.toStdString());
        QString tables;
        for (const SilentAction& a : PressWhileSilent(app, form, &tables, &waitOut)) {
            const QString where = form + u" 「"_s + a.button + u"」"_s;
            pressedAll << where;
            if (a.stoodStillMs >= kSilentAnswerLimitMs * 3 / 4)
                findings << where + u": the window stood still " + QString::number(a.stoodStillMs) + u" ms";
            if (!a.boxSeen && a.messages.isEmpty())
                findings << where + u": nothing told";
            NoteDriversWords(where, a.messages, findings);
        }
        if (!tables.isEmpty())
            findings << form + u": " + tables;
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ExpectAWalkWithoutFindings(pressedAll, findings);
}

INSTANTIATE_TEST_SUITE_P(Parts, SilentActionToldTest, ::testing::Range(0, kReadParts), PartName);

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
            // Opened twice: a read of the main window's own (its today
            // panel's look, the idle read-ahead) that happens to fall in one
            // opening on a loaded machine is not the screen's.
            if (!OpenAndLook(file, forms[f]).statements.isEmpty() && !OpenAndLook(file, forms[f]).statements.isEmpty())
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

// The commands that ask for staff before their screen opens, on a server
// that has stopped: the count could not be read, which is no shop without
// staff. Said so, and neither the screen nor the employee ledger opens.
TEST(StaffGuardOnAStoppedServerTest, TheCountIsToldAsUnreadAndNothingOpens)
{
    DIVEZ_REQUIRE_SERVER();
    test::AppDriver app(test::WorkplaceKind::Server);
    ASSERT_TRUE(test::StopServer());
    struct StartAgain {
        ~StartAgain() { test::StartServer(); }
    } startAgain;
    RenewLostServerConnections();
    // シフト表一括登録 (asks for two while the payroll column shows) and 出勤簿.
    for (const QString& control : {u"Command19"_s, u"Command1"_s}) {
        SCOPED_TRACE(control.toStdString());
        app.ClearMessages();
        QString opened;
        app.WhenModal([&] { app.ClickMainControl(control); }, [&](QWidget* modal) { opened = modal->objectName(); },
                      1500);
        EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
        const QStringList said = app.MessageTexts();
        EXPECT_TRUE(std::any_of(said.cbegin(), said.cend(),
                                [](const QString& t) { return t.startsWith(u"従業員の登録件数を読み込めませんでした。"_s); }))
            << said.join(u" / "_s).toStdString();
        for (const QString& text : said)
            EXPECT_FALSE(text.contains(u"登録が必要"_s) || text.contains(u"登録してください"_s)) << text.toStdString();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
}  // namespace divez
