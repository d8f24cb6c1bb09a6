// Every form of the main window's screen table opens and closes in the fully
// linked program on the sample workplace: no crash, and no message it shows
// on opening is in English.
#include "app/app_driver.h"
#include "support/command_forms.h"
#include "support/modal_closer.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

// The window a form shows: its own name but for the few forms whose window
// has the name of the form it stands in for.
QString WindowOf(const QString& form)
{
    static const QHash<QString, QString> others{
        {QStringLiteral("ConnectionTips"), QStringLiteral("frmTipA")},
        {QStringLiteral("TaxTableUpdate"), QStringLiteral("DialogUpdate")},
        {QStringLiteral("frmPassword"), QStringLiteral("frmLogin")},
    };
    return others.value(form, form);
}

struct Opened {
    QStringList windows;   // object names of the modal windows seen
    QStringList english;   // English texts seen in message boxes
};

// Opens `form` through the window's opener and closes every modal window
// that shows meanwhile (a window opened from the screen's start-up too).
Opened OpenAndClose(test::AppDriver& app, const QString& form)
{
    Opened opened;
    test::CloseModalsWhile(
        [&] { app.window().Open(form, {}, &app.window()); },
        [&](QMessageBox* box) {
            if (test::LooksEnglish(box->text()))
                opened.english << box->text();
        },
        [&](QWidget* modal) { opened.windows << modal->objectName(); });
    for (const test::ShownMessage& m : app.Messages()) {
        if (test::LooksEnglish(m.text))
            opened.english << m.text;
    }
    app.ClearMessages();
    return opened;
}

TEST(EveryFormTest, OpensAndClosesEveryFormOfTheScreenTable)
{
    test::AppDriver app;
    // Questions asked on opening are answered No: nothing is changed.
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No
               : r.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                          : QMessageBox::Ok;
    };
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    ASSERT_GT(forms.size(), 80);
    QStringList english;
    int windows = 0;
    for (const QString& form : forms) {
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        const Opened opened = OpenAndClose(app, form);
        windows += opened.windows.size();
        // Every form opens on an empty request with its defaults (no preset
        // is needed), and its own window comes first.
        ASSERT_FALSE(opened.windows.isEmpty()) << form.toStdString() << " showed no window";
        EXPECT_EQ(opened.windows.first(), WindowOf(form));
        for (const QString& text : opened.english)
            english << form + QStringLiteral(": ") + text;
        // The main window is still the one active window afterwards.
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << form.toStdString();
    }
    EXPECT_GE(windows, forms.size() - 7);
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace divez
