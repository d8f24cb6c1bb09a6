#pragma once
// Drives the fully linked main program the way a person does: a copy of the
// sample workplace, the real main window, modal screens reached through
// clicks and keys, message boxes and file dialogs answered by script.

#include "shell/main_window.h"
#include "support/fixture.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QComboBox;
class QDate;
class QDateEdit;
class QWidget;

namespace divez {
class DailyShiftSchedule;
}

namespace divez::test {

// Texts of every message a screen showed, with the answers given.
struct ShownMessage {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
};

class AppDriver {
public:
    // The sample workplace as a file, or on the test server (by default as
    // the run's DIVEZ_TEST_WORKPLACE says).
    explicit AppDriver(WorkplaceKind kind = DefaultWorkplaceKind());
    ~AppDriver();

    MainWindow& window() { return *window_; }
    const TempWorkplace& workplace() const { return *workplace_; }
    // A folder of the case for the files the program writes.
    QString OutputFolder() const { return output_.path(); }
    QString OutputPath(const QString& name) const { return output_.filePath(name); }

    // Messages shown so far; question answers come from `answer`, else No
    // (or Cancel) where the box has it, else Ok.
    const QList<ShownMessage>& Messages() const { return messages_; }
    QStringList MessageTexts() const;
    void ClearMessages() { messages_.clear(); }
    std::function<QMessageBox::StandardButton(const MessageRequest&)> answer;

    // File dialogs: each asks the next name given here (a path, or empty to
    // cancel); with none left it cancels. The requests are kept.
    void QueueFile(const QString& path) { files_ << path; }
    const QList<FileRequest>& FileRequests() const { return fileRequests_; }

    // Runs `trigger` (a click or key that opens a modal screen) and, once the
    // screen is shown, `drive` on it; a screen still open afterwards is
    // closed with Esc (and rejected if Esc did not close it). Screens nested
    // in `drive` are handled by calling WhenModal again inside it.
    // Returns false when no modal screen appeared within `timeoutMs`.
    bool WhenModal(const std::function<void()>& trigger, const std::function<void(QWidget* modal)>& drive,
                   int timeoutMs = 5000);

    // Runs `openPrintDialog` (a click on 印刷 or a menu entry) and answers the
    // print dialog it opens: 印刷 with the PDF printer, then the PDF file's
    // name, typed into the file dialog or given to the program's file
    // question. Fails the test when no print dialog opened.
    void PrintThroughDialog(const std::function<void()>& openPrintDialog, const QString& pdf);

    // Clicks a link label or button of the main window by its control name.
    void ClickMainControl(const QString& name);

private:
    std::unique_ptr<QTemporaryDir> dummy_;
    std::unique_ptr<TempWorkplace> workplace_;
    std::unique_ptr<MainWindow> window_;
    QTemporaryDir output_;
    QList<ShownMessage> messages_;
    QStringList files_;
    QList<FileRequest> fileRequests_;
    MessageHandler previousMessages_;
    FileHandler previousFiles_;
};

// The widget of `type` named `name` inside `root`; fails the test when missing.
template <typename T>
T* Find(QWidget* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        ADD_FAILURE() << "no " << name.toStdString() << " in "
                      << (root ? root->objectName().toStdString() : std::string("(none)"));
    return found;
}

// A main window on `path` at a normal size, 800 px wide and `heightTwips`
// high, as a user who never maximised it has: started in `order`, shown,
// active and exposed, its start's backup copy written.
std::unique_ptr<MainWindow> StartNormalSize(const QString& path, int heightTwips = 8520,
                                            MainWindow::StartOrder order = MainWindow::StartOrder::CheckFirst);

// Clicks an entry of a window's menu bar as a person does.
void ClickMenuBarEntry(QWidget* window, const QString& actionName);
// Clicks a widget in its middle with the left button.
void Click(QWidget* widget);
// Gives `widget` the focus as a click would, selects its whole text and
// types `text` key by key, Japanese through the input method
// (support/key_typing.h).
void TypeInto(QWidget* widget, const QString& text);

// The first and the last day of this month (the sample's shifts lie in it).
QDate ThisMonthStart();
QDate ThisMonthEnd();
// The first and the last day of the month the sample's attendance lies in:
// it goes up to yesterday, so this is this month but on the 1st the month
// before. The sample's shifts fill that month too.
QDate AttendanceMonthStart();
QDate AttendanceMonthEnd();

// Opens the daily schedule with Ctrl+A from the focused widget of the main
// window, hands it to `drive` while it runs and fails when it did not open.
void OpenDailySchedule(AppDriver& app, const std::function<void(DailyShiftSchedule*)>& drive);

// Moves from the row's current cell to its name cell with the arrow keys and
// types `name` there key by key, the editor left open.
void TypeIntoDailyNameCell(DailyShiftSchedule* s, const QString& name);

// Picks entry `index` of a closed combo box with the keyboard: the focus
// as Tab gives it, Home, then Down.
void ChooseWithKeys(QComboBox* box, int index);

// Types a date into a date box in its own display format.
void TypeDate(QDateEdit* box, const QDate& date);

// Text of a PDF (pdftotext) and its page count (pdfinfo).
QString PdfText(const QString& path);
int PdfPages(const QString& path);

// Reads a whole file, decoded from CP932 when `cp932`.
QString ReadText(const QString& path, bool cp932);

// True when a message looks like English rather than the system's Japanese
// (two English words in a row, or no Japanese at all).
bool LooksEnglish(const QString& text);

}  // namespace divez::test
