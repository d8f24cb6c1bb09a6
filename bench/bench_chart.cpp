// Painting a full chart must stay well inside one frame (16 ms), so that
// scrolling the grid or the axis redraws without a visible lag.
#include "chart/shift_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// Times repeat every 8 bars and kinds every 7, so their pairing repeats only after 56 bars. Bars
// 3, 10, 17 and so on are Unassigned, bar 5 alone is current, and each bar has a row of its own.
QList<BarItem> ManyBars(int count)
{
    static const char* const kTimes[][2] = {{"08:00", "12:00"}, {"09:00", "17:30"}, {"10:00", "15:00"},
                                            {"11:30", "20:00"}, {"13:00", "22:00"}, {"22:00", "06:00"},
                                            {"e01:00", "05:00"}, {"17:00", "23:30"}};
    QList<BarItem> bars;
    for (int i = 0; i < count; ++i) {
        BarItem b;
        b.start = QString::fromLatin1(kTimes[i % 8][0]);
        b.end = QString::fromLatin1(kTimes[i % 8][1]);
        b.label = QStringLiteral("従業員%1").arg(i + 1);
        b.kind = i % 7 == 3 ? BarKind::Unassigned : BarKind::Named;
        b.current = i == 5;
        b.slot = i;
        b.row = i;
        bars.append(b);
    }
    return bars;
}

void PaintChart(benchmark::State& state, const char* form)
{
    const int count = int(state.range(0));
    // This is a local copy, so stretching it below leaves the looked-up profile as it was.
    LayoutProfile profile = *ProfileFor(QString::fromLatin1(form));
    profile.rows.slotCount = count;  // one tall chart holding every bar
    profile.chartRect.setHeight(profile.rows.barTop + profile.rows.pitch * count);
    ShiftChartRenderer r(profile);
    r.setBaseHour(8);
    const QList<BarItem> bars = ManyBars(count);
    // One pixel per chart unit. The image is allocated once, outside the loop, so the rounds time
    // the painting alone; premultiplied ARGB is a format QPainter draws to quickly.
    QImage img(r.sizeInUnits().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        r.Paint(p, QRectF(QPointF(0, 0), r.sizeInUnits()), bars, count);
        // The painter must be finished before the pixels are read. constBits() then hands them out
        // without the deep copy that bits() can cause.
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    // Lets the report show bars per second: 10 rounds of 200 bars count as 2000 items.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PaintWideBaseHour(benchmark::State& s) { PaintChart(s, "frmShiftB3x"); }
void BM_PaintWideDayAxis(benchmark::State& s) { PaintChart(s, "frmShiftB3z"); }
void BM_PaintDayView(benchmark::State& s) { PaintChart(s, "frmCalenSplashX"); }

// The two sizes show how the cost grows with the number of bars.
BENCHMARK(BM_PaintWideBaseHour)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWideDayAxis)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDayView)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept, so the same program can also paint on
    // a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // fonts need a GUI application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
