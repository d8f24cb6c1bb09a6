// Which answer Enter gives a question: Yes, unless the question names No.
#include "ui/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

// The button a shown box holds as its default, read while it is open, and
// the box answered with Enter as a person would.
QMessageBox::StandardButton DefaultOfTheShownBox(const std::function<QMessageBox::StandardButton()>& ask,
                                                 QMessageBox::StandardButton* answered)
{
    // NoButton stays if no message box is the active modal widget or the box has no default, so a
    // look that found nothing can't pass for Yes or No.
    QMessageBox::StandardButton seen = QMessageBox::NoButton;
    // Queued before ask() runs, because ask() holds this function until the box is answered; the
    // timer then fires inside the box's own event loop.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (QPushButton* button = box->defaultButton())
            seen = box->standardButton(button);
        // Clicking the default closes the box with that button's answer. A box without a default
        // is rejected, so the test fails on its expectations and doesn't wait forever.
        box->defaultButton() ? box->defaultButton()->click() : box->reject();
    });
    *answered = ask();
    return seen;
}

struct DefaultCase {
    const char* label;
    QMessageBox::StandardButton named;  // NoButton: the question names none
    QMessageBox::StandardButton expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the struct's bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.label; }
class QuestionDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(QuestionDefaultTest, EnterGivesTheQuestionsDefault)
{
    const DefaultCase& c = GetParam();
    QMessageBox::StandardButton answered = QMessageBox::NoButton;
    const QMessageBox::StandardButton seen = DefaultOfTheShownBox(
        [&] {
            MessageRequest r{QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("よろしいですか？"),
                             QMessageBox::Yes | QMessageBox::No, c.named};
            return ShowMessage(nullptr, r);
        },
        &answered);
    // The two checks differ: seen is what the box held, answered is what ShowMessage returned. For
    // NamesNone the request carries NoButton and both must come out as Yes.
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(answered, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionDefaultTest,
                         ::testing::Values(DefaultCase{"NamesNone", QMessageBox::NoButton, QMessageBox::Yes},
                                           DefaultCase{"NamesNo", QMessageBox::No, QMessageBox::No},
                                           DefaultCase{"NamesYes", QMessageBox::Yes, QMessageBox::Yes}),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.label); });

// AskYesNo returns a bool, so it is turned back into a button to fit the helper.
TEST(QuestionDefault, AskYesNoDefaultsToYes)
{
    QMessageBox::StandardButton answered = QMessageBox::NoButton;
    EXPECT_EQ(DefaultOfTheShownBox(
                  [] { return AskYesNo(nullptr, QStringLiteral("氏名を変更します。よろしいですか？")) ? QMessageBox::Yes
                                                                                                : QMessageBox::No; },
                  &answered),
              QMessageBox::Yes);
    EXPECT_EQ(answered, QMessageBox::Yes);
}

}  // namespace
}  // namespace divez
