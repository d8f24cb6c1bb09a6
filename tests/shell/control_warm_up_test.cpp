// The controls warmed after the start's first paint are built and drawn
// where no one sees them: no piece shows a window, makes a native window,
// moves the focus or leaves a widget behind; a piece that throws costs the
// rest nothing.
#include "shell/control_warm_up.h"
#include "shell/idle_warm_up.h"

#include "support/loop_until.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace divez {
namespace {

using test::TurnLoopUntil;

// Counts every show of a window and every native window made while it lives.
class ShowWatch : public QObject {
public:
    ShowWatch() { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    ShowWatch(const ShowWatch&) = delete;
    ShowWatch& operator=(const ShowWatch&) = delete;
    int shows = 0;
    int created = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++shows;
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::PlatformSurface)
        {
            ++created;
                    }
        return false;
    }
};

class ControlWarmUpTest : public ::testing::TestWithParam<size_t> {};

TEST_P(ControlWarmUpTest, PieceShowsNothingMovesNoFocusAndLeavesNoWidget)
{
    const std::vector<ControlWarmUp> pieces = ControlWarmUps();
    ASSERT_LT(GetParam(), pieces.size());
    const ControlWarmUp& piece = pieces[GetParam()];
    SCOPED_TRACE(piece.name.toStdString());

    // A box of the user's with the focus, in a window that is shown.
    QWidget window;
    auto* box = new QLineEdit(&window);
    window.show();
    box->setFocus();
    ASSERT_TRUE(TurnLoopUntil([&] { return QApplication::focusWidget() == box; }));

    const int widgetsBefore = int(QApplication::allWidgets().size());
    const int windowsBefore = int(QGuiApplication::allWindows().size());
    {
        ShowWatch watch;
        piece.run();
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.shows, 0);
        EXPECT_EQ(watch.created, 0);
    }
    EXPECT_EQ(int(QGuiApplication::allWindows().size()), windowsBefore);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Whatever a control left for later deletion has gone at the next turns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(QApplication::allWidgets().size()), widgetsBefore);
    EXPECT_TRUE(box->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pieces, ControlWarmUpTest, ::testing::Range(size_t(0), ControlWarmUps().size()),
                         [](const auto& info) { return "Piece" + std::to_string(info.param); });

// The timing log names each piece; the name texts come in parts short
// enough for one piece each.
TEST(ControlWarmUp, EveryPieceHasANameForTheTimingLog)
{
    for (const ControlWarmUp& piece : ControlWarmUps()) {
        EXPECT_FALSE(piece.name.isEmpty());
        EXPECT_TRUE(bool(piece.run));
    }
    for (const QString& text : NameTexts())
        EXPECT_LE(text.size(), 64);
}

TEST(IdleWarmUp, APieceThatThrowsIsLoggedAndTheNextStillRuns)
{
    IdleWarmUp warmUp;
    QStringList ran;
    warmUp.Add(QStringLiteral("壊れた準備"), [] { throw std::runtime_error("no such font"); });
    warmUp.Add([] { throw 7; });
    warmUp.Add(QStringLiteral("次の準備"), [&ran] { ran << QStringLiteral("next"); });
    warmUp.Start(0);
    ASSERT_TRUE(TurnLoopUntil([&] { return warmUp.Done(); }));
    EXPECT_EQ(warmUp.PiecesRun(), 3);
    EXPECT_EQ(ran, QStringList{QStringLiteral("next")});
}

}  // namespace
}  // namespace divez
