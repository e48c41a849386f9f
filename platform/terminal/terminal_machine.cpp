/*
 * Runs a text-mode machine on a terminal. ReadInput feeds terminal bytes to decoder_, DrainEvents
 * sorts the decoded events into key, paste and mouse queues, and ReadKey and ReadMouse empty
 * these. The other way, Present turns video memory into a frame through renderer_ and WriteAll
 * sends it. Signals and hangups are only recorded as flags, and HandleSignals later acts on them
 * or throws TerminalGone. The strings that undo the terminal modes live in shared state, so
 * UpdateLeaveSequence must follow a change to modes_ that needs undoing.
 */
#include "platform/terminal/terminal_machine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/scan_codes.h"
#include "platform/terminal/console_font.h"
#include "platform/terminal/terminal_signals.h"

namespace qm {

using term::gCont;
using term::gStopSignal;
using term::gTaken;
using term::gTstp;
using term::gWakeRead;
using term::gWakeWrite;
using term::gWinch;

namespace {

// Keys beyond this many (1,048,576) are dropped; a whole paste counts as one key.
constexpr size_t kKeyLimit = 1 << 20;
constexpr size_t kMouseQueueLimit = 256;
// Konsole applies a profile switch (its BiDi) about 20 ms after reading it
// and resets the cursor shape with it: the shape goes again after this, and
// once more ten times later for a busy terminal.
constexpr int kCursorResendMs = 100;

}  // namespace

std::unique_ptr<Machine> OpenTerminalMachine(std::string& error) {
    return TerminalMachine::Open(STDIN_FILENO, STDOUT_FILENO, error);
}

void RestoreTerminal() { term::RestoreRaw(); }

void HoldKeyboardSignalsUntilExit() {
    sigset_t keyboard;
    sigemptyset(&keyboard);
    sigaddset(&keyboard, SIGINT);
    sigaddset(&keyboard, SIGQUIT);
    sigprocmask(SIG_BLOCK, &keyboard, nullptr);
}

void WriteInVisualOrder(const std::string& text) {
    // Output sent to a file or pipe gets the bare text, without escape sequences.
    const std::string bytes = isatty(STDOUT_FILENO) ? term::InVisualOrder(text, term::ModesFromEnvironment()) : text;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Any error but EINTR ends the output quietly; what is left of the text is dropped.
        if (n <= 0) break;
        done += size_t(n);
    }
}

// Memory for 50 rows is set aside at once, while Video() hands out only the first rows_ of them.
// The decoder measures its deadlines with NowMs, the clock used for waiting here.
TerminalMachine::TerminalMachine(int inFd, int outFd)
    : in_(inFd), out_(outFd), decoder_({}, [this] { return NowMs(); }), video_(50 * kRowBytes) {
    // A cell is a character byte followed by its attribute byte: a blank screen is spaces in light
    // grey on black.
    for (size_t i = 0; i < video_.size(); i += 2) {
        video_[i] = ' ';
        video_[i + 1] = 0x07;
    }
    for (size_t c = 0; c < 16; ++c) {
        uint32_t rgb = term::kVgaColours[c];
        // The palette holds 6-bit components as the VGA does, so 8-bit ones lose their two low
        // bits: 0xAA (170) becomes 42, 0xFF becomes 63.
        palette_[c] = {uint8_t((rgb >> 16) >> 2), uint8_t((rgb >> 8 & 0xFF) >> 2), uint8_t((rgb & 0xFF) >> 2)};
    }
    for (size_t c = 16; c < 32; ++c) {
        // Entries 16 to 31 are a grey ramp from 0 to 63: entry 24 gives 8 * 63 / 15 = 33. Later
        // entries stay black until SetPaletteEntry.
        auto v = uint8_t((c - 16) * 63 / 15);
        palette_[c] = {v, v, v};
    }
}

std::unique_ptr<TerminalMachine> TerminalMachine::Open(int inFd, int outFd, std::string& error) {
    if (!isatty(inFd) || !isatty(outFd)) {
        error = "This program needs a terminal: its standard input and output must be a terminal.";
        return nullptr;
    }
    // The signal flags, the wake pipe and the leave sequence are shared by the whole process, so
    // one machine at a time may hold them.
    if (term::gMachineOpen) {
        error = "The terminal is already in use by this program.";
        return nullptr;
    }
    std::unique_ptr<TerminalMachine> m(new TerminalMachine(inFd, outFd));
    // Returning null here also destroys the machine, so the destructor runs on whatever Setup had
    // reached.
    if (!m->Setup(error)) return nullptr;
    return m;
}

// The monotonic clock does not jump when the time of day is set, so deadlines computed from it
// hold.
int64_t TerminalMachine::NowMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TerminalMachine::~TerminalMachine() {
    FinishProbe();  // its answers must not reach the shell
    PrinterEndJob();
    LeaveTerminal();
    // The handlers go before the wake pipe is closed, and gMachineOpen is cleared last, so a new
    // Open cannot start while this teardown still uses the shared state.
    term::RemoveHandlers();
    close(gWakeRead);
    close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    term::gMachineOpen = false;
}

void TerminalMachine::UpdateLeaveSequence() {
    std::string s = term::LeaveSequence(modes_);
    term::SetLeaveSequence(s);
}

void TerminalMachine::TakeTerminal(const std::string& before) {
    // Starts from the settings saved at the outset, not the current ones, so taking the terminal
    // again after a stop or a shell gives the same raw mode.
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &raw);
    // The keyboard protocol is set after the switch to the alternate screen because kitty keeps a
    // separate keyboard stack for each screen; LeaveSequence likewise pops it before switching
    // back.
    std::string s = before + term::EnterSequence(modes_) + term::BidiSequence(modes_) +
                    term::CursorColourSequence(modes_) + term::KeyboardSequence(modes_);
    if (modes_.mouse) s += term::MouseOnSequence();
    // The undo string and gTaken are in place before the first mode is sent, so a restore that
    // comes in the middle of the write can still undo it.
    UpdateLeaveSequence();
    gTaken = 1;
    WriteAll(s);
    AfterProfileSwitch();
    term::ReapplyConsoleFont();
    // What the terminal now shows is unknown, so the next frame cannot be a difference from the
    // last one.
    renderer_.Invalidate();
}

// Does nothing if the terminal is not taken, so repeated calls are harmless. A `handoff` text is
// put into the leave sequence for this one restore; the plain sequence is set again afterwards for
// later ones.
void TerminalMachine::LeaveTerminal(const std::string& handoff) {
    if (!gTaken) return;
    if (!handoff.empty()) {
        std::string s = term::LeaveSequence(modes_, handoff);
        term::SetLeaveSequence(s);
    }
    if (hungUp_) term::SetLeaveSequence({});
    term::RestoreRaw();
    UpdateLeaveSequence();
}

// Does not throw: a failed write sets hungUp_ and goneSignal_, and the next HandleSignals throws.
// An output that is merely full is polled for 100 ms at a time and tried again, without a limit on
// the total.
void TerminalMachine::WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !hungUp_) {
        ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{out_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            hungUp_ = true;
            if (!goneSignal_) goneSignal_ = SIGHUP;
        }
    }
}

// True only if bytes reached the decoder. A signal also ends the wait with false, so callers run
// HandleSignals afterwards rather than take false for a timeout.
bool TerminalMachine::ReadInput(int ms) {
    pollfd p[2] = {{in_, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    // After a hangup the poll no longer blocks and leaves out the wake pipe, whose revents then
    // stay 0.
    int r = poll(p, hungUp_ ? 1 : 2, hungUp_ ? 0 : ms);
    if (r <= 0) return false;
    // The pipe is emptied, or each later poll would return at once. The loop ends only because
    // reading an empty pipe fails instead of blocking, so gWakeRead must be non-blocking.
    if (p[1].revents & POLLIN) {
        char buf[64];
        while (read(gWakeRead, buf, sizeof buf) > 0) {
        }
    }
    bool got = false;
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        ssize_t n = read(in_, buf, sizeof buf);
        if (n > 0) {
            decoder_.Feed(std::string_view(buf, size_t(n)));
            got = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            hungUp_ = true;
            if (!goneSignal_) goneSignal_ = SIGHUP;
        }
    }
    return got;
}

void TerminalMachine::DrainEvents() {
    decoder_.Tick();
    // The `continue`s below still run Pop, so a skipped event is discarded. FrontBytes must be
    // taken before that Pop.
    for (; decoder_.HasEvent(); decoder_.Pop()) {
        const term::InputEvent& e = decoder_.Front();
        if (const Key* k = std::get_if<Key>(&e)) {
            // Keys typed while the screen cannot be shown would edit blind.
            if (tooSmall_) continue;
            if (keys_.size() < kKeyLimit) {
                keys_.push_back(*k);
                if (recordBytes_) keyBytes_.push_back(decoder_.FrontBytes());
            }
        } else if (const auto* m = std::get_if<term::MouseReport>(&e)) {
            if (tooSmall_) continue;
            int b = m->button;
            if (b & 64) {  // wheel: one line per notch
                // Button 64 is a notch up and 65 a notch down, passed on as arrow keys; 66 and 67
                // are ignored. Modifier bits do not matter: 68 & 3 is 0, so up again.
                if ((b & 3) <= 1 && keys_.size() < kKeyLimit) {
                    keys_.push_back((b & 3) == 0 ? Key{kScanUp, 0xE0} : Key{kScanDown, 0xE0});
                    if (recordBytes_) keyBytes_.push_back(decoder_.FrontBytes());
                }
                continue;
            }
            // A new report clears mouseWoken_, so it can end a wait even if an older one already
            // did.
            if (mouseQueue_.size() < kMouseQueueLimit) mouseQueue_.push_back(*m);
            mouseWoken_ = false;
        } else if (const auto* r = std::get_if<term::TerminalReply>(&e)) {
            switch (r->kind) {
                case term::TerminalReply::DeviceAttributes: da1Seen_ = true; break;
                case term::TerminalReply::KittyFlags:
                    kittyAnswered_ = true;
                    kittyFlagsReply_ = r->value;
                    break;
                case term::TerminalReply::ModeReport:
                    // In a mode report 0 means unknown and 4 permanently off; 1 to 3 mean
                    // synchronized output can be used.
                    if (r->value == 2026) syncReply_ = r->value2 >= 1 && r->value2 <= 3;
                    if (r->value == 1243 && probing_) modes_.arrowSwapMode = r->value2;
                    break;
                case term::TerminalReply::ModifyOtherKeys: break;
                case term::TerminalReply::Version: terminalName_ = r->text; break;
                // What the terminal had is taken from the start-up answers alone.
                case term::TerminalReply::AnsiModeReport:
                    if (r->value == 8 && probing_) modes_.bidiMode = r->value2;
                    break;
                case term::TerminalReply::Setting:
                    if (probing_ && term::CursorStyleFromSetting(r->text) >= 0)
                        modes_.cursorStyle = term::CursorStyleFromSetting(r->text);
                    break;
                case term::TerminalReply::Osc:
                    if (r->value == 10 && probing_) modes_.foreground = term::ColourFromReport(r->text);
                    break;
            }
        } else if (const auto* t = std::get_if<term::PasteText>(&e)) {
            if (tooSmall_ || keys_.size() >= kKeyLimit) continue;
            // The key and its text are queued together, so the n-th kPasteKey in keys_ belongs to
            // the n-th entry of pastes_.
            keys_.push_back(kPasteKey);
            pastes_.push_back(t->text);
            if (recordBytes_) keyBytes_.push_back(decoder_.FrontBytes());
        } else if (const auto* f = std::get_if<term::FocusChange>(&e)) {
            if (!f->in && mouse_.buttons) {
                // A release outside the window is never reported.
                mouseQueue_.push_back({3, mouse_.column, mouse_.row, true});
                mouseWoken_ = false;
            }
        }
    }
}

// goneSignal_ is never cleared here, so once the terminal is gone every further call throws again.
void TerminalMachine::HandleSignals() {
    if (gStopSignal && !goneSignal_) goneSignal_ = gStopSignal;
    if (goneSignal_) throw TerminalGone(goneSignal_);
    if (gTstp) {
        gTstp = 0;
        LeaveTerminal();
        // SIGSTOP cannot be caught, so the process really stops here and goes on from the next
        // line when continued. That continue is dealt with in this branch, hence gCont is cleared.
        kill(getpid(), SIGSTOP);
        gCont = 0;
        TakeTerminal();
        CheckSize();
    }
    if (gCont) {
        // Continued after a stop by someone else: the shell may have reset the terminal.
        gCont = 0;
        // If the terminal was not taken at that moment, it is left alone.
        if (gTaken) {
            gTaken = 0;
            TakeTerminal();
        }
        CheckSize();
    }
    if (gWinch) {
        // Cleared before the size is read, so a resize arriving meanwhile is handled next time
        // round.
        gWinch = 0;
        CheckSize();
    }
}

void TerminalMachine::CheckSize() {
    winsize ws{};
    // If the size cannot be read or is reported as 0, the last known one stays in force.
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        termCols_ = ws.ws_col;
        termRows_ = ws.ws_row;
    }
    renderer_.SetTerminalColumns(termCols_);
    tooSmall_ = termCols_ < kColumns || termRows_ < rows_;
    enlargeShown_ = false;
    renderer_.Invalidate();
    Present();
}

std::string TerminalMachine::KeyboardProtocol() {
    FinishProbe();
    if (modes_.kittyFlags) return "kitty " + std::to_string(modes_.kittyFlags);
    if (modes_.modifyOtherKeys) return "modifyOtherKeys 2";
    return "legacy";
}

void TerminalMachine::SetCursorPosition(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > rows_) return;
    cursorColumn_ = column;
    cursorRow_ = row;
}

void TerminalMachine::SetCursorShape(int first, int last) {
    cursorFirst_ = first;
    cursorLast_ = last;
}

void TerminalMachine::SetVideoMode(int mode) {
    const int old = mode_;
    // Any mode other than 13h counts as text mode 3. Setting 13h clears its 320 x 200 bytes, even
    // if it was already set.
    mode_ = mode == 0x13 ? 0x13 : 3;
    if (mode_ == 0x13) graphics_.assign(64000, 0);
    // In graphics mode (the screen saver) a mouse that merely moves is reported too.
    if (modes_.mouse && old != mode_) WriteAll(mode_ == 0x13 ? "\x1b[?1003h" : "\x1b[?1003l");
}

// The font is kept in font_ in any case, but the result is true only on a Linux console that
// accepted it.
bool TerminalMachine::LoadUserFont(std::span<const uint8_t> font) {
    font_.assign(font.begin(), font.end());
    return modes_.linuxConsole && term::LoadConsoleFont(out_, font);
}

void TerminalMachine::RestoreRomFont() {
    font_.clear();
    term::DropConsoleFont();
}

void TerminalMachine::SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    if (index < 0 || index > 255) return;
    // Only the low six bits count, so 64 wraps to 0. Present uses the palette for graphics frames
    // alone.
    palette_[size_t(index)] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
}

void TerminalMachine::AfterProfileSwitch() {
    if (!modes_.konsole) return;
    cursorResendAt_ = NowMs() + kCursorResendMs;
    cursorResends_ = 2;
}

void TerminalMachine::Present() {
    FinishProbe();
    if (!gTaken || hungUp_) return;
    if (cursorResendAt_ >= 0 && NowMs() >= cursorResendAt_) {
        renderer_.ForgetCursorShape();
        // Of the two resends set by AfterProfileSwitch, the first lowers the count to 1 and sets
        // the next one 1000 ms ahead; the second lowers it to 0 and ends them with -1.
        cursorResendAt_ = --cursorResends_ > 0 ? NowMs() + 10 * kCursorResendMs : -1;
    }
    if (tooSmall_) {
        // The notice is written once for each CheckSize, not at every Present.
        if (!enlargeShown_) {
            WriteAll(renderer_.EnlargeRequest(termCols_, termRows_, kColumns, rows_));
            enlargeShown_ = true;
        }
        return;
    }
    std::string frame;
    if (mode_ == 0x13) {
        term::ScreenRenderer::GraphicsToCells(graphics_, palette_, rows_, graphicsCells_);
        frame = renderer_.Frame(graphicsCells_, rows_, false, {1, 1, term::CursorShape::Hidden});
    } else {
        frame = renderer_.Frame(Video(), rows_, blink_,
                                {cursorColumn_, cursorRow_, term::ShapeFromScanLines(cursorFirst_, cursorLast_)});
    }
    if (!frame.empty()) WriteAll(frame);
}

bool TerminalMachine::KeyAvailable() {
    FinishProbe();
    HandleSignals();
    Present();
    ReadInput(0);
    DrainEvents();
    // A second look, since ReadInput may just have found the terminal gone.
    HandleSignals();
    return !tooSmall_ && !keys_.empty();  // keys typed before the notice wait for the screen
}

Key TerminalMachine::ReadKey() {
    while (!KeyAvailable()) WaitForInput(-1);
    Key k = keys_.front();
    keys_.pop_front();
    // A paste that was not collected with TakePaste is replaced by the next one.
    if (k == kPasteKey && !pastes_.empty()) {
        paste_ = std::move(pastes_.front());
        pastes_.pop_front();
    }
    if (!keyBytes_.empty()) {
        lastKeyBytes_ = std::move(keyBytes_.front());
        keyBytes_.pop_front();
    } else {
        lastKeyBytes_.clear();
    }
    return k;
}

Key TerminalMachine::PeekKey() {
    while (!KeyAvailable()) WaitForInput(-1);
    return keys_.front();
}

void TerminalMachine::FlushKeyboard() {
    FinishProbe();
    HandleSignals();
    // Reads until nothing is waiting, so type-ahead still held by the terminal driver is discarded
    // too. Queued mouse reports are kept.
    while (ReadInput(0)) {
    }
    DrainEvents();
    keys_.clear();
    keyBytes_.clear();
    pastes_.clear();
    paste_.clear();
}

std::string TerminalMachine::TakePaste() { return std::exchange(paste_, {}); }

bool TerminalMachine::CopyToClipboard(const std::string& utf8) {
    if (hungUp_) return false;
    // The terminal does not confirm this, so true means only that the request was sent.
    WriteAll(term::ClipboardSequence(utf8));
    return true;
}

bool TerminalMachine::MouseReset() {
    if (modes_.linuxConsole) return false;  // the console mouse is GPM's
    if (!modes_.mouse) {
        // Stays set, so TakeTerminal turns the mouse on again after a stop.
        modes_.mouse = true;
        WriteAll(term::MouseOnSequence());
        UpdateLeaveSequence();
    }
    mouse_.buttons = 0;
    mouseQueue_.clear();
    return true;
}

MouseState TerminalMachine::ReadMouse() {
    // No Present() here: screen writes read the mouse to hide the pointer,
    // and a frame must go out whole, once, when the program waits.
    FinishProbe();
    HandleSignals();
    ReadInput(0);
    DrainEvents();
    HandleSignals();
    // One button change per read: a press and its release that came in
    // together are seen as a click, not lost between two reads.
    while (!mouseQueue_.empty()) {
        term::MouseReport m = mouseQueue_.front();
        mouseQueue_.pop_front();
        // The window may be larger than the machine's screen; a click outside counts as one on its
        // edge.
        mouse_.column = std::clamp(m.column, 1, kColumns);
        mouse_.row = std::clamp(m.row, 1, rows_);
        if (m.button & 32) continue;  // motion
        int which = m.button & 3;
        // Terminals number the buttons left, middle, right, while INT 33h has bit 1 for left, 2
        // for right and 4 for middle: middle button 1 becomes 4. A release with button 3 names
        // none and lets go of all.
        int bit = which == 0 ? 1 : which == 1 ? 4 : which == 2 ? 2 : 0;
        int before = mouse_.buttons;
        if (m.release) mouse_.buttons = which == 3 ? 0 : mouse_.buttons & ~bit;
        else mouse_.buttons |= bit;
        if (mouse_.buttons != before) break;
    }
    // Reports left in the queue by the `break` may thus end the next wait at once.
    mouseWoken_ = false;
    return mouse_;
}

// Changes only the position ReadMouse returns; nothing is sent to the terminal, and the next
// report overrides it.
void TerminalMachine::MouseSetPosition(int column, int row) {
    mouse_.column = std::clamp(column, 1, kColumns);
    mouse_.row = std::clamp(row, 1, rows_);
}

int32_t TerminalMachine::SecondsSinceMidnight() { return int32_t(MillisecondsSinceMidnight() / 1000); }

// Local wall-clock time, which can jump with clock or daylight-saving changes; 01:02:03.5 gives
// 3,723,500.
int64_t TerminalMachine::MillisecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + now.tv_nsec / 1000000;
}

bool TerminalMachine::WaitForInput(int milliseconds) {
    FinishProbe();
    HandleSignals();
    Present();
    ReadInput(0);
    DrainEvents();
    HandleSignals();
    // A mouse change the program has not read wakes one wait, not every
    // wait after it (a program that never reads the mouse must not spin).
    auto woken = [this] {
        if (tooSmall_) return false;
        if (!keys_.empty()) return true;
        if (!mouseQueue_.empty() && !mouseWoken_) {
            mouseWoken_ = true;
            return true;
        }
        return false;
    };
    if (woken()) return true;
    int64_t end = milliseconds < 0 ? -1 : NowMs() + milliseconds;
    for (;;) {
        // Kept at 0 or more, because poll takes a negative time as forever.
        int wait = end < 0 ? -1 : int(std::max<int64_t>(0, end - NowMs()));
        int pending = decoder_.MillisecondsToDeadline();
        // The nearest deadline wins: with 5000 ms left, a decoder deadline in 50 and a cursor
        // resend in 100, the poll lasts 50 ms. DrainEvents then ticks the decoder on time though
        // no byte came.
        if (pending >= 0 && (wait < 0 || pending < wait)) wait = pending;
        if (cursorResendAt_ >= 0) {
            int resend = int(std::max<int64_t>(0, cursorResendAt_ - NowMs()));
            if (wait < 0 || resend < wait) wait = resend;
        }
        ReadInput(wait);
        DrainEvents();
        HandleSignals();
        if (cursorResendAt_ >= 0 && NowMs() >= cursorResendAt_) Present();
        if (woken()) return true;
        if (end >= 0 && NowMs() >= end) return false;
    }
}

}  // namespace qm
