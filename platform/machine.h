// The DOS machine the programs were written for, as one interface: video
// memory, BIOS keyboard, mouse driver, clock, printer and child programs.
// Front ends (terminal, headless) implement it; nothing above platform/ talks
// to a device directly.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {

// A BIOS enhanced-keyboard key: scan code (high byte) and character (low byte).
struct Key {
    uint8_t scan = 0;
    uint8_t ch = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// INT 33h function 3, already in text cells (1-based).
struct MouseState {
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int column = 1;
    int row = 1;
};

// Raised by an input call when no more input will come; the program's run
// ends there. Each front end raises its own kind.
struct InputGone : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The terminal went away or the process was told to stop (SIGHUP, SIGTERM,
// SIGINT). The editor rescues the document.
struct TerminalGone : InputGone {
    explicit TerminalGone(int sig) : InputGone("terminal gone"), signal(sig) {}
    int signal;
};

inline constexpr int kColumns = 80;  // cells in a row of the text screen
inline constexpr int kRowBytes = kColumns * 2;  // a row of video memory: character and attribute of each cell

// A paste stands among the keys as this key, which no keyboard sends; the
// text comes from TakePaste once ReadKey has returned it.
inline constexpr Key kPasteKey{0xFF, 0x00};

class Machine {
public:
    virtual ~Machine() = default;

    // --- Video (colour text memory at B800h) ---
    // rows * 160 bytes: character then attribute for each cell.
    virtual std::span<uint8_t> Video() = 0;
    virtual int Rows() const = 0;  // 25 or 50
    uint8_t& CellChar(int column, int row) { return Video()[(row - 1) * kRowBytes + (column - 1) * 2]; }
    uint8_t& CellAttr(int column, int row) { return Video()[(row - 1) * kRowBytes + (column - 1) * 2 + 1]; }

    // Cursor, 1-based. A move outside the screen is ignored (BIOS behaviour).
    virtual void SetCursorPosition(int column, int row) = 0;
    virtual int CursorColumn() const = 0;
    virtual int CursorRow() const = 0;
    // INT 10h function 01h: first and last scan line; first & 20h hides it.
    virtual void SetCursorShape(int first, int last) = 0;
    // INT 10h 1003h: true = attribute bit 7 blinks, false = bright background.
    virtual void SetBlink(bool blink) = 0;
    virtual bool Blink() const = 0;

    // Mode 3 (text) or 13h (320 x 200, 256 colours).
    virtual void SetVideoMode(int mode) = 0;
    virtual int VideoMode() const = 0;
    virtual std::span<uint8_t> Graphics() = 0;  // 64000 bytes in mode 13h
    virtual void SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) = 0;  // 6-bit DAC values
    // A 256 x 16 user font (16 bytes a character). True when the screen
    // shows it; a device that cannot load fonts keeps it and says false.
    virtual bool LoadUserFont(std::span<const uint8_t> font) = 0;
    virtual void RestoreRomFont() = 0;

    // Brings the device up to date with video memory. Input calls do this
    // themselves before they look for a key; a long task calls it to show
    // its progress window.
    virtual void Present() = 0;

    // --- BIOS keyboard (INT 16h) ---
    virtual bool KeyAvailable() = 0;  // function 11h
    virtual Key ReadKey() = 0;        // function 10h / 00h: blocks until a key
    // Blocks until a key is there, as ReadKey, and returns it without taking
    // it out of the buffer (function 11h's look at the next key).
    virtual Key PeekKey() = 0;
    virtual void FlushKeyboard() = 0;

    // --- Pasted text and the clipboard ---
    // The text of the paste whose kPasteKey ReadKey returned last, as UTF-8
    // with the line ends it came with; given once, then empty.
    virtual std::string TakePaste() { return {}; }
    // Puts UTF-8 text on the system clipboard; false when the device has
    // no way to.
    virtual bool CopyToClipboard(const std::string& /*utf8*/) { return false; }

    // --- Mouse driver (INT 33h) ---
    virtual bool MouseReset() = 0;  // true when a mouse is there
    virtual void MouseShow() = 0;
    virtual void MouseHide() = 0;
    virtual MouseState ReadMouse() = 0;
    virtual void MouseSetPosition(int column, int row) = 0;

    // --- Clock ---
    virtual int32_t SecondsSinceMidnight() = 0;
    // The same clock to the millisecond, so that an idle wait can end just
    // as the second changes.
    virtual int64_t MillisecondsSinceMidnight() { return int64_t(SecondsSinceMidnight()) * 1000; }
    // Blocks until a key or mouse event is there or about `milliseconds` have
    // passed; true when input is waiting. This is how the idle loop gives up
    // its time: it never spins.
    virtual bool WaitForInput(int milliseconds) = 0;

    // --- Printer LPT1 (INT 17h) ---
    // Status bits: 01h time-out, 08h I/O error, 10h selected, 20h out of paper, 40h acknowledge.
    virtual uint8_t PrinterStatus() = 0;
    virtual bool PrinterWrite(std::span<const uint8_t> bytes) = 0;
    // Ends a print run (a spooler gets the job); false when the job failed.
    virtual bool PrinterEndJob() = 0;

    // --- Programs ---
    // Runs a program with the terminal handed over; returns its exit code,
    // or -1 when it could not be started.
    virtual int RunProgram(const std::string& path, const std::vector<std::string>& args) = 0;
    // One of this system's own programs, started over the screen: it finds
    // the video memory as it stands, as a DOS child found the adapter's.
    virtual int RunProgramOverScreen(const std::string& path, const std::vector<std::string>& args) {
        return RunProgram(path, args);
    }
    // The command interpreter (COMSPEC, else $SHELL, else /bin/sh); an empty
    // command starts it interactively, else it runs `-c command`.
    virtual int RunShell(const std::string& command) = 0;
    // `/bin/sh -c command`, whatever shell the user has: the command was
    // quoted for the POSIX shell. `environment` ("NAME=value") is added to
    // the child's. Returns its exit code, or -1 when it could not be started.
    virtual int RunCommand(const std::string& command, const std::vector<std::string>& environment) = 0;

    // --- Multitasker ---
    // Linux is always a multitasking host; giving up a slice is a yield.
    virtual int DetectMultitasker() { return 3; }
    virtual void ReleaseTimeSlice() {}
};

}  // namespace qm
