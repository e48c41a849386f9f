// Reading a paragraph's screen lines back into logical text, as copy-out,
// a paste into a paragraph and the UTF-8 writer do for every paragraph they
// take from the screen: Hebrew, English and mixed paragraphs of one line
// and of three, each read in the direction of its lines and with the
// direction told from where the lines stand.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/text/bidi_layout.h"

namespace {

using namespace qm;

const char* const kTexts[] = {
    "Please bring the draft and the figures for 2026, 1,250 NIS each.",
    "הפגישה נדחתה ליום שלישי בשעה 10:00, כולם מוזמנים למשרד של דני.",
    "הפגישה ב-Zoom (ראו https://example.org/a-b) בשעה 10:30, עם git ו-mutt.",
};

std::vector<std::vector<std::string>> Paragraphs() {
    std::vector<std::vector<std::string>> out;
    BidiOptions o;
    for (const char* t : kTexts) {
        const std::string one = t;
        for (const std::string& text : {one, one + " " + one + " " + one}) {
            std::vector<std::string> lines;
            for (const VisualLine& l : LogicalToVisual(text, o).lines) lines.push_back(l.cells);
            out.push_back(lines);
        }
    }
    return out;
}

void ReadBack(benchmark::State& state, BidiDirection direction) {
    const auto paragraphs = Paragraphs();
    BidiOptions o;
    o.direction = direction;
    for (auto _ : state) {
        size_t size = 0;
        for (int k = 0; k < 100; ++k)
            for (const auto& p : paragraphs) size += VisualToLogical32(p, o).size();
        benchmark::DoNotOptimize(size);
    }
}

void BM_ReadBackTold(benchmark::State& state) {
    // The direction each paragraph was laid out in (the first strong letter).
    const auto paragraphs = Paragraphs();
    BidiOptions he, en;
    he.direction = BidiDirection::Hebrew;
    en.direction = BidiDirection::English;
    for (auto _ : state) {
        size_t size = 0;
        for (int k = 0; k < 100; ++k)
            for (size_t i = 0; i < paragraphs.size(); ++i) size += VisualToLogical32(paragraphs[i], i < 2 ? en : he).size();
        benchmark::DoNotOptimize(size);
    }
}
void BM_ReadBackAuto(benchmark::State& state) { ReadBack(state, BidiDirection::Auto); }

// A fixed count, so that callgrind counts the same work before and after.
BENCHMARK(BM_ReadBackTold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadBackAuto)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
