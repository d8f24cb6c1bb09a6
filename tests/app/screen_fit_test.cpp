// Every window of the linked program fits a 1366 × 768 laptop screen (less
// its 28-px panel), whatever the file's name, the employees' names or the
// login state: the main window on a workplace file with a long name in a
// locked start (and on the sample's own copy, whose 作業手順 button joins
// the shift row, locked and open), and every form of its screen table opened
// from it. Each
// window and its minimum size fit 1366 × 740, and no caption is cut: a
// label, check box or button shows its whole text, or (a name that may be
// long) cuts it with an ellipsis and gives the whole text in its tooltip. A
// control laid beyond the right edge, less than a character of it in view, is
// out of view rather than cut.
#include "app/app_driver.h"
#include "support/command_forms.h"
#include "support/modal_closer.h"

#include "data/paths.h"
#include "shell/admin_login.h"
#include "shell/elided_button.h"
#include "ui/elided_text.h"
#include "workplace/password.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QTextDocument>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

const QSize kScreen(1366, 740);
const QString kLongFile = QStringLiteral("descriptive_name_of_our_workplace_for_the_december_2026_shift_plans.qrd");
const QString kLongName = QStringLiteral("長谷川　アレクサンドラ明日香ＡＢＣＤ");

QString SizeText(const QSize& s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// The room a caption widget needs for its whole text, or 0 for a widget
// that is no caption (or draws rich text, which it lays out itself).
int NeededWidth(const QWidget* w, QString* caption)
{
    const QFontMetrics metrics = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            return 0;
        *caption = label->text();
        const QMargins m = label->contentsMargins();
        QString shown = label->text();
        if (label->buddy())
            shown.remove(QLatin1Char('&'));
        // Trailing blanks hold no ink: cutting them cuts nothing.
        while (shown.endsWith(QChar(0x3000)) || shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        return metrics.horizontalAdvance(shown) + m.left() + m.right() + 2 * label->margin();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        *caption = static_cast<const QAbstractButton*>(w)->text();
        return w->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        *caption = button->text();
        QString shown = button->text();
        shown.remove(QLatin1Char('&'));
        // The text and the bevel's few pixels each side.
        return metrics.horizontalAdvance(shown) + 6;
    }
    return 0;
}

// What does not fit in `window`: its size, its minimum size, and every shown
// caption narrower than its text or running past the window's right edge. A
// caption that lies wholly beyond the edge is out of view, not cut.
QStringList Misfits(QWidget* window)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    QStringList misfits;
    const QString name = window->objectName();
    if (window->width() > kScreen.width() || window->height() > kScreen.height())
        misfits << name + QStringLiteral(": size ") + SizeText(window->size());
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (minimum.width() > kScreen.width() || minimum.height() > kScreen.height())
        misfits << name + QStringLiteral(": minimum ") + SizeText(minimum);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window || qobject_cast<const ElidedLabel*>(w) ||
            qobject_cast<const ElidedButton*>(w))
            continue;  // an elided caption cuts on purpose and gives the whole text in its tooltip
        QString caption;
        const int needed = NeededWidth(w, &caption);
        if (needed == 0 || caption.trimmed().isEmpty())
            continue;
        // Less than a character in view is a control laid beyond the edge
        // (the ledger's tools lie there at its design width), not a cut caption.
        const int left = w->mapTo(window, QPoint(0, 0)).x();
        if (left + w->fontMetrics().height() > window->width())
            continue;
        const int right = left + qMin(needed, w->width());
        if (w->width() < needed || right > window->width())
            misfits << name + QStringLiteral(": ") + w->objectName() + QStringLiteral(" 「") + caption +
                           QStringLiteral("」 %1 px of %2").arg(qMin(w->width(), window->width() - left)).arg(needed);
    }
    return misfits;
}


// Where the workplace file lies: under a long name, or as the sample's own
// copy in the user's folder (the one a first start opens).
struct FitCase {
    const char* label;
    bool atSampleCopy;
    bool locked;  // the administrator's password set: the logged-out layout
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.label; }

const FitCase kFitCases[] = {
    {"LongFileName", false, true},
    {"SampleCopy", true, true},
    {"SampleCopyOpen", true, false},
};

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, EveryWindowFitsALaptopScreen)
{
    const FitCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No
               : r.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                          : QMessageBox::Ok;
    };
    app.workplace().Run(QStringLiteral("UPDATE 従業員情報 SET 氏名 = '%1' WHERE 氏名ID = "
                                       "(SELECT MAX(氏名ID) FROM 従業員情報 WHERE 退職 <> -1)")
                            .arg(kLongName));
    app.window().WaitForBackup();
    app.window().close();
    QCoreApplication::processEvents();
    const QString path = c.atSampleCopy ? UserFile(kSampleFileName) : app.OutputPath(kLongFile);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(app.workplace().path(), path));

    // A locked start: the administrator's password is set.
    if (c.locked) {
        SettingsStore().Write(keys::LoginPass, HashPassword(QStringLiteral("Ab1")));
        SettingsStore().Write(keys::LoginCheck4, 1);
    }
    // 800 × 674 px, started as the program starts it: the window first,
    // then the file's check and the window's activation.
    auto window = test::StartNormalSize(path, 10110, MainWindow::StartOrder::WindowFirst);
    ASSERT_TRUE(window->IsDatabaseOpen());
    auto* procedure = window->findChild<QPushButton*>(QStringLiteral("Command20"));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->isVisible(), c.atSampleCopy);
    QStringList misfits = Misfits(window.get());
    // The main window itself goes down to its default 800 px, where the
    // screens it opens pick their narrow layouts.
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() > 800)
        misfits << window->objectName() + QStringLiteral(": minimum ") + SizeText(least) +
                       QStringLiteral(" is wider than its default 800 px");

    QStringList forms = window->Screens().Forms();
    forms.sort();
    ASSERT_GT(forms.size(), 80);
    QSet<QWidget*> seen;
    for (const QString& form : forms) {
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        test::CloseModalsWhile([&] { window->Open(form, {}, window.get()); }, {}, [&](QWidget* modal) {
            if (seen.contains(modal))
                return;
            seen.insert(modal);
            for (const QString& m : Misfits(modal))
                misfits << form + QStringLiteral(" → ") + m;
        });
        app.ClearMessages();
        seen.clear();
    }
    misfits << Misfits(window.get());
    misfits.removeDuplicates();
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    window->WaitForBackup();
    window->close();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Files, ScreenFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
