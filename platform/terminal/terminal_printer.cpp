// LPT1 on Linux: /dev/lp0 when it is writable, else one job per print run
// piped into the spooler (lp).
#include "platform/terminal/terminal_machine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qm {

namespace {

bool InPath(const char* program) {
    const char* path = getenv("PATH");
    std::string p = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        const std::string dir = end > start ? p.substr(start, end - start) : std::string(".");
        std::string full = dir + "/" + program;
        if (access(full.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

namespace {

// The parallel port's status register as the BIOS reports it: acknowledge
// and error read the other way round.
uint8_t BiosStatus(int raw) { return uint8_t((raw ^ 0x48) & 0xF8); }

// The status of /dev/lp0 (it must be writable).
uint8_t ParallelPortStatus() {
    const int fd = open("/dev/lp0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOSPC ? 0x30 : 0x08;  // out of paper; else not selected
    int raw = 0;
    const bool known = ioctl(fd, LPGETSTATUS, &raw) == 0;
    close(fd);
    return known ? BiosStatus(raw) : 0x90;
}

}  // namespace

uint8_t TerminalMachine::PrinterStatus() {
    if (printerFd_ >= 0) return 0x90;
    if (access("/dev/lp0", W_OK) == 0) return ParallelPortStatus();
    if (InPath("lp")) return 0x90;  // the spooler: selected, not busy
    return 0x08;  // not selected
}

bool TerminalMachine::PrinterWrite(std::span<const uint8_t> bytes) {
    if (printJobFailed_) return false;
    if (printerFd_ < 0) {
        if (access("/dev/lp0", W_OK) == 0) {
            printerFd_ = open("/dev/lp0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
            (void)fcntl(printerFd_, F_SETFL, fcntl(printerFd_, F_GETFL) | O_NONBLOCK);
        }
    }
    if (PrinterSend(bytes.data(), bytes.size())) return true;
    AbandonPrintJob();
    return false;
}

bool TerminalMachine::PrinterSend(const uint8_t* bytes, size_t size) {
    size_t done = 0;
    int64_t lastProgress = NowMs();
    while (done < size) {
        const ssize_t n = write(printerFd_, bytes + done, size - done);
        if (n > 0) {
            done += size_t(n);
            lastProgress = NowMs();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const int64_t left = lastProgress + printerPatienceMs_ - NowMs();
        if (left <= 0) return false;
        pollfd p{printerFd_, POLLOUT, 0};
        const int ready = poll(&p, 1, int(std::min<int64_t>(left, 200)));
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
        // A parallel port may say it is ready and still take nothing.
        if (ready > 0) poll(nullptr, 0, 10);
    }
    return true;
}

namespace {

// Waits up to `ms` for the child to end; true when it did, with its status.
bool ReapWithin(pid_t pid, int64_t ms, int& status) {
    for (int64_t waited = 0;; waited += 10) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) return true;
        if (w < 0 && errno != EINTR) return true;  // not ours to wait for any more
        if (waited >= ms) return false;
        poll(nullptr, 0, 10);
    }
}

}  // namespace

void TerminalMachine::AbandonPrintJob() {
    printJobFailed_ = true;
    if (printerFd_ >= 0) close(printerFd_);
    printerFd_ = -1;
    if (printerPid_ > 0) {
        // lp sends nothing it was stopped before handing on.
        int status = 0;
        kill(printerPid_, SIGTERM);
        if (!ReapWithin(printerPid_, 1000, status)) {
            kill(printerPid_, SIGKILL);
            while (waitpid(printerPid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    printerPid_ = -1;
}

bool TerminalMachine::PrinterEndJob() {
    bool ok = !printJobFailed_;
    printJobFailed_ = false;
    if (printerFd_ >= 0 && close(printerFd_) != 0 && errno != EINTR) ok = false;
    printerFd_ = -1;
    if (printerPid_ > 0) {
        // The spooler's exit status tells whether it took the job; one that
        // does not finish is stopped.
        int status = 0;
        if (!ReapWithin(printerPid_, printerPatienceMs_, status)) {
            AbandonPrintJob();
            printJobFailed_ = false;
            return false;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    printerPid_ = -1;
    return ok;
}

}  // namespace qm
