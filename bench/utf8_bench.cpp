// UTF-8 files in logical order against CP862 ones:
//   - loading a 5999-line Hebrew message from UTF-8 (laid out paragraph by
//     paragraph, by the layout's own short way where the text allows and
//     FriBidi elsewhere), every line alike or each its own, and the same
//     text from CP862 in visual order; the aim is the first within twice
//     the second;
//   - laying out 1 MB of mixed Hebrew and English text, paragraph by
//     paragraph, as a paste of that size would be.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/files.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/text/bidi_layout.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qm;

// One line on the screen (within the Hebrew margins).
const std::string kSentence = "הפגישה נדחתה ליום שלישי בשעה 10:00 ב-Zoom, כולם מוזמנים.";

// Every line alike, or each at its own time ("10:00" becoming "0:00",
// "0:01", ...), so that no two paragraphs share what the loader remembers.
std::string Utf8Text(int lines, bool distinct) {
    std::string out;
    const size_t time = kSentence.find("10:00");
    for (int i = 0; i < lines; ++i) {
        std::string line = kSentence;
        if (distinct) line.replace(time, 5, std::to_string(i / 60) + ":" + char('0' + i % 60 / 10) + char('0' + i % 10));
        out += line + "\n";
    }
    return out;
}

void Load(benchmark::State& state, bool utf8, bool distinct = false) {
    test::TempDir dir;
    std::string text = Utf8Text(5999, distinct);
    if (!utf8) {
        // The same lines as the editor shows them, in CP862.
        BidiOptions o;
        std::string visual;
        const VisualParagraph p = LogicalToVisual(kSentence, o);
        for (int i = 0; i < 5999; ++i) {
            std::string l = p.lines[0].cells;
            l.erase(l.find_last_not_of(' ') + 1);
            visual += l + "\n";
        }
        text = visual;
    }
    WriteFileAtomic(dir.path() + "/msg.txt", text);
    HeadlessMachine machine(25);
    EditorState ed(machine);
    ed.config = DefaultConfigRecord();
    ed.programDirectory = dir.path() + "/";
    ed.textBottomRow = 24;
    for (auto _ : state) {
        LoadMessageFile(ed, dir.path() + "/msg.txt");
        benchmark::DoNotOptimize(ed.lineCount);
    }
}

void BM_LoadUtf8(benchmark::State& state) { Load(state, true); }
void BM_LoadUtf8DistinctLines(benchmark::State& state) { Load(state, true, true); }
void BM_LoadCp862(benchmark::State& state) { Load(state, false); }

void BM_LayOutOneMegabyte(benchmark::State& state) {
    std::vector<std::string> paragraphs;
    size_t size = 0;
    const std::string para = kSentence + " " + kSentence + " Linux, git and mutt " + kSentence;
    while (size < 1'000'000) {
        paragraphs.push_back(para);
        size += para.size() + 1;
    }
    BidiOptions o;
    for (auto _ : state) {
        size_t lines = 0;
        for (const auto& p : paragraphs) lines += LogicalToVisual(p, o).lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

BENCHMARK(BM_LoadUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUtf8DistinctLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCp862)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
