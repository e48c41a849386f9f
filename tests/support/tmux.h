// A private tmux server running one program in one pane, for end-to-end
// tests: send keys (names, literal UTF-8, raw bytes), read the pane back as
// text or with SGR attributes, wait for text with a timeout.
//
//   qm::test::Tmux t(std::string(QM_BIN_DIR) + "/qmkeys");
//   ASSERT_TRUE(t.WaitForText("Press Esc"));
//   t.SendKeys({"F1"});
//   EXPECT_TRUE(t.WaitForText("scan=3B char=00"));
#pragma once
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qm::test {

class Tmux {
public:
    struct Options {
        int width = 80;
        int height = 25;
        // Extra configuration lines, e.g. "set -g extended-keys on".
        std::vector<std::string> config;
        // Environment for the program: "NAME=value" sets, "-NAME" removes.
        // COLORTERM is removed unless given here.
        std::vector<std::string> env;
        std::string directory;  // working directory of the program (default: a fresh temporary one)
    };

    explicit Tmux(const std::string& command) : Tmux(command, Options{}) {}

    Tmux(const std::string& command, const Options& options) {
        static std::atomic<int> counter{0};
        socket_ = "qmtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        char tmpl[] = "/tmp/qmtmux-XXXXXX";
        if (char* d = mkdtemp(tmpl)) dir_ = d;
        conf_ = dir_ + "/tmux.conf";
        std::ofstream conf(conf_);
        conf << "set -g escape-time 10\n"
                "set -g status off\n"
                "set -g remain-on-exit on\n"
                "set -g history-limit 0\n";
        for (const auto& line : options.config) conf << line << "\n";
        conf.close();
        // The command is a shell command line; the environment applies to its
        // first program.
        std::string shell = "env -u COLORTERM";
        for (const auto& e : options.env) {
            if (!e.empty() && e[0] == '-') shell += " -u " + Quote(e.substr(1));
            else shell += " " + Quote(e);
        }
        shell += " " + command;
        std::string cwd = options.directory.empty() ? dir_ : options.directory;
        started_ = Run({"-f", conf_, "new-session", "-d", "-x", std::to_string(options.width), "-y",
                        std::to_string(options.height), "-c", cwd, shell}) == 0;
    }

    ~Tmux() {
        Run({"kill-server"});
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    bool Started() const { return started_; }
    const std::string& Directory() const { return dir_; }

    // tmux -L <socket> args...; returns the exit status, stdout into *out.
    int Run(const std::vector<std::string>& args, std::string* out = nullptr) const {
        std::vector<std::string> all = {"tmux", "-L", socket_};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;  // the tmux server must not keep it open
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, "tmux", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        close(fds[0]);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        if (out) *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Key names as tmux knows them: "F1", "C-Enter", "M-f", "Escape".
    void SendKeys(std::initializer_list<std::string> keys) const {
        std::vector<std::string> args = {"send-keys", "-t", "0"};
        args.insert(args.end(), keys.begin(), keys.end());
        Run(args);
    }
    // Text typed as it is (UTF-8).
    void SendLiteral(const std::string& text) const { Run({"send-keys", "-t", "0", "-l", text}); }
    // Raw bytes delivered to the program unchanged.
    void SendBytes(std::string_view bytes) const {
        std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
        for (unsigned char b : bytes) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02x", b);
            args.push_back(hex);
        }
        Run(args);
    }

    // The pane's text, one line per row; with escapes, SGR attributes as
    // tmux reproduces them (capture-pane -e).
    std::string Capture(bool escapes = false) const {
        std::string out;
        if (escapes) Run({"capture-pane", "-p", "-e", "-N", "-t", "0"}, &out);
        else Run({"capture-pane", "-p", "-t", "0"}, &out);
        return out;
    }
    std::vector<std::string> Lines() const { return SplitLf(Capture()); }
    // Text split at its LF line ends (no empty line after a final LF).
    static std::vector<std::string> SplitLf(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // display-message -p: e.g. "#{cursor_x},#{cursor_y}" or "#{pane_dead}".
    std::string Display(const std::string& format) const {
        std::string out;
        Run({"display-message", "-p", "-t", "0", format}, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Polls the pane until `done` holds for its text (or the time is up).
    bool WaitFor(const std::function<bool(const std::string&)>& done, int timeoutMs = 15000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (done(Capture())) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool WaitForText(const std::string& text, int timeoutMs = 15000) const {
        return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                       timeoutMs);
    }
    // Waits until the program in the pane has ended.
    bool WaitForExit(int timeoutMs = 15000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The pane is dead when its terminal closes; its exit status comes
        // once tmux has reaped the program, a moment later.
        while (Display("#{pane_dead}") != "1" || Display("#{pane_dead_status}").empty()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    struct Cell {
        char32_t ch = U' ';
        int fg = -1;  // SGR foreground code as tmux gives it (30..37, 90..97), -1 default
        int bg = -1;  // 40..47, 100..107
    };

    // capture-pane -e text to cells: UTF-8 glyphs with the SGR state in force.
    static std::vector<std::vector<Cell>> ParseCapture(const std::string& text) {
        std::vector<std::vector<Cell>> rows(1);
        int fg = -1, bg = -1;
        for (size_t i = 0; i < text.size();) {
            auto b = static_cast<unsigned char>(text[i]);
            if (b == '\n') {
                rows.emplace_back();
                ++i;
            } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
                size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
                if (end == std::string::npos) break;
                if (text[end] == 'm') {
                    std::string params = text.substr(i + 2, end - i - 2);
                    if (params.empty()) params = "0";
                    size_t p = 0;
                    while (p <= params.size()) {
                        size_t q = params.find(';', p);
                        if (q == std::string::npos) q = params.size();
                        int n = std::atoi(params.substr(p, q - p).c_str());
                        if (n == 0) fg = bg = -1;
                        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) fg = n;
                        else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) bg = n;
                        else if (n == 39) fg = -1;
                        else if (n == 49) bg = -1;
                        p = q + 1;
                    }
                }
                i = end + 1;
            } else {
                int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
                for (int k = 1; k < len && i + size_t(k) < text.size(); ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
                rows.back().push_back({cp, fg, bg});
                i += size_t(len);
            }
        }
        return rows;
    }

    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

private:
    std::string socket_, dir_, conf_;
    bool started_ = false;
};

}  // namespace qm::test
