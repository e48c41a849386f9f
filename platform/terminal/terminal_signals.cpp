/*
 * Turns signals into flags for the machine's own loop, and puts the terminal back even from inside
 * a handler. The stop, resize, suspend and continue handlers set a flag and write a byte to the
 * wake pipe; a fatal signal runs RestoreRaw at once and is then raised again for the handler that
 * was there before. RestoreRaw works from statics filled in ahead by SetRestoreTarget,
 * SetLeaveSequence and SetProbePending, so it has nothing to allocate or build, and it acts only
 * while gTaken is set.
 */
#include "platform/terminal/terminal_signals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/console_font.h"

namespace qm::term {

volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gWinch = 0;
volatile sig_atomic_t gTstp = 0;
volatile sig_atomic_t gCont = 0;
volatile sig_atomic_t gTaken = 0;
int gWakeRead = -1, gWakeWrite = -1;
bool gMachineOpen = false;

namespace {

int gTtyIn = -1, gTtyOut = -1;
termios gSaved{};
char gLeave[1024];
size_t gLeaveLen = 0;
volatile sig_atomic_t gProbePending = 0;
long long gProbeDeadline = 0;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};
// Each array runs parallel to its list of signals: the same index holds the disposition found at
// installation.
struct sigaction gOldStop[std::size(kStopSignals)], gOldFatal[std::size(kFatalSignals)],
    gOldOther[std::size(kOtherSignals)];

// Setup makes the pipe non-blocking, so a full one drops the byte instead of stalling the handler;
// the reader has enough there to wake it.
void Wake() {
    if (gWakeWrite >= 0) {
        char c = 0;
        ssize_t r = write(gWakeWrite, &c, 1);
        (void)r;
    }
}

// Monotonic, so that setting the system clock cannot stretch or cut a deadline: 12 s and 345678901
// ns give 12345.
long long NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Reads and drops input until the probe's last answer, the DA1 report
// (Esc [ ? ... c), has come, or the deadline has passed.
void DropProbeAnswers() {
    // Kept across reads, as an answer may arrive in pieces. "Esc [ ? 6 2 ; 1 c" goes through 1, 2
    // and 3 and ends at the c; a kitty reply "Esc [ ? 5 u" falls back to 0 at the u.
    int state = 0;  // 1 after Esc, 2 after Esc [, 3 inside Esc [ ?
    for (long long now = NowMs(); now < gProbeDeadline; now = NowMs()) {
        pollfd p{gTtyIn, POLLIN, 0};
        const int r = poll(&p, 1, int(gProbeDeadline - now));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) return;
        char buf[256];
        const ssize_t n = read(gTtyIn, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\x1b') state = 1;
            else if (state == 1) state = c == '[' ? 2 : 0;
            else if (state == 2) state = c == '?' ? 3 : 0;
            else if (state == 3 && c == 'c') return;
            else if (state == 3 && !((c >= '0' && c <= '9') || c == ';')) state = 0;
        }
    }
}

}  // namespace

void SetProbePending(bool pending, long long deadlineMs) {
    gProbeDeadline = deadlineMs;
    gProbePending = pending;
}

// Async-signal-safe: only poll(), read(), write(), clock_gettime(),
// tcsetattr() and ioctl().
void RestoreRaw() {
    // Cleared before the work starts, so that a second call, from exit() or a fatal signal on the
    // way, does nothing.
    if (!gTaken) return;
    gTaken = 0;
    if (gProbePending) {
        gProbePending = 0;
        DropProbeAnswers();
    }
    size_t done = 0;
    while (done < gLeaveLen) {
        ssize_t n = write(gTtyOut, gLeave + done, gLeaveLen - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // TCSADRAIN lets the leave sequence go out before the settings change; this runs even if
    // writing it failed.
    tcsetattr(gTtyIn, TCSADRAIN, &gSaved);
    RestoreConsoleFont();
}

namespace {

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
    // The signal is blocked while its handler runs, so it stays pending until the return.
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

}  // namespace

void InstallHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) Install(kStopSignals[i], OnStop, &gOldStop[i]);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) Install(kFatalSignals[i], OnFatal, &gOldFatal[i], 0);
    // The indices must follow the order of kOtherSignals, since RemoveHandlers restores by
    // position.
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

void DefaultSignalsInChild() {
    for (int s : kStopSignals) signal(s, SIG_DFL);
    for (int s : kFatalSignals) signal(s, SIG_DFL);
    for (int s : kOtherSignals) signal(s, SIG_DFL);
    // The signal mask survives exec too, so it is emptied as well.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void SetRestoreTarget(int ttyIn, int ttyOut, const termios& saved) {
    gTtyIn = ttyIn;
    gTtyOut = ttyOut;
    gSaved = saved;
}

void SetLeaveSequence(std::string_view bytes) {
    // Copied, so the caller's bytes need not outlive the call; at most the first 1024 are kept.
    gLeaveLen = std::min(bytes.size(), sizeof gLeave);
    if (gLeaveLen) memcpy(gLeave, bytes.data(), gLeaveLen);  // an empty view may hold no pointer
}

}  // namespace qm::term
