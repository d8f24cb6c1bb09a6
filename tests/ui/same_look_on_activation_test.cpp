#include "ui/same_look_on_activation.h"

#include "support/paint_count.h"

#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::PaintCount;

struct ActivationCase {
    const char* name;
    bool inactiveColoursDiffer;
    const char* sheet;  // given to the grid; empty for none
    int calls;          // how often the screen's grids are handed over
    bool repainted;
};

class GridActivation : public ::testing::TestWithParam<ActivationCase> {};

// A screen of one grid, painted, sent to the back and activated again: the
// grid is painted again only where it would look different.
TEST_P(GridActivation, RepaintsOnlyWhenItWouldLookDifferent)
{
    const ActivationCase& c = GetParam();
    QDialog screen;
    auto* layout = new QVBoxLayout(&screen);
    // The focus stays in a box beside the grid, as on a screen whose date
    // box has it: a grid that has the focus repaints as it loses it.
    auto* box = new QLineEdit(&screen);
    layout->addWidget(box);
    auto* grid = new QTableWidget(4, 3, &screen);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
            grid->setItem(r, col, new QTableWidgetItem(u"山田 %1-%2"_s.arg(r).arg(col)));
    grid->setCurrentCell(1, 1);
    layout->addWidget(grid);
    // The same colours active and inactive, as the program's own style
    // gives them; the test's application may have others.
    QPalette palette = grid->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        palette.setBrush(QPalette::Inactive, r, palette.brush(QPalette::Active, r));
    }
    if (c.inactiveColoursDiffer)
        palette.setColor(QPalette::Inactive, QPalette::Base, QColor(200, 255, 200));
    grid->setPalette(palette);
    if (*c.sheet)
        grid->setStyleSheet(QString::fromUtf8(c.sheet));
    for (int i = 0; i < c.calls; ++i)
        KeepGridsOnActivation(&screen);
    screen.resize(320, 200);
    screen.show();
    box->setFocus();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    QTest::qWait(20);
    const QImage active = grid->grab().toImage();

    const auto other = test::AnotherActiveWindow();
    ASSERT_TRUE(other);
    QTest::qWait(20);
    PaintCount viewport(grid->viewport());
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    QTest::qWait(20);
    EXPECT_EQ(viewport.paints > 0, c.repainted);
    if (!c.repainted) {
        // What it would have been painted with, inactive, is what it shows.
        other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
        EXPECT_EQ(grid->grab().toImage(), active);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, GridActivation,
    ::testing::Values(ActivationCase{"NotWatched", false, "", 0, true},
                      ActivationCase{"SameColours", false, "", 1, false},
                      ActivationCase{"SameColoursHandedTwice", false, "", 2, false},
                      ActivationCase{"InactiveColoursDiffer", true, "", 1, true},
                      ActivationCase{"SheetOfItsOwn", false, "QTableView { color: navy; }", 1, false},
                      ActivationCase{"SheetWithAnActiveLook", false,
                                     "QTableView:!active { background: rgb(240, 240, 240); }", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridActivationWatch, OneWatcherWhateverTheCalls)
{
    QDialog screen;
    new QTableWidget(2, 2, &screen);
    const auto others = [&screen] {
        int count = 0;
        for (const QObject* child : screen.children())
            count += !child->isWidgetType();
        return count;
    };
    const int before = others();
    KeepGridsOnActivation(&screen);
    KeepGridsOnActivation(&screen);
    EXPECT_EQ(others(), before + 1);
    // A screen without grids gets nothing.
    QDialog empty;
    const int none = int(empty.children().size());
    KeepGridsOnActivation(&empty);
    EXPECT_EQ(int(empty.children().size()), none);
    KeepGridsOnActivation(nullptr);
}

}  // namespace
}  // namespace divez
