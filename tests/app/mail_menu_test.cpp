// The main menu's mail entry follows the Outlook option of the tool menu:
// on, it hands the shift list to the mail program; off, it opens the mail
// window. Driven in the linked program from the menus.
#include "app/app_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// Catches what is handed to the desktop's mail program.
class MailProgramCatcher : public QObject {
    Q_OBJECT
public:
    MailProgramCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "Open"); }
    ~MailProgramCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

struct MailMenuCase {
    const char* name;
    bool outlook;        // the tool menu's option ticked
    const char* screen;  // what the mail entry opens
};

class MailMenuTest : public ::testing::TestWithParam<MailMenuCase> {};

TEST_P(MailMenuTest, TheMailEntryFollowsTheOutlookOption)
{
    const MailMenuCase& c = GetParam();
    test::AppDriver app;
    MailProgramCatcher catcher;
    QAction* option = app.window().Command(QStringLiteral("mnuMailer"));
    ASSERT_NE(option, nullptr);
    if (option->isChecked() != c.outlook)
        option->trigger();
    ASSERT_EQ(option->isChecked(), c.outlook);
    QAction* mail = app.window().Command(QStringLiteral("mnuMail"));
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(mail->isEnabled());
    QString seen;
    const bool opened = app.WhenModal([&] { mail->trigger(); }, [&](QWidget* dialog) {
        seen = dialog->objectName();
        if (seen != QStringLiteral("DialogPrintS5"))
            return;
        auto* all = Find<QCheckBox>(dialog, QStringLiteral("Check3"));
        if (!all->isChecked())
            test::Click(all);
        test::Click(Find<QPushButton>(dialog, QStringLiteral("Command3")));
    });
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(seen, QString::fromLatin1(c.screen));
    if (!c.outlook) {
        EXPECT_TRUE(catcher.urls.isEmpty());
        return;
    }
    ASSERT_EQ(catcher.urls.size(), 1) << app.MessageTexts().join(QStringLiteral("|")).toStdString();
    const QString query = QUrl::fromPercentEncoding(catcher.urls.first().query(QUrl::FullyEncoded).toLatin1());
    EXPECT_TRUE(query.contains(QStringLiteral("日現在のシフト状況】"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("日までのシフト状況】"))) << query.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Option, MailMenuTest,
                         ::testing::Values(MailMenuCase{"OutlookOn", true, "DialogPrintS5"},
                                           MailMenuCase{"OutlookOff", false, "frmMailAll"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

#include "mail_menu_test.moc"
