// Every window of the linked program fits a 1366 × 768 laptop screen (less
// its 28-px panel), whatever the file's name, the employees' names or the
// login state: the main window on a workplace file with a long name in a
// locked start, and every form of its screen table opened from it. Each
// window and its minimum size fit 1366 × 740, and no caption is cut: a
// label, check box or button shows its whole text, or (a name that may be
// long) cuts it with an ellipsis and gives the whole text in its tooltip.
#include "app/app_driver.h"
#include "support/command_forms.h"
#include "support/modal_closer.h"

#include "shell/admin_login.h"
#include "ui/elided_text.h"
#include "workplace/password.h"
#include "workplace/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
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

// The text a caption widget shows, or nothing for other widgets.
QString CaptionOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || label->textFormat() == Qt::RichText ? QString() : label->text();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
        qobject_cast<const QPushButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text();
    return {};
}

// What does not fit in `window`: its size, its minimum size, and every shown
// caption narrower than its text or running past the window's right edge.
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
        const QString caption = CaptionOf(w);
        if (caption.trimmed().isEmpty() || !w->isVisibleTo(window) || w->window() != window)
            continue;
        if (const auto* elided = qobject_cast<const ElidedLabel*>(w)) {
            Q_UNUSED(elided);
            continue;  // cut on purpose, whole in its tooltip
        }
        const int needed = w->sizeHint().width();
        const int right = w->mapTo(window, QPoint(0, 0)).x() + qMin(needed, w->width());
        if (w->width() + 1 < needed || right > window->width())
            misfits << name + QStringLiteral(": ") + w->objectName() + QStringLiteral(" 「") + caption +
                           QStringLiteral("」 %1 of %2 px").arg(w->width()).arg(needed);
    }
    return misfits;
}

// A normal-size main window of 800 × 674 px on `path`, as a user who never
// maximised it has.
std::unique_ptr<MainWindow> StartNormalSize(const QString& path)
{
    SettingsStore store;
    store.Write(keys::AmainWindowState, 0);
    store.Write(keys::AmainWindowWidth, 12000);
    store.Write(keys::AmainWindowHeight, 10110);
    auto window = std::make_unique<MainWindow>(QStringList{path});
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    return window;
}

TEST(ScreenFitTest, EveryWindowFitsALaptopScreen)
{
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
    const QString path = app.OutputPath(kLongFile);
    ASSERT_TRUE(QFile::copy(app.workplace().path(), path));

    // A locked start: the administrator's password is set.
    SettingsStore().Write(keys::LoginPass, HashPassword(QStringLiteral("Ab1")));
    SettingsStore().Write(keys::LoginCheck4, 1);
    auto window = StartNormalSize(path);
    ASSERT_TRUE(window->IsDatabaseOpen());
    QStringList misfits = Misfits(window.get());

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

}  // namespace
}  // namespace divez
