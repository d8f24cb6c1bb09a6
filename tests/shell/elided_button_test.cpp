// A button of the main window's shift row never holds the window at its
// caption's width: it asks for the caption without its blanks, needs only a
// few characters, and shows a caption it cuts whole in its tooltip.
#include "shell/elided_button.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct RoomCase {
    const char* label;
    const char* caption;
    int extra;       // room beyond (+) or short of (-) the caption without its blanks
    bool cut;        // drawn with an ellipsis, whole in the tooltip
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.label; }

const RoomCase kRooms[] = {
    {"WholeRoom", "シフト表　（ 従業員別 ）", 60, false},
    {"BlanksLeftOut", "シフト表　（ 従業員別 ）", 0, false},
    {"ShortOfTheCharacters", "シフト表　（ 従業員別 ）", -20, true},
    {"MnemonicNotCounted", "データベースの修復(&R)", 0, false},
    {"MnemonicCaptionCut", "データベースの修復(&R)", -15, true},
};

class ElidedButtonRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(ElidedButtonRoom, CutsOnlyWhatDoesNotFitAndTellsItWhole)
{
    const RoomCase& c = GetParam();
    QWidget holder;
    auto* row = new QHBoxLayout(&holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new ElidedButton(QString::fromUtf8(c.caption), &holder);
    row->addWidget(button);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

    QString squeezed = button->Caption();
    squeezed.remove(QChar(0x3000));
    squeezed.remove(QLatin1Char(' '));
    const QFontMetrics metrics = button->fontMetrics();
    // The least size is a few characters, never the caption.
    EXPECT_LT(button->minimumSizeHint().width(), metrics.horizontalAdvance(squeezed));
    const int around = button->sizeHint().width() - metrics.horizontalAdvance(squeezed);
    holder.resize(qMax(button->minimumSizeHint().width(),
                       metrics.horizontalAdvance(squeezed) + around + c.extra),
                  holder.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(button->IsCut(), c.cut) << button->width() << " px";

    QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
    QApplication::sendEvent(button, &help);
    if (c.cut) {
        EXPECT_EQ(QToolTip::text(), button->Caption());
    }
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Rooms, ElidedButtonRoom, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
