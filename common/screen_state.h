// What the screen library needs of a program: the machine, the current text
// attribute, the mouse state and the key source. The editor's state object
// and the configuration program's both derive from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/attributes.h"
#include "platform/machine.h"

namespace qm {

struct ScreenState {
    explicit ScreenState(Machine& m) : machine(m) {}
    virtual ~ScreenState() = default;
    ScreenState(const ScreenState&) = delete;
    ScreenState& operator=(const ScreenState&) = delete;

    Machine& machine;
    uint8_t textAttribute = kPlainAttribute;

    // Mouse and host (owned by the mouse and multitasker services).
    bool mousePresent = false;
    bool mouseShown = false;
    int mouseColumn = 1;
    int mouseRow = 1;
    int mouseButtons = 0;
    bool mouseHeld = false;
    int multitasker = 0;
    bool releaseTimeSlices = false;

    bool redrawAll = false;

    // Command-line arguments (without the program name), for HasSwitch.
    std::vector<std::string> arguments;

    // The program's key source. The default reads the BIOS keyboard; the
    // editor overrides it with its pending-key stack, macros and idle work.
    virtual Key ReadKey(bool allowAutosave = false, bool allowSaver = false) {
        (void)allowAutosave;
        (void)allowSaver;
        return machine.ReadKey();
    }
};

}  // namespace qm
