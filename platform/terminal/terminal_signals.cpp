/*
 * Catches the process's signals and keeps what is needed to put the terminal back from inside a
 * handler. Stop, resize, suspend and continue signals only set a flag and write a wake-up byte,
 * leaving the real work to whoever polls. A fatal signal cannot wait, so its handler calls
 * RestoreRaw at once and then passes the signal on. RestoreRaw works from the copies made by
 * SetRestoreTarget and SetLeaveSequence, so both must have been called before gTaken is set.
 */
#include "platform/terminal/terminal_signals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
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
// A fixed buffer, because a handler must not touch the heap; SetLeaveSequence cuts off whatever
// exceeds its size.
char gLeave[1024];
size_t gLeaveLen = 0;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};
struct sigaction gOldStop[std::size(kStopSignals)], gOldFatal[std::size(kFatalSignals)],
    gOldOther[std::size(kOtherSignals)];

void Wake() {
    if (gWakeWrite >= 0) {
        char c = 0;
        ssize_t r = write(gWakeWrite, &c, 1);
        (void)r;
    }
}

}  // namespace

// Async-signal-safe: only write(), tcsetattr() and ioctl().
void RestoreRaw() {
    if (!gTaken) return;
    // Cleared before the first write, so that a second call, or a fatal signal arriving midway,
    // does not start the restore again.
    gTaken = 0;
    size_t done = 0;
    while (done < gLeaveLen) {
        ssize_t n = write(gTtyOut, gLeave + done, gLeaveLen - done);
        if (n < 0 && errno == EINTR) continue;
        // A failed write gives up the remaining bytes, but the terminal settings are still put
        // back.
        if (n <= 0) break;
        done += size_t(n);
    }
    // TCSADRAIN lets the bytes just written go out before the settings change.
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
    // Where the old disposition was the default, the raise below ends the process with the same
    // signal, so its parent sees the true cause.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &gOldFatal[i], nullptr);
    raise(sig);  // delivered to the previous handler once this one returns
    errno = saved;
}

// SA_RESTART resumes an interrupted read or write, but poll still returns EINTR on Linux.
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
    // The indexes must follow the order of kOtherSignals, since RemoveHandlers pairs the two
    // arrays by position.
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
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives fork and exec, so a signal blocked in the parent would stay blocked
    // in the new program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void SetRestoreTarget(int ttyIn, int ttyOut, const termios& saved) {
    gTtyIn = ttyIn;
    gTtyOut = ttyOut;
    gSaved = saved;
}

void SetLeaveSequence(std::string_view bytes) {
    gLeaveLen = std::min(bytes.size(), sizeof gLeave);
    if (gLeaveLen) memcpy(gLeave, bytes.data(), gLeaveLen);  // an empty view may hold no pointer
}

}  // namespace qm::term
