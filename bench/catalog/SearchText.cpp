// Parsing 10,000-character search texts, ordinary and hostile (runs of
// quotes that a backtracking phrase pattern explores at length, long words
// before an at sign), beside the backtracking phrase pattern alone on the
// same texts. A search runs on every keystroke: the goal is under 10 ms.
#include "SearchTextParser.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

#include <random>

namespace {

QString makeText(int kind)
{
    std::mt19937 rng(37 + kind);
    QString text;
    while (text.size() < 10000) {
        switch (kind) {
        case 0: { // words, a few quoted phrases and criteria
            static const char* words[] = { "beach", "sunset", "\"family trip\"", "iso 200", "f/2.8", "2019/08",
                                           "anna", "img_0042", "1/250 s", "holiday" };
            text += QString::fromLatin1(words[rng() % 10]) + QLatin1Char(' ');
            break;
        }
        case 1: // a blank, twenty pairs of quotes and one that never closes
            text += QLatin1Char(' ') + QString(40, QLatin1Char('"')) + QStringLiteral("\"x");
            break;
        case 2: // long runs of address characters and at signs
            text += QString(200, QLatin1Char('a')) + QStringLiteral("@") + QString(200, QLatin1Char('b'))
                + QStringLiteral(".");
            break;
        }
    }
    return text.left(10000);
}

void BM_ParseSearchText(benchmark::State& state)
{
    const QString text = makeText(int(state.range(0)));
    for (auto _ : state) {
        SearchTextParser parser(text);
        benchmark::DoNotOptimize(parser.tokens().size());
    }
}

void BM_BacktrackingPhrasePattern(benchmark::State& state)
{
    static const QRegularExpression pattern(QStringLiteral("(?<!\\S)(\"(?:(?!\"\\s).)*\")+(?!\\S)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = makeText(int(state.range(0)));
    for (auto _ : state) {
        int count = 0;
        auto it = pattern.globalMatch(text);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}

} // namespace

BENCHMARK(BM_ParseSearchText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BacktrackingPhrasePattern)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
