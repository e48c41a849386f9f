// Ctrl+N on a generated private nodelist of 50 000 lines (and a pointlist of
// 5 000): the time from the key to the list window waiting for its first key
// (reading, sorting, drawing). Also Ctrl+X on a 2 000-area GoldED list.
//
//   lists_bench                Google Benchmark timings
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "common/config_record.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qm;

// WriteLists picks from both name tables with random() % 10, so each must keep ten entries; a
// shorter one would be read past its end.
const char* kFirst[] = {"John", "Anna", "Dana", "Moshe", "Avi", "Ruth", "Yossi", "Miriam", "David", "Sara"};
const char* kLast[] = {"Doe", "Levi", "Cohen", "Mizrahi", "Peretz", "Biton", "Friedman", "Katz", "Shapiro", "Weiss"};

// The seed is fixed, so every run sorts the same lists. The three files draw from one generator in
// turn: changing the node count also changes the point names and area tags that follow.
void WriteLists(const std::string& dir, int nodes, int points, int areas) {
    std::mt19937 random(1);
    std::ofstream net(dir + "/FdNet.Pvt", std::ios::binary);
    net << ";S Private nodelist\r\nZone,2,Europe,Somewhere,Zone_Coord,-,9600,CM\r\n";
    for (int i = 0; i < nodes; ++i) {
        // A Host line opens each block of 200 nodes: i = 0 gives net 100, i = 200 net 101, and the
        // last of 50000 nodes falls in net 349. Node numbers restart at 1 in each net, with a Hub
        // at 1, 51, 101 and 151.
        if (i % 200 == 0) net << "Host," << 100 + i / 200 << ",Net,Place,Host_Sysop,-,9600,CM\r\n";
        net << (i % 50 == 0 ? "Hub," : ",") << i % 200 + 1 << ",System_" << i << ",Some_Place,"
            << kFirst[random() % 10] << "_" << kLast[random() % 10] << "_" << random() % 1000
            << ",972-3-555-" << i % 10000 << ",33600,CM,XA,V34\r\n";
    }
    std::ofstream pt(dir + "/FdPoint.Pvt", std::ios::binary);
    for (int i = 0; i < points; ++i) {
        // Twenty points per boss and twenty bosses per net: i = 400 gives 2:101/21. With 5000
        // points the last boss is 2:112/50, so each boss is also a node in the nodelist above.
        if (i % 20 == 0) pt << "Boss,2:" << 100 + i / 400 << "/" << i / 20 % 200 + 1 << "\r\n";
        pt << "," << i % 20 + 1 << ",Point,Place," << kFirst[random() % 10] << "_" << kLast[random() % 10]
           << ",-,9600,\r\n";
    }
    std::ofstream gold(dir + "/goldarea.inc", std::ios::binary);
    for (int i = 0; i < areas; ++i)
        gold << "AREADEF AREA." << random() % 100000 << " \"Area number " << i << "\" 0 Echo OPUS /msg/a" << i
             << "/ . (Loc)\n";
}

// One Ctrl+N (or Ctrl+X) until the window waits for a key, then Esc.
template <void (*Handler)(EditorState&, const KeyPress&)>
void OrganiserToFirstWindow(benchmark::State& state) {
    test::TempDir dir;
    // Written before the timed loop, so making the files is in no iteration's time.
    WriteLists(dir.path(), 50000, 5000, 2000);
    HeadlessMachine machine(25);
    EditorState ed(machine);
    ed.config = DefaultConfigRecord();
    ed.config.nodelistDirectory = dir.path();
    ed.config.goldedDirectory = dir.path();
    ed.programDirectory = dir.path() + "/";
    ed.textBottomRow = 24;
    std::chrono::steady_clock::time_point start, shown;
    // Takes the time before queueing Esc, so closing the window is not counted.
    machine.onDry = [&](HeadlessMachine& m) {
        shown = std::chrono::steady_clock::now();
        m.PushKey(Key{0x01, 0x1B});
        return true;
    };
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        Handler(ed, {});
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}

// UseManualTime makes the benchmark report the span given to SetIterationTime instead of the whole
// loop body, which also includes the handler's work after Esc.
BENCHMARK(OrganiserToFirstWindow<KeyCarbonCopies>)->Name("CtrlN_50000_nodes_5000_points")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OrganiserToFirstWindow<KeyCrossPost>)->Name("CtrlX_2000_areas")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
