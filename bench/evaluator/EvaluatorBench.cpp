// Evaluations per second of one 20-term formula: compiled once and run many times (the way
// report and pay-sheet columns run), looked up by its text, and compiled afresh every time. The
// three ways must give the same result. Usage: bench_evaluator [--quick] [benchmark flags]
// (--quick: 1,000 evaluations each).
#include "bench/BenchTiming.h"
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

// The formula's result by text, compiled, and compiled afresh: false when it fails or they differ.
bool Check(const QString &formula) {
    CCaculate ev;
    QString byText, compiled, afresh;
    int type = 0;
    if (!ev.Evaluate(byText, &type, formula)) {
        bench::Fail("formula fails with %d", ev.m_nError);
        return false;
    }
    const CFormula once = ev.Compile(formula);
    ev.Evaluate(compiled, &type, once);
    ev.Evaluate(afresh, &type, ev.Compile(formula));
    if (compiled != byText || afresh != byText) {
        bench::Fail("results differ: %s by text, %s compiled, %s compiled afresh", qPrintable(byText),
                    qPrintable(compiled), qPrintable(afresh));
        return false;
    }
    return true;
}

void Compiled(benchmark::State &state, const QString &formula) {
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

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    if (!Check(kFormula) || !Check(kFunctions))
        return bench::ExitCode();
    const benchmark::IterationCount many = bench::Size(1000000, 1000), fewer = bench::Size(100000, 1000);
    benchmark::RegisterBenchmark("Compiled/arithmetic", Compiled, kFormula)
        ->Iterations(many)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Compiled/functions", Compiled, kFunctions)
        ->Iterations(many)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ByText/arithmetic", ByText, kFormula)
        ->Iterations(many)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CompiledEveryTime/arithmetic", CompiledEveryTime, kFormula)
        ->Iterations(fewer)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::ExitCode();
}
