#include "data/paths.h"
#include "shell/about_dialog.h"
#include "workplace/help_pages.h"
#include "shell/help_commands.h"
#include "ui/messages.h"
#include "shell/tax_table_update_dialog.h"
#include "ui/tips_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Catches what would go to the desktop's browser or file manager.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, so the string must match Open below, and the class
    // needs its meta-object. Only file URLs are caught; another scheme would still go to the
    // desktop.
    UrlRecorder() { QDesktopServices::setUrlHandler(u"file"_s, this, "Open"); }
    // Without this Qt would keep a handler pointing at a destroyed object.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

// Stands in for the message boxes while it lives: a request is stored and answered with Ok at
// once, so no modal box stops the test.
class MessageRecorder {
public:
    MessageRecorder()
    {
        // The handler captures this, so the recorder has to stay where it was built until its
        // destructor puts the former handler back.
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& request) {
            requests.push_back(request);
            return QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }
    std::vector<MessageRequest> requests;

private:
    MessageHandler previous_;
};

// Sets DIVEZ_PROGRAM_DIR for one test.
class ProgramDirOverride {
public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    explicit ProgramDirOverride(const QString& dir) : old_(qgetenv("DIVEZ_PROGRAM_DIR"))
    {
        qputenv("DIVEZ_PROGRAM_DIR", dir.toLocal8Bit());
    }
    ~ProgramDirOverride() { qputenv("DIVEZ_PROGRAM_DIR", old_); }

private:
    QByteArray old_;
};

// An absent label gives "<missing>" instead of a null dereference, and that text also differs from
// the empty string, so a check for an empty line fails when the label itself is gone.
QString LabelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : u"<missing>"_s;
}

// ---- help pages ----

struct PageCase {
    const char* name;
    QString helpFile;
    QString page;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class HelpPageTest : public ::testing::TestWithParam<PageCase> {};

// Checks the mapping and the disk separately: a right page name still fails if the page is not in
// the help folder in use.
TEST_P(HelpPageTest, MapsToAShippedPage)
{
    EXPECT_EQ(HelpPageFor(GetParam().helpFile), GetParam().page);
    EXPECT_TRUE(QFileInfo(HelpFilePath(GetParam().helpFile)).isFile())
        << HelpFilePath(GetParam().helpFile).toStdString();
}

// The same contents page is asked for by an upper-case name too, so the lookup may not depend on
// case there. The labels become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpPageTest,
    ::testing::Values(PageCase{"WorkSteps", WorkStepsHelpFile(), u"workflow.html"_s},
                      PageCase{"Contents", ContentsHelpFile(), u"index.html"_s},
                      PageCase{"ContentsOtherCase", u"DIVEZ.CHM"_s, u"index.html"_s},
                      PageCase{"Support", SupportHelpFile(), u"support.html"_s},
                      PageCase{"Payroll", u"payroll.html"_s, u"payroll.html"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpPagesTest, EveryLinkLeadsToAShippedPage)
{
    const QDir help(QDir(ProgramFolder()).filePath(u"help"_s));
    const QStringList pages = help.entryList({u"*.html"_s}, QDir::Files);
    // With an empty or wrong folder both loops below would run over nothing and pass; this stops
    // the test first.
    ASSERT_GE(pages.size(), 10);
    // Group 1 is the target without its fragment: href="support.html#mail" yields support.html. A
    // link within the page, such as href="#top", does not match, since group 1 needs at least one
    // character before the #.
    static const QRegularExpression link(uR"(href="([^"#]+)(#[^"]*)?")"_s);
    for (const QString& page : pages) {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(u"<html lang=\"ja\">"_s)) << page.toStdString();
        EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"_s)) << page.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Targets are resolved against the help folder, so a web address in an href would fail
            // here as well.
            EXPECT_TRUE(help.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
    // The contents page reaches every other page.
    QFile index(help.filePath(u"index.html"_s));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(index.readAll());
    for (const QString& page : pages) {
        if (page != u"index.html"_s) {
            // The closing quote is part of the text searched for, so a link that carries a
            // fragment does not count as reaching the page.
            EXPECT_TRUE(html.contains(u"href=\""_s + page + u'"')) << page.toStdString();
        }
    }
}

TEST(HelpCommandsTest, OpensThePageInTheProgramsOwnViewer)
{
    UrlRecorder opened;  // nothing goes to a desktop launcher
    QWidget window;
    EXPECT_TRUE(OpenHelpFile(&window, WorkStepsHelpFile()));
    auto* viewer = window.findChild<HelpViewer*>(u"HelpViewer"_s);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->ShownPage(), QDir(ProgramFolder()).filePath(u"help/workflow.html"_s));
    // The second request must go to the viewer already open; the pointer found above is used again
    // below to read the new page.
    EXPECT_TRUE(OpenSupportPage(&window));
    EXPECT_EQ(window.findChildren<HelpViewer*>().size(), 1);  // one viewer, the new page
    EXPECT_EQ(QFileInfo(viewer->ShownPage()).fileName(), u"support.html"_s);
    EXPECT_TRUE(opened.urls.isEmpty());
    viewer->close();
}

TEST(HelpCommandsTest, MissingPageDoesNothingVisible)
{
    QTemporaryDir empty;
    // An empty folder takes the place of the program folder, so no help page can be found. The
    // folder is declared first and therefore outlives the override.
    ProgramDirOverride programDir(empty.path());
    UrlRecorder opened;
    MessageRecorder messages;
    QWidget window;
    EXPECT_FALSE(OpenHelpFile(&window, ContentsHelpFile()));
    EXPECT_EQ(window.findChild<HelpViewer*>(), nullptr);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_TRUE(messages.requests.empty());
}

// ---- tips window ----

TEST(TipsWindowTest, StartsWithItsOwnCaptionAndEmptyLines)
{
    TipsWindow window;
    EXPECT_EQ(window.objectName(), u"frmTipA"_s);
    EXPECT_EQ(window.windowTitle(), u"ﾜﾝﾎﾟｲﾝﾄ"_s);
    EXPECT_EQ(LabelText(&window, "Label1"), u"インポートの方法..."_s);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(LabelText(&window, QStringLiteral("lblTipText%1").arg(n).toLatin1().constData()), QString());
    EXPECT_EQ(window.findChild<QPushButton*>(u"cmdOK"_s)->text(), u"Close"_s);
}

TEST(TipsWindowTest, LinesStandOneUnderAnother)
{
    EXPECT_EQ(TipLineTopTwips(1), 600);
    EXPECT_EQ(TipLineTopTwips(7), 2760);
    TipsWindow window;
    window.SetTips(ConnectionFailureTips());
    auto* first = window.findChild<QLabel*>(u"lblTipText1"_s);
    auto* seventh = window.findChild<QLabel*>(u"lblTipText7"_s);
    EXPECT_EQ(first->x(), seventh->x());
    // At 15 twips to the pixel the distance is 2160 / 15 = 144 pixels, or 24 for each line.
    EXPECT_EQ(seventh->y() - first->y(), (2760 - 600) / 15);
    // The longest line fits the window.
    auto* fifth = window.findChild<QLabel*>(u"lblTipText5"_s);
    // A label narrower than its size hint would cut the text off.
    EXPECT_GE(fifth->width(), fifth->sizeHint().width());
    EXPECT_LE(fifth->geometry().right(), window.width());
}

TEST(TipsWindowTest, ConnectionFailureHelpTexts)
{
    const TipText tips = ConnectionFailureTips();
    EXPECT_EQ(tips.title, u"データベースの接続の失敗について"_s);
    EXPECT_EQ(tips.lines[0], u"起動時のエラーについては、前回使用したファイルが移動されたか削除された可能性があります。"_s);
    EXPECT_EQ(tips.lines[1], u"該当するファイルまたはバックアップファイル(Backup.qrd)を開いてください。"_s);
    EXPECT_EQ(tips.lines[2], u"ファイルを開いた時点でのエラーについては、データベースの仕様が異なるファイルを開いた可能性があります。"_s);
    EXPECT_EQ(tips.lines[3], u"ファイル名が正しいか確認して、再度ファイルを開いてください。"_s);
    EXPECT_EQ(tips.lines[4], u"また、プログラムまたはデータファイルと同じホルダーに不要の隠しファイルが残っている場合もあります。拡張子が(.ldb )のファイルを削除してください。"_s);
    // Index 5 is blank and belongs to lblTipText6, because the lines count from 0 and the labels
    // from 1.
    EXPECT_EQ(tips.lines[5], QString());
    EXPECT_EQ(tips.lines[6], u"メニューバー「ファイル(F)」「バックアップファイルを作成しない(Z)」にチェックし再度ファイルを開いてください。"_s);
}

// Reads the modal tips window once it is up, then closes it.
std::vector<QString> ShowAndRead(const TipText& tips)
{
    std::vector<QString> seen;
    // The timer is set before ShowTips because that call blocks in the modal window's own event
    // loop, and it is that loop which fires the timer.
    QTimer::singleShot(0, [&seen] {
        QWidget* window = QApplication::activeModalWidget();
        // With no modal window the result stays empty, and the callers' check for 8 entries fails.
        if (!window)
            return;
        seen.push_back(LabelText(window, "Label1"));
        for (int n = 1; n <= 7; ++n)
            seen.push_back(LabelText(window, QStringLiteral("lblTipText%1").arg(n).toLatin1().constData()));
        // The click ends the modal loop, which lets ShowTips return.
        window->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    TipsWindow::ShowTips(nullptr, tips);
    return seen;
}

TEST(TipsWindowTest, EachOpeningShowsOnlyItsOwnText)
{
    const std::vector<QString> first = ShowAndRead(ConnectionFailureTips());
    // Entry 0 is the title and entry n is lblTipTextn, so 1 + 7 = 8 entries, and entry 7 matches
    // lines[6].
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[0], u"データベースの接続の失敗について"_s);
    EXPECT_EQ(first[7], ConnectionFailureTips().lines[6]);

    // Only the title and the first line are filled. The opening before had text in later lines, so
    // anything left over from it would show up in entries 2 to 7.
    TipText other;
    other.title = u"インポートの方法"_s;
    other.lines[0] = u"ファイルを選んでください。"_s;
    const std::vector<QString> second = ShowAndRead(other);
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(second[0], u"インポートの方法"_s);
    EXPECT_EQ(second[1], u"ファイルを選んでください。"_s);
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(second[n], QString()) << n;
}

// ---- about box ----

struct VersionCase {
    const char* name;
    ProgramVersion version;
    QString caption;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCaptionTest : public ::testing::TestWithParam<VersionCase> {};

// The numbers appear without zero padding: {3, 0, 134} ends in 3.0.134, and zeros are still
// written out.
TEST_P(VersionCaptionTest, PlainNumbers)
{
    EXPECT_EQ(VersionCaption(GetParam().version), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionCaptionTest,
    ::testing::Values(VersionCase{"Revision134", {3, 0, 134}, u"ﾊﾞｰｼﾞｮﾝ 3.0.134"_s},
                      VersionCase{"AllZero", {0, 0, 0}, u"ﾊﾞｰｼﾞｮﾝ 0.0.0"_s},
                      VersionCase{"TwoDigits", {12, 10, 7}, u"ﾊﾞｰｼﾞｮﾝ 12.10.7"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutDialogTest, ProgramVersionFromTheApplication)
{
    // The version belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QString old = QCoreApplication::applicationVersion();
    // The parts are read as numbers, so 00 becomes 0 and 0134 becomes 134.
    QCoreApplication::setApplicationVersion(u"3.00.0134"_s);
    const ProgramVersion read = CurrentProgramVersion();
    EXPECT_EQ(VersionCaption(read), u"ﾊﾞｰｼﾞｮﾝ 3.0.134"_s);
    QCoreApplication::setApplicationVersion(u"not a version"_s);
    // Text that cannot be read as a version falls back to 3.0.0, not to 0.0.0.
    EXPECT_EQ(VersionCaption(CurrentProgramVersion()), u"ﾊﾞｰｼﾞｮﾝ 3.0.0"_s);
    QCoreApplication::setApplicationVersion(old);
}

TEST(AboutDialogTest, ShowsTitleVersionAndDescription)
{
    AboutInfo info;
    info.title = u"divez"_s;
    info.version = {3, 0, 134};
    AboutDialog dialog(nullptr, info);
    EXPECT_EQ(dialog.objectName(), u"frmAbout"_s);
    EXPECT_EQ(dialog.windowTitle(), u"divezのﾊﾞｰｼﾞｮﾝ情報"_s);
    EXPECT_EQ(LabelText(&dialog, "lblTitle"), u"divez"_s);
    EXPECT_EQ(LabelText(&dialog, "lblVersion"), u"ﾊﾞｰｼﾞｮﾝ 3.0.134"_s);
    EXPECT_EQ(LabelText(&dialog, "lblDescription"),
              u"パート・アルバイトのシフト勤務管理及び給料を計算するソフトウエア"_s);
    EXPECT_EQ(dialog.findChild<QPushButton*>(u"cmdOK"_s)->text(), u"OK"_s);
    EXPECT_EQ(dialog.findChild<QPushButton*>(u"cmdSysInfo"_s)->text(), u"ｼｽﾃﾑ情報(&S)..."_s);
}

TEST(AboutDialogTest, NoSystemInformationProgram)
{
    QTemporaryDir dir;
    AboutInfo info;
    info.title = u"divez"_s;
    // Neither an absolute path with no file behind it nor a bare relative name may count as a
    // program found.
    info.systemInformationPrograms = {dir.filePath(u"missing"_s), u"relative-name"_s};
    AboutDialog dialog(nullptr, info);
    MessageRecorder messages;
    // The recorder must already be in place here, since the click reports the failure through the
    // message handler.
    dialog.findChild<QPushButton*>(u"cmdSysInfo"_s)->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, u"現時点ではｼｽﾃﾑ情報を使用できません"_s);
    EXPECT_EQ(messages.requests[0].title, u"divez"_s);
    EXPECT_EQ(messages.requests[0].buttons, QMessageBox::Ok);
}

TEST(AboutDialogTest, StartsTheFirstSystemInformationProgramFound)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(u"ran"_s);
    const QString program = dir.filePath(u"sysinfo"_s);
    {
        // The inner scope closes the file before the program is started; a script still open for
        // writing may hold unwritten data or be refused by the system.
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    }
    // The execute permission is needed for the script to be started directly.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(FindSystemInformationProgram({dir.filePath(u"missing"_s), program}), program);

    AboutInfo info;
    info.systemInformationPrograms = {dir.filePath(u"missing"_s), program};
    AboutDialog dialog(nullptr, info);
    MessageRecorder messages;
    EXPECT_TRUE(dialog.StartSystemInformation());
    EXPECT_TRUE(messages.requests.empty());
    QElapsedTimer timer;
    timer.start();
    // The script runs in a process of its own, so the marker may appear after the call has
    // returned. The wait polls every 20 ms and gives up after 10 seconds.
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// ---- tax-table update ----

TEST(TaxTableUpdateDialogTest, ShowsAndCopiesTheTaxTableFolder)
{
    // Other text is put in first, so a folder left on the clipboard by an earlier test cannot
    // satisfy the check below.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    TaxTableUpdateDialog dialog;
    EXPECT_EQ(dialog.objectName(), u"DialogUpdate"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Update"_s);
    const QString folder = QDir::toNativeSeparators(ProgramFolder());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(u"Text1"_s)->text(), folder);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    EXPECT_EQ(LabelText(&dialog, "Label3"), u"解凍先フォルダをクリップボードにコピーしました。"_s);
    EXPECT_EQ(dialog.findChild<QPushButton*>(u"CancelButton"_s)->text(), u"ｷｬﾝｾﾙ"_s);
    // The instructions name the files and never ask to run a download.
    EXPECT_TRUE(LabelText(&dialog, "Label1").contains(u"2007_01.txt"_s));
}

TEST(TaxTableUpdateDialogTest, CancelLeavesTheClipboardEmpty)
{
    TaxTableUpdateDialog dialog;
    // Opening the dialog has already filled the clipboard; without this check, an empty clipboard
    // after Cancel would prove nothing.
    ASSERT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    dialog.findChild<QPushButton*>(u"CancelButton"_s)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST(TaxTableUpdateDialogTest, OkShowsTheFolderAndRunsNothing)
{
    UrlRecorder opened;
    TaxTableUpdateDialog dialog;
    dialog.findChild<QPushButton*>(u"OKButton"_s)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Exactly one URL may be opened, and it is the program folder itself. Unlike Cancel, OK leaves
    // the copied path on the clipboard.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(ProgramFolder()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(ProgramFolder()));
}

}  // namespace
}  // namespace divez

#include "help_test.moc"
