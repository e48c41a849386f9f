// Bytes a program sends to an 80x25 terminal per keystroke. The program runs
// in a pseudo-terminal that answers no query; each key is written alone and
// the output is counted until the program has been quiet for a while.
//
//   keystroke_bytes [--quiet MS] --setup KEYS --keys KEYS -- program args...
//
// KEYS are text with the escapes \e (Esc), \t, \r and the names {Up} {Down}
// {Left} {Right} {PgUp} {PgDn}; {Left} and the like follow the cursor-key mode
// the program sets (DECCKM). Setup keys are sent first and not counted. Prints
// "keys bytes bytes-per-key".
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int quietMs = 60;
bool appCursor = false;

// Reads what the program sends until it has been quiet for quietMs (or
// limitMs have passed); returns the byte count.
long Drain(int fd, int limitMs = 5000, int quiet = -1) {
    if (quiet < 0) quiet = quietMs;
    long total = 0;
    auto start = std::chrono::steady_clock::now();
    char buf[65536];
    std::string tail;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, quiet);
        if (r <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        total += n;
        tail += std::string(buf, size_t(n));
        // Cursor-key mode: the last DECCKM switch wins.
        size_t on = tail.rfind("\x1b[?1h"), off = tail.rfind("\x1b[?1l");
        if (on != std::string::npos && (off == std::string::npos || on > off)) appCursor = true;
        if (off != std::string::npos && (on == std::string::npos || off > on)) appCursor = false;
        if (tail.size() > 16) tail.erase(0, tail.size() - 16);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (ms.count() > limitMs) break;
    }
    return total;
}

std::vector<std::string> ParseKeys(const std::string& s) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            keys.push_back(c == 'e' ? "\x1b" : c == 't' ? "\t" : c == 'r' ? "\r" : std::string(1, c));
        } else if (s[i] == '{') {
            size_t end = s.find('}', i);
            std::string name = s.substr(i + 1, end - i - 1);
            i = end;
            const char* csi = appCursor ? "\x1bO" : "\x1b[";
            if (name == "Up") keys.push_back(std::string(csi) + "A");
            else if (name == "Down") keys.push_back(std::string(csi) + "B");
            else if (name == "Right") keys.push_back(std::string(csi) + "C");
            else if (name == "Left") keys.push_back(std::string(csi) + "D");
            else if (name == "PgUp") keys.push_back("\x1b[5~");
            else if (name == "PgDn") keys.push_back("\x1b[6~");
            else {
                std::fprintf(stderr, "unknown key {%s}\n", name.c_str());
                std::exit(2);
            }
        } else {
            keys.push_back(std::string(1, s[i]));
        }
    }
    return keys;
}

// Keys are parsed as they are sent, so that the cursor-key mode is current.
long Send(int fd, const std::string& text, int* count) {
    long total = 0;
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        if (text[i] == '\\') len = 2;
        else if (text[i] == '{') len = text.find('}', i) - i + 1;
        for (const std::string& k : ParseKeys(text.substr(i, len))) {
            if (write(fd, k.data(), k.size()) != ssize_t(k.size())) return total;
            total += Drain(fd);
            if (count) ++*count;
        }
        i += len;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    std::string setup, keys;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") { ++i; break; }
        if (i + 1 >= argc) return 2;
        if (a == "--setup") setup = argv[++i];
        else if (a == "--keys") keys = argv[++i];
        else if (a == "--quiet") quietMs = std::atoi(argv[++i]);
        else return 2;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: keystroke_bytes [--quiet MS] --setup KEYS --keys KEYS -- program args...\n");
        return 2;
    }
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int fd = -1;
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return 1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("TMUX");
        execvp(argv[i], argv + i);
        _exit(127);
    }
    Drain(fd, 5000, 500);  // the first screen, after any start-up probes
    Send(fd, setup, nullptr);
    int count = 0;
    long bytes = Send(fd, keys, &count);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::printf("%d %ld %.1f\n", count, bytes, count ? double(bytes) / count : 0.0);
    return 0;
}
