// The employee ledger opened from an employee card (as the pay slip, the
// attendance book and the schedules hand over to the card) has every command
// the main window's ledger has: its export runs with clicks.
#include "app/app_driver.h"

#include "ui/screen_requests.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// Only the menu bar's own top-level actions are compared, by object name; entries inside submenus
// are not found and give null. The window must have a menu bar, as the lookup's result is used
// directly.
QAction* MenuEntry(QWidget* window, const QString& name)
{
    for (QAction* a : window->findChild<QMenuBar*>()->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

TEST(LedgerFromCardTest, TheCardsLedgerExportsTheEmployee)
{
    test::AppDriver app;
    const QString target = app.OutputPath(QStringLiteral("ledger.txt"));
    // Queued before the first click, since everything up to the export runs inside the nested
    // handlers below.
    app.QueueFile(target);
    // A failed ASSERT inside a handler leaves only that lambda, not the test, so these flags
    // record how far the nested steps came.
    bool ledgerSeen = false;
    bool exported = false;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(QStringLiteral("frmTekiyoSub"), EmployeeCardRequest{2}, &app.window()); },
        [&](QWidget* card) {
            ASSERT_EQ(card->objectName(), QStringLiteral("frmTekiyoSub"));
            app.WhenModal([&] { test::Click(Find<QPushButton>(card, QStringLiteral("cmdUpdate"))); },
                          [&](QWidget* ledger) {
                              ASSERT_EQ(ledger->objectName(), QStringLiteral("frmTekiyo"));
                              ledgerSeen = true;
                              // Enabled alone is not enough: an entry whose tooltip still says 準備中
                              // (in preparation) fails too. A missing entry leaves the handler
                              // before the null action is used, so exported stays false.
                              for (const char* entry : {"mnuArena", "mnuInput", "mnuExp"}) {
                                  QAction* action = MenuEntry(ledger, QString::fromLatin1(entry));
                                  ASSERT_NE(action, nullptr) << entry;
                                  EXPECT_TRUE(action->isEnabled()) << entry;
                                  EXPECT_FALSE(action->toolTip().contains(QStringLiteral("準備中"))) << entry;
                              }
                              auto* exportLink = Find<QWidget>(ledger, QStringLiteral("Label39"));
                              exported = app.WhenModal([&] { test::Click(exportLink); }, [&](QWidget* dialog) {
                                  EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogExportE"));
                                  test::Click(Find<QPushButton>(dialog, QStringLiteral("Command10")));
                              });
                          });
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ledgerSeen);
    EXPECT_TRUE(exported) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // Stops here when there is no file, as the next check reads it.
    ASSERT_TRUE(QFileInfo::exists(target)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // The name is matched with its full-width space; an ASCII space in the export would fail.
    EXPECT_TRUE(test::ReadText(target, true).contains(QStringLiteral("佐藤　花子")));
    for (const QString& text : app.MessageTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("準備中"))) << text.toStdString();
}

}  // namespace
}  // namespace divez
