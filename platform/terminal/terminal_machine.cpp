#include "platform/terminal/terminal_machine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp862.h"
#include "platform/terminal/bios_keys.h"
#include "platform/scan_codes.h"

extern char** environ;

namespace qm {
namespace {

// --- State shared with the signal handlers and RestoreTerminal ---
volatile sig_atomic_t gStopSignal = 0;  // SIGHUP, SIGTERM, SIGINT, SIGQUIT
volatile sig_atomic_t gWinch = 0;
volatile sig_atomic_t gTstp = 0;
volatile sig_atomic_t gCont = 0;
volatile sig_atomic_t gTaken = 0;  // the terminal is in our modes
int gWakeRead = -1, gWakeWrite = -1;
int gTtyIn = -1, gTtyOut = -1;
termios gSaved{};
char gLeave[1024];
size_t gLeaveLen = 0;
bool gMachineOpen = false;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};
struct sigaction gOldStop[std::size(kStopSignals)], gOldFatal[std::size(kFatalSignals)],
    gOldOther[std::size(kOtherSignals)];

constexpr int kProbeMs = 75;  // longest wait for a terminal that answers nothing
constexpr size_t kKeyLimit = 1 << 20;
constexpr size_t kMouseQueueLimit = 256;

void Wake() {
    if (gWakeWrite >= 0) {
        char c = 0;
        ssize_t r = write(gWakeWrite, &c, 1);
        (void)r;
    }
}

// Async-signal-safe: only write() and tcsetattr().
void RestoreRaw() {
    if (!gTaken) return;
    gTaken = 0;
    size_t done = 0;
    while (done < gLeaveLen) {
        ssize_t n = write(gTtyOut, gLeave + done, gLeaveLen - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    tcsetattr(gTtyIn, TCSADRAIN, &gSaved);
}

void OnStop(int sig) {
    gStopSignal = sig;
    Wake();
}
void OnWinch(int) {
    gWinch = 1;
    Wake();
}
void OnTstp(int) {
    gTstp = 1;
    Wake();
}
void OnCont(int) {
    gCont = 1;
    Wake();
}
void OnFatal(int sig) {
    int saved = errno;
    RestoreRaw();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &gOldFatal[i], nullptr);
    raise(sig);  // delivered to the previous handler once this one returns
    errno = saved;
}

void Install(int sig, void (*handler)(int), struct sigaction* old, int flags = SA_RESTART) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, old);
}

void InstallHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) Install(kStopSignals[i], OnStop, &gOldStop[i]);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) Install(kFatalSignals[i], OnFatal, &gOldFatal[i], 0);
    Install(SIGWINCH, OnWinch, &gOldOther[0]);
    Install(SIGTSTP, OnTstp, &gOldOther[1]);
    Install(SIGCONT, OnCont, &gOldOther[2]);
    // A printer spooler that dies must not kill the editor: writes fail instead.
    Install(SIGPIPE, SIG_IGN, &gOldOther[3]);
}

void RemoveHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &gOldStop[i], nullptr);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &gOldFatal[i], nullptr);
    for (size_t i = 0; i < std::size(kOtherSignals); ++i) sigaction(kOtherSignals[i], &gOldOther[i], nullptr);
}

// In a child before exec: default dispositions, nothing blocked.
void DefaultSignalsInChild() {
    for (int s : kStopSignals) signal(s, SIG_DFL);
    for (int s : kFatalSignals) signal(s, SIG_DFL);
    for (int s : kOtherSignals) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

int EnvInt(const char* name, int def, int lo, int hi) {
    const char* v = getenv(name);
    if (!v || !*v) return def;
    char* end = nullptr;
    long n = strtol(v, &end, 10);
    if (*end) return def;
    return int(std::clamp<long>(n, lo, hi));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

bool InPath(const char* program) {
    const char* path = getenv("PATH");
    std::string p = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + program;
        if (access(full.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::unique_ptr<Machine> OpenTerminalMachine(std::string& error) {
    return TerminalMachine::Open(STDIN_FILENO, STDOUT_FILENO, error);
}

void RestoreTerminal() { RestoreRaw(); }

TerminalMachine::TerminalMachine(int inFd, int outFd)
    : in_(inFd), out_(outFd), decoder_({}, [this] { return NowMs(); }), video_(50 * 160), graphics_(64000) {
    for (size_t i = 0; i < video_.size(); i += 2) {
        video_[i] = ' ';
        video_[i + 1] = 0x07;
    }
    for (size_t c = 0; c < 16; ++c) {
        uint32_t rgb = term::kVgaColours[c];
        palette_[c] = {uint8_t((rgb >> 16) >> 2), uint8_t((rgb >> 8 & 0xFF) >> 2), uint8_t((rgb & 0xFF) >> 2)};
    }
    for (size_t c = 16; c < 32; ++c) {
        auto v = uint8_t((c - 16) * 63 / 15);
        palette_[c] = {v, v, v};
    }
}

std::unique_ptr<TerminalMachine> TerminalMachine::Open(int inFd, int outFd, std::string& error) {
    if (!isatty(inFd) || !isatty(outFd)) {
        error = "This program needs a terminal: its standard input and output must be a terminal.";
        return nullptr;
    }
    if (gMachineOpen) {
        error = "The terminal is already in use by this program.";
        return nullptr;
    }
    std::unique_ptr<TerminalMachine> m(new TerminalMachine(inFd, outFd));
    if (!m->Setup(error)) return nullptr;
    return m;
}

int64_t TerminalMachine::NowMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool TerminalMachine::Setup(std::string& error) {
    if (tcgetattr(in_, &saved_) != 0) {
        error = std::string("The terminal settings cannot be read: ") + strerror(errno) + ".";
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("Cannot set up the terminal: ") + strerror(errno) + ".";
        return false;
    }
    gMachineOpen = true;
    static bool atExit = false;
    if (!atExit) {
        // A program that calls exit() past its machine still leaves the terminal sound.
        atexit([] { RestoreRaw(); });
        atExit = true;
    }
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
    gTtyIn = in_;
    gTtyOut = out_;
    gSaved = saved_;
    gStopSignal = 0;
    gWinch = 0;
    gTstp = 0;
    gCont = 0;
    InstallHandlers();

    const char* termEnv = getenv("TERM");
    std::string termName = termEnv ? termEnv : "";
    modes_.linuxConsole = termName.rfind("linux", 0) == 0;
    const char* colorterm = getenv("COLORTERM");
    std::string ct = colorterm ? Lower(colorterm) : "";
    term::TerminalCaps caps;
    caps.truecolor = ct == "truecolor" || ct == "24bit";
    caps.linuxConsole = modes_.linuxConsole;

    term::DecoderOptions& opt = decoder_.options();
    opt.escTimeoutMs = EnvInt("QM_ESC_TIMEOUT_MS", 30, 1, 2000);
    opt.byte08 = saved_.c_cc[VERASE] == 0x08 ? term::Byte08::Backspace : term::Byte08::CtrlBackspace;
    if (const char* k = getenv("QM_KEY_08")) {
        std::string v = Lower(k);
        if (v == "ctrl-h") opt.byte08 = term::Byte08::CtrlH;
        else if (v == "ctrl-backspace") opt.byte08 = term::Byte08::CtrlBackspace;
        else if (v == "backspace") opt.byte08 = term::Byte08::Backspace;
    }
    if (modes_.linuxConsole) {
        // On a local virtual console the kernel tells Num Lock and the held
        // modifiers, which its key sequences leave out.
        char leds = 0;
        if (ioctl(in_, KDGETLED, &leds) == 0) {
            int fd = in_;
            opt.numLock = [fd] {
                char l = 0;
                return ioctl(fd, KDGETLED, &l) != 0 || (l & LED_NUM);
            };
            opt.heldModifiers = [fd] {
                char arg = 6;  // TIOCLINUX subcode 6: shift state
                if (ioctl(fd, TIOCLINUX, &arg) != 0) return 0u;
                unsigned m = 0;  // kernel bits: KG_SHIFT 0, KG_CTRL 2, KG_ALT 3
                if (arg & 1) m |= term::kShift;
                if (arg & 4) m |= term::kCtrl;
                if (arg & 8) m |= term::kAlt;
                return m;
            };
        }
    }

    winsize ws{};
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        termCols_ = ws.ws_col;
        termRows_ = ws.ws_row;
    }
    rows_ = termRows_ >= 50 ? 50 : 25;
    tooSmall_ = termCols_ < 80 || termRows_ < rows_;

    renderer_.SetCaps(caps);
    TakeTerminal();
    Probe();
    if (getenv("TMUX") || terminalName_.rfind("tmux", 0) == 0) modes_.tmux = true;
    std::string lname = Lower(terminalName_);
    if (lname.find("konsole") != std::string::npos || getenv("KONSOLE_VERSION")) modes_.konsole = true;
    if (lname.find("mlterm") != std::string::npos || getenv("MLTERM")) modes_.mlterm = true;
    std::string more = term::BidiSequence(modes_);
    if (kittyAnswered_) {
        modes_.kittyFlags = 29;
        WriteAll(term::KeyboardSequence(modes_) + "\x1b[?u\x1b[c");
        kittyFlagsReply_ = -1;
        da1Seen_ = false;
        int64_t end = NowMs() + kProbeMs;
        while (!da1Seen_ && !hungUp_ && NowMs() < end) {
            ReadInput(int(end - NowMs()));
            DrainEvents();
        }
        if (kittyFlagsReply_ >= 0 && !(kittyFlagsReply_ & 8)) {
            // All-keys-as-escapes refused: the smaller set still tells Esc apart.
            modes_.kittyFlags = 5;
            more += "\x1b[<u" + term::KeyboardSequence(modes_);
        }
    } else if (!modes_.linuxConsole) {
        modes_.modifyOtherKeys = true;
        more += term::KeyboardSequence(modes_);
    }
    caps.synchronizedOutput = syncReply_;
    renderer_.SetCaps(caps);
    WriteAll(more);
    UpdateLeaveSequence();
    if (hungUp_) {
        error = "The terminal did not accept output.";
        return false;
    }
    Present();
    return true;
}

void TerminalMachine::Probe() {
    WriteAll(term::ProbeSequence(modes_.linuxConsole));
    int64_t end = NowMs() + kProbeMs;
    while (!da1Seen_ && !hungUp_ && NowMs() < end) {
        ReadInput(int(end - NowMs()));
        DrainEvents();
    }
}

TerminalMachine::~TerminalMachine() {
    PrinterEndJob();
    LeaveTerminal();
    RemoveHandlers();
    close(gWakeRead);
    close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    gMachineOpen = false;
}

void TerminalMachine::UpdateLeaveSequence() {
    std::string s = term::LeaveSequence(modes_);
    gLeaveLen = std::min(s.size(), sizeof gLeave);
    memcpy(gLeave, s.data(), gLeaveLen);
}

void TerminalMachine::TakeTerminal() {
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &raw);
    std::string s = term::EnterSequence(modes_) + term::BidiSequence(modes_) + term::KeyboardSequence(modes_);
    if (modes_.mouse) s += term::MouseOnSequence();
    UpdateLeaveSequence();
    gTaken = 1;
    WriteAll(s);
    renderer_.Invalidate();
}

void TerminalMachine::LeaveTerminal(const std::string& handoff) {
    if (!gTaken) return;
    if (!handoff.empty()) {
        std::string s = term::LeaveSequence(modes_, handoff);
        gLeaveLen = std::min(s.size(), sizeof gLeave);
        memcpy(gLeave, s.data(), gLeaveLen);
    }
    if (hungUp_) gLeaveLen = 0;
    RestoreRaw();
    UpdateLeaveSequence();
}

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

bool TerminalMachine::ReadInput(int ms) {
    pollfd p[2] = {{in_, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    int r = poll(p, hungUp_ ? 1 : 2, hungUp_ ? 0 : ms);
    if (r <= 0) return false;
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
    for (; decoder_.HasEvent(); decoder_.Pop()) {
        const term::InputEvent& e = decoder_.Front();
        if (const Key* k = std::get_if<Key>(&e)) {
            if (keys_.size() < kKeyLimit) {
                keys_.push_back(*k);
                if (recordBytes_) keyBytes_.push_back(decoder_.FrontBytes());
            }
        } else if (const auto* m = std::get_if<term::MouseReport>(&e)) {
            int b = m->button;
            if (b & 64) {  // wheel: one line per notch
                if ((b & 3) <= 1 && keys_.size() < kKeyLimit) {
                    keys_.push_back((b & 3) == 0 ? Key{kScanUp, 0xE0} : Key{kScanDown, 0xE0});
                    if (recordBytes_) keyBytes_.push_back(decoder_.FrontBytes());
                }
                continue;
            }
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
                    if (r->value == 2026) syncReply_ = r->value2 >= 1 && r->value2 <= 3;
                    break;
                case term::TerminalReply::ModifyOtherKeys: break;
                case term::TerminalReply::Version: terminalName_ = r->text; break;
            }
        } else if (const auto* f = std::get_if<term::FocusChange>(&e)) {
            if (!f->in && mouse_.buttons) {
                // A release outside the window is never reported.
                mouseQueue_.push_back({3, mouse_.column, mouse_.row, true});
                mouseWoken_ = false;
            }
        }
    }
}

void TerminalMachine::HandleSignals() {
    if (gStopSignal && !goneSignal_) goneSignal_ = gStopSignal;
    if (goneSignal_) throw TerminalGone(goneSignal_);
    if (gTstp) {
        gTstp = 0;
        LeaveTerminal();
        kill(getpid(), SIGSTOP);
        gCont = 0;
        TakeTerminal();
        CheckSize();
    }
    if (gCont) {
        // Continued after a stop by someone else: the shell may have reset the terminal.
        gCont = 0;
        if (gTaken) {
            gTaken = 0;
            TakeTerminal();
        }
        CheckSize();
    }
    if (gWinch) {
        gWinch = 0;
        CheckSize();
    }
}

void TerminalMachine::CheckSize() {
    winsize ws{};
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        termCols_ = ws.ws_col;
        termRows_ = ws.ws_row;
    }
    tooSmall_ = termCols_ < kColumns || termRows_ < rows_;
    enlargeShown_ = false;
    renderer_.Invalidate();
    Present();
}

std::string TerminalMachine::KeyboardProtocol() const {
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
    mode_ = mode == 0x13 ? 0x13 : 3;
    if (mode_ == 0x13) std::fill(graphics_.begin(), graphics_.end(), 0);
}

void TerminalMachine::SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    if (index < 0 || index > 255) return;
    palette_[size_t(index)] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
}

void TerminalMachine::Present() {
    if (!gTaken || hungUp_) return;
    if (tooSmall_) {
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
    HandleSignals();
    Present();
    ReadInput(0);
    DrainEvents();
    HandleSignals();
    return !keys_.empty();
}

Key TerminalMachine::ReadKey() {
    while (!KeyAvailable()) WaitForInput(-1);
    Key k = keys_.front();
    keys_.pop_front();
    if (!keyBytes_.empty()) {
        lastKeyBytes_ = std::move(keyBytes_.front());
        keyBytes_.pop_front();
    } else {
        lastKeyBytes_.clear();
    }
    return k;
}

void TerminalMachine::FlushKeyboard() {
    HandleSignals();
    while (ReadInput(0)) {
    }
    DrainEvents();
    keys_.clear();
    keyBytes_.clear();
}

bool TerminalMachine::MouseReset() {
    if (modes_.linuxConsole) return false;  // the console mouse is GPM's
    if (!modes_.mouse) {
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
    HandleSignals();
    ReadInput(0);
    DrainEvents();
    HandleSignals();
    // One button change per read: a press and its release that came in
    // together are seen as a click, not lost between two reads.
    while (!mouseQueue_.empty()) {
        term::MouseReport m = mouseQueue_.front();
        mouseQueue_.pop_front();
        mouse_.column = std::clamp(m.column, 1, kColumns);
        mouse_.row = std::clamp(m.row, 1, rows_);
        if (m.button & 32) continue;  // motion
        int which = m.button & 3;
        int bit = which == 0 ? 1 : which == 1 ? 4 : which == 2 ? 2 : 0;
        int before = mouse_.buttons;
        if (m.release) mouse_.buttons = which == 3 ? 0 : mouse_.buttons & ~bit;
        else mouse_.buttons |= bit;
        if (mouse_.buttons != before) break;
    }
    mouseWoken_ = false;
    return mouse_;
}

void TerminalMachine::MouseSetPosition(int column, int row) {
    mouse_.column = std::clamp(column, 1, kColumns);
    mouse_.row = std::clamp(row, 1, rows_);
}

int32_t TerminalMachine::SecondsSinceMidnight() { return int32_t(MillisecondsSinceMidnight() / 1000); }

int64_t TerminalMachine::MillisecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + now.tv_nsec / 1000000;
}

bool TerminalMachine::WaitForInput(int milliseconds) {
    HandleSignals();
    Present();
    ReadInput(0);
    DrainEvents();
    HandleSignals();
    // A mouse change the program has not read wakes one wait, not every
    // wait after it (a program that never reads the mouse must not spin).
    auto woken = [this] {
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
        int wait = end < 0 ? -1 : int(std::max<int64_t>(0, end - NowMs()));
        int pending = decoder_.MillisecondsToDeadline();
        if (pending >= 0 && (wait < 0 || pending < wait)) wait = pending;
        ReadInput(wait);
        DrainEvents();
        HandleSignals();
        if (woken()) return true;
        if (end >= 0 && NowMs() >= end) return false;
    }
}

// --- Printer ---

uint8_t TerminalMachine::PrinterStatus() {
    if (printerFd_ >= 0) return 0x90;
    if (access("/dev/lp0", W_OK) == 0 || InPath("lp")) return 0x90;  // selected, not busy
    return 0x08;  // not selected
}

bool TerminalMachine::PrinterWrite(std::span<const uint8_t> bytes) {
    if (printerFd_ < 0) {
        if (access("/dev/lp0", W_OK) == 0) {
            printerFd_ = open("/dev/lp0", O_WRONLY | O_CLOEXEC);
        }
        if (printerFd_ < 0) {
            // One spooler job per print run: the job ends with PrinterEndJob.
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) return false;
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_adddup2(&fa, fds[0], STDIN_FILENO);
            posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawnattr_t attr;
            posix_spawnattr_init(&attr);
            sigset_t def;
            sigemptyset(&def);
            sigaddset(&def, SIGPIPE);
            posix_spawnattr_setsigdefault(&attr, &def);
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
            char arg0[] = "lp", arg1[] = "-s";
            char* argv[] = {arg0, arg1, nullptr};
            pid_t pid = -1;
            int rc = posix_spawnp(&pid, "lp", &fa, &attr, argv, environ);
            posix_spawn_file_actions_destroy(&fa);
            posix_spawnattr_destroy(&attr);
            close(fds[0]);
            if (rc != 0) {
                close(fds[1]);
                return false;
            }
            printerFd_ = fds[1];
            printerPid_ = pid;
        }
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(printerFd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool TerminalMachine::PrinterEndJob() {
    bool ok = true;
    if (printerFd_ >= 0 && close(printerFd_) != 0 && errno != EINTR) ok = false;
    printerFd_ = -1;
    if (printerPid_ > 0) {
        // The spooler's exit status tells whether it took the job.
        int status = 0;
        pid_t w;
        while ((w = waitpid(printerPid_, &status, 0)) < 0 && errno == EINTR) {
        }
        if (w != printerPid_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    printerPid_ = -1;
    return ok;
}

// --- Programs ---

int TerminalMachine::RunChild(const std::string& path, const std::vector<std::string>& args,
                              const std::string& handoff) {
    Present();
    LeaveTerminal(handoff);
    // Ctrl+C in the child's cooked terminal goes to the whole foreground
    // group: it is the child's, not a reason for the editor to stop.
    struct sigaction ign {}, oldInt {}, oldQuit {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &oldInt);
    sigaction(SIGQUIT, &ign, &oldQuit);

    std::vector<std::string> argvStore;
    argvStore.push_back(path);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int result = -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        pid_t pid = fork();
        if (pid == 0) {
            DefaultSignalsInChild();
            close(fds[0]);
            // The child runs on the terminal the machine is on.
            if (in_ != STDIN_FILENO) dup2(in_, STDIN_FILENO);
            if (out_ != STDOUT_FILENO) {
                dup2(out_, STDOUT_FILENO);
                dup2(out_, STDERR_FILENO);
            }
            if (path.find('/') != std::string::npos) execv(path.c_str(), argv.data());
            else execvp(path.c_str(), argv.data());
            int e = errno;
            ssize_t w = write(fds[1], &e, sizeof e);
            (void)w;
            _exit(127);
        }
        close(fds[1]);
        if (pid > 0) {
            int e = 0;
            ssize_t n;
            while ((n = read(fds[0], &e, sizeof e)) < 0 && errno == EINTR) {
            }
            int status = 0;
            pid_t w;
            while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (n <= 0 && w == pid) {  // exec succeeded
                if (WIFEXITED(status)) result = WEXITSTATUS(status);
                else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
            }
        }
        close(fds[0]);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (!hungUp_) {
        TakeTerminal();
        CheckSize();
    }
    return result;
}

int TerminalMachine::RunProgram(const std::string& path, const std::vector<std::string>& args) {
    return RunChild(path, args, {});
}

int TerminalMachine::RunShell(const std::string& command) {
    const char* comspec = getenv("COMSPEC");
    const char* shellEnv = getenv("SHELL");
    std::string shell = comspec && *comspec ? comspec : shellEnv && *shellEnv ? shellEnv : "/bin/sh";
    std::string cmd = command;
    size_t p = cmd.find_first_not_of(' ');
    cmd = p == std::string::npos ? std::string() : cmd.substr(p);
    if (cmd.size() >= 2 && cmd[0] == '/' && (cmd[1] == 'C' || cmd[1] == 'c') && (cmd.size() == 2 || cmd[2] == ' ')) {
        cmd = cmd.substr(2);
        p = cmd.find_first_not_of(' ');
        cmd = p == std::string::npos ? std::string() : cmd.substr(p);
    }
    if (!cmd.empty()) return RunChild(shell, {"-c", cmd}, {});
    // An interactive shell starts below what the screen shows above the
    // cursor (the note on how to come back).
    std::string handoff;
    if (mode_ == 3) {
        for (int r = 1; r < cursorRow_ && r <= rows_; ++r) {
            std::string line;
            for (int c = 1; c <= kColumns; ++c) line += char(CellChar(c, r));
            size_t end = line.find_last_not_of(std::string(" \0\xFF", 3));
            line = end == std::string::npos ? std::string() : line.substr(0, end + 1);
            handoff += Cp862ToUtf8(line.empty() ? std::string() : line);
            handoff += "\r\n";
        }
        size_t keep = handoff.find_last_not_of("\r\n");
        handoff = keep == std::string::npos ? std::string() : "\r\n" + handoff;
    }
    return RunChild(shell, {}, handoff);
}

}  // namespace qm
