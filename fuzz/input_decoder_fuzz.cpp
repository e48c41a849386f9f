// Arbitrary terminal bytes, in arbitrary splits and with arbitrary pauses,
// into the input decoder: it never crashes, every key it produces is one a
// BIOS keyboard can produce, and once the input goes quiet nothing is left
// pending.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/bios_keys.h"
#include "platform/terminal/input_decoder.h"

using namespace qm;
using namespace qm::term;

namespace {

void Drain(InputDecoder& d) {
    for (; d.HasEvent(); d.Pop()) {
        const InputEvent& e = d.Front();
        if (const Key* k = std::get_if<Key>(&e)) {
            if (!IsBiosKey(*k)) abort();
        } else if (const auto* m = std::get_if<MouseReport>(&e)) {
            if (m->column < 1 || m->row < 1 || m->button < 0) abort();
        }
        if (d.FrontBytes().empty()) abort();  // every event came from bytes
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int64_t now = 0;
    DecoderOptions options;
    uint8_t setup = data[0];
    options.byte08 = Byte08(setup % 3);
    options.escPrefix = EscPrefix(setup / 3 % 3);
    bool numLock = setup & 4;
    unsigned held = (setup >> 3) & 7;
    if (setup & 0x40) options.numLock = [numLock] { return numLock; };
    if (setup & 0x80) options.heldModifiers = [held] { return held; };
    options.pasteLimit = 64;
    InputDecoder d(options, [&now] { return now; });

    // Then chunks: a header byte (length 1..16, pause 0..15 ms x 4) and the bytes.
    size_t i = 1;
    while (i < size) {
        uint8_t header = data[i++];
        size_t len = std::min<size_t>((header & 15) + 1, size - i);
        d.Feed(std::string_view(reinterpret_cast<const char*>(data + i), len));
        i += len;
        now += (header >> 4) * 4;
        int left = d.MillisecondsToDeadline();
        if (left < -1) abort();
        d.Tick();
        Drain(d);
    }
    now += 5000;
    d.Tick();
    Drain(d);
    if (d.MillisecondsToDeadline() != -1 || d.InPaste()) abort();
    return 0;
}
