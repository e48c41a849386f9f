// What the terminal front end costs: bytes sent for a full repaint, for a
// one-cell change and for a typed character that shifts the rest of its
// line (as counters), the time to build those frames, the decoder's speed,
// and how long opening a terminal that answers no query takes.
#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/cp862.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_machine.h"

namespace {

using namespace qm;
using namespace qm::term;

// An editor-like screen: a ruler row, text rows of mixed English and
// Hebrew in two colours, a status line.
std::vector<uint8_t> EditorScreen() {
    std::vector<uint8_t> v(25 * kRowBytes);
    std::string english = "> Quoted text from the original message, as the mail reader wrote it.";
    // "hello, this is something written in Hebrew, shown from right to left in reversed order"
    std::string hebrew = Utf8ToCp862("םולש ,הז והשמ בותכש תירבעב ,ןימימ לאמשל גצומו ךפהפה רדסב");
    for (int r = 1; r <= 25; ++r) {
        std::string text;
        uint8_t attr = 0x1E;
        if (r == 1) {
            text = std::string(kColumns, char(0xC4));
            attr = 0x70;
        } else if (r == 25) {
            text = " 12:34:56  F1 Help  Tab Hebrew/English  Shift+Tab Push  Line 1/6000";
            attr = 0x30;
        } else {
            text = r % 3 ? english : hebrew;
            attr = r % 3 ? 0x1B : 0x1F;
        }
        text.resize(kColumns, ' ');
        for (int c = 0; c < kColumns; ++c) {
            v[size_t((r - 1) * kRowBytes + c * 2)] = static_cast<uint8_t>(text[size_t(c)]);
            v[size_t((r - 1) * kRowBytes + c * 2 + 1)] = attr;
        }
    }
    return v;
}

void BM_FullRepaint(benchmark::State& state) {
    std::vector<uint8_t> screen = EditorScreen();
    ScreenRenderer r;
    size_t bytes = 0;
    for (auto _ : state) {
        r.Invalidate();
        std::string frame = r.Frame(screen, 25, false, {10, 5, CursorShape::Underline});
        bytes = frame.size();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FullRepaint);

void BM_OneCellChange(benchmark::State& state) {
    std::vector<uint8_t> screen = EditorScreen();
    ScreenRenderer r;
    r.Frame(screen, 25, false, {10, 5, CursorShape::Underline});
    size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        screen[4 * kRowBytes + 9 * 2] = flip ? 'x' : 'y';
        std::string frame = r.Frame(screen, 25, false, {11, 5, CursorShape::Underline});
        bytes = frame.size();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_OneCellChange);

// A character typed in the middle of a line: the rest of the line moves.
void BM_TypedCharacterShiftsLine(benchmark::State& state) {
    std::vector<uint8_t> a = EditorScreen(), b = a;
    for (int c = kColumns - 1; c > 20; --c) b[size_t(4 * kRowBytes + c * 2)] = b[size_t(4 * kRowBytes + (c - 1) * 2)];
    b[4 * kRowBytes + 20 * 2] = 'q';
    ScreenRenderer r;
    r.Frame(a, 25, false, {21, 5, CursorShape::Underline});
    size_t bytes = 0;
    bool toB = true;
    for (auto _ : state) {
        std::string frame = r.Frame(toB ? b : a, 25, false, {toB ? 22 : 21, 5, CursorShape::Underline});
        bytes = frame.size();
        toB = !toB;
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_TypedCharacterShiftsLine);

void BM_NothingChanged(benchmark::State& state) {
    std::vector<uint8_t> screen = EditorScreen();
    ScreenRenderer r;
    r.Frame(screen, 25, false, {10, 5, CursorShape::Underline});
    for (auto _ : state) benchmark::DoNotOptimize(r.Frame(screen, 25, false, {10, 5, CursorShape::Underline}));
}
BENCHMARK(BM_NothingChanged);

void BM_DecodeKeys(benchmark::State& state) {
    std::string input;
    for (int i = 0; i < 100; ++i) input += "abc\x1b[1;5D\x1b[13;5u\xd7\xa9\x1bOP\r";
    int64_t now = 0;
    InputDecoder d({}, [&now] { return now; });
    for (auto _ : state) {
        d.Feed(input);
        for (; d.HasEvent(); d.Pop()) benchmark::DoNotOptimize(d.Front());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_DecodeKeys);

// Start-up on a terminal that answers nothing: the probe must give up by itself.
void BM_OpenSilentTerminal(benchmark::State& state) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        std::string error;
        auto m = TerminalMachine::Open(slave, slave, error);
        if (!m) state.SkipWithError(error.c_str());
        state.PauseTiming();
        m.reset();
        char buf[4096];
        while (read(master, buf, sizeof buf) == ssize_t(sizeof buf)) {
        }
        state.ResumeTiming();
    }
    close(master);
    close(slave);
}
BENCHMARK(BM_OpenSilentTerminal)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
