// The printer of a user who has stored none is the system's default print
// queue, not the first name of the list; checked against a print service of
// the test's own.
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"
#include "support/fixture.h"
#include "support/local_cups.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Asked when the first screen opens, or read beside the window before it
// opens: the same choice either way, and the list the dialogs show is
// asked again, not kept.
class PrinterAtStartUpTest : public ::testing::TestWithParam<bool> {};

TEST_P(PrinterAtStartUpTest, WithNoneStoredTheSystemDefaultQueueIsTaken)
{
    const bool readBeside = GetParam();
    if (const QString why = test::LocalCups::MissingReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    test::LocalCups cups;
    ASSERT_TRUE(cups.ok()) << cups.error().toStdString();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    test::TempWorkplace wp(true);
    const MessageHandler previous = SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Ok; });
    {
        MainWindow window({wp.path()});
        QString seen;
        window.Screens().Add(QStringLiteral("Probe"), [&seen](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
            seen = c.printer ? c.printer->deviceName : QString();
            return nullptr;
        });
        if (readBeside)
            window.State().printers.ReadAhead();
        window.Open(QStringLiteral("Probe"), {}, &window);
        // The Letter queue comes first in the list; the default is the A4 one.
        EXPECT_EQ(window.State().printers.PrinterNames().value(0), test::LocalCups::LetterQueue());
        EXPECT_EQ(seen, test::LocalCups::A4Queue());
        EXPECT_EQ(window.State().session.PrinterDeviceName, test::LocalCups::A4Queue());
        if (readBeside) {
            EXPECT_FALSE(window.State().printers.TakeReadAhead().has_value());
        }
    }
    SetMessageHandler(previous);
}

INSTANTIATE_TEST_SUITE_P(When, PrinterAtStartUpTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadBesideTheWindow" : "AtTheFirstScreen"; });

}  // namespace
}  // namespace divez
