// Start-up and idle benchmarks of qmaster beside nano and vim.
//
// Each program runs in its own 80 x 25 pseudo-terminal (TERM=xterm-256color); everything it
// writes goes through libvterm, and the run is timed from fork to the moment the emulated screen
// first shows the program's complete first screen of a generated 6000-line message. The idle
// benchmark then leaves the program alone and counts the CPU time and wake-ups it uses.
//
//   pty_harness startup [--runs N] [--timeout S] [--silent] [--qmaster DIR] [--only NAMES]
//   pty_harness idle    [--seconds S] [--settle S] [--timeout S] [--silent] [--qmaster DIR]
//   pty_harness message FILE        (writes the generated message, for looking at)
//
// DIR is the build directory holding qmaster and qmconfig; both are copied into a private
// program directory so that QMaster.Cfg is created there. The terminal answers the programs'
// queries the way libvterm does (device attributes, cursor position, mode reports); with
// --silent it answers nothing, so every probe has to time out by itself.

#include <vterm.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---------------------------------------------------------------------------------------------
// The message: what GoldED+ hands the editor for a reply to a long thread. Every line but the
// blank ones carries a marker "Lnnnnn" with its line number, so a screen can be checked for the
// lines it must show.

std::string HebrewWords(unsigned& seed, size_t length) {
  std::string out;
  while (out.size() < length) {
    seed = seed * 1103515245u + 12345u;
    size_t word = 2 + (seed >> 16) % 6;
    for (size_t i = 0; i < word && out.size() < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      out += static_cast<char>(0x80 + (seed >> 16) % 27);  // CP862 alef .. tav
    }
    if (out.size() < length) out += ' ';
  }
  return out;
}

std::string MessageText(int lines) {
  std::string text;
  unsigned seed = 862;
  char marker[16];
  for (int i = 1; i <= lines - 2; ++i) {
    std::snprintf(marker, sizeof marker, "L%05d", i);
    std::string line;
    switch (i % 10) {
      case 7:
        break;  // paragraph gap
      case 6:
        line = std::string(" JD> ") + marker + " " + HebrewWords(seed, 40 + i % 23);
        break;
      case 8:
        line = std::string(marker) + " Plain reply text between the quotes, in English only.";
        break;
      case 9:
        line = std::string(marker) + " " + HebrewWords(seed, 30 + i % 37) + " 1997";
        break;
      default:
        line = std::string(" JD> ") + marker +
               " quoted text of the earlier message, wrapped at seventy-odd";
    }
    text += line.substr(0, 79);
    text += '\n';
  }
  text += "--- GoldED+/LNX 1.1.5\n";
  text += " * Origin: Quillmaster benchmark point (2:403/100.1)\n";
  return text;
}

void WriteFile(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// ---------------------------------------------------------------------------------------------
// One program in a pseudo-terminal with libvterm on the other side.

std::vector<pid_t> g_live;  // children to kill if the harness itself is interrupted
volatile sig_atomic_t g_stop = 0;

struct Interrupted {};

void KillGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

// Kills the children at once; the loops then unwind, so their directories go too.
void OnSignal(int) {
  for (pid_t pid : g_live) KillGroup(pid);
  g_stop = 1;
}

struct CpuSample {
  double runNs = 0;      // time on a CPU, all threads (schedstat)
  long ticks = 0;        // utime + stime in clock ticks
  long switches = 0;     // voluntary + involuntary context switches, all threads
};

CpuSample SampleCpu(pid_t pid) {
  CpuSample s;
  std::string base = "/proc/" + std::to_string(pid);
  {
    std::ifstream stat(base + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    size_t close = all.rfind(')');
    if (close != std::string::npos) {
      std::istringstream rest(all.substr(close + 2));
      std::string field;
      long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
      }
      s.ticks = utime + stime;
    }
  }
  if (DIR* dir = opendir((base + "/task").c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::string task = base + "/task/" + e->d_name;
      std::ifstream sched(task + "/schedstat");
      double ns = 0;
      if (sched >> ns) s.runNs += ns;
      std::ifstream status(task + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          s.switches += std::atol(line.substr(line.find(':') + 1).c_str());
      }
    }
    closedir(dir);
  }
  return s;
}

class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, const fs::path& cwd,
             const std::vector<std::string>& env, bool answer)
      : answer_(answer) {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &PtySession::Answer, this);

    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    start_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
      ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> args, envp;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(args[0], args.data(), envp.data());
      std::fprintf(stderr, "exec %s: %s\r\n", args[0], std::strerror(errno));
      _exit(127);
    }
    g_live.push_back(pid_);
    ioctl(fd_, TIOCSWINSZ, &ws);
  }

  ~PtySession() {
    if (pid_ > 0) {
      // SIGTERM first, so a program can end the way it would when its terminal goes away (and a
      // profiler around it writes its data); SIGKILL for what is left after a second.
      char buf[4096];
      fcntl(fd_, F_SETFL, O_NONBLOCK);
      kill(-pid_, SIGTERM);
      auto end = Clock::now() + std::chrono::seconds(1);
      bool reaped = false;
      while (!reaped && Clock::now() < end) {
        while (read(fd_, buf, sizeof buf) > 0) {  // a child blocked in write() must get on
        }
        reaped = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!reaped) usleep(2000);
      }
      KillGroup(pid_);
      while (read(fd_, buf, sizeof buf) > 0) {
      }
      if (!reaped) waitpid(pid_, nullptr, 0);
      g_live.erase(std::remove(g_live.begin(), g_live.end(), pid_), g_live.end());
    }
    if (fd_ >= 0) close(fd_);
    vterm_free(vt_);
  }

  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point start() const { return start_; }
  size_t bytes() const { return bytes_; }
  bool ended() const { return ended_; }

  // Reads what the program wrote within timeoutMs (at most one read), feeds it to the screen.
  // Returns false once the program has closed the terminal.
  bool Pump(int timeoutMs) {
    if (g_stop) throw Interrupted{};
    if (ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    int n = poll(&p, 1, std::max(timeoutMs, 0));
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return true;
    char buf[65536];
    ssize_t got = read(fd_, buf, sizeof buf);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) return true;
      ended_ = true;  // EIO: the slave side is closed
      return false;
    }
    bytes_ += static_cast<size_t>(got);
    vterm_input_write(vt_, buf, static_cast<size_t>(got));
    return true;
  }

  // Pumps until ready() holds or the deadline passes; returns the time from fork in ms.
  std::optional<double> WaitFor(const std::function<bool(const PtySession&)>& ready,
                                Clock::time_point deadline,
                                const std::function<bool(const PtySession&)>& notice = {},
                                const std::string& confirm = {}) {
    bool confirmed = false;
    while (true) {
      if (ready(*this)) return MillisSince(start_);
      if (notice && !confirmed && notice(*this)) {
        Send(confirm);
        confirmed = true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      if (!Pump(static_cast<int>(left.count()) + 1)) return ready(*this) ? std::optional(MillisSince(start_)) : std::nullopt;
    }
  }

  // Keeps the terminal drained for ms milliseconds.
  void Idle(double ms) {
    auto end = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    while (!ended_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) break;
      Pump(static_cast<int>(left.count()) + 1);
    }
  }

  std::string Row(int row) const {  // 1-based, UTF-8, trailing blanks kept
    std::string out;
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      uint32_t c = cell.chars[0];
      if (c == 0 || c == static_cast<uint32_t>(-1)) c = ' ';
      char u[4];
      int n = 0;
      if (c < 0x80) {
        u[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        u[n++] = static_cast<char>(0xC0 | (c >> 6));
        u[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        u[n++] = static_cast<char>(0xE0 | (c >> 12));
        u[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        u[n++] = static_cast<char>(0xF0 | (c >> 18));
        u[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        u[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u[n++] = static_cast<char>(0x80 | (c & 0x3F));
      }
      out.append(u, n);
      if (cell.width > 1) col += cell.width - 1;
    }
    return out;
  }

  void Send(const std::string& keys) { Reply(keys.data(), keys.size(), this); }

  bool RowHas(int row, const std::string& text) const { return Row(row).find(text) != std::string::npos; }

  bool ScreenHas(const std::string& text) const {
    for (int r = 1; r <= kRows; ++r)
      if (RowHas(r, text)) return true;
    return false;
  }

  std::string Dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
      char num[8];
      std::snprintf(num, sizeof num, "%2d|", r);
      out += num + Row(r) + "|\n";
    }
    return out;
  }

 private:
  static void Answer(const char* s, size_t len, void* user) {
    if (static_cast<PtySession*>(user)->answer_) Reply(s, len, user);
  }

  static void Reply(const char* s, size_t len, void* user) {
    auto* self = static_cast<PtySession*>(user);
    if (self->ended_) return;
    while (len > 0) {
      ssize_t w = write(self->fd_, s, len);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      s += w;
      len -= static_cast<size_t>(w);
    }
  }

  bool answer_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int fd_ = -1;
  Clock::time_point start_;
  size_t bytes_ = 0;
  bool ended_ = false;
};

// ---------------------------------------------------------------------------------------------
// The programs and what their first full screen looks like.

struct Target {
  std::string name;
  std::vector<std::string> argv;  // argv[0] a full path
  std::function<bool(const PtySession&)> ready;
  // A notice the program shows before its first screen, and the keys that confirm it (once).
  std::function<bool(const PtySession&)> notice;
  std::string confirm;
};

// The screen arrives in several reads: each check names the first and the last text row.

bool QmasterReady(const PtySession& s, int lines) {
  // The text rows (lines 1 to 22 on rows 3 to 24, the ruler above), the counters on the top line,
  // and the status line with its key help and the clock.
  if (!s.RowHas(3, "L00001") || !s.RowHas(24, "L00022")) return false;
  std::string top = s.Row(1);
  if (top.find("Quillmaster") == std::string::npos) return false;
  if (top.find(std::to_string(std::min(lines, 5999))) == std::string::npos) return false;
  std::string status = s.Row(25);
  if (status.find("[F1-") == std::string::npos) return false;
  // The clock "hh:mm:ss" ends the status line.
  size_t end = status.find_last_not_of(' ');
  if (end == std::string::npos || end < 7) return false;
  std::string clock = status.substr(end - 7, 8);
  return clock[2] == ':' && clock[5] == ':' && std::isdigit(static_cast<unsigned char>(clock[0])) &&
         std::isdigit(static_cast<unsigned char>(clock[7]));
}

// A message of more than 5999 lines: the editor loads the first 5999 and says so in a notice
// box that waits for a key; the first editing screen follows the key.
bool QmasterTooLong(const PtySession& s) {
  for (int r = 3; r <= 24; ++r)
    if (s.RowHas(r, "5999")) return true;
  return false;
}

bool NanoReady(const PtySession& s) {
  // Title bar, lines 1 to 21 on rows 2 to 22, the message on row 23, the key help below.
  return s.RowHas(1, "golded.msg") && s.RowHas(2, "L00001") && s.RowHas(22, "L00021") &&
         s.RowHas(23, "Read") && s.RowHas(24, "^G") && s.RowHas(25, "^X");
}

bool VimReady(const PtySession& s, int lines) {
  // Lines 1 to 18 (the Hebrew ones wrap, their bytes shown as <hex>), then "@@@" for the line
  // that does not fit, and the file message on the last row.
  return s.RowHas(1, "L00001") && s.RowHas(23, "L00018") && s.RowHas(24, "@@@") &&
         s.RowHas(25, "golded.msg") && s.RowHas(25, std::to_string(lines) + "L");
}

std::optional<std::string> FindInPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path p = fs::path(dir) / prog;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return std::nullopt;
}

struct Options {
  std::string mode;
  int runs = 10;
  int lines = 6000;
  double timeoutS = 10;
  double idleS = 10;
  double settleS = 1;
  bool silent = false;
  std::string qmasterDir;
  std::vector<std::string> only;
  bool dump = false;
  bool keep = false;  // leaves the temporary directory (profilers need the programs' copies)
};

class Bench {
 public:
  explicit Bench(const Options& opt) : opt_(opt) {
    char tmpl[] = "/tmp/qm-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    fs::create_directories(root_ / "home");
    message_ = MessageText(opt_.lines);
    env_ = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + (root_ / "home").string(),
            "PATH=/usr/local/bin:/usr/bin:/bin", "COMSPEC=/bin/sh"};
  }

  ~Bench() {
    if (opt_.keep) {
      std::printf("kept %s\n", root_.c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::vector<Target> Targets() {
    std::vector<Target> targets;
    if (!opt_.qmasterDir.empty()) {
      fs::path from = opt_.qmasterDir;
      if (fs::exists(from / "qmaster") && fs::exists(from / "qmconfig")) {
        fs::path dir = root_ / "qm";
        fs::create_directories(dir);
        for (const char* prog : {"qmaster", "qmconfig"})
          fs::copy_file(from / prog, dir / prog, fs::copy_options::overwrite_existing);
        targets.push_back({"qmaster", {(dir / "qmaster").string(), "golded.msg"},
                           [n = opt_.lines](const PtySession& s) { return QmasterReady(s, n); },
                           QmasterTooLong, "\r"});
      } else {
        std::printf("qmaster: not built in %s (skipped)\n", from.c_str());
      }
    }
    if (auto p = FindInPath("nano")) targets.push_back({"nano", {*p, "golded.msg"}, NanoReady, {}, {}});
    else std::printf("nano: not installed (skipped)\n");
    if (auto p = FindInPath("vim")) targets.push_back({"vim", {*p, "golded.msg"},
                                       [n = opt_.lines](const PtySession& s) { return VimReady(s, n); }, {}, {}});
    else std::printf("vim: not installed (skipped)\n");
    if (!opt_.only.empty()) {
      std::erase_if(targets, [&](const Target& t) {
        return std::find(opt_.only.begin(), opt_.only.end(), t.name) == opt_.only.end();
      });
    }
    return targets;
  }

  // A fresh working directory holding only the message (vim's swap file, nano's lock and the
  // editor's side files from an earlier run must not change the next one).
  fs::path FreshWorkDir() {
    fs::path dir = root_ / "work";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    WriteFile(dir / "golded.msg", message_);
    return dir;
  }

  std::unique_ptr<PtySession> Start(const Target& t) {
    return std::make_unique<PtySession>(t.argv, FreshWorkDir(), env_, !opt_.silent);
  }

  Clock::time_point Deadline() const {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(opt_.timeoutS * 1000));
  }

  // One untimed run each: warms the page cache and lets qmaster create its QMaster.Cfg.
  bool WarmUp(const Target& t) {
    warmUpMs_ = -1;
    auto s = Start(t);
    auto ms = s->WaitFor(t.ready, Deadline(), t.notice, t.confirm);
    if (!ms) {
      std::printf("%s: no first screen within %.0f s (warm-up); screen:\n%s", t.name.c_str(),
                  opt_.timeoutS, s->Dump().c_str());
      return false;
    }
    warmUpMs_ = *ms;
    if (opt_.dump) std::printf("%s first screen:\n%s", t.name.c_str(), s->Dump().c_str());
    if (t.name == "qmaster" && !fs::exists(root_ / "qm" / "QMaster.Cfg"))
      std::printf("qmaster: warning: no QMaster.Cfg in its program directory after the warm-up\n");
    return true;
  }

  int Startup() {
    auto targets = Targets();
    double qmasterFirstMs = -1;
    std::erase_if(targets, [&](const Target& t) {
      bool ok = WarmUp(t);
      if (t.name == "qmaster") qmasterFirstMs = warmUpMs_;
      return !ok;
    });
    if (targets.empty()) return 1;
    struct Result {
      std::vector<double> wall, cpu;
      size_t bytes = 0;
      int failures = 0;
    };
    std::vector<Result> results(targets.size());
    for (int run = 0; run < opt_.runs; ++run) {
      for (size_t i = 0; i < targets.size(); ++i) {  // interleaved, so drift hits all alike
        auto s = Start(targets[i]);
        auto ms = s->WaitFor(targets[i].ready, Deadline(), targets[i].notice, targets[i].confirm);
        if (!ms) {
          ++results[i].failures;
          std::printf("%s: run %d: no first screen within %.0f s; screen:\n%s", targets[i].name.c_str(),
                      run + 1, opt_.timeoutS, s->Dump().c_str());
          continue;
        }
        results[i].wall.push_back(*ms);
        results[i].cpu.push_back(SampleCpu(s->pid()).runNs / 1e6);
        results[i].bytes = s->bytes();
      }
    }
    std::printf("\nStart-up to the first full screen, %d-line message, 80x25, TERM=xterm-256color,\n"
                "terminal %s; %d runs each, interleaved\n",
                opt_.lines, opt_.silent ? "silent (answers no query)" : "answering like libvterm", opt_.runs);
    if (opt_.lines > 5999)
      std::printf("(qmaster loads 5999 lines and says so in a notice; the time includes Enter on it)\n");
    std::printf("\n");
    std::printf("%-8s %10s %10s %10s %12s %10s\n", "program", "median ms", "min ms", "max ms",
                "cpu ms(med)", "bytes");
    std::vector<double> medians(targets.size(), -1);
    for (size_t i = 0; i < targets.size(); ++i) {
      auto& r = results[i];
      if (r.wall.empty()) {
        std::printf("%-8s %10s (%d failed)\n", targets[i].name.c_str(), "-", r.failures);
        continue;
      }
      medians[i] = Median(r.wall);
      std::printf("%-8s %10.1f %10.1f %10.1f %12.1f %10zu%s\n", targets[i].name.c_str(), medians[i],
                  *std::min_element(r.wall.begin(), r.wall.end()),
                  *std::max_element(r.wall.begin(), r.wall.end()), Median(r.cpu), r.bytes,
                  r.failures ? (" (" + std::to_string(r.failures) + " failed)").c_str() : "");
    }
    PrintRatios(targets, medians, "start-up time");
    if (qmasterFirstMs >= 0)
      std::printf("\nqmaster's very first start, which runs qmconfig UPD to create QMaster.Cfg: %.1f ms\n",
                  qmasterFirstMs);
    int failed = 0;
    for (auto& r : results) failed += r.failures;
    return failed ? 1 : 0;
  }

  int Idle() {
    auto targets = Targets();
    std::erase_if(targets, [&](const Target& t) { return !WarmUp(t); });
    if (targets.empty()) return 1;
    long tick = sysconf(_SC_CLK_TCK);
    std::printf("\nIdle after the first screen: %.0f s measured after %.1f s settling, terminal %s\n\n",
                opt_.idleS, opt_.settleS, opt_.silent ? "silent" : "answering like libvterm");
    std::printf("%-8s %10s %12s %10s %12s %12s\n", "program", "cpu ms", "user+sys ms", "wakeups",
                "wakeups/s", "out bytes/s");
    std::vector<double> cpu(targets.size(), -1);
    int failed = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      auto s = Start(targets[i]);
      if (!s->WaitFor(targets[i].ready, Deadline(), targets[i].notice, targets[i].confirm)) {
        std::printf("%-8s no first screen within %.0f s; screen:\n%s", targets[i].name.c_str(),
                    opt_.timeoutS, s->Dump().c_str());
        ++failed;
        continue;
      }
      s->Idle(opt_.settleS * 1000);
      CpuSample before = SampleCpu(s->pid());
      size_t bytesBefore = s->bytes();
      s->Idle(opt_.idleS * 1000);
      CpuSample after = SampleCpu(s->pid());
      if (s->ended()) {
        std::printf("%-8s ended while idle\n", targets[i].name.c_str());
        ++failed;
        continue;
      }
      cpu[i] = (after.runNs - before.runNs) / 1e6;
      long switches = after.switches - before.switches;
      std::printf("%-8s %10.2f %12.0f %10ld %12.1f %12.1f\n", targets[i].name.c_str(), cpu[i],
                  (after.ticks - before.ticks) * 1000.0 / tick, switches, switches / opt_.idleS,
                  (s->bytes() - bytesBefore) / opt_.idleS);
    }
    PrintRatios(targets, cpu, "idle CPU");
    return failed ? 1 : 0;
  }

 private:
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  static void PrintRatios(const std::vector<Target>& targets, const std::vector<double>& values,
                          const char* what) {
    if (targets.empty() || targets[0].name != "qmaster" || values[0] < 0) return;
    std::printf("\n");
    for (size_t i = 1; i < targets.size(); ++i) {
      if (values[i] < 0) continue;
      if (values[i] > 0)
        std::printf("%s qmaster / %s = %.2f\n", what, targets[i].name.c_str(), values[0] / values[i]);
      else
        std::printf("%s qmaster / %s = n/a (%s used none)\n", what, targets[i].name.c_str(),
                    targets[i].name.c_str());
    }
  }

  Options opt_;
  double warmUpMs_ = -1;
  fs::path root_;
  std::string message_;
  std::vector<std::string> env_;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: pty_harness startup [--runs N] [--timeout S] [--silent] [--qmaster DIR] "
               "[--only a,b] [--dump] [--keep]\n"
               "       pty_harness idle [--seconds S] [--settle S] [--timeout S] [--silent] "
               "[--qmaster DIR] [--only a,b]\n"
               "       pty_harness message FILE\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Usage();
  Options opt;
  opt.mode = argv[1];
  if (opt.mode == "message") {
    if (argc != 3) Usage();
    WriteFile(argv[2], MessageText(6000));
    return 0;
  }
  if (opt.mode != "startup" && opt.mode != "idle") Usage();
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--runs") opt.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--lines") opt.lines = std::max(20, std::atoi(value().c_str()));
    else if (a == "--timeout") opt.timeoutS = std::atof(value().c_str());
    else if (a == "--seconds") opt.idleS = std::atof(value().c_str());
    else if (a == "--settle") opt.settleS = std::atof(value().c_str());
    else if (a == "--silent") opt.silent = true;
    else if (a == "--qmaster") opt.qmasterDir = value();
    else if (a == "--dump") opt.dump = true;
    else if (a == "--keep") opt.keep = true;
    else if (a == "--only") {
      std::istringstream names(value());
      std::string n;
      while (std::getline(names, n, ',')) opt.only.push_back(n);
    } else Usage();
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;  // no SA_RESTART: poll() returns at once
    sigaction(sig, &sa, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    Bench bench(opt);
    return opt.mode == "startup" ? bench.Startup() : bench.Idle();
  } catch (const Interrupted&) {
    std::fprintf(stderr, "pty_harness: interrupted\n");
    return 130;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pty_harness: %s\n", e.what());
    return 1;
  }
}
