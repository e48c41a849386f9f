// Line operations: the place remembered by Ctrl+S, the column lock of
// Ctrl+Tab and the margins as last taken from the record (Alt+] and Alt+[
// go back to them).
#pragma once
#include <array>
#include <cstdint>

namespace qm {

// Order of loadedMargins.
enum LoadedMargin { kLoadedRightHe = 0, kLoadedLeftHe = 1, kLoadedRightEn = 2, kLoadedLeftEn = 3 };

struct LineOpsState {
    int storedLine = 0;
    int storedTopLine = 0;
    int storedColumn = 0;
    bool placeStored = false;
    bool columnLock = false;  // set by Ctrl+Tab wrapping in English mode

    // Hebrew right, Hebrew left, English right, English left; all 0 before
    // the record is first read, so that the first read takes all four.
    std::array<uint8_t, 4> loadedMargins{};
};

}  // namespace qm
