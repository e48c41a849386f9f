// Cost of a paste through the main loop on the headless machine: the text
// split into paragraphs, each laid out by the BiDi layout, the lines put in.
//   - 300 KB of English and Hebrew paragraphs that fit the document;
//   - 1 MB, laid out and then refused (with its box) as past the line limit.
#include <benchmark/benchmark.h>

#include <string>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_notation.h"

namespace {

using namespace qm;
using namespace qm::test;

std::string Text(size_t bytes) {
    const std::string paragraph =
        "The meeting is on 12.3.2027 at 10:30, see https://example.org/a-b. "
        "הפגישה ביום שלישי בשעה 10:30 (אם אפשר) במשרד של דני, ליד התחנה. "
        "Please bring the \"draft\" and the figures for 2026 - 1,250 NIS each.\n";
    std::string s;
    while (s.size() < bytes) s += paragraph;
    return s;
}

void Paste(benchmark::State& state, size_t bytes, bool fits) {
    const std::string text = Text(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        HeadlessMachine machine{25};
        EditorState ed{machine};
        ed.config = DefaultConfigRecord();
        ed.programDirectory = dir.path() + "/";
        ed.configPath = ed.programDirectory + "QMaster.Cfg";
        ed.textBottomRow = 24;
        SetDoc(ed, {"|"});
        machine.onDry = [](HeadlessMachine& m) {
            m.PushKey(NamedKey("Enter"));  // the refusal's box
            return true;
        };
        machine.PushPaste(text);
        state.ResumeTiming();
        MainLoopTurn(ed);
        if ((ed.lineCount > 1) != fits) state.SkipWithError(fits ? "refused" : "not refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_PasteThatFits(benchmark::State& state) { Paste(state, 300 << 10, true); }
void BM_PasteOfOneMegabyte(benchmark::State& state) { Paste(state, 1 << 20, false); }

BENCHMARK(BM_PasteThatFits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOfOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
