// Evaluations per second of one 20-term formula: compiled once and run many times (the way
// report and pay-sheet columns run), looked up by its text, and compiled afresh every time.
#include "ui/Caculate.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// 20 numeric terms with every arithmetic operator, brackets and a comparison.
const QString kFormula = QStringLiteral("1.5+2.25*3-4/8+(5.5*6-7)+8.125/2+9*10-11+12.5*2-13+14/7+"
                                        "15-16*0.5+17+18.75-19*2+(20>3)");
// The same length with built-in functions among the terms.
const QString kFunctions = QStringLiteral("round(1.5+2.25*3,2)-4/8+abs(5.5*6-7)+8.125/2+iif(9>1,10,0)-11+"
                                          "12.5*2-13+14/7+15-16*0.5+17+18.75-19*2+20");

void Check(const QString &formula) {
    CCaculate ev;
    QString result;
    int type = 0;
    if (!ev.Evaluate(result, &type, formula)) {
        std::fprintf(stderr, "formula fails with %d\n", ev.m_nError);
        std::abort();
    }
}

void Compiled(benchmark::State &state, const QString &formula) {
    Check(formula);
    CCaculate ev;
    const CFormula compiled = ev.Compile(formula);
    QString result;
    int type = 0;
    for (auto _ : state) {
        ev.Evaluate(result, &type, compiled);
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void ByText(benchmark::State &state, const QString &formula) {
    CCaculate ev;
    QString result;
    int type = 0;
    for (auto _ : state) {
        ev.Evaluate(result, &type, formula);
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void CompiledEveryTime(benchmark::State &state, const QString &formula) {
    CCaculate ev;
    QString result;
    int type = 0;
    for (auto _ : state) {
        ev.Evaluate(result, &type, ev.Compile(formula));
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(Compiled, arithmetic, kFormula)->Iterations(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compiled, functions, kFunctions)->Iterations(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ByText, arithmetic, kFormula)->Iterations(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompiledEveryTime, arithmetic, kFormula)->Iterations(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
