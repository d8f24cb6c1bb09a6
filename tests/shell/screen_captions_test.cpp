// Every built screen shows its captions whole: no label, check box, option
// button or grid header whose text is wider than its box.
#include "shell/main_window.h"
#include "support/command_forms.h"
#include "support/cut_off.h"
#include "support/modal_closer.h"
#include "support/fixture.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Opens `form` modally through the window, measures every window that
// shows meanwhile (questions are answered No) and closes it.
QStringList CutOffsOf(MainWindow& window, const QString& form)
{
    QStringList found;
    QSet<QWidget*> measured;
    test::CloseModalsWhile([&] { window.Open(form, {}, &window); }, {}, [&](QWidget* modal) {
        if (measured.contains(modal))
            return;
        measured.insert(modal);
        for (const QString& cut : test::CutOffTexts(modal))
            found << modal->objectName() + QStringLiteral(": ") + cut;
    });
    return found;
}

TEST(ScreenCaptionsTest, EveryBuiltScreenShowsItsCaptionsWhole)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez"))
        .clear();
    test::TempWorkplace w(true);
    // The questions and notes the screens show go to real boxes, which the
    // inspector answers.
    const MessageHandler previous = SetMessageHandler({});
    MainWindow window({w.path()});
    window.show();
    QStringList found;
    for (const QString& cut : test::CutOffTexts(&window))
        found << QStringLiteral("frmAMain: ") + cut;
    QStringList forms = window.Screens().Forms();
    forms.sort();
    for (const QString& form : forms) {
        if (!test::IsCommandForm(form))
            found << CutOffsOf(window, form);
    }
    SetMessageHandler(previous);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    window.WaitForBackup();
}

}  // namespace
}  // namespace divez
