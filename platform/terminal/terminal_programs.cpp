// Child programs: the terminal handed back in cooked mode for the child,
// taken again afterwards.
#include "platform/terminal/terminal_machine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "platform/cp862.h"
#include "platform/terminal/screen_handover.h"
#include "platform/terminal/terminal_signals.h"

namespace qm {

namespace {

// The editor's environment with `added` ("NAME=value") in place of the
// entries of the same names.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added) {
    // An inherited entry stays only if no added one has its name: adding "LANG=C" drops an
    // inherited "LANG=he", and "LANG=C" goes in at the end.
    std::vector<std::string> env;
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& a : added) replaced = replaced || nameOf(a) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

}  // namespace

// Runs `path` on the terminal and waits for its end. The result is its exit status, 128 plus the
// signal number if a signal killed it (SIGKILL, 9, gives 137), or -1 if the pipe, the fork or the
// exec failed.
int TerminalMachine::RunChild(const std::string& path, const std::vector<std::string>& args,
                              const std::string& handoff, const std::vector<std::string>& environment) {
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
    // The pointers lead into argvStore, which must not change from here until the exec.
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Built before the fork: the child only calls exec.
    std::vector<std::string> envStore = ChildEnvironment(environment);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int result = -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        pid_t pid = fork();
        if (pid == 0) {
            // Ignored signals stay ignored across exec: without this the child would inherit the
            // SIG_IGN set above.
            term::DefaultSignalsInChild();
            close(fds[0]);
            // The child runs on the terminal the machine is on.
            if (in_ != STDIN_FILENO) dup2(in_, STDIN_FILENO);
            if (out_ != STDOUT_FILENO) {
                dup2(out_, STDOUT_FILENO);
                dup2(out_, STDERR_FILENO);
            }
            // A path with a slash runs as it stands; a bare name is looked up in the editor's own
            // PATH, not in one from `environment`.
            if (path.find('/') != std::string::npos) execve(path.c_str(), argv.data(), envp.data());
            else execvpe(path.c_str(), argv.data(), envp.data());
            int e = errno;
            ssize_t w = write(fds[1], &e, sizeof e);
            (void)w;
            // _exit skips the atexit handler registered in Setup, which would restore the terminal
            // from the child's copy of the state.
            _exit(127);
        }
        // The child's write end closes on exec. If the parent kept its own, the read below would
        // never see the end of file that marks a successful exec.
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
    // A terminal that has hung up is not taken again. Otherwise the size is checked, as the window
    // may have changed while the child had it.
    if (!hungUp_) {
        TakeTerminal();
        CheckSize();
    }
    return result;
}

int TerminalMachine::RunProgram(const std::string& path, const std::vector<std::string>& args) {
    return RunChild(path, args, {});
}

int TerminalMachine::RunProgramOverScreen(const std::string& path, const std::vector<std::string>& args) {
    const term::ScreenHandover screen(Video(), rows_, cursorColumn_, cursorRow_);
    return RunChild(path, args, {});
}

int TerminalMachine::RunCommand(const std::string& command, const std::vector<std::string>& environment) {
    return RunChild("/bin/sh", {"-c", command}, {}, environment);
}

// The shell is COMSPEC, else SHELL, else /bin/sh, an empty variable counting as unset. A leading
// DOS switch is dropped: " /C dir" runs "dir" with -c. "/C" alone or only spaces start an
// interactive shell, while "/Cdir" is passed on whole, as no space follows the switch.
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
            // The explicit length 3 keeps the NUL in the set; taken as a plain literal, the string
            // would end after the space.
            size_t end = line.find_last_not_of(std::string(" \0\xFF", 3));
            line = end == std::string::npos ? std::string() : line.substr(0, end + 1);
            handoff += Cp862ToUtf8(line.empty() ? std::string() : line);
            handoff += "\r\n";
        }
        // If the rows are all blank, nothing is handed over. Otherwise the text starts on a fresh
        // line, and blank rows down to the cursor are kept.
        size_t keep = handoff.find_last_not_of("\r\n");
        handoff = keep == std::string::npos ? std::string() : "\r\n" + handoff;
    }
    return RunChild(shell, {}, handoff);
}

}  // namespace qm
