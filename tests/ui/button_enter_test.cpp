// A focused command button runs on Enter as on Space, whether the screen
// made it with Enter switched off or not, once and only when focused.
#include "ui/button_enter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

// One key press on a small window, and the number of clicks the button must report for it.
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

// GoogleTest finds this by the type's namespace and prints the name of a failing case instead of
// its raw bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class ButtonEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(ButtonEnterTest, AFocusedButtonRunsOnEnter)
{
    const EnterCase& c = GetParam();
    // Set on the application, which outlives the single test, so every case calls it again.
    // Repeated calls must not add up: a second click would fail the cases that expect 1.
    PressFocusedButtonsOnEnter(qApp);
    PressFocusedButtonsOnEnter(qApp);  // twice is once
    // The window owns the layout and both boxes, and takes them along when the test ends.
    std::unique_ptr<QWidget> window(c.dialog ? new QDialog : new QWidget);
    auto* layout = new QVBoxLayout(window.get());
    auto* line = new QLineEdit(window.get());
    auto* button = new QPushButton(QStringLiteral("シフトの追加(&E)"), window.get());
    // Set explicitly, because a button inside a QDialog is otherwise autoDefault by itself, and
    // the dialog would then press it on Enter.
    button->setAutoDefault(c.autoDefault);
    button->setEnabled(c.enabled);
    layout->addWidget(line);
    layout->addWidget(button);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Without an active window hasFocus stays false, and the checks below would fail for the wrong
    // reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy clicked(button, &QPushButton::clicked);
    // A disabled button cannot take the focus, so in that case the key goes to the line edit even
    // though focused is true.
    QWidget* target = c.focused && c.enabled ? static_cast<QWidget*>(button) : line;
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(target->hasFocus());
    QTest::keyClick(target, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), c.clicks);
}

// A plain window has no default button handling, so there the click can come only from the code
// under test. Where the dialog presses its own default, the count must still be 1. The keypad's
// Enter carries KeypadModifier, which must not block the click the way Control does.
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

namespace divez {
namespace {

// Enter in a box of a dialog whose default button is 印刷: an editable box
// passes it on to the default (Qt's own rule), a read-only one keeps it.
struct ReadOnlyEnterCase {
    const char* name;
    bool spinBox;   // a number box, else a line edit
    bool readOnly;
    // Two keys are pressed, Return and the keypad's Enter, so a box that passes both on gives 2.
    int prints;
};

void PrintTo(const ReadOnlyEnterCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyBoxEnterTest : public ::testing::TestWithParam<ReadOnlyEnterCase> {};

TEST_P(ReadOnlyBoxEnterTest, OnlyAnEditableBoxPassesEnterToTheDefaultButton)
{
    const ReadOnlyEnterCase& c = GetParam();
    PressFocusedButtonsOnEnter(qApp);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QWidget* box = nullptr;
    if (c.spinBox) {
        auto* spin = new QSpinBox(&dialog);
        spin->setReadOnly(c.readOnly);
        box = spin;
    } else {
        auto* line = new QLineEdit(QStringLiteral("2000"), &dialog);
        line->setReadOnly(c.readOnly);
        box = line;
    }
    auto* print = new QPushButton(QStringLiteral("印刷(&P)"), &dialog);
    // The button that the dialog presses when a box lets Enter through.
    print->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(print);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy clicked(print, &QPushButton::clicked);
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    // Sent to whichever widget has the focus, so the same lines serve the line edit and the number
    // box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked.count(), c.prints);
    // The focus has not moved, so the second key reached the same box as the first.
    EXPECT_TRUE(box->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Table, ReadOnlyBoxEnterTest,
                         ::testing::Values(ReadOnlyEnterCase{"EditableLine", false, false, 2},
                                           ReadOnlyEnterCase{"ReadOnlyLine", false, true, 0},
                                           ReadOnlyEnterCase{"EditableNumber", true, false, 2},
                                           ReadOnlyEnterCase{"ReadOnlyNumber", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A screen that moves on by Enter from a read-only box still does: the box
// gets the key first.
TEST(ReadOnlyBoxEnter, AScreensOwnEnterOnTheBoxStillRuns)
{
    PressFocusedButtonsOnEnter(qApp);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* shown = new QLineEdit(QStringLiteral("2000"), &dialog);
    // Read-only, so Enter here would be kept from the default button even without the filter
    // below.
    shown->setReadOnly(true);
    auto* next = new QLineEdit(&dialog);
    auto* print = new QPushButton(QStringLiteral("印刷(&P)"), &dialog);
    print->setDefault(true);
    layout->addWidget(shown);
    layout->addWidget(next);
    layout->addWidget(print);
    // Plays the part of a screen with its own rule for Return: it moves the focus to the next box
    // and swallows the key. Other events return false and go on as usual.
    struct MovesOnByEnter final : QObject {
        QWidget* to = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return)
                return false;
            to->setFocus(Qt::TabFocusReason);
            return true;
        }
    } movesOn;
    movesOn.to = next;
    // Qt runs filters on the application before those on the receiving widget. If Return were
    // swallowed at the application, this filter would never see it and the focus would stay put.
    shown->installEventFilter(&movesOn);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy clicked(print, &QPushButton::clicked);
    shown->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(shown, Qt::Key_Return);
    // Both must hold: the screen's own step has run, and 印刷 was not pressed along with it.
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(clicked.count(), 0);
}

}  // namespace
}  // namespace divez
