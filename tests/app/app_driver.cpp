/*
 * Runs the main window in tests the way a user would, with keys and mouse clicks, while message
 * boxes and file requests sent to the handlers are recorded and answered by script. The driver
 * installs those handlers, then opens a window on a temporary workplace, and its destructor takes
 * this down again. Screens that block their caller are worked through WhenModal, which polls from
 * a timer while the triggering call is still running; the print and daily schedule helpers are
 * built on it. The free functions click, type, pick dates and read back the files and PDFs a case
 * produced.
 */
#include "app/app_driver.h"

#include "workplace/settings.h"

#include "shifts/daily_shift_schedule.h"
#include "support/key_typing.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/number_typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QRadioButton>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez::test {

// The order matters: settings are cleared and both handlers installed before the window exists, so
// nothing left in that store shapes the start and a message raised during it is already recorded
// and answered.
AppDriver::AppDriver(WorkplaceKind kind)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    previousMessages_ = SetMessageHandler([this](QWidget*, const MessageRequest& request) {
        messages_.append({request.icon, request.title, request.text});
        if (answer)
            return answer(request);
        // Unscripted questions get the answer that changes nothing and
        // starts nothing (no file viewer, no overwrite).
        if (request.buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        // No is tried before Cancel, so a box with Yes, No and Cancel gets No, one with OK and
        // Cancel gets Cancel, and one with OK alone gets OK.
        if (request.buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        return QMessageBox::Ok;
    });
    // Queued names are handed out in order, one per request. An empty queue answers with an empty
    // name, as a cancelled file dialog does.
    previousFiles_ = SetFileHandler([this](QWidget*, const FileRequest& request) {
        fileRequests_.append(request);
        return files_.isEmpty() ? QString() : files_.takeFirst();
    });
    // As the programs' mains: dates typed as a whole and digits typed
    // full-width are read, and a focused button runs on Enter.
    AcceptTypedDatesEverywhere(qApp);
    AcceptFullWidthNumbersEverywhere(qApp);
    PressFocusedButtonsOnEnter(qApp);
    workplace_ = std::make_unique<TempWorkplace>(true, QString(), kind);
    window_ = std::make_unique<MainWindow>(QStringList{workplace_->path()});
    window_->show();
    window_->Activate();
    QApplication::setActiveWindow(window_.get());
    QCoreApplication::processEvents();
}

// The window goes before the workplace it was opened on, and the handlers are put back last,
// because they capture this object and the window may still call them while it closes.
AppDriver::~AppDriver()
{
    // DIVEZ_KEEP_PRINTS names a folder that keeps what the case wrote, to
    // look at the PDFs and files afterwards.
    if (const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS"); !keep.isEmpty()) {
        // Parameterised cases have a slash in their name, which would read as a folder:
        // "Opens/Enter" becomes "Opens_Enter", and the kept file "Opens_Enter_list.pdf".
        const QString caseName = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                     .replace(QLatin1Char('/'), QLatin1Char('_'));
        QDir().mkpath(keep);
        for (const QFileInfo& f : QDir(output_.path()).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), QDir(keep).filePath(caseName + QLatin1Char('_') + f.fileName()));
    }
    window_->WaitForBackup();
    QCoreApplication::processEvents();
    window_.reset();
    workplace_.reset();
    SetMessageHandler(previousMessages_);
    SetFileHandler(previousFiles_);
}

QStringList AppDriver::MessageTexts() const
{
    QStringList texts;
    for (const ShownMessage& m : messages_)
        texts << m.text;
    return texts;
}

// Runs `trigger`, waits for a new modal window, hands it to `drive` and closes it if it is still
// open. The result says whether such a window appeared, not whether the checks in `drive` passed:
// an ASSERT there leaves just that function. Calls may be nested, as each has its own timer and
// its own set of windows already open.
bool AppDriver::WhenModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& drive,
                          int timeoutMs)
{
    // Only a window that was not already open counts: when a nested screen
    // closes, the screen under it becomes the active modal again.
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            before.insert(w);
    }
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (seen || !modal || before.contains(modal) || !modal->isVisible()) {
            if (!seen && clock.elapsed() > timeoutMs)
                poll.stop();
            return;
        }
        // Marked and stopped before `drive` runs, because `drive` may spin the event loop itself
        // and the timer would then fire again for the same window.
        seen = true;
        poll.stop();
        // The window may be deleted while it is driven or closed; the guarded pointer then turns
        // null and the remaining steps are skipped.
        QPointer<QWidget> guard(modal);
        QApplication::setActiveWindow(modal);
        drive(modal);
        // A blocking `trigger` cannot return while its window is open. Escape is tried first, as a
        // user would, then a direct reject or close for a window that ignores it.
        if (guard && guard->isVisible()) {
            QTest::keyClick(guard, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        if (guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
            else
                guard->close();
        }
    });
    // Started before `trigger`, which may not return until the modal window has closed; the timer
    // then fires from that window's own event loop.
    poll.start();
    trigger();
    // A trigger that does not block (the screen was not modal, or nothing
    // opened) returns at once: wait here for the poll to finish.
    while (poll.isActive())
        QTest::qWait(10);
    return seen;
}

void AppDriver::ClickMainControl(const QString& name)
{
    auto* control = Find<QWidget>(window_.get(), name);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << name.toStdString() << " is hidden";
    // A link label reacts on its text only, which starts at its left edge.
    if (auto* label = qobject_cast<QLabel*>(control); label && !label->accessibleName().isEmpty()) {
        // Aims at the middle of the text but never past the middle of the label. With the left
        // edge at 0, a 60 pixel text in a 200 pixel label is clicked at 30, and in a 40 pixel
        // label at 20. Labels without an accessible name get the plain click below.
        const int textWidth = label->fontMetrics().horizontalAdvance(label->accessibleName());
        const QPoint onText(std::min(label->width() / 2, label->contentsRect().left() + textWidth / 2),
                            label->height() / 2);
        QTest::mouseClick(label, Qt::LeftButton, {}, onText);
        return;
    }
    Click(control);
}

// Copes with both ways of asking for the file name: the path is queued for the file handler and
// also typed if a file dialog opens. In the first case no window appears, so the inner wait is
// kept to 300 ms and its result ignored.
void AppDriver::PrintThroughDialog(const std::function<void()>& openPrintDialog, const QString& pdf)
{
    const bool asked = WhenModal(openPrintDialog, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("frmPrinter"));
        QueueFile(pdf);
        WhenModal([&] { Click(Find<QPushButton>(dialog, QStringLiteral("Command1"))); },
                  [&](QWidget* files) {
                      auto* fileDialog = qobject_cast<QFileDialog*>(files);
                      ASSERT_NE(fileDialog, nullptr) << files->objectName().toStdString();
                      auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      ASSERT_NE(name, nullptr);
                      TypeInto(name, pdf);
                      QTest::keyClick(name, Qt::Key_Return);
                  },
                  300);
    });
    ASSERT_TRUE(asked) << "no print dialog opened";
}

void ClickMenuBarEntry(QWidget* window, const QString& actionName)
{
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* action = bar->findChild<QAction*>(actionName);
    // An action can be shown on the bar without being its child, so the bar's own list is searched
    // as well.
    if (!action) {
        for (QAction* a : bar->actions()) {
            if (a->objectName() == actionName)
                action = a;
        }
    }
    ASSERT_NE(action, nullptr) << actionName.toStdString();
    // An action found inside a drop-down menu has no place on the bar and fails the check that
    // follows.
    const QRect place = bar->actionGeometry(action);
    ASSERT_TRUE(place.isValid()) << actionName.toStdString() << " is not on the menu bar";
    QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
}

// The size is stored before the window is built so that it is there when the window starts. Widths
// and heights are in twips, 1440 to the inch: 12000 is 800 pixels at 96 per inch. The window is
// returned once its backup has finished.
std::unique_ptr<MainWindow> StartNormalSize(const QString& path, int heightTwips, MainWindow::StartOrder order)
{
    SettingsStore store;
    store.Write(keys::AmainWindowState, 0);
    store.Write(keys::AmainWindowWidth, 12000);
    store.Write(keys::AmainWindowHeight, heightTwips);
    auto window = std::make_unique<MainWindow>(QStringList{path}, nullptr, order);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    window->WaitForBackup();
    QCoreApplication::processEvents();
    return window;
}

void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    // Check boxes and option buttons take a click on their mark or text
    // only, which start at the left edge.
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        // Eight pixels in from the left, or the middle of a widget narrower than 16.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(std::min(8, widget->width() / 2), widget->height() / 2));
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void TypeInto(QWidget* widget, const QString& text)
{
    ASSERT_NE(widget, nullptr);
    widget->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the selected old text in place, so an empty text needs the Delete
    // key.
    if (text.isEmpty()) {
        QTest::keyClick(widget, Qt::Key_Delete);
        return;
    }
    ComposeKeys(widget, text);
}

// On the 17th this adds 1 - 17 = -16 days and lands on the 1st. The month's end is counted from
// there, so the month's length never matters.
QDate ThisMonthStart() { return QDate::currentDate().addDays(1 - QDate::currentDate().day()); }
QDate ThisMonthEnd() { return ThisMonthStart().addMonths(1).addDays(-1); }
// The month that yesterday belongs to: on 1 March it is still February, from 2 March on it is
// March.
QDate AttendanceMonthStart()
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    return yesterday.addDays(1 - yesterday.day());
}
QDate AttendanceMonthEnd() { return AttendanceMonthStart().addMonths(1).addDays(-1); }

void ChooseWithKeys(QComboBox* box, int index)
{
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // Down stops at the last entry, so an index of 5 in a box of three entries ends at 2 and fails
    // here.
    ASSERT_EQ(box->currentIndex(), index);
}

// Needs the focus in the main window, since the command key is sent to whichever widget has it.
// `drive` runs while the screen is open; the screen is closed afterwards.
void OpenDailySchedule(AppDriver& app, const std::function<void(DailyShiftSchedule*)>& drive)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const bool opened = app.WhenModal([&] { QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier); },
                                      [&](QWidget* modal) {
                                          auto* s = qobject_cast<DailyShiftSchedule*>(modal);
                                          ASSERT_NE(s, nullptr);
                                          // The screen takes the main window's size and state; a
                                          // maximised one grows a moment after it shows, the first
                                          // time in a process later than after an earlier opening.
                                          // Nothing is measured before it has its size.
                                          EXPECT_TRUE(QTest::qWaitFor([&] { return s->size() == app.window().size(); }));
                                          drive(s);
                                      });
    ASSERT_TRUE(opened);
}

// Two steps left must reach the name column, so the grid's current cell has to start two columns
// to its right.
void TypeIntoDailyNameCell(DailyShiftSchedule* s, const QString& name)
{
    s->grid()->setFocus();
    QTest::keyClick(s->grid(), Qt::Key_Left);
    QTest::keyClick(s->grid(), Qt::Key_Left);
    ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
    // The focus widget is looked up again for each character, because the first one may open a
    // cell editor that takes the focus.
    for (const QChar c : name)
        test::TypeKeys(QApplication::focusWidget(), QString(c));
}

// The date is typed in the box's own display format, over the selected old one, and Tab leaves the
// box so that the entry is finished before the check.
void TypeDate(QDateEdit* box, const QDate& date)
{
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    box->setCurrentSectionIndex(0);
    box->selectAll();
    QTest::keyClicks(box, date.toString(box->displayFormat()));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->date(), date) << box->objectName().toStdString();
}

// Needs the pdftotext program on the path. If it cannot run or writes nothing, the result is an
// empty string.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 means pdfinfo gave no page count, as when it is not installed or cannot read the file.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
QString ReadText(const QString& path, bool cp932)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!cp932)
        return QString::fromUtf8(bytes);
    QStringDecoder decode("windows-31j");
    // Which names the decoder knows depends on the Qt build, so a second name for the Japanese
    // encoding is tried.
    if (!decode.isValid())
        decode = QStringDecoder("Shift_JIS");
    return decode.decode(bytes);
}

// Text without a Japanese character counts as English, and so does an empty one. In mixed text two
// English words in a row decide: "PDFを保存" is not English, "保存: Failed to open" is.
bool LooksEnglish(const QString& text)
{
    static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff9f}]"));
    // Two lower-case English words in a row ("Failed to", "no such"); file
    // names and single product words (PDF, Excel) are not sentences.
    static const QRegularExpression sentence(QStringLiteral("\\b[A-Za-z][a-z]+ [a-z]{2,}\\b"));
    return !japanese.match(text).hasMatch() || sentence.match(text).hasMatch();
}

}  // namespace divez::test
