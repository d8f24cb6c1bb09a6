/*
 * Checks that installing the Japanese language turns Qt's own texts Japanese: standard buttons,
 * day names, the calendar, kinds of files and the file dialog. Every case starts from an American
 * English default locale, so a pass cannot come from the desktop's settings. The dialog case
 * queues a callback before AskFileName opens its modal dialog; the callback reads the first row
 * from inside the dialog's event loop and then cancels, which lets the call return.
 */
#include "ui/japanese_language.h"
#include "ui/messages.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Installs the language for one case and takes it away again, so other
// cases see the process as it was.
class JapaneseLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const Result<> installed = InstallJapaneseLanguage();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(installed.ok) << installed.error.toStdString();
    }
    void TearDown() override
    {
        // Deleting a translator also removes it from the application. If the installation failed,
        // findChild gives null and the delete does nothing.
        delete QCoreApplication::instance()->findChild<QTranslator*>(u"divez-qt-japanese"_s);
        QLocale::setDefault(previous_);
    }

private:
    // Constructed with the fixture, before SetUp changes the default, so it holds the locale to go
    // back to.
    QLocale previous_;
};

TEST_F(JapaneseLanguageTest, StandardButtonsSpeakJapanese)
{
    QMessageBox box(QMessageBox::Question, u"Question"_s, u"よろしいですか？"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Looks for the word inside the label, since a button's text may also carry a mnemonic such as
    // (&Y).
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(u"はい"_s))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(u"いいえ"_s));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(u"キャンセル"_s));
}

TEST_F(JapaneseLanguageTest, DatesAndCalendarsAreJapaneseWhateverTheDesktopSays)
{
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_EQ(QLocale().dayName(1), u"月曜日"_s);
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Japanese);
}

TEST_F(JapaneseLanguageTest, InstallingTwiceKeepsOneTranslator)
{
    // SetUp has installed the language once already, so this is the second time. TearDown deletes
    // a single translator by name, and a second one would stay behind for later tests.
    ASSERT_TRUE(InstallJapaneseLanguage().ok);
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>(u"divez-qt-japanese"_s).size(), 1);
}

TEST_F(JapaneseLanguageTest, KindsOfFilesAreNamedInJapanese)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QAbstractFileIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(folder.path())), u"フォルダ"_s);
}

// What the detail view of the open dialog shows for the one file in a
// folder, read while the dialog stands, then the dialog cancelled.
struct ShownRow {
    QString kind;
    QString modified;
    bool dateFits = false;
    // Stays false if the dialog or its row never appeared; the other fields mean something only
    // once this is true.
    bool seen = false;
};

ShownRow RowShownFor(const QString& folder, FileDialogMode mode)
{
    ShownRow row;
    // Has to be queued before AskFileName, which does not return while the dialog is open. The
    // reference to row stays valid because the dialog is closed before this function returns.
    QTimer::singleShot(0, [&row] {
        QFileDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        if (!shown)
            return;
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
        // The file model reads the folder in the background, so the view can be empty at first.
        if (view && QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; })) {
            const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
            if (first.isValid()) {
                // In Qt's file model column 2 holds the kind and column 3 the date of the last
                // change; columns 0 and 1 are name and size.
                row.kind = view->model()->index(0, 2, view->rootIndex()).data().toString();
                row.modified = view->model()->index(0, 3, view->rootIndex()).data().toString();
                // The header has to lay its columns out for the new width before the date column
                // is measured.
                view->resize(900, 400);
                QApplication::processEvents();
                row.dateFits = view->header()->sectionSize(3) >= view->fontMetrics().horizontalAdvance(row.modified);
                row.seen = true;
            }
        }
        // Also reached when no row was found, so that AskFileName returns and the test can fail on
        // seen.
        dialog->reject();
    });
    AskFileName(nullptr, FileRequest{mode, u"ファイルを開く"_s, folder, u"テキストファイル (*.txt)"_s});
    return row;
}

TEST_F(JapaneseLanguageTest, TheDialogsDatesAndKindsAreJapanese)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder: its kind is named by Qt itself, a file's by the desktop's
    // list of file types.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"勤務"_s));
    const QDateTime modified = QFileInfo(folder.filePath(u"勤務"_s)).lastModified();
    for (const FileDialogMode mode : {FileDialogMode::Open, FileDialogMode::Save, FileDialogMode::OpenSeveral}) {
        const ShownRow row = RowShownFor(folder.path(), mode);
        ASSERT_TRUE(row.seen) << static_cast<int>(mode);
        // The expected text names its locale outright instead of using the default, so a wrong
        // default cannot spoil both sides alike.
        EXPECT_EQ(row.modified, QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat))
            << static_cast<int>(mode);
        EXPECT_EQ(row.kind, u"フォルダ"_s) << static_cast<int>(mode);
        EXPECT_TRUE(row.dateFits) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace divez
