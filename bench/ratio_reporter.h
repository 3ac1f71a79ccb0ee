#pragma once
// A console reporter that keeps, for each benchmark, the median real time per iteration over its
// repetitions and the largest value each counter reached in any repetition, so that a program can
// print its ratios and worst cases plainly after the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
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

    // Prints "what: ours against bare: ratio", with "(target …) met" or "MISSED" when there is a
    // target; nothing when either did not run. The ratio, when both ran.
    std::optional<double> printRatio(const char *what, const std::string &ours, const std::string &bare,
                                     std::optional<double> target, const char *unit) const
    {
        const auto a = median(ours);
        const auto b = median(bare);
        if (!a || !b || *b <= 0)
            return std::nullopt;
        const double ratio = *a / *b;
        std::printf("%s: %.1f %s against %.1f %s bare: %.2fx", what, *a, unit, *b, unit, ratio);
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
        std::printf("%s: %.2f %s (target %.2f %s or less) %s\n", what, *a, unit, target, unit,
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

private:
    std::map<std::string, double> median_;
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

