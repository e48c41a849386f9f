/*
 * Stands in for a real machine with a scripted one: screen, cursor, mouse, clock, printer and
 * child programs are plain memory that a caller can set up and inspect. Input comes from the queue
 * script_, which the keyboard, mouse and wait calls settle first, so clock and mouse events take
 * effect just before the key behind them. When the queue runs dry, onDry may push more; without
 * it, or when it returns false, ScriptExhausted ends the run.
 */
#include "platform/headless.h"

#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

// A row count other than 50 becomes 25, while the video buffer has room for 50 rows either way.
HeadlessMachine::HeadlessMachine(int rows)
    : rows_(rows == 50 ? 50 : 25), video_(50 * kRowBytes), graphics_(64000) {
    for (size_t i = 0; i < video_.size(); i += 2) {
        video_[i] = ' ';
        video_[i + 1] = 0x07;
    }
}

void HeadlessMachine::TypeText(std::string_view cp862) {
    for (char c : cp862) {
        auto b = static_cast<uint8_t>(c);
        // CR and LF each become one Enter, so a CR LF pair presses it twice; other bytes carry
        // scan code 0.
        if (b == '\r' || b == '\n') PushKey(kScanEnter, 0x0D);
        else PushKey(0, b);
    }
}

std::string HeadlessMachine::RowBytes(int row) const {
    std::string s;
    for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(Char(c, row));
    return s;
}

std::string HeadlessMachine::RowText(int row) const { return Cp862ToUtf8(RowBytes(row)); }

std::string HeadlessMachine::ScreenText() const {
    std::string s;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) s += '\n';
        s += RowText(r);
    }
    return s;
}

void HeadlessMachine::SetCursorPosition(int column, int row) {
    // A position off the screen is ignored and the cursor stays where it was.
    if (column < 1 || column > kColumns || row < 1 || row > rows_) return;
    cursorColumn_ = column;
    cursorRow_ = row;
}

void HeadlessMachine::SetVideoMode(int mode) {
    mode_ = mode;
    if (mode == 0x13) std::fill(graphics_.begin(), graphics_.end(), 0);
}

void HeadlessMachine::SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    if (index >= 0 && index < 256) palette[size_t(index)] = {r, g, b};
}

void HeadlessMachine::CheckHangup() {
    if (hangup_) {
        int sig = hangup_;
        // Cleared before the throw, so one hangup is reported once.
        hangup_ = 0;
        throw TerminalGone(sig);
    }
}

// Applies leading clock and mouse events; true means a key or paste is now in front, false that
// the queue is empty.
bool HeadlessMachine::SettleScript() {
    while (!script_.empty()) {
        Event& e = script_.front();
        if (auto* a = std::get_if<AdvanceClock>(&e)) {
            Advance(a->seconds);
            script_.pop_front();
        } else if (auto* m = std::get_if<MouseState>(&e)) {
            mouse = *m;
            script_.pop_front();
        } else {
            return true;
        }
    }
    return false;
}

bool HeadlessMachine::KeyAvailable() {
    CheckHangup();
    return SettleScript();
}

Key HeadlessMachine::ReadKey() {
    for (;;) {
        CheckHangup();
        if (SettleScript()) {
            if (std::holds_alternative<Paste>(script_.front())) {
                script_.pop_front();
                // The texts wait in pastes_ in the order of their markers in script_, so both
                // queues must be popped together.
                paste_ = std::move(pastes_.front());
                pastes_.pop_front();
                return kPasteKey;
            }
            Key k = std::get<Key>(script_.front());
            script_.pop_front();
            return k;
        }
        ++dryCalls;
        // After true the loop looks again, so an onDry that never adds a key keeps this call
        // spinning.
        if (!onDry || !onDry(*this)) throw ScriptExhausted();
    }
}

Key HeadlessMachine::PeekKey() {
    for (;;) {
        CheckHangup();
        if (SettleScript()) return std::get<Key>(script_.front());
        ++dryCalls;
        if (!onDry || !onDry(*this)) throw ScriptExhausted();
    }
}

void HeadlessMachine::FlushKeyboard() {
    // Clock and mouse events among the dropped keys still take effect.
    while (SettleScript()) {
        if (std::holds_alternative<Paste>(script_.front())) pastes_.pop_front();
        script_.pop_front();
    }
    paste_.clear();
}

MouseState HeadlessMachine::ReadMouse() {
    ++mouseCalls;
    CheckHangup();
    // A scripted mouse event reaches the driver state when it is next in line.
    SettleScript();
    return mouse;
}

bool HeadlessMachine::WaitForInput(int milliseconds) {
    CheckHangup();
    if (SettleScript()) return true;
    ++dryCalls;
    if (!onDry || !onDry(*this)) throw ScriptExhausted();
    if (SettleScript()) return true;
    if (mouse.buttons) return true;
    // The wait timed out: the clock moves by the time asked for, without sleeping.
    millis_ += milliseconds > 0 ? milliseconds : 0;
    return false;
}

bool HeadlessMachine::PrinterWrite(std::span<const uint8_t> bytes) {
    // Status 0x90 accepts the bytes; 0x30 refuses them, since 0x30 & 0x29 is 0x20, and nothing is
    // stored.
    if (!(printerStatus & 0x10) || (printerStatus & 0x29)) return false;
    printed.insert(printed.end(), bytes.begin(), bytes.end());
    return true;
}

int HeadlessMachine::RunProgram(const std::string& path, const std::vector<std::string>& args) {
    programCalls.push_back({path, args, false, {}});
    // The call is recorded before onProgram sees it; with no handler the result is 0.
    return onProgram ? onProgram(programCalls.back()) : 0;
}

int HeadlessMachine::RunProgramOverScreen(const std::string& path, const std::vector<std::string>& args) {
    programCalls.push_back({path, args, true, {}});
    return onProgram ? onProgram(programCalls.back()) : 0;
}

int HeadlessMachine::RunShell(const std::string& command) {
    programCalls.push_back(
        {"<shell>", command.empty() ? std::vector<std::string>{} : std::vector<std::string>{command}, false, {}});
    return onProgram ? onProgram(programCalls.back()) : 0;
}

int HeadlessMachine::RunCommand(const std::string& command, const std::vector<std::string>& environment) {
    programCalls.push_back({"/bin/sh", {"-c", command}, false, environment});
    return onProgram ? onProgram(programCalls.back()) : 0;
}

}  // namespace qm
