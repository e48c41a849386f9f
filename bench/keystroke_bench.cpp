// Cost of one keystroke in the editor proper: a whole main-loop turn (view
// refresh, key read, dispatch) on the headless machine, for three classes of
// key: Hebrew typing in the middle of a line, English typing, and paging
// through a 6000-line message.
//
//   keystroke_bench                      Google Benchmark timings
//   keystroke_bench --keys CLASS N       N keystrokes of CLASS and nothing else,
//                                        for counting instructions under callgrind
//                                        (CLASS: hebrew, english, paging)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_notation.h"

namespace {

using namespace qm;
using namespace qm::test;

struct Session {
    TempDir dir;
    HeadlessMachine machine{25};
    EditorState ed{machine};
    std::vector<Key> cycle;  // the keys of the class, repeated
    size_t next = 0;

    Session() {
        ed.config = DefaultConfigRecord();
        ed.programDirectory = dir.path() + "/";
        ed.configPath = ed.programDirectory + "QMaster.Cfg";
        ed.textBottomRow = 24;
    }
    void Press(int n) {
        for (int i = 0; i < n; ++i) {
            machine.PushKey(cycle[next]);
            next = (next + 1) % cycle.size();
            MainLoopTurn(ed);
        }
    }
};

std::vector<std::string> Paragraphs(bool hebrew, int lines) {
    const char* he[] = {"םולש", "הבותכ", "רפס", "תא", "ןמז", "הז", "ךלש", "תורוש"};
    const char* en[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs"};
    std::vector<std::string> rows;
    for (int l = 0; l < lines; ++l) {
        if (l % 6 == 5) {
            rows.push_back("");
            continue;
        }
        std::string text;
        for (int w = 0; VisibleWidth(text) < 50; ++w) {
            std::string word = hebrew ? he[(l + w) % 8] : en[(l + w) % 8];
            if (hebrew) text = text.empty() ? word : word + " " + text;
            else text = text.empty() ? word : text + " " + word;
        }
        bool continues = l % 6 < 4;
        rows.push_back((hebrew ? EndAt(64, text) : text) + (continues ? "↩" : ""));
    }
    return rows;
}

// Builds the document and the key cycle of a class, and warms the view up.
std::unique_ptr<Session> Start(const std::string& kind) {
    auto s = std::make_unique<Session>();
    if (kind == "hebrew") {
        s->ed.hebrewMode = true;
        SetDoc(s->ed, Paragraphs(true, 60));
        s->ed.currentLine = 3;
        s->ed.cursorColumn = 40;
        s->cycle = Keys("vcnu ,dk tk kk ");  // Hebrew words typed in the middle of a line
    } else if (kind == "english") {
        s->ed.hebrewMode = false;
        SetDoc(s->ed, Paragraphs(false, 60));
        s->ed.currentLine = 3;
        s->ed.cursorColumn = 30;
        s->cycle = Keys("typing some words ");
    } else if (kind == "paging") {
        s->ed.hebrewMode = false;
        SetDoc(s->ed, Paragraphs(false, kMaxLines - 1));
        for (int i = 0; i < 40; ++i) s->cycle.push_back(Keys("{PgDn}")[0]);
        for (int i = 0; i < 40; ++i) s->cycle.push_back(Keys("{PgUp}")[0]);
    } else {
        return nullptr;
    }
    s->ed.redrawAll = true;
    s->machine.PushKey(NamedKey("Right"));  // one turn draws the first screen
    MainLoopTurn(s->ed);
    return s;
}

void BM_Keystroke(benchmark::State& state, const char* kind) {
    auto s = Start(kind);
    int pressed = 0;
    for (auto _ : state) {
        s->Press(1);
        // Typing grows the paragraph; a fresh document now and then keeps
        // every keystroke on a document of the same size.
        if (++pressed % 500 == 0) {
            state.PauseTiming();
            s = Start(kind);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Keystroke, hebrew_typing, "hebrew");
BENCHMARK_CAPTURE(BM_Keystroke, english_typing, "english");
BENCHMARK_CAPTURE(BM_Keystroke, paging, "paging");

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--keys") == 0) {
        auto s = Start(argv[2]);
        if (!s) {
            std::cerr << "unknown class " << argv[2] << "\n";
            return 2;
        }
        s->Press(std::atoi(argv[3]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
