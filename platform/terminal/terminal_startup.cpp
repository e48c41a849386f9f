// Start-up: taking the terminal over and probing what it speaks. The probe
// goes out at once and its answers are read when the terminal is first
// used, so that the program loads meanwhile. Every probe is bounded, so a
// terminal that answers nothing delays the first screen by kProbeMs at most.
#include "platform/terminal/terminal_machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal/bios_keys.h"
#include "platform/terminal/screen_handover.h"
#include "platform/terminal/terminal_signals.h"

namespace qm {

using term::gCont;
using term::gMachineOpen;
using term::gStopSignal;
using term::gTstp;
using term::gWakeRead;
using term::gWakeWrite;
using term::gWinch;

namespace {

constexpr int kProbeMs = 75;  // longest wait for a terminal that answers nothing

// Unset, empty or not wholly a number gives def, and a number outside lo..hi is drawn to the
// nearer end. With the bounds 1..2000 used below, 5000 becomes 2000 and 0 becomes 1, while "40ms"
// falls back to the default because strtol stops at the m.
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

}  // namespace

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
        atexit([] { term::RestoreRaw(); });
        atExit = true;
    }
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
    term::SetRestoreTarget(in_, out_, saved_);
    gStopSignal = 0;
    gWinch = 0;
    gTstp = 0;
    gCont = 0;
    term::InstallHandlers();

    const char* termEnv = getenv("TERM");
    std::string termName = termEnv ? termEnv : "";
    modes_.linuxConsole = termName.rfind("linux", 0) == 0;
    const char* colorterm = getenv("COLORTERM");
    std::string ct = colorterm ? Lower(colorterm) : "";
    term::TerminalCaps caps;
    caps.truecolor = ct == "truecolor" || ct == "24bit";
    caps.linuxConsole = modes_.linuxConsole;
    // GNU screen (it sets STY) erases in the default colours unless told
    // otherwise: erased cells are repainted there.
    caps.backgroundErase = getenv("STY") == nullptr;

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
    renderer_.SetTerminalColumns(termCols_);
    rows_ = termRows_ >= 50 ? 50 : 25;
    tooSmall_ = termCols_ < kColumns || termRows_ < rows_;

    modes_.reorderingOff = term::ReorderingOffByUser();
    renderer_.SetCaps(caps);
    setupCaps_ = caps;
    termName_ = termName;
    // Asked before the editor changes any of it; answered ahead of the probe's DA1.
    probing_ = true;
    TakeTerminal(term::StateQuerySequence(modes_.linuxConsole));
    WriteAll(term::ProbeSequence(modes_.linuxConsole));
    probeEnd_ = NowMs() + kProbeMs;
    if (hungUp_) {
        error = "The terminal did not accept output.";
        return false;
    }
    // The answers are on their way while the program starts up: they are
    // waited for when the terminal is next used (FinishProbe).
    probePending_ = true;
    term::SetProbePending(true, probeEnd_);
    int column = cursorColumn_, row = cursorRow_;
    if (term::ReceiveScreen(Video(), rows_, column, row)) SetCursorPosition(column, row);
    firstVideo_.assign(video_.begin(), video_.end());
    firstColumn_ = cursorColumn_;
    firstRow_ = cursorRow_;
    return true;
}

void TerminalMachine::FinishProbe() {
    if (!probePending_) return;
    probePending_ = false;
    term::SetProbePending(false);
    while (!da1Seen_ && !hungUp_ && NowMs() < probeEnd_) {
        ReadInput(int(probeEnd_ - NowMs()));
        DrainEvents();
    }
    probing_ = false;
    term::TerminalCaps caps = setupCaps_;
    const std::string& termName = termName_;
    term::DecoderOptions& opt = decoder_.options();
    if (getenv("TMUX") || terminalName_.rfind("tmux", 0) == 0) modes_.tmux = true;
    std::string lname = Lower(terminalName_);
    if (lname.find("konsole") != std::string::npos || getenv("KONSOLE_VERSION")) modes_.konsole = true;
    if (lname.find("mlterm") != std::string::npos || getenv("MLTERM")) modes_.mlterm = true;
    // Terminals that send Alt as an Esc before a key's own sequence.
    if (modes_.mlterm) opt.escPrefix = term::EscPrefix::AltModified;
    if (termName.rfind("rxvt", 0) == 0) opt.escPrefix = term::EscPrefix::Any;
    caps.palette256 = !caps.truecolor && !modes_.linuxConsole && !modes_.tmux && getenv("STY") == nullptr &&
                      term::DrawsPaletteColours(termName, terminalName_, modes_.mlterm || modes_.konsole ||
                                                                          getenv("VTE_VERSION") != nullptr);
    std::string more = term::BidiSequence(modes_) + term::CursorColourSequence(modes_);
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
    AfterProfileSwitch();
    UpdateLeaveSequence();
    // The screen as it stood when the terminal was taken, before anything
    // the program drew meanwhile.
    std::swap(video_, firstVideo_);
    std::swap(cursorColumn_, firstColumn_);
    std::swap(cursorRow_, firstRow_);
    std::swap(cursorFirst_, firstShapeFirst_);
    std::swap(cursorLast_, firstShapeLast_);
    const bool blink = std::exchange(blink_, true);
    const int mode = std::exchange(mode_, 3);
    Present();
    mode_ = mode;
    blink_ = blink;
    std::swap(video_, firstVideo_);
    std::swap(cursorColumn_, firstColumn_);
    std::swap(cursorRow_, firstRow_);
    std::swap(cursorFirst_, firstShapeFirst_);
    std::swap(cursorLast_, firstShapeLast_);
    std::vector<uint8_t>().swap(firstVideo_);
}

}  // namespace qm
