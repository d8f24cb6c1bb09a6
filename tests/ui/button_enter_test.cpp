// A focused command button runs on Enter as on Space, whether the screen
// made it with Enter switched off or not, once and only when focused.
#include "ui/button_enter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

struct EnterCase {
    const char* name;
    bool dialog;        // in a dialog, or a plain window
    bool autoDefault;   // as the screen made it
    bool enabled;
    bool focused;       // the button has the focus (else the line before it)
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class ButtonEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(ButtonEnterTest, AFocusedButtonRunsOnEnter)
{
    const EnterCase& c = GetParam();
    PressFocusedButtonsOnEnter(qApp);
    PressFocusedButtonsOnEnter(qApp);  // twice is once
    std::unique_ptr<QWidget> window(c.dialog ? new QDialog : new QWidget);
    auto* layout = new QVBoxLayout(window.get());
    auto* line = new QLineEdit(window.get());
    auto* button = new QPushButton(QStringLiteral("シフトの追加(&E)"), window.get());
    button->setAutoDefault(c.autoDefault);
    button->setEnabled(c.enabled);
    layout->addWidget(line);
    layout->addWidget(button);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QWidget* target = c.focused && c.enabled ? static_cast<QWidget*>(button) : line;
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(target->hasFocus());
    QTest::keyClick(target, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonEnterTest,
    ::testing::Values(
        EnterCase{"ReturnOnAScreenButton", true, false, true, true, Qt::Key_Return, Qt::NoModifier, 1},
        EnterCase{"KeypadEnterOnAScreenButton", true, false, true, true, Qt::Key_Enter, Qt::KeypadModifier, 1},
        EnterCase{"ReturnInAPlainWindow", false, false, true, true, Qt::Key_Return, Qt::NoModifier, 1},
        EnterCase{"ADialogsOwnDefaultOnce", true, true, true, true, Qt::Key_Return, Qt::NoModifier, 1},
        EnterCase{"NotWhenTheFocusIsElsewhere", true, false, true, false, Qt::Key_Return, Qt::NoModifier, 0},
        EnterCase{"NotWhenDisabled", false, false, false, true, Qt::Key_Return, Qt::NoModifier, 0},
        EnterCase{"NotWithControl", true, false, true, true, Qt::Key_Return, Qt::ControlModifier, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
