// Cost of spelling with Debian's dictionaries: checking a whole 5999-line
// message word by word (no window: the words and their lookups), and the
// cost the marking adds to a typed key.
//
//   spelling_bench     Google Benchmark timings (needs hunspell-he and hunspell-en-us)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/spelling.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_notation.h"

namespace {

using namespace qm;
using namespace qm::test;

// The static is built on the first call only, so each later call returns the same Speller, and the
// answers it remembers pass from one benchmark to the next.
std::shared_ptr<Speller> RealSpeller() {
    Speller::Options o;
    o.folders = DictionaryFolders(nullptr);
    static std::shared_ptr<Speller> s = std::make_shared<Speller>(o);
    return s;
}

// Hebrew lines (visual order) and English lines, one word in nine misspelt.
std::vector<std::string> Message(int lines) {
    const char* he[] = {"םולש", "הבר", "הדותו", "רפס", "ןמזה", "הזה", "ךלש", "תורושה", "םלוכל"};
    const char* en[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "wrold"};
    std::vector<std::string> rows;
    for (int l = 0; l < lines; ++l) {
        const bool hebrew = l % 2 == 0;
        std::string text;
        // The width is tested before a word is added, so a line ends at the first word that
        // reaches 55. The longest Hebrew word has 6 letters, giving at most 54 + 1 + 6 = 61, which
        // still fits the 64 used below.
        for (int w = 0; VisibleWidth(text) < 55; ++w) {
            std::string word = hebrew ? he[(l * 7 + w) % 9] : en[(l * 5 + w) % 9];
            // In visual order the next Hebrew word stands to the left, so it goes in front.
            if (hebrew) text = text.empty() ? word : word + " " + text;
            else text = text.empty() ? word : text + " " + word;
        }
        rows.push_back(Utf8ToCp862(hebrew ? EndAt(64, text) : text));
    }
    return rows;
}

void BM_CheckWholeMessage(benchmark::State& state) {
    auto sp = RealSpeller();
    const std::vector<std::string> rows = Message(5999);
    const SpellLineRules rules{'O', "", ""};
    size_t unknown = 0;
    for (auto _ : state) {
        // Without this, passes after the first would time remembered answers instead of lookups.
        sp->ForgetAnswers();
        for (const std::string& r : rows)
            for (const SpellWord& w : LineWords(r, rules)) unknown += !sp->Known(w);
    }
    benchmark::DoNotOptimize(unknown);
    state.counters["lines"] = 5999;
}
BENCHMARK(BM_CheckWholeMessage)->Unit(benchmark::kMillisecond);

void BM_OpenDictionaries(benchmark::State& state) {
    for (auto _ : state) {
        // A new Speller for each iteration, not the shared one, so that opening is what gets
        // timed.
        Speller::Options o;
        o.folders = DictionaryFolders(nullptr);
        Speller s(o);
        benchmark::DoNotOptimize(s.Missing());
    }
}
BENCHMARK(BM_OpenDictionaries)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed key through the main loop, with the marking on or off.
void BM_TypedKey(benchmark::State& state, bool hebrew, bool marking) {
    TempDir dir;
    HeadlessMachine machine{25};
    EditorState ed{machine};
    ed.config = DefaultConfigRecord();
    ed.programDirectory = dir.path() + "/";
    ed.textBottomRow = 24;
    ed.hebrewMode = hebrew;
    ed.speller = RealSpeller();
    // One lookup ahead of the loop keeps any first-use cost out of the timing, with marking on or
    // off alike.
    ed.speller->Known({1, 2, false, "ready"});
    ed.settings.spellMarking = marking;
    std::vector<std::string> rows;
    for (const std::string& r : Message(40)) rows.push_back(Cp862ToUtf8(r));
    SetDoc(ed, rows);
    ed.currentLine = hebrew ? 3 : 4;
    ed.cursorColumn = hebrew ? 40 : 30;
    // A cycle types more than it deletes, in English 18 characters against 4 Backspaces, so the
    // text grows with the iterations.
    const std::vector<Key> cycle =
        Keys(hebrew ? "vcnu ,dk tk kk {Backspace}{Backspace}{Backspace}{Backspace}{Backspace}"
                    : "typing some wrods {Backspace}{Backspace}{Backspace}{Backspace}");
    size_t next = 0;
    ed.redrawAll = true;
    // This untimed turn takes the full redraw requested above.
    machine.PushKey(NamedKey("Right"));
    MainLoopTurn(ed);
    for (auto _ : state) {
        machine.PushKey(cycle[next]);
        next = (next + 1) % cycle.size();
        MainLoopTurn(ed);
    }
}
// The arguments are hebrew, then marking; the cost of marking is the difference within an off/on
// pair.
BENCHMARK_CAPTURE(BM_TypedKey, english_marking_off, false, false);
BENCHMARK_CAPTURE(BM_TypedKey, english_marking_on, false, true);
BENCHMARK_CAPTURE(BM_TypedKey, hebrew_marking_off, true, false);
BENCHMARK_CAPTURE(BM_TypedKey, hebrew_marking_on, true, true);

}  // namespace

BENCHMARK_MAIN();
