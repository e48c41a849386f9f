// The machine on a real Linux terminal: video memory drawn through a diff
// of what the terminal shows, BIOS keys decoded from whatever the terminal
// speaks, SGR mouse as INT 33h, the printer, child programs.
#pragma once
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_modes.h"

namespace qm {

// Opens stdin/stdout, which must be a terminal, as the machine. Returns null
// with `error` set (one English sentence) when they are not, or when the
// terminal cannot be set up; the caller then exits with a non-zero code.
std::unique_ptr<Machine> OpenTerminalMachine(std::string& error);

// Puts the terminal back as it was found: keyboard protocols popped, mouse
// off, normal screen, cooked mode. Safe to call more than once, and before
// printing a fatal message; the machine's destructor calls it too.
void RestoreTerminal();

// For a process about to end: once the terminal is handed back it sends
// SIGINT and SIGQUIT for Ctrl+C and Ctrl+\ again, and one pressed then must
// not end the process before it returns its exit code. Blocks both until
// the process ends (a signal left pending then is dropped with it).
void HoldKeyboardSignalsUntilExit();

// Writes text already in visual order (the usage screen) to standard
// output; on a terminal, its own BiDi reordering is off around it.
void WriteInVisualOrder(const std::string& text);

class TerminalMachine : public Machine {
public:
    // Takes over the terminal on inFd/outFd (a tty). Use OpenTerminalMachine;
    // this is public for tests that drive a pseudo-terminal.
    static std::unique_ptr<TerminalMachine> Open(int inFd, int outFd, std::string& error);
    ~TerminalMachine() override;
    TerminalMachine(const TerminalMachine&) = delete;
    TerminalMachine& operator=(const TerminalMachine&) = delete;

    // What the start-up probe found, for diagnostics ("kitty 29", "modifyOtherKeys", "legacy").
    std::string KeyboardProtocol();
    const std::string& TerminalName() {
        FinishProbe();
        return terminalName_;
    }
    const term::TerminalCaps& Caps() {
        FinishProbe();
        return renderer_.Caps();
    }
    // Keep the bytes each key was decoded from (off by default: a large
    // paste would keep them all); LastKeyBytes gives those of the key last
    // returned by ReadKey.
    void RecordKeyBytes(bool on) { recordBytes_ = on; }
    const std::string& LastKeyBytes() const { return lastKeyBytes_; }
    // How long the printer may take no byte (or the spooler, once it has the
    // job, not finish) before printing gives up.
    void SetPrinterPatience(int milliseconds) { printerPatienceMs_ = milliseconds; }

    // Machine
    std::span<uint8_t> Video() override { return {video_.data(), size_t(rows_) * kRowBytes}; }
    int Rows() const override { return rows_; }
    void SetCursorPosition(int column, int row) override;
    int CursorColumn() const override { return cursorColumn_; }
    int CursorRow() const override { return cursorRow_; }
    void SetCursorShape(int first, int last) override;
    void SetBlink(bool blink) override { blink_ = blink; }
    bool Blink() const override { return blink_; }
    void SetVideoMode(int mode) override;
    int VideoMode() const override { return mode_; }
    // Mode 13h memory, made when first wanted.
    std::span<uint8_t> Graphics() override {
        if (graphics_.empty()) graphics_.assign(64000, 0);
        return graphics_;
    }
    void SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) override;
    bool LoadUserFont(std::span<const uint8_t> font) override;
    void RestoreRomFont() override;
    void Present() override;
    bool KeyAvailable() override;
    Key ReadKey() override;
    Key PeekKey() override;
    void FlushKeyboard() override;
    std::string TakePaste() override;
    bool CopyToClipboard(const std::string& utf8) override;
    bool MouseReset() override;
    void MouseShow() override {}
    void MouseHide() override {}
    MouseState ReadMouse() override;
    void MouseSetPosition(int column, int row) override;
    int32_t SecondsSinceMidnight() override;
    int64_t MillisecondsSinceMidnight() override;
    bool WaitForInput(int milliseconds) override;
    uint8_t PrinterStatus() override;
    bool PrinterWrite(std::span<const uint8_t> bytes) override;
    bool PrinterEndJob() override;
    int RunProgram(const std::string& path, const std::vector<std::string>& args) override;
    int RunProgramOverScreen(const std::string& path, const std::vector<std::string>& args) override;
    int RunShell(const std::string& command) override;
    int RunCommand(const std::string& command, const std::vector<std::string>& environment) override;

private:
    TerminalMachine(int inFd, int outFd);
    bool Setup(std::string& error);
    // Reads the start-up probe's answers (up to its deadline) and sets the
    // terminal up by them, then shows the screen as Setup found it. Every
    // use of the terminal comes after it.
    void FinishProbe();
    // Waits for input bytes up to `ms` (-1 forever); false on timeout.
    bool ReadInput(int ms);
    void DrainEvents();
    void HandleSignals();  // throws TerminalGone
    void CheckSize();
    void WriteAll(const std::string& bytes);
    void TakeTerminal(const std::string& before = {});   // raw mode, `before`, our modes
    void LeaveTerminal(const std::string& handoff = {});  // cooked mode, modes undone
    void UpdateLeaveSequence();
    void AfterProfileSwitch();  // Konsole: the cursor shape is sent again once the switch applied
    int RunChild(const std::string& path, const std::vector<std::string>& args, const std::string& handoff,
                 const std::vector<std::string>& environment = {});
    int64_t NowMs() const;
    // Writes all of `bytes` to the printer, or false once it took none for
    // the patience time.
    bool PrinterSend(const uint8_t* bytes, size_t size);
    // A job given up: the device closed, a spooler stopped before it hands on
    // a part of the document.
    void AbandonPrintJob();

    int in_, out_;
    termios saved_{};
    bool hungUp_ = false;  // the terminal went away: nothing more is written
    int goneSignal_ = 0;   // set once input calls must throw TerminalGone
    term::TerminalModes modes_;
    term::InputDecoder decoder_;
    term::ScreenRenderer renderer_;
    std::string terminalName_;
    bool kittyAnswered_ = false;
    int kittyFlagsReply_ = -1;
    bool syncReply_ = false;
    bool da1Seen_ = false;
    bool probing_ = false;  // answers about what the terminal had are taken
    bool probePending_ = false;  // the probe went out, its answers are not read yet
    int64_t probeEnd_ = 0;       // NowMs() when a terminal that has not answered is taken as silent
    std::string termName_;       // TERM
    term::TerminalCaps setupCaps_;  // what is known before the answers
    // The screen and cursor at Setup, shown first.
    std::vector<uint8_t> firstVideo_;
    int firstColumn_ = 1, firstRow_ = 1, firstShapeFirst_ = 6, firstShapeLast_ = 7;

    int rows_ = 25;
    int termCols_ = kColumns, termRows_ = 25;
    bool tooSmall_ = false;  // the enlarge notice is shown; keys and clicks are dropped
    bool enlargeShown_ = false;
    int64_t cursorResendAt_ = -1;  // NowMs() when the cursor shape goes again; -1 none
    int cursorResends_ = 0;
    std::vector<uint8_t> video_;
    std::vector<uint8_t> graphics_;
    std::vector<uint8_t> graphicsCells_;
    std::array<std::array<uint8_t, 3>, 256> palette_{};
    std::vector<uint8_t> font_;
    int cursorColumn_ = 1, cursorRow_ = 1;
    int cursorFirst_ = 6, cursorLast_ = 7;
    bool blink_ = true;
    int mode_ = 3;

    std::deque<Key> keys_;
    std::deque<std::string> pastes_;  // the text of each kPasteKey in keys_
    std::string paste_;               // of the kPasteKey ReadKey returned last
    std::deque<std::string> keyBytes_;
    std::string lastKeyBytes_;
    bool recordBytes_ = false;
    std::deque<term::MouseReport> mouseQueue_;  // reports not yet read by ReadMouse
    bool mouseWoken_ = false;  // ... that already ended a WaitForInput
    MouseState mouse_;

    // Printer job: /dev/lp0 or a pipe into lp.
    int printerFd_ = -1;
    pid_t printerPid_ = -1;
    bool printJobFailed_ = false;
    int printerPatienceMs_ = 20000;
};

}  // namespace qm
