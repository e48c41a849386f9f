// The control sequences that switch a terminal into the editor's modes and
// back. Kept apart from the machine so that what is undone on exit can be
// checked byte for byte.
#pragma once
#include <string>
#include <string_view>

namespace qm::term {

struct TerminalModes {
    int kittyFlags = 0;            // kitty keyboard flags pushed (0: none)
    bool modifyOtherKeys = false;  // CSI > 4 ; 2 m sent
    bool mouse = false;            // SGR mouse reporting on
    bool linuxConsole = false;     // the Linux virtual console (no alternate screen)
    bool konsole = false;          // Konsole: its own BiDi switched off by profile change
    bool mlterm = false;           // mlterm: its own BiDi switched off
    bool tmux = false;             // inside tmux: BiDi switch passed through to the outer terminal
};

// Start-up queries (kitty flags, modifyOtherKeys, mode 2026, XTVERSION),
// ended by DA1, which every terminal answers: its reply closes the probe.
std::string ProbeSequence(bool linuxConsole);

// Alternate screen, BiDi off, keypad application mode, Alt as Esc prefix,
// bracketed paste, no autowrap.
std::string EnterSequence(const TerminalModes& m);

// The BiDi switches of particular terminals (Konsole, mlterm, through tmux),
// known only once the probe has named the terminal.
std::string BidiSequence(const TerminalModes& m);
// BiDi back on, as BidiSequence and EnterSequence switched it off.
std::string BidiRestoreSequence(const TerminalModes& m);

// mlterm draws the cursor in its default text colour, unseen on black
// cells: a colour of its own while the editor runs (OSC 12), reset on
// leaving (OSC 112). Nothing for other terminals.
std::string CursorColourSequence(const TerminalModes& m);

// Terminals named by the environment alone, for text written without the
// machine and its probe.
TerminalModes ModesFromEnvironment();

// Text already in visual order for the normal screen (the usage screen):
// every known BiDi reordering off before it and back on after it.
std::string InVisualOrder(std::string_view text, const TerminalModes& m);

// Kitty keyboard flags push, or modifyOtherKeys, as the modes say.
std::string KeyboardSequence(const TerminalModes& m);

// Mouse press/release/drag in SGR form, and focus reports.
std::string MouseOnSequence();

// Everything undone, in reverse: keyboard protocols popped, mouse, paste,
// keypad and cursor restored, normal screen, BiDi back on. `onNormalScreen`
// is written once the normal screen is back and before BiDi is on again.
std::string LeaveSequence(const TerminalModes& m, std::string_view onNormalScreen = {});

}  // namespace qm::term
