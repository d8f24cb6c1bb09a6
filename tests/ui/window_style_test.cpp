#include "ui/window_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Where a group box's frame lies: its outer lines' rows and columns, found
// as the first and last pixels that differ from the window's colour along
// the box's middle column and middle row.
struct FramePlace {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

FramePlace FrameOf(QGroupBox& box)
{
    const QImage image = box.grab().toImage();
    const QRgb window = box.palette().window().color().rgb();
    FramePlace place;
    const int x = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != window) {
            if (place.top < 0)
                place.top = y;
            place.bottom = y;
        }
    }
    const int y = image.height() / 2;
    for (int column = 0; column < image.width(); ++column) {
        if (image.pixel(column, y) != window) {
            if (place.left < 0)
                place.left = column;
            place.right = column;
        }
    }
    return place;
}

struct FrameCase {
    const char* name;
    QString title;
    bool checkable;
};

TEST(WindowStyle, GroupBoxFramesKeepThePlatformPlace)
{
    const FrameCase cases[] = {
        {"titled", u"勤務担当(&T)"_s, false},
        {"untitled", QString(), false},
        {"checkable", u"期間"_s, true},
        {"checkable untitled", QString(), true},
    };
    std::unique_ptr<QStyle> platform(QStyleFactory::create(u"Fusion"_s));
    std::unique_ptr<QStyle> ours(MakeWindowStyle());
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        FramePlace places[2];
        QStyle* styles[2] = {platform.get(), ours.get()};
        for (int i = 0; i < 2; ++i) {
            QGroupBox box(c.title);
            box.setStyle(styles[i]);
            box.setCheckable(c.checkable);
            // The title stays left of the middle column the frame is read on.
            auto* layout = new QVBoxLayout(&box);
            layout->addWidget(new QLabel(u"本文"_s));
            box.resize(320, 140);
            places[i] = FrameOf(box);
        }
        EXPECT_GE(places[1].top, 0);
        EXPECT_EQ(places[1].top, places[0].top);
        EXPECT_EQ(places[1].bottom, places[0].bottom);
        EXPECT_EQ(places[1].left, places[0].left);
        EXPECT_EQ(places[1].right, places[0].right);
    }
}

// Over a style other than Fusion, the frames are that style's own.
TEST(WindowStyle, OtherStylesKeepTheirOwnFrames)
{
    std::unique_ptr<QStyle> other(QStyleFactory::create(u"Windows"_s));
    ASSERT_NE(other, nullptr);
    std::unique_ptr<QStyle> ours(MakeWindowStyle(QStyleFactory::create(u"Windows"_s)));
    QImage frames[2];
    QStyle* styles[2] = {other.get(), ours.get()};
    for (int i = 0; i < 2; ++i) {
        QGroupBox box(u"勤務担当(&T)"_s);
        box.setStyle(styles[i]);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(new QLabel(u"本文"_s));
        box.resize(320, 140);
        frames[i] = box.grab().toImage();
    }
    EXPECT_EQ(frames[1], frames[0]);
}

// A tall vertical scroll bar looks as the platform draws it, pixel for
// pixel, though it is drawn a band of rows at a time.
TEST(WindowStyle, ScrollBarsLookAsThePlatformDrawsThem)
{
    std::unique_ptr<QStyle> platform(QStyleFactory::create(u"Fusion"_s));
    std::unique_ptr<QStyle> ours(MakeWindowStyle());
    for (const int value : {0, 5, 10}) {
        SCOPED_TRACE(value);
        QImage bars[2];
        QStyle* styles[2] = {platform.get(), ours.get()};
        for (int i = 0; i < 2; ++i) {
            QScrollBar bar(Qt::Vertical);
            bar.setStyle(styles[i]);
            bar.setRange(0, 10);
            bar.setPageStep(3);
            bar.setValue(value);
            bar.resize(bar.sizeHint().width(), 240);
            bars[i] = bar.grab().toImage();
        }
        EXPECT_EQ(bars[1], bars[0]);
    }
}

// Context switches of every thread but this one: a paint that hands work to
// Qt's paint threads wakes at least one of them, or starts a new one.
QMap<QString, qint64> OtherThreadsActivity()
{
    QMap<QString, qint64> switches;
    const QString self = QString::number(::getpid());
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self)
            continue;
        QFile status(tasks.filePath(tid + u"/status"_s));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        switches.insert(tid, count);
    }
    return switches;
}

bool UsedOtherThreads(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after)
{
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) < it.value())
            return true;
    }
    return false;
}

// A main window as the programs build theirs: a tool bar and tall frames.
// Painted with `style`, it says whether the paint used other threads.
bool PaintUsesOtherThreads(QStyle* style)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar(u"Toolbar1"_s);
    bar->setStyle(style);
    bar->addAction(u"予定表"_s);
    auto* body = new QWidget(&window);
    auto* layout = new QHBoxLayout(body);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QGroupBox(i % 2 ? u"給料計算"_s : QString(), body);
        box->setStyle(style);
        box->setMinimumHeight(400);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(new QLabel(u"出勤簿"_s, box));
        layout->addWidget(box);
    }
    // A tall scroll bar, as beside the main window's chart.
    auto* scroll = new QScrollBar(Qt::Vertical, body);
    scroll->setStyle(style);
    scroll->setRange(0, 10);
    scroll->setPageStep(8);
    layout->addWidget(scroll);
    window.setCentralWidget(body);
    window.resize(1000, 560);
    const auto before = OtherThreadsActivity();
    window.grab();
    return UsedOtherThreads(before, OtherThreadsActivity());
}

// A style that hands its paints to threads does so at every paint; a thread
// of the process that merely woke during one paint (a busy machine) does not
// do it three times running.
bool EveryPaintUsesOtherThreads(QStyle* style)
{
    for (int paint = 0; paint < 3; ++paint) {
        if (!PaintUsesOtherThreads(style))
            return false;
    }
    return true;
}

TEST(WindowStyle, FramesAndToolBarPaintWithoutPaintThreads)
{
    std::unique_ptr<QStyle> ours(MakeWindowStyle());
    EXPECT_FALSE(EveryPaintUsesOtherThreads(ours.get()));
    // The probe itself: the platform's own frames do hand work to threads
    // (on a machine of one core Qt keeps all paints on this thread).
    std::unique_ptr<QStyle> platform(QStyleFactory::create(u"Fusion"_s));
    if (QThread::idealThreadCount() > 1) {
        EXPECT_TRUE(PaintUsesOtherThreads(platform.get()));
    }
}

// The overflow button of a crowded tool bar shows the platform's arrow,
// though our style reads it only when the button is first drawn. The button
// takes the program's style, so the case sets it for the whole program and
// puts the platform's back at the end.
TEST(WindowStyle, OverflowButtonShowsThePlatformArrow)
{
    QImage arrows[2];
    for (int i = 0; i < 2; ++i) {
        QApplication::setStyle(i == 0 ? QStyleFactory::create(u"Fusion"_s) : MakeWindowStyle());
        QMainWindow window;
        QToolBar* bar = window.addToolBar(u"Toolbar1"_s);
        for (int n = 0; n < 12; ++n)
            bar->addAction(u"シフト表印刷"_s);
        window.setCentralWidget(new QWidget(&window));
        window.resize(300, 200);
        window.show();
        QCoreApplication::processEvents();
        auto* overflow = bar->findChild<QWidget*>(u"qt_toolbar_ext_button"_s);
        ASSERT_NE(overflow, nullptr);
        ASSERT_TRUE(overflow->isVisible());
        arrows[i] = overflow->grab().toImage();
    }
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    ASSERT_FALSE(arrows[1].isNull());
    // Something is drawn on the button, and it is the platform's picture.
    const QRgb corner = arrows[1].pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < arrows[1].height() && !drawn; ++y)
        for (int x = 0; x < arrows[1].width() && !drawn; ++x)
            drawn = arrows[1].pixel(x, y) != corner;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(arrows[1], arrows[0]);
}

}  // namespace
}  // namespace divez
