#pragma once
// A console reporter that keeps, for each benchmark, the median real time per iteration over its
// repetitions, their range (fastest and slowest repetition) and the largest value each counter
// reached in any repetition, so that a program can print its ratios and worst cases plainly after the
// table. Every figure is printed as "median (fastest-slowest)".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's arguments with one more: the repetitions of all its benchmarks run interleaved in a
// random order, so that neither side of a ratio always runs first while the machine's load changes.
// Pass argc() and argv() to benchmark::Initialize.
class Intercaladas
{
public:
    Intercaladas(int argc, char **argv) : args_(argv, argv + argc)
    {
        args_.push_back(flag_.data());
        argc_ = int(args_.size());
        args_.push_back(nullptr);
    }
    int *argc() { return &argc_; }
    char **argv() { return args_.data(); }

private:
    std::string flag_ = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args_;
    int argc_ = 0;
};

// Each repetition of every benchmark of the program is reported (not only the aggregates), so that
// the reporter sees the fastest and the slowest: a program's benchmarks must not ask for
// ReportAggregatesOnly. Give each benchmark repetitions (5 or more): a figure of one run has no range.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // "BM_Name", or "BM_Name/arg:1/other:2" for a benchmark with arguments.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    median_[name] = run.GetAdjustedRealTime();
                continue;
            }
            // A benchmark run without repetitions has no median: its one run stands for it.
            if (run.repetitions <= 1)
                median_[name] = run.GetAdjustedRealTime();
            const double t = run.GetAdjustedRealTime();
            auto [r, nuevo] = range_.try_emplace(name, t, t);
            if (!nuevo)
                r->second = {std::min(r->second.first, t), std::max(r->second.second, t)};
            ++runs_[name];
            for (const auto &[counter, value] : run.counters) {
                auto [it, fresh] = largest_[name].try_emplace(counter, value.value);
                if (!fresh)
                    it->second = std::max(it->second, value.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> median(const std::string &name) const
    {
        const auto it = median_.find(name);
        return it == median_.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // The fastest and the slowest repetition of `name`.
    std::optional<std::pair<double, double>> range(const std::string &name) const
    {
        const auto it = range_.find(name);
        return it == range_.end() ? std::nullopt : std::optional<std::pair<double, double>>(it->second);
    }

    // "12.3 ms (11.8-14.0, 5 runs)": the median of `name` and its range.
    std::string describe(const std::string &name, const char *unit) const
    {
        char text[160];
        const auto m = median(name);
        const auto r = range(name);
        if (!m)
            return "(not run)";
        if (r && runs(name) > 1)
            std::snprintf(text, sizeof text, "%.*f %s (%.*f-%.*f, %d runs)", decimals(*m), *m, unit,
                          decimals(r->first), r->first, decimals(r->second), r->second, runs(name));
        else
            std::snprintf(text, sizeof text, "%.*f %s (one run)", decimals(*m), *m, unit);
        return text;
    }

    // Prints "what: ours against bare: ratio", each side as its median and range, with "(target …)
    // met" or "MISSED" when there is a target; nothing when either did not run. The ratio of the
    // medians, when both ran.
    std::optional<double> printRatio(const char *what, const std::string &ours, const std::string &bare,
                                     std::optional<double> target, const char *unit) const
    {
        const auto a = median(ours);
        const auto b = median(bare);
        if (!a || !b || *b <= 0)
            return std::nullopt;
        const double ratio = *a / *b;
        std::printf("%s: %s against %s bare: %.2fx", what, describe(ours, unit).c_str(),
                    describe(bare, unit).c_str(), ratio);
        if (target)
            std::printf(" (target %.2fx or less) %s", *target, ratio <= *target ? "met" : "MISSED");
        std::printf("\n");
        return ratio;
    }

    // Prints "what: ours (target …) met" or "MISSED" for a figure with a target of its own (a time, a
    // count); nothing when it did not run. The median, when it ran.
    std::optional<double> printFigure(const char *what, const std::string &ours, double target, const char *unit) const
    {
        const auto a = median(ours);
        if (!a)
            return std::nullopt;
        std::printf("%s: %s (target %.2f %s or less) %s\n", what, describe(ours, unit).c_str(), target, unit,
                    *a <= target ? "met" : "MISSED");
        return a;
    }

    // The largest value of `counter` over every repetition of `name`.
    std::optional<double> largest(const std::string &name, const std::string &counter) const
    {
        const auto it = largest_.find(name);
        if (it == largest_.end())
            return std::nullopt;
        const auto c = it->second.find(counter);
        return c == it->second.end() ? std::nullopt : std::optional<double>(c->second);
    }

    // How many repetitions of `name` were reported.
    int runs(const std::string &name) const
    {
        const auto it = runs_.find(name);
        return it == runs_.end() ? 0 : it->second;
    }

private:
    static int decimals(double v) { return v < 10 ? 2 : 1; }

    std::map<std::string, double> median_;
    std::map<std::string, std::pair<double, double>> range_;
    std::map<std::string, int> runs_;
    std::map<std::string, std::map<std::string, double>> largest_;
};

// Runs the program's benchmarks, their repetitions interleaved (Intercaladas), reporting to
// `informe`; false when an argument was not understood.
inline bool correrIntercaladas(int argc, char **argv, RatioReporter &informe)
{
    Intercaladas intercaladas(argc, argv);
    benchmark::Initialize(intercaladas.argc(), intercaladas.argv());
    if (benchmark::ReportUnrecognizedArguments(*intercaladas.argc(), intercaladas.argv()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&informe);
    return true;
}

