// Decoding a reply object of 100,000 keys beside an array of 100,000 elements of the same size in
// bytes, in the same run. Key look-ups in the decoded object must not grow with it, so the object
// should cost a small multiple of the array; the program prints the ratio and fails above 20.

#include "core/json/json_reader.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kElements = 100000;

// {"k0":0,"k1":1,...} and ["k0",0,"k1",1,...] differ only in their brackets and separators.
QByteArray elements(char open, char separator, char close)
{
    QByteArray t(1, open);
    for (int i = 0; i < kElements; ++i)
        t += (i ? ",\"k" : "\"k") + QByteArray::number(i) + '"' + separator + QByteArray::number(i);
    return t + close;
}

const QByteArray &objectText()
{
    static const QByteArray text = elements('{', ':', '}');
    return text;
}

const QByteArray &arrayText()
{
    static const QByteArray text = elements('[', ',', ']');
    return text;
}

void parseObject(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(objectText()));
}

void parseArray(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(arrayText()));
}

BENCHMARK(parseObject)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(parseArray)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (objectText().size() != arrayText().size())
        return 1;
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    benchmark::Shutdown();
    char que[128];
    std::snprintf(que, sizeof que, "%d-key object against a %d-element array of %lld bytes each", kElements, kElements,
                  static_cast<long long>(objectText().size()));
    const std::optional<double> ratio = reporter.printRatio(que, "parseObject", "parseArray", 20.0, "ms");
    return !ratio || *ratio <= 20 ? 0 : 1;
}
