// Cost of searching and replacing in a full document: whole main-loop turns
// on the headless machine, the dialog's keys included.
//   - Alt+F for a word that only the last line of a 5999-line message holds,
//     from the first line (every line is looked at);
//   - Ctrl+F replacing a word that every line holds, one replacement per
//     iteration (the dialog, the search for the next line, the Del keys and
//     the typed replacement through the pending-key stack).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_notation.h"

namespace {

using namespace qm;
using namespace qm::test;

constexpr int kLines = 5999;

struct Session {
    TempDir dir;
    HeadlessMachine machine{25};
    EditorState ed{machine};

    explicit Session(const std::string& lastWord, const std::string& everyLine) {
        ed.config = DefaultConfigRecord();
        ed.programDirectory = dir.path() + "/";
        ed.configPath = ed.programDirectory + "QMaster.Cfg";
        ed.textBottomRow = 24;
        ed.hebrewMode = false;
        std::vector<std::string> rows;
        for (int l = 1; l <= kLines; ++l)
            rows.push_back("line " + std::to_string(l) + " of the quick brown fox " + everyLine);
        rows.back() += " " + lastWord;
        SetDoc(ed, rows);
        ed.redrawAll = true;
        machine.PushKey(NamedKey("Right"));
        MainLoopTurn(ed);
    }
    void Press(const std::vector<Key>& keys) {
        for (Key k : keys) machine.PushKey(k);
        while (!machine.ScriptEmpty() || ed.queuedKeyCount > 0) MainLoopTurn(ed);
    }
};

void BM_SearchToTheLastLine(benchmark::State& state) {
    Session s("needle", "");
    const std::vector<Key> keys = Keys("{Alt+F}needle{Enter}");
    for (auto _ : state) {
        s.ed.currentLine = 1;
        s.Press(keys);
        if (s.ed.currentLine != kLines) state.SkipWithError("not found");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReplaceOnEveryLine(benchmark::State& state) {
    auto s = std::make_unique<Session>("", "cat");
    const std::vector<Key> keys = Keys("{Ctrl+F}cat{Enter}dog{Enter}");
    for (auto _ : state) {
        if (s->ed.currentLine >= kLines - 1) {
            state.PauseTiming();
            s = std::make_unique<Session>("", "cat");
            state.ResumeTiming();
        }
        s->Press(keys);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SearchToTheLastLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceOnEveryLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
