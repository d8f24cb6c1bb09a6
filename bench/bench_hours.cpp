// Recomputing the hours of many rows in memory, as a period recalculation or
// an import does: goal under 50 ms for 100,000 varied rows on one core.
#include "data/payroll_rules.h"
#include "core/shifts/shift_hours.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace divez {
namespace {

// Times ComputeShiftHours over prepared rows, with the inputs given as numbers in one benchmark
// and parsed from text in the other. Rules and rows are built before the timed loop, so only the
// computing, plus the parsing in the text case, is measured. Both draw their rows from the same
// seeded generator and add the results into a sum. BENCHMARK_MAIN supplies the entry point that
// runs the registered cases.
PayrollRules BenchRules()
{
    PayrollSettingsRow row;
    row.OvertimeThreshold = QStringLiteral("08:00");
    row.NightStart = QStringLiteral("22:00");
    row.NightEnd = QStringLiteral("05:00");
    row.EarlyStart = QStringLiteral("05:00");
    row.EarlyEnd = QStringLiteral("08:00");
    row.SpecialStart = QStringLiteral("12:00");
    row.SpecialEnd = QStringLiteral("13:00");
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    return rules;
}

// The fixed seed gives calls with the same n the same rows, so the unit and grace cases are timed
// on identical input.
std::vector<ShiftHoursInput> VariedRows(int n)
{
    std::mt19937 gen(20240410);
    std::uniform_int_distribution<int> hour(0, 23), minute(0, 59), length(1, 20), brk(0, 120);
    std::vector<ShiftHoursInput> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        ShiftHoursInput in;
        in.startHour = hour(gen);
        in.startMinute = minute(gen);
        // Modulo 25, not 24, keeps 24 as a possible end hour: 4 + 20 stays 24, while 23 + 2
        // becomes 0 and 22 + 5 becomes 2, ends that lie before their start.
        in.endHour = (in.startHour + length(gen)) % 25;
        in.endMinute = minute(gen);
        in.breakMinutes = brk(gen);
        rows.push_back(in);
    }
    return rows;
}

void BM_RecomputeRows(benchmark::State& state, bool grace, int unit)
{
    const PayrollRules rules = BenchRules();
    HourOptions options;
    options.unitMinutes = unit;
    options.graceRounding = grace;
    const std::vector<ShiftHoursInput> rows = VariedRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const ShiftHoursInput& in : rows) {
            const ShiftHoursResult r = ComputeShiftHours(in, options, rules);
            sum += r.columns.worked + r.columns.lateNight;
        }
        // If nothing used the sum, the compiler could drop the loop's work as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecomputeFromText(benchmark::State& state)
{
    const PayrollRules rules = BenchRules();
    const HourOptions options;
    std::vector<std::pair<QString, QString>> texts;
    for (const ShiftHoursInput& in : VariedRows(static_cast<int>(state.range(0)))) {
        // Padded to two digits, so hour 9 and minute 5 give 09:05; built here to keep the
        // formatting out of the timed loop.
        const QString start = QStringLiteral("%1:%2").arg(in.startHour, 2, 10, QLatin1Char('0'))
                                  .arg(in.startMinute, 2, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("%1:%2").arg(in.endHour, 2, 10, QLatin1Char('0'))
                                .arg(in.endMinute, 2, 10, QLatin1Char('0'));
        texts.emplace_back(start, end);
    }
    const QVariant breakMinutes(60);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [start, end] : texts) {
            const ShiftHoursResult r =
                ComputeShiftHours(ShiftHoursInputFromText(start, end, breakMinutes), options, rules);
            sum += r.columns.worked;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_RecomputeRows, Unit15, false, 15)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecomputeRows, Unit30, false, 30)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecomputeRows, Grace, true, 15)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeFromText)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace divez

BENCHMARK_MAIN();
