// The terminal machine on a pseudo-terminal: start-up probe and what it
// decides, keys and mouse through the tty, signals, resize, child programs,
// and the terminal as it is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/terminal/terminal_machine.h"

namespace qm {
namespace {

// The far side of a pseudo-terminal: collects what the machine writes and
// answers each DA1 query with the next scripted reply.
class FakeTerminal {
public:
    FakeTerminal(int cols, int rows, std::vector<std::string> replies = {}) : replies_(std::move(replies)) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        tcgetattr(slave_, &original_);
        reader_ = std::thread([this] { Loop(); });
    }
    ~FakeTerminal() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
        close(slave_);
    }
    int slave() const { return slave_; }
    const termios& original() const { return original_; }
    // A terminal far away: each answer comes this long after its query.
    void DelayReplies(int ms) { delayMs_ = ms; }

    std::string Output() {
        std::lock_guard<std::mutex> lock(mu_);
        return out_;
    }
    void ClearOutput() {
        std::lock_guard<std::mutex> lock(mu_);
        out_.clear();
    }
    bool WaitForOutput(const std::string& needle, int ms = 2000) {
        // What the machine writes arrives through the reader thread, so a test has to wait for it
        // rather than look once. The search covers everything since the last ClearOutput(): a
        // sequence already received is found at once, and one split between two reads is found
        // when its rest arrives.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Output().find(needle) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Bytes written to the master side are what the machine reads as typed input. Both the test
    // and the reader thread, when it answers a query, come through here.
    void Type(std::string_view bytes) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        (void)n;
    }
    // The terminal window is closed.
    void Hangup() {
        // The slave side stays open, so the machine meets a hung-up terminal and not an invalid
        // descriptor. Setting master_ to -1 keeps the destructor from closing the same number
        // again.
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        close(master_);
        master_ = -1;
    }
    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        // The size is stored before the signal is raised, so code that asks for the size because
        // of the signal gets the new one.
        ioctl(master_, TIOCSWINSZ, &ws);
        raise(SIGWINCH);  // the pty is not our controlling terminal: tell ourselves
    }

private:
    void Loop() {
        size_t answered = 0;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mu_);
                out_.append(buf, size_t(n));
                size_t count = 0;
                for (size_t at = out_.find("\x1b[c"); at != std::string::npos; at = out_.find("\x1b[c", at + 1))
                    ++count;
                while (answered < count) {
                    if (answered < replies_.size()) reply += replies_[answered];
                    ++answered;
                }
            }
            if (!reply.empty()) {
                if (delayMs_) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
                Type(reply);
            }
        }
    }

    int master_ = -1, slave_ = -1;
    termios original_{};
    std::vector<std::string> replies_;
    std::thread reader_;
    std::mutex mu_;
    std::string out_;
    std::atomic<bool> stop_{false};
    std::atomic<int> delayMs_{0};
};

// Opened and shown once, as a program first uses it: the probe's answers
// are read by then.
std::unique_ptr<TerminalMachine> OpenOn(FakeTerminal& t) {
    std::string error;
    auto m = TerminalMachine::Open(t.slave(), t.slave(), error);
    EXPECT_TRUE(m) << error;
    if (m) m->Present();
    return m;
}

TEST(TerminalMachine, RefusesWhatIsNotATerminal) {
    // A pipe has valid descriptors but is no tty, so Open() has to give null and a message instead
    // of failing later on.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string error;
    EXPECT_EQ(TerminalMachine::Open(fds[0], fds[1], error), nullptr);
    EXPECT_NE(error.find("terminal"), std::string::npos);
    close(fds[0]);
    close(fds[1]);
}

TEST(TerminalMachine, KittyTerminalGetsItsProtocolAndIsRestoredOnClose) {
    // Each reply ends with the DA1 answer, which marks the end of that batch. The first carries
    // keyboard flags 0, mode 2026 known but off, and the terminal's name. The second reports flags
    // 29, which shows that the request for them was accepted.
    FakeTerminal t(80, 25, {"\x1b[?0u\x1b[?2026;2$y\x1bP>|kitty(0.35)\x1b\\\x1b[?62;22c", "\x1b[?29u\x1b[?62;22c"});
    {
        auto m = OpenOn(t);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->KeyboardProtocol(), "kitty 29");
        EXPECT_EQ(m->TerminalName(), "kitty(0.35)");
        EXPECT_TRUE(m->Caps().synchronizedOutput);
        EXPECT_EQ(m->Rows(), 25);
        std::string out = t.Output();
        EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
        EXPECT_NE(out.find("\x1b[>29u"), std::string::npos);
        EXPECT_NE(out.find("\x1b[8l"), std::string::npos);
        // In the kitty protocol the modifier field is 1 plus the modifier bits, so 13;5 is Enter
        // with 5 - 1 = 4, Ctrl. It is read as scan code 0x1C with character 0x0A. The second
        // sequence is plain Esc.
        t.Type("\x1b[13;5u\x1b[27u");
        EXPECT_EQ(m->ReadKey(), (Key{0x1C, 0x0A}));
        EXPECT_EQ(m->ReadKey(), (Key{0x01, 0x1B}));
        // Cleared while the machine is still open, so the sequences looked for below can only come
        // from closing it.
        t.ClearOutput();
    }
    // This switch is sent after the normal screen is back, so once it has arrived the earlier
    // leaving sequences are in the output too.
    EXPECT_TRUE(t.WaitForOutput("\x1b[8h"));
    std::string leave = t.Output();
    EXPECT_NE(leave.find("\x1b[<u"), std::string::npos);
    EXPECT_NE(leave.find("\x1b[?1049l"), std::string::npos);
    termios now{};
    tcgetattr(t.slave(), &now);
    EXPECT_EQ(now.c_lflag, t.original().c_lflag);
    EXPECT_EQ(now.c_iflag, t.original().c_iflag);
    RestoreTerminal();  // twice is harmless
}

// Open sends the probe and returns: the program loads while the answers are
// on their way, and what they decide goes out at the first use, with the
// screen Open found and then the program's own.
TEST(TerminalMachine, TheProbesAnswersAreReadAtTheFirstUse) {
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answering" : "silent");
        FakeTerminal t(80, 25, {answers ? "\x1b[?62;22c" : ""});
        std::string error;
        auto m = TerminalMachine::Open(t.slave(), t.slave(), error);
        ASSERT_TRUE(m) << error;
        EXPECT_TRUE(t.WaitForOutput("\x1b[c"));
        std::span<uint8_t> video = m->Video();
        const std::string text = "loaded meanwhile";
        for (size_t i = 0; i < text.size(); ++i) video[i * 2] = uint8_t(text[i]);
        EXPECT_EQ(t.Output().find("\x1b[>4;2m"), std::string::npos);
        m->Present();
        EXPECT_EQ(m->KeyboardProtocol(), "modifyOtherKeys 2");
        EXPECT_TRUE(t.WaitForOutput("loaded meanwhile"));
        const std::string out = t.Output();
        const size_t keys = out.find("\x1b[>4;2m"), first = out.find("\x1b[2J"), text2 = out.find("loaded");
        ASSERT_NE(keys, std::string::npos);
        ASSERT_NE(first, std::string::npos);
        EXPECT_LT(keys, first);
        EXPECT_LT(first, text2);
        EXPECT_EQ(out.find("\x1b[2J", first + 1), std::string::npos) << "the screen is cleared once";
    }
}

// A crash before the terminal is first used: the handler's restore waits
// for the probe's answers and drops them, or the shell would read them as
// typed text.
TEST(TerminalMachine, AFatalSignalBeforeTheProbeIsAnsweredLeavesNoAnswerToTheShell) {
    FakeTerminal t(80, 25, {"\x1b[?62;22c"});
    t.DelayReplies(30);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::string error;
        auto m = TerminalMachine::Open(t.slave(), t.slave(), error);
        if (!m) _exit(3);
        abort();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_TRUE(t.WaitForOutput("\x1b[c"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // What is left for the next reader of the terminal, whole lines or not.
    termios raw = t.original();
    cfmakeraw(&raw);
    tcsetattr(t.slave(), TCSANOW, &raw);
    int waiting = -1;
    ASSERT_EQ(ioctl(t.slave(), FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    tcsetattr(t.slave(), TCSANOW, &t.original());
}

TEST(TerminalMachine, SilentTerminalGetsModifyOtherKeysAndLegacyKeys) {
    FakeTerminal t(100, 60);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->KeyboardProtocol(), "modifyOtherKeys 2");
    EXPECT_FALSE(m->Caps().synchronizedOutput);
    // The terminal has 60 rows, but the machine takes 50 of them for its screen.
    EXPECT_EQ(m->Rows(), 50);
    EXPECT_TRUE(t.WaitForOutput("\x1b[>4;2m"));
    // ESC O P is F1, which has a scan code and no character; the byte 0x7F is Backspace and is
    // read as character 0x08.
    t.Type("\x1bOP\x7f");
    EXPECT_EQ(m->ReadKey(), (Key{0x3B, 0}));
    EXPECT_EQ(m->ReadKey(), (Key{0x0E, 0x08}));
    t.Type("\x1b");
    EXPECT_EQ(m->ReadKey(), (Key{0x01, 0x1B}));  // after the Esc timeout
    // Nothing waiting: the wait times out without a key.
    EXPECT_FALSE(m->WaitForInput(20));
    EXPECT_FALSE(m->KeyAvailable());
    t.Type("xy");
    EXPECT_TRUE(m->WaitForInput(2000));
    // One key is enough to end the wait, but the flush has to drop both.
    m->FlushKeyboard();
    EXPECT_FALSE(m->KeyAvailable());
}

TEST(TerminalMachine, MouseReportsBecomeInt33State) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->MouseReset());
    EXPECT_TRUE(t.WaitForOutput("\x1b[?1006h"));
    // In a mouse report M is a press and m a release. Button 2 is the right one, which is bit 1 of
    // the state, so the mask is 2 as well.
    t.Type("\x1b[<2;10;5M");
    EXPECT_TRUE(m->WaitForInput(2000));
    MouseState s = m->ReadMouse();
    EXPECT_EQ(s.buttons, 2);
    EXPECT_EQ(s.column, 10);
    EXPECT_EQ(s.row, 5);
    // Reports that come together are read one button change at a time, so
    // that a quick click is not lost between two reads.
    t.Type("\x1b[<0;12;30M\x1b[<2;12;30m\x1b[<0;12;30m");
    EXPECT_TRUE(m->WaitForInput(2000));
    // Gives the three reports time to reach the tty together. From mask 2 the left press makes 3,
    // the right release leaves 1 and the left release 0, each seen by its own read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s = m->ReadMouse();
    EXPECT_EQ(s.buttons, 3);
    EXPECT_EQ(s.column, 12);
    EXPECT_EQ(s.row, 25);  // clamped to the screen
    // Reports that are still queued count as waiting input, even with a timeout of zero.
    EXPECT_TRUE(m->WaitForInput(0));
    EXPECT_EQ(m->ReadMouse().buttons, 1);
    EXPECT_EQ(m->ReadMouse().buttons, 0);
    EXPECT_FALSE(m->WaitForInput(0));
    t.Type("\x1b[<64;12;5M");
    EXPECT_EQ(m->ReadKey(), (Key{0x48, 0xE0}));  // wheel up scrolls a line
}

TEST(TerminalMachine, StopSignalMakesInputCallsThrow) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    // The signal is handled before raise() returns, so the very next input call has to notice it.
    raise(SIGTERM);
    try {
        m->KeyAvailable();
        FAIL() << "no TerminalGone";
    } catch (const TerminalGone& g) {
        EXPECT_EQ(g.signal, SIGTERM);
    }
    // The state lasts: after the first throw the other input calls throw too, and closing the
    // machine still restores the screen.
    EXPECT_THROW(m->ReadKey(), TerminalGone);
    EXPECT_THROW(m->WaitForInput(10), TerminalGone);
    m.reset();
    EXPECT_TRUE(t.WaitForOutput("\x1b[?1049l"));
}

// At the end the terminal gets its signal keys back: a Ctrl+C pressed then,
// before the process has returned its exit code, must not end it. A child
// on its own session with the pty as its terminal stands for the editor.
TEST(TerminalMachine, CtrlCAfterTheHandBackDoesNotEndTheProcess) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        FakeTerminal t(80, 25);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            if (setsid() < 0 || ioctl(t.slave(), TIOCSCTTY, 0) != 0) _exit(2);
            std::string error;
            auto m = TerminalMachine::Open(t.slave(), t.slave(), error);
            if (!m) _exit(3);
            if (held) HoldKeyboardSignalsUntilExit();
            m.reset();
            if (write(ready[1], "r", 1) != 1) _exit(4);
            char line[16];
            if (read(t.slave(), line, sizeof line) <= 0) _exit(5);  // the line after the Ctrl+C
            _exit(7);
        }
        close(ready[1]);
        pollfd p{ready[0], POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        close(ready[0]);
        t.Type("\x03ok\n");
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 500 && done == 0; ++i) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child did not end";
        }
        if (held) {
            ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? WTERMSIG(status) : -1);
            EXPECT_EQ(WEXITSTATUS(status), 7);
        } else {
            // Without the hold the key kills it: what the test would catch.
            ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), SIGINT);
        }
    }
}

TEST(TerminalMachine, ClosedTerminalMakesInputCallsThrow) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    // The kernel sends no SIGHUP here, since the pty is not the controlling terminal. The machine
    // has to notice the loss on the tty itself and report it as SIGHUP.
    t.Hangup();
    try {
        m->ReadKey();
        FAIL() << "no TerminalGone";
    } catch (const TerminalGone& g) {
        EXPECT_EQ(g.signal, SIGHUP);
    }
    m->Present();  // nothing to write to: no error, no hang
    EXPECT_THROW(m->KeyAvailable(), TerminalGone);
}

TEST(TerminalMachine, SmallTerminalIsAskedToGrowAndResizeRepaints) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    t.ClearOutput();
    t.Resize(60, 20);
    // The wait is called for its side effect: it takes note of the new size and draws the notice
    // or the frame.
    m->WaitForInput(30);
    EXPECT_TRUE(t.WaitForOutput("Please enlarge"));
    t.ClearOutput();
    t.Resize(80, 25);
    m->WaitForInput(30);
    EXPECT_TRUE(t.WaitForOutput("\x1b[2J"));
    EXPECT_EQ(t.Output().find("enlarge"), std::string::npos);
}

// Konsole applies its profile switch (BiDi off) a little after reading it
// and resets the cursor shape then: the shape is sent again after a while.
TEST(TerminalMachine, ErasingInTheBackgroundColourIsLeftOutUnderGnuScreen) {
    for (bool screen : {false, true}) {
        if (screen) setenv("STY", "1234.pts-0.host", 1);
        else unsetenv("STY");
        FakeTerminal t(80, 25);
        auto m = OpenOn(t);
        // Unset right after opening so that later tests do not inherit it. The capability is read
        // afterwards, so it has to be settled by then.
        unsetenv("STY");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Caps().backgroundErase, !screen);
    }
}

TEST(TerminalMachine, KonsoleGetsTheCursorShapeAgainAfterItsProfileSwitch) {
    for (bool konsole : {true, false}) {
        SCOPED_TRACE(konsole ? "Konsole" : "another terminal");
        if (konsole) setenv("KONSOLE_VERSION", "221203", 1);
        FakeTerminal t(80, 25);
        auto m = OpenOn(t);
        unsetenv("KONSOLE_VERSION");
        ASSERT_TRUE(m);
        EXPECT_TRUE(t.WaitForOutput("\x1b[3 q"));  // the first frame: underline
        EXPECT_EQ(t.Output().find("BidiRenderingEnabled=false") != std::string::npos, konsole);
        t.ClearOutput();
        // Nothing on the screen changes during this wait, so a cursor shape in the cleared output
        // can only be one sent again.
        m->WaitForInput(200);
        // The other terminal must send nothing, and that cannot be waited for by its text; the
        // reader just gets time to catch up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(t.Output().find("\x1b[3 q") != std::string::npos, konsole);
    }
}

// Nothing typed or clicked while the notice is shown reaches the program.
TEST(TerminalMachine, KeysWaitWhileTheTerminalIsTooSmall) {
    FakeTerminal t(60, 20);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    EXPECT_TRUE(t.WaitForOutput("Please enlarge"));
    t.Type("ab\x1b[<0;3;3M\x1b[<0;3;3m");
    EXPECT_FALSE(m->WaitForInput(100));
    EXPECT_FALSE(m->KeyAvailable());
    EXPECT_EQ(m->ReadMouse().buttons, 0);
    t.Resize(80, 25);
    m->WaitForInput(30);
    // What was typed under the notice is dropped, not kept for later, so the next key read is the
    // d.
    EXPECT_FALSE(m->KeyAvailable());
    t.Type("d");
    EXPECT_EQ(m->ReadKey().ch, 'd');
}

TEST(TerminalMachine, ChildProgramsGetACookedTerminal) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    setenv("COMSPEC", "/bin/sh", 1);
    EXPECT_EQ(m->RunShell("exit 3"), 3);
    EXPECT_EQ(m->RunShell(" /C exit 4"), 4);
    // The space in the pattern matters: a raw terminal is listed as -icanon, which would match
    // without it. Status 0 means that grep found the setting on.
    EXPECT_EQ(m->RunShell("stty -a | grep -q ' icanon'"), 0);
    EXPECT_EQ(m->RunProgram("/nonexistent/program", {}), -1);
    EXPECT_EQ(m->RunProgram("sh", {"-c", "exit 5"}), 5);
    // An interactive shell starts below what the screen shows above the cursor.
    const std::string note = "type EXIT to return";
    // The note is put on row 2, from column 20, and the cursor on row 3, so it lies above the
    // cursor.
    for (size_t i = 0; i < note.size(); ++i) m->CellChar(int(i) + 20, 2) = uint8_t(note[i]);
    m->SetCursorPosition(1, 3);
    // An empty command asks for an interactive shell; this one ends at once, so the test does not
    // have to type anything.
    setenv("COMSPEC", "/bin/true", 1);
    t.ClearOutput();
    EXPECT_EQ(m->RunShell(""), 0);
    EXPECT_TRUE(t.WaitForOutput(note));  // the reader may still be catching up
    std::string out = t.Output();
    size_t normal = out.find("\x1b[?1049l");
    ASSERT_NE(normal, std::string::npos);
    // The note has to be written after the switch to the normal screen, since text on the
    // alternate screen goes away with it.
    EXPECT_NE(out.find(note, normal), std::string::npos);
    unsetenv("COMSPEC");
    // Taken back afterwards: raw again, keys decoded.
    termios now{};
    tcgetattr(t.slave(), &now);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
    t.Type("\x1b[A");
    EXPECT_EQ(m->ReadKey(), (Key{0x48, 0xE0}));
}


// The environment a terminal gives its programs, for one test.
class TerminalEnvironment {
public:
    explicit TerminalEnvironment(std::vector<std::pair<const char*, const char*>> set) {
        for (const char* name : {"TERM", "COLORTERM", "MLTERM", "KONSOLE_VERSION", "VTE_VERSION", "TMUX", "STY",
                                 "QM_TERMINAL_BIDI"}) {
            const char* v = getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        for (auto& [name, value] : set) setenv(name, value, 1);
    }
    ~TerminalEnvironment() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// What the terminal had (reordering, cursor style, text colour) is asked
// before the editor changes it and is what it finds again at the end.
TEST(TerminalMachine, TheTerminalGetsBackWhatItReportedAtTheStart) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        std::string answers;  // before the probe's DA1 answer
        std::vector<std::string> leaveHas, leaveLacks;
    };
    const std::string da1 = "\x1b[?62;22c";
    const Case cases[] = {
        {"mlterm",
         {{"TERM", "xterm"}, {"MLTERM", "3.9.3"}},
         "\x1b[8;0$y\x1b[?1243;0$y\x1bP1$r2 q\x1b\\\x1b]10;rgb:0000/0000/0000\x1b\\\x1bP>|mlterm(3.9.3)\x1b\\",
         {"\x1b[2 q", "\x1b]10;rgb:0000/0000/0000\x07", "use_ctl=true"},
         {"\x1b[0 q"}},
        {"mlterm started with its reordering off",
         {{"TERM", "xterm"}, {"QM_TERMINAL_BIDI", "off"}},
         "\x1bP1$r4 q\x1b\\\x1bP>|mlterm(3.9.3)\x1b\\",
         {"\x1b[4 q"},
         {"use_ctl=true", "\x1b[8h", "\x1b]10;"}},
        {"VTE with its reordering off",
         {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"VTE_VERSION", "7000"}},
         "\x1b[8;2$y\x1b[?1243;2$y",
         {"\x1b[0 q"},
         {"\x1b[8h", "\x1b[?1243h"}},
        {"VTE with its reordering on",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7000"}},
         "\x1b[8;1$y\x1b[?1243;1$y\x1bP1$r6 q\x1b\\",
         {"\x1b[8h", "\x1b[?1243h", "\x1b[6 q"},
         {"\x1b[0 q"}},
        {"a terminal that answers nothing", {{"TERM", "xterm"}}, "", {"\x1b[8h", "\x1b[0 q"}, {"\x1b]10;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalEnvironment env(c.env);
        FakeTerminal t(80, 25, {c.answers + da1});
        {
            auto m = OpenOn(t);
            ASSERT_TRUE(m);
            std::string out = t.Output();
            size_t asked = out.find("\x1b[8$p"), off = out.find("\x1b[8l");
            ASSERT_NE(asked, std::string::npos);
            EXPECT_LT(asked, off);
            EXPECT_LT(out.find("\x1bP$q q\x1b\\"), off);
            EXPECT_LT(out.find("\x1b]10;?"), off);
            t.ClearOutput();
        }
        ASSERT_TRUE(t.WaitForOutput("\x1b[?1049l"));
        for (const std::string& s : c.leaveHas) EXPECT_TRUE(t.WaitForOutput(s)) << s.substr(1);
        std::string leave = t.Output();
        for (const std::string& s : c.leaveLacks) EXPECT_EQ(leave.find(s), std::string::npos) << s.substr(1);
    }
}

// mlterm's insert cursor: its default text colour white while the editor runs.
TEST(TerminalMachine, MltermsCursorIsWhiteOnlyWhereItsColourComesBack) {
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "colour reported" : "no colour reported");
        TerminalEnvironment env({{"TERM", "xterm"}, {"MLTERM", "3.9.3"}});
        FakeTerminal t(80, 25, {std::string(answered ? "\x1b]10;rgb:d3d3/d7d7/cfcf\x07" : "") + "\x1b[?63c"});
        auto m = OpenOn(t);
        ASSERT_TRUE(m);
        ASSERT_TRUE(t.WaitForOutput("\x1b[3 q"));  // the first frame, written after the colour
        EXPECT_EQ(t.Output().find("\x1b]10;#ffffff") != std::string::npos, answered);
        EXPECT_EQ(t.Output().find("\x1b]12;"), std::string::npos);
    }
}

// mlterm and rxvt send Alt with a function key or arrow as Esc and the key's
// sequence; elsewhere the same bytes are Esc pressed before the key.
TEST(TerminalMachine, EscBeforeAKeySequenceIsAltWhereTheTerminalSendsAltSo) {
    const Key esc{0x01, 0x1B};
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        std::string answers;
        const char* typed;
        std::vector<Key> keys;
    } cases[] = {
        {"mlterm by name", {{"TERM", "xterm"}}, "\x1bP>|mlterm(3.9.3)\x1b\\", "\x1b\x1b[15;3~", {{0x6C, 0}}},
        {"mlterm by environment", {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}}, "", "\x1b\x1b[1;3A", {{0x98, 0}}},
        {"mlterm, Esc then F10", {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}}, "", "\x1b\x1b[21~", {esc, {0x44, 0}}},
        {"rxvt", {{"TERM", "rxvt-unicode-256color"}}, "", "\x1b\x1b[A", {{0x98, 0}}},
        {"xterm", {{"TERM", "xterm"}}, "\x1bP>|XTerm(379)\x1b\\", "\x1b\x1b[15;3~", {esc, {0x6C, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalEnvironment env(c.env);
        FakeTerminal t(80, 25, {c.answers + "\x1b[?62c"});
        auto m = OpenOn(t);
        ASSERT_TRUE(m);
        t.Type(c.typed);
        for (const Key& k : c.keys) EXPECT_EQ(m->ReadKey(), k);
        EXPECT_FALSE(m->WaitForInput(60));
    }
}

// The VGA colours as 256-colour codes where the terminal draws them: the 16
// base colours are each terminal's own (mlterm's grey is not VGA's).
TEST(TerminalMachine, ColourCodesFollowWhatTheTerminalDraws) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        std::string answers;
        bool palette256, truecolor;
    } cases[] = {
        {"mlterm by name", {{"TERM", "xterm"}}, "\x1bP>|mlterm(3.9.3)\x1b\\", true, false},
        {"mlterm by environment", {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}}, "", true, false},
        {"Konsole", {{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "221203"}}, "", true, false},
        {"TERM says 256 colours", {{"TERM", "screen-256color"}}, "", true, false},
        {"inside tmux", {{"TERM", "tmux-256color"}}, "\x1bP>|tmux 3.3a\x1b\\", false, false},
        {"COLORTERM says 24-bit", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, "", false, true},
        {"nothing known", {{"TERM", "xterm"}}, "", false, false},
        {"Linux console", {{"TERM", "linux"}}, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalEnvironment env(c.env);
        FakeTerminal t(80, 25, {c.answers + "\x1b[?62c"});
        auto m = OpenOn(t);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Caps().palette256, c.palette256);
        EXPECT_EQ(m->Caps().truecolor, c.truecolor);
        m->CellChar(1, 1) = 'A';
        m->CellAttr(1, 1) = 0x70;  // black on grey, the dialogs' colours
        m->Present();
        const char* grey = c.truecolor ? "48;2;170;170;170" : c.palette256 ? "48;5;248" : "47";
        EXPECT_TRUE(t.WaitForOutput(grey)) << t.Output().substr(t.Output().size() > 300 ? t.Output().size() - 300 : 0);
    }
}

TEST(TerminalMachine, PeekKeyWaitsForAKeyAndLeavesItToBeRead) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    std::thread typist([&t] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t.Type("ab");
    });
    EXPECT_EQ(m->PeekKey().ch, 'a');
    typist.join();
    EXPECT_EQ(m->PeekKey().ch, 'a');
    EXPECT_EQ(m->ReadKey().ch, 'a');
    EXPECT_EQ(m->ReadKey().ch, 'b');
}

// A spooler that stops taking the job: printing gives up after the patience
// time, says the job failed, and leaves no spooler running.
TEST(TerminalMachine, APrintSpoolerThatHangsIsGivenUpAndStopped) {
    if (access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "a parallel port is there: the spooler is not used";
    struct Case {
        const char* what;
        std::string lp;     // the fake spooler's script, after it wrote its pid
        size_t bytes;       // sent in one write
        bool written;       // the write returns true
        bool taken;         // the end of the job reports it printed
    };
    const std::vector<Case> cases = {
        {"never reads", "exec sleep 30", 1 << 20, false, false},
        {"reads the job but never ends", "cat > /dev/null; exec sleep 30", 1000, true, false},
        {"takes the job", "cat > /dev/null", 1 << 20, true, true},
    };
    char tmpl[] = "/tmp/qmlp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const char* path = getenv("PATH");
    const std::string oldPath = path ? path : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    m->SetPrinterPatience(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pidFile = dir + "/pid";
        unlink(pidFile.c_str());
        {
            std::ofstream lp(dir + "/lp");
            lp << "#!/bin/sh\necho $$ > '" << pidFile << "'\n" << c.lp << "\n";
        }
        chmod((dir + "/lp").c_str(), 0755);
        ASSERT_EQ(m->PrinterStatus(), 0x90);
        const std::vector<uint8_t> job(c.bytes, 'x');
        EXPECT_EQ(m->PrinterWrite(job), c.written);
        EXPECT_EQ(m->PrinterEndJob(), c.taken);
        std::ifstream pidIn(pidFile);
        pid_t pid = 0;
        ASSERT_TRUE(pidIn >> pid);
        EXPECT_NE(kill(pid, 0), 0);  // the spooler is gone and reaped
    }
    setenv("PATH", oldPath.c_str(), 1);
    unlink((dir + "/lp").c_str());
    unlink((dir + "/pid").c_str());
    rmdir(dir.c_str());
}

TEST(TerminalMachine, CommandsRunThroughTheStandardShellWithTheirEnvironment) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    // The user's shells are not asked: the command was quoted for /bin/sh.
    const char* shell = getenv("SHELL");
    const std::string oldShell = shell ? shell : "";
    setenv("COMSPEC", "/bin/false", 1);
    setenv("SHELL", "/bin/false", 1);
    setenv("QM_TEST_NAME", "old", 1);
    EXPECT_EQ(m->RunCommand("exit 6", {}), 6);
    EXPECT_EQ(m->RunCommand("test \"$QM_TEST_NAME\" = 'a  $(b)' && test \"$QM_TEST_OTHER\" = x",
                            {"QM_TEST_NAME=a  $(b)", "QM_TEST_OTHER=x"}),
              0);
    EXPECT_EQ(m->RunCommand("test \"$QM_TEST_NAME\" = old", {}), 0);
    unsetenv("COMSPEC");
    if (shell) setenv("SHELL", oldShell.c_str(), 1);
    else unsetenv("SHELL");
    unsetenv("QM_TEST_NAME");
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(TerminalMachine, APasteKeepsItsPlaceAmongTheKeysAndCopiedTextGoesOutAsOsc52) {
    FakeTerminal t(80, 25);
    auto m = OpenOn(t);
    ASSERT_TRUE(m);
    t.Type("a\x1b[200~\xd7\xa9\xd7\x9d x\r\ny\x1b[201~b\x1b[200~2\x1b[201~");
    EXPECT_EQ(m->ReadKey(), (Key{0x1E, 'a'}));
    EXPECT_EQ(m->ReadKey(), kPasteKey);
    EXPECT_EQ(m->TakePaste(), "\xd7\xa9\xd7\x9d x\r\ny");
    EXPECT_EQ(m->TakePaste(), "") << "a paste is given once";
    EXPECT_EQ(m->ReadKey(), (Key{0x30, 'b'}));
    EXPECT_EQ(m->ReadKey(), kPasteKey);
    EXPECT_EQ(m->TakePaste(), "2");
    // A flush drops a paste waiting with the keys.
    t.Type("\x1b[200~gone\x1b[201~");
    EXPECT_TRUE(m->WaitForInput(2000));
    m->FlushKeyboard();
    EXPECT_FALSE(m->KeyAvailable());
    EXPECT_EQ(m->TakePaste(), "");

    // "שלום" as UTF-8 is d7a9 d79c d795 d79d: base64 below.
    EXPECT_TRUE(m->CopyToClipboard("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));
    EXPECT_TRUE(t.WaitForOutput("\x1b]52;c;16nXnNeV150=\x1b\\"));
}

}  // namespace
}  // namespace qm
