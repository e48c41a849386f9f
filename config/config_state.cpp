#include "config/config_state.h"

#include <algorithm>
#include <string>

#include "common/screen.h"

namespace qm {

namespace {

constexpr int kSecondMs = 1000;
// The program's memory as the editor counts its own: a heap of 600 KB, of
// which the record and the saved screen are taken.
constexpr long kHeapBytes = 600L * 1024;

std::string RightAligned(int value, int width) {
    std::string s = std::to_string(value);
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
    return s;
}

}  // namespace

int ConfigFreeKilobytes(const ConfigState& s) {
    const long used = long(kConfigRecordSize) + long(s.savedScreen.size());
    return int(std::clamp((kHeapBytes - used) / 1024, 0L, 999L));
}

void UpdateConfigClock(ConfigState& s) {
    const int32_t now = s.machine.SecondsSinceMidnight() % 86400;
    if (now == s.clockSeconds) return;
    s.clockSeconds = now;
    const uint8_t attribute = s.textAttribute;
    const int row = s.machine.Rows();
    s.textAttribute = s.config.colorStatusLines;
    PutText(s, PadNumber(uint16_t(now / 3600), 2), 72, row);
    PutText(s, PadNumber(uint16_t(now / 60 % 60), 2), 75, row);
    PutText(s, PadNumber(uint16_t(now % 60), 2), 78, row);
    PutText(s, RightAligned(ConfigFreeKilobytes(s), 3), 65, row);
    s.textAttribute = attribute;
}

Key ConfigState::ReadKey(bool, bool) {
    for (;;) {
        if (startedFromEditor) UpdateConfigClock(*this);
        if (machine.KeyAvailable()) return lastKey = machine.ReadKey();
        // Started alone there is no clock: the wait lasts until a key.
        const int wait =
            startedFromEditor ? int(kSecondMs - machine.MillisecondsSinceMidnight() % kSecondMs) + 1 : -1;
        machine.WaitForInput(wait);
    }
}

void SaveScreen(ConfigState& s) {
    const std::span<uint8_t> video = s.machine.Video();
    s.savedScreen.assign(video.begin(), video.end());
}

void RestoreScreen(ConfigState& s) {
    const std::span<uint8_t> video = s.machine.Video();
    std::copy_n(s.savedScreen.begin(), std::min(video.size(), s.savedScreen.size()), video.begin());
}

}  // namespace qm
