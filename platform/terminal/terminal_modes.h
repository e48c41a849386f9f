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
    // What the terminal had before the editor changed it, where it answered
    // the start-up queries.
    int bidiMode = 0;              // its reordering (mode 8) as reported: 0 not known, 1/3 set, 2/4 reset
    int arrowSwapMode = 0;         // VTE's arrow swapping (mode 1243), the same way
    int cursorStyle = -1;          // DECSCUSR style reported, -1 not known
    std::string foreground;        // default text colour reported (OSC 10), empty not known
    // The user says the terminal's own reordering is off (QM_TERMINAL_BIDI=off):
    // where the terminal cannot tell, it is left off on leaving.
    bool reorderingOff = false;
};

// The user's setting above, from the environment.
bool ReorderingOffByUser();

// What the terminal has before the editor changes it: its reordering, its
// cursor style, its default text colour. Sent ahead of EnterSequence.
std::string StateQuerySequence(bool linuxConsole);

// A DECRQSS answer of a cursor style ("2 q") as the style, -1 for any other.
int CursorStyleFromSetting(std::string_view setting);
// A colour as the terminal reported it, kept only if it can safely be sent
// back (rgb:, #hex or a plain name).
std::string ColourFromReport(std::string_view text);

// Start-up queries (kitty flags, modifyOtherKeys, mode 2026, XTVERSION),
// ended by DA1, which every terminal answers: its reply closes the probe.
std::string ProbeSequence(bool linuxConsole);

// Alternate screen, BiDi off, keypad application mode, Alt as Esc prefix,
// bracketed paste, no autowrap.
std::string EnterSequence(const TerminalModes& m);

// The BiDi switches of particular terminals (Konsole, mlterm, through tmux),
// known only once the probe has named the terminal.
std::string BidiSequence(const TerminalModes& m);
// BiDi back as the terminal had it: on where it was on, or where it could
// not tell and the user did not say it was off.
std::string BidiRestoreSequence(const TerminalModes& m);

// mlterm draws the cursor in its default text colour, unseen on black
// cells, and ignores a cursor colour: its default text colour is white
// while the editor runs, put back as it reported it on leaving. Nothing
// where it did not report it, and nothing for other terminals.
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

// OSC 52: UTF-8 text onto the system clipboard, base64 as the sequence
// wants it. xterm, kitty, foot, WezTerm, Alacritty take it, and tmux with
// set-clipboard on (which passes it on to its own terminal).
std::string ClipboardSequence(std::string_view utf8);

// Everything undone, in reverse: keyboard protocols popped, mouse, paste,
// keypad and cursor restored, normal screen, BiDi back on. `onNormalScreen`
// is written once the normal screen is back and before BiDi is on again.
std::string LeaveSequence(const TerminalModes& m, std::string_view onNormalScreen = {});

}  // namespace qm::term
