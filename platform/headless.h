// A machine with no device, for tests: scripted keys and mouse, a clock the
// test sets, captured printer bytes and scripted child programs.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/machine.h"

namespace qm {

// Thrown when the script is dry and no callback (or a callback returning
// false) ends the run. Tests catch it as "the program wanted another key".
struct ScriptExhausted : InputGone {
    ScriptExhausted() : InputGone("headless script exhausted") {}
};

class HeadlessMachine : public Machine {
public:
    explicit HeadlessMachine(int rows = 25);

    // --- Script ---
    struct AdvanceClock { int32_t seconds; };
    struct Paste {};  // the next of pastes_
    using Event = std::variant<Key, MouseState, AdvanceClock, Paste>;
    void PushKey(Key k) { script_.push_back(k); }
    void PushKey(uint8_t scan, uint8_t ch) { script_.push_back(Key{scan, ch}); }
    // Each byte of CP862 text as an ordinary typed character (scan 0 for
    // bytes the keyboard would not tell apart; the editor ignores it).
    void TypeText(std::string_view cp862);
    // A bracketed paste of UTF-8 text: kPasteKey in the key stream, its text
    // served by TakePaste.
    void PushPaste(std::string utf8) {
        pastes_.push_back(std::move(utf8));
        script_.push_back(Paste{});
    }
    void PushMouse(int buttons, int column, int row) { script_.push_back(MouseState{buttons, column, row}); }
    void PushClockAdvance(int32_t seconds) { script_.push_back(AdvanceClock{seconds}); }
    bool ScriptEmpty() const { return script_.empty(); }
    size_t ScriptSize() const { return script_.size(); }
    // Called when the program wants input and the script is dry. It may add
    // events, move the clock or inspect the screen; returning false ends the
    // run (ScriptExhausted is thrown).
    std::function<bool(HeadlessMachine&)> onDry;
    int dryCalls = 0;
    // Raise TerminalGone at the next input call, as a SIGHUP would.
    void SimulateHangup(int sig = 1) { hangup_ = sig; }

    // --- Clock ---
    void SetTime(int32_t secondsSinceMidnight) { millis_ = int64_t(secondsSinceMidnight) * 1000; }
    void Advance(int32_t seconds) { millis_ += int64_t(seconds) * 1000; }
    int64_t Millis() const { return millis_; }

    // --- Screen inspection ---
    std::string RowText(int row) const;  // UTF-8 through the CP862 glyph table
    std::string RowBytes(int row) const; // raw CP862 characters
    uint8_t Char(int column, int row) const { return video_[(row - 1) * kRowBytes + (column - 1) * 2]; }
    uint8_t Attr(int column, int row) const { return video_[(row - 1) * kRowBytes + (column - 1) * 2 + 1]; }
    std::string ScreenText() const;      // all rows joined with '\n'
    int CursorFirst() const { return cursorFirst_; }
    int CursorLast() const { return cursorLast_; }
    bool CursorHidden() const { return (cursorFirst_ & 0x20) != 0; }
    int presentCount = 0;
    std::vector<uint8_t> font;  // last user font loaded, empty with the ROM font
    bool fontShown = true;      // false: a screen that cannot load a font
    std::vector<std::array<uint8_t, 3>> palette = std::vector<std::array<uint8_t, 3>>(256);

    // --- Clipboard ---
    std::vector<std::string> copied;  // every text put on the clipboard, oldest first
    bool clipboardWorks = true;

    // --- Mouse ---
    bool mouseInstalled = false;
    bool mouseVisible = false;
    int mouseShowCount = 0, mouseHideCount = 0, mouseCalls = 0;
    MouseState mouse;

    // --- Printer ---
    uint8_t printerStatus = 0x90;  // selected, not busy
    std::vector<uint8_t> printed;
    int printJobs = 0;
    bool printJobFails = false;  // the spooler refuses the job

    // --- Programs ---
    struct ProgramCall {
        std::string path;
        std::vector<std::string> args;
        bool overScreen = false;  // started to draw over the screen as it stands
        std::vector<std::string> environment;  // "NAME=value" added for the child
    };
    std::vector<ProgramCall> programCalls;
    // Runs in place of the child; returns its exit code (-1: cannot start).
    // Without a handler a program "runs" and exits with 0.
    std::function<int(const ProgramCall&)> onProgram;

    // Machine
    std::span<uint8_t> Video() override { return {video_.data(), size_t(rows_) * kRowBytes}; }
    int Rows() const override { return rows_; }
    void SetCursorPosition(int column, int row) override;
    int CursorColumn() const override { return cursorColumn_; }
    int CursorRow() const override { return cursorRow_; }
    void SetCursorShape(int first, int last) override { cursorFirst_ = first; cursorLast_ = last; }
    void SetBlink(bool blink) override { blink_ = blink; }
    bool Blink() const override { return blink_; }
    void SetVideoMode(int mode) override;
    int VideoMode() const override { return mode_; }
    std::span<uint8_t> Graphics() override { return graphics_; }
    void SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) override;
    bool LoadUserFont(std::span<const uint8_t> f) override {
        font.assign(f.begin(), f.end());
        return fontShown;
    }
    void RestoreRomFont() override { font.clear(); }
    void Present() override { ++presentCount; }
    bool KeyAvailable() override;
    Key ReadKey() override;
    Key PeekKey() override;
    void FlushKeyboard() override;
    std::string TakePaste() override { return std::exchange(paste_, {}); }
    bool CopyToClipboard(const std::string& utf8) override {
        if (!clipboardWorks) return false;
        copied.push_back(utf8);
        return true;
    }
    bool MouseReset() override { ++mouseCalls; return mouseInstalled; }
    void MouseShow() override { ++mouseCalls; ++mouseShowCount; mouseVisible = true; }
    void MouseHide() override { ++mouseCalls; ++mouseHideCount; mouseVisible = false; }
    MouseState ReadMouse() override;
    void MouseSetPosition(int column, int row) override { ++mouseCalls; mouse.column = column; mouse.row = row; }
    int32_t SecondsSinceMidnight() override { return int32_t((millis_ / 1000) % 86400); }
    int64_t MillisecondsSinceMidnight() override { return millis_ % 86400000; }
    bool WaitForInput(int milliseconds) override;
    uint8_t PrinterStatus() override { return printerStatus; }
    bool PrinterWrite(std::span<const uint8_t> bytes) override;
    bool PrinterEndJob() override {
        ++printJobs;
        return !printJobFails;
    }
    int RunProgram(const std::string& path, const std::vector<std::string>& args) override;
    int RunProgramOverScreen(const std::string& path, const std::vector<std::string>& args) override;
    int RunShell(const std::string& command) override;
    int RunCommand(const std::string& command, const std::vector<std::string>& environment) override;

private:
    // Applies leading clock and mouse events; true when a key is next.
    bool SettleScript();
    void CheckHangup();
    int rows_;
    std::vector<uint8_t> video_;
    std::vector<uint8_t> graphics_;
    int cursorColumn_ = 1, cursorRow_ = 1;
    int cursorFirst_ = 6, cursorLast_ = 7;
    bool blink_ = true;
    int mode_ = 3;
    int64_t millis_ = 12 * 3600 * 1000;
    std::deque<Event> script_;
    int hangup_ = 0;
    std::deque<std::string> pastes_;  // the texts of the Paste events in script_
    std::string paste_;
};

}  // namespace qm
