// The configuration program's state: the record it edits, where it lives,
// how the program was started, the screen it found, and its key wait with
// the clock of the editor's bottom line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/screen_state.h"

namespace qm {

struct ConfigState : ScreenState {
    explicit ConfigState(Machine& m) : ScreenState(m) {}

    ConfigRecord config;           // every dialog edits it in place
    std::string programDirectory;  // ends in "/"
    bool startedFromEditor = false;
    // The whole screen as the program found it (every row, also past 25).
    std::vector<uint8_t> savedScreen;
    int menuChoice = 1;
    int32_t clockSeconds = -1;  // the second the clock last showed
    // Text fields type Hebrew (right to left, through the Hebrew keyboard)
    // until Shift+Tab switches back; the last key read tells Shift+Tab
    // from Tab, which both end a field.
    bool hebrewFields = false;
    Key lastKey{};

    // Waits for a key; meanwhile, when started from the editor, keeps the
    // clock in the bottom row up to date. The dialogs read through it.
    Key ReadKey(bool allowAutosave = false, bool allowSaver = false) override;
};

// Draws the clock and the free-memory figure on the bottom row when the
// second changed since the last drawing; the attribute is kept.
void UpdateConfigClock(ConfigState& s);
// The free memory the clock shows, in kilobytes.
int ConfigFreeKilobytes(const ConfigState& s);

// The screen into savedScreen and back.
void SaveScreen(ConfigState& s);
void RestoreScreen(ConfigState& s);

}  // namespace qm
