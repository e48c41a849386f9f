// Start-up and idle benchmarks of qmaster beside nano and vim.
//
// Each program runs in its own 80 x 25 pseudo-terminal (TERM=xterm-256color); everything it
// writes goes through libvterm, and the run is timed from fork to the moment the emulated screen
// first shows the program's complete first screen of a generated 6000-line message. The idle
// benchmark then leaves the program alone and counts the CPU time and wake-ups it uses.
//
//   pty_harness startup [--runs N] [--timeout S] [--silent] [--qmaster DIR] [--only NAMES]
//   pty_harness idle    [--seconds S] [--settle S] [--timeout S] [--silent] [--qmaster DIR]
//   pty_harness instructions [--keys N] [--keep] [--qmaster DIR] [--only NAMES]
//   pty_harness memory  [--runs N] [--smaps DIR] [--qmaster DIR] [--only NAMES]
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
#include <queue>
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

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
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

// Keys beyond Unicode, for PtySession::Type.
enum : int {
  kKeyUp = 0x110000, kKeyDown, kKeyLeft, kKeyRight, kKeyPgUp, kKeyPgDn, kKeyEnter, kKeyBackspace,
};

// Whether a thread of the process is on a CPU or waiting for one.
bool Running(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(base.c_str());
  if (!dir) return false;
  bool running = false;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream stat(base + "/" + e->d_name + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    size_t close = all.rfind(')');
    if (close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'R') running = true;
  }
  closedir(dir);
  return running;
}

// Peak resident memory of a process in kB (VmHWM).
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The fewest bytes for a change. A screen as libvterm shows it, before and after a key, and the
// fewest bytes any renderer needs to go from one to the other with the sequences a renderer of
// this kind may use: absolute and relative cursor moves, CR, LF and BS, SGR naming only what
// changed (or a reset and what is set), erase (ECH, EL) and repeat (REP), insert and delete
// character, insert and delete line in a scrolling region. The changed cells fall into runs,
// each written by a small dynamic program (glyph by glyph, repeated or erased); a row's runs may
// go apart, cut where their colours change, or as one item, and after shifts of the row. Over
// the items of each candidate row move a dynamic program over the sets of items sent finds the
// cheapest order; where there are too many, some rows' items are entered from the cheapest place
// of all (the relaxed count, which is also kept for every key). Left out, in the bound's favour:
// setting the scrolling region, hiding the cursor while drawing, and synchronized-update brackets.

// A cell's colours and attributes as SGR sees them; colours as (kind, value): 0 default,
// 1 indexed, 2 RGB.
struct Pen {
  int fgKind = 0, fg = 0, bgKind = 0, bg = 0;
  bool bold = false, italic = false, blink = false, reverse = false;
  int underline = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Cell {
  uint32_t ch = ' ';  // first character, a blank as ' '
  uint32_t more = 0;  // combining characters, folded
  int width = 1;      // 2 for a wide glyph; 0 for its right half
  int bytes = 1;      // of the glyph in UTF-8
  Pen pen;
  bool Blank() const { return more == 0 && (ch == ' ' || ch == 0xA0); }
  // What a user sees: a blank shows only its background (and reverse, underline).
  bool Same(const Cell& o) const {
    if (Blank() && o.Blank())
      return pen.bgKind == o.pen.bgKind && pen.bg == o.pen.bg && pen.reverse == o.pen.reverse &&
             pen.underline == o.pen.underline && (!pen.reverse || (pen.fgKind == o.pen.fgKind && pen.fg == o.pen.fg));
    return ch == o.ch && more == o.more && width == o.width && pen == o.pen;
  }
};

struct Snapshot {
  std::vector<Cell> cells;  // kRows x kCols
  int row = 0, col = 0;     // the cursor, 0-based
  bool cursorVisible = true;
  Pen pen;                  // the terminal's current SGR state
  const Cell& at(int r, int c) const { return cells[static_cast<size_t>(r * kCols + c)]; }
};

int Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

Pen PenOf(const VTermScreenCellAttrs& a, const VTermColor& fg, const VTermColor& bg) {
  Pen p;
  auto colour = [](const VTermColor& c, bool back, int& kind, int& value) {
    if (back ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) {
      kind = 0;
      value = 0;
    } else if (VTERM_COLOR_IS_INDEXED(&c)) {
      kind = 1;
      value = c.indexed.idx;
    } else {
      kind = 2;
      value = c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue;
    }
  };
  colour(fg, false, p.fgKind, p.fg);
  colour(bg, true, p.bgKind, p.bg);
  p.bold = a.bold;
  p.italic = a.italic;
  p.blink = a.blink;
  p.reverse = a.reverse;
  p.underline = a.underline;
  return p;
}

// The parameter bytes that set one colour.
int ColourLength(int kind, int value, bool back) {
  if (kind == 0) return 2;                        // 39, 49
  if (kind == 1 && value < 8) return 2;           // 3x, 4x
  if (kind == 1 && value < 16) return back ? 3 : 2;  // 9x, 10x
  if (kind == 1) return 5 + Digits(value);        // 38;5;n
  return 5 + Digits(value >> 16) + Digits(value >> 8 & 255) + Digits(value & 255) + 2;  // 38;2;r;g;b
}

// The shortest SGR from `from` to a pen that shows `to`; a blank's foreground, bold, italic and
// blinking do not show (`blank`), so they are left as they are.
int SgrCost(const Pen& from, const Pen& to, bool blank) {
  auto cost = [&](const Pen& base, bool reset) {
    int params = reset ? 1 : 0, length = reset ? 1 : 0;
    auto add = [&](bool differs, int len) {
      if (!differs) return;
      ++params;
      length += len;
    };
    bool fgShows = !blank || to.reverse;
    add(fgShows && (base.fgKind != to.fgKind || base.fg != to.fg), ColourLength(to.fgKind, to.fg, false));
    add(base.bgKind != to.bgKind || base.bg != to.bg, ColourLength(to.bgKind, to.bg, true));
    add(!blank && base.bold != to.bold, to.bold ? 1 : 2);
    add(!blank && base.italic != to.italic, to.italic ? 1 : 2);
    add(!blank && base.blink != to.blink, to.blink ? 1 : 2);
    add(base.reverse != to.reverse, to.reverse ? 1 : 2);
    add(base.underline != to.underline, to.underline ? 1 : 2);
    if (params == 0) return 0;
    if (reset && params == 1) return 3;  // CSI m
    return 3 + length + params - 1;
  };
  return std::min(cost(from, false), cost(Pen{}, true));
}

// The shortest cursor move from (r0, c0) to (r1, c1).
int MoveCost(int r0, int c0, int r1, int c1) {
  if (r0 == r1 && c0 == c1) return 0;
  auto csi = [](int n) { return 3 + (n == 1 ? 0 : Digits(n)); };
  int best = 3 + (r1 || c1 ? Digits(r1 + 1) : 0) + (c1 ? 1 + Digits(c1 + 1) : 0);  // CUP
  // The horizontal part from column `from`.
  auto horizontal = [&](int from) {
    if (from == c1) return 0;
    int d = c1 - from;
    int h = std::min(csi(std::abs(d)), csi(c1 + 1));  // CUF/CUB, HPA
    if (d < 0) h = std::min(h, -d);                   // BS
    if (c1 == 0) h = std::min(h, 1);                  // CR
    else h = std::min(h, 1 + csi(c1));                // CR then CUF
    return h;
  };
  if (r0 == r1) return std::min(best, horizontal(c0));
  int d = r1 - r0;
  int vertical = std::min(csi(std::abs(d)), csi(r1 + 1));  // CUD/CUU, VPA
  if (d > 0) vertical = std::min(vertical, d);              // LF
  best = std::min(best, vertical + horizontal(c0));
  if (c1 == 0) best = std::min(best, csi(std::abs(d)));  // CNL/CPL
  if (d > 0) best = std::min(best, 1 + d + horizontal(0));  // CR, LFs
  return best;
}

struct Place {
  int row, col;
  Pen pen;
  int owner = -1;  // the item that ends here: -1 the start, -2 more than one
};

// One thing the terminal must be told: a run of cells to write on a row, or a shift along a row.
struct Item {
  int row = 0, col = 0;  // where it starts
  Pen pen;               // the pen it needs first (unused for a shift)
  bool shift = false, blankFirst = false;
  bool anyColumn = false;  // a line insertion or deletion: any column of the row will do
  int id = -1;
  int cost = 0;          // its own bytes, entry aside
  std::vector<Place> ends;
};

// The bytes of writing cells [c0, c1] of row r of `want` (the first cell's SGR and the move there
// aside), by a small dynamic program: each cell written after the one before it (with the SGR
// change between them), or repeated (REP) after a like cell, or blanks erased (ECH, or EL where
// the rest of the row is that blank). With `have` (the row as the terminal shows it), cells that
// are already right may also be passed over with a cursor move, or erased through when they are
// the blank being erased: one item for the whole changed part of a row.
Item RunItem(const Snapshot& want, int r, int c0, int c1, const std::vector<Cell>* have = nullptr) {
  Item it;
  it.row = r;
  it.col = c0;
  it.pen = want.at(r, c0).pen;
  it.blankFirst = want.at(r, c0).Blank();
  const int n = c1 - c0 + 1;
  const int kInf = 1 << 28;
  std::vector<int> cost(static_cast<size_t>(n + 1), kInf);
  std::vector<int> eraseFrom(static_cast<size_t>(n + 1), -1);  // the segment ends in an erase from here
  auto relax = [&](int k, int c, int from) {
    if (c < cost[static_cast<size_t>(k)]) {
      cost[static_cast<size_t>(k)] = c;
      eraseFrom[static_cast<size_t>(k)] = from;
    }
  };
  auto right = [&](int i) { return have && want.at(r, c0 + i).Same((*have)[static_cast<size_t>(c0 + i)]); };
  // Cell i written, or blanks erased from it, with the pen `pen` (none: the item's entry sets it).
  auto write = [&](int i, int base, const Pen* pen) {
    const Cell& x = want.at(r, c0 + i);
    int sgr = pen ? SgrCost(*pen, x.pen, x.Blank()) : 0;
    relax(i + 1, base + sgr + x.bytes, -1);
    if (!x.Blank()) return;
    // Erase blanks of one colour from i on; the cursor stays, so more cells after it need a move.
    bool toEnd = true;
    for (int c = c0 + i; c < kCols && toEnd; ++c) toEnd = want.at(r, c).Same(x);
    int j = i;
    while (j < n && want.at(r, c0 + j).Same(x)) ++j;
    for (int k = i + 1; k <= j; ++k) {
      int erase = 3 + (k - i == 1 ? 0 : Digits(k - i));
      if (k == n && toEnd) erase = 3;  // EL
      relax(k, base + sgr + erase + (k < n ? 3 + (k - i == 1 ? 0 : Digits(k - i)) : 0), k < n ? -1 : c0 + i);
    }
  };
  write(0, 0, nullptr);
  for (int i = 1; i < n; ++i) {  // cost[i]: cells c0 .. c0 + i - 1 done, the last one written
    if (cost[static_cast<size_t>(i)] >= kInf) continue;
    const Cell& x = want.at(r, c0 + i);
    if (x.width == 0) {  // the right half of a wide glyph comes with it
      relax(i + 1, cost[static_cast<size_t>(i)], -1);
      continue;
    }
    const Pen& pen = want.at(r, c0 + i - 1).pen;
    write(i, cost[static_cast<size_t>(i)], &pen);
    // Repeat: the same cell again from i on, after cell i - 1 was written.
    if (want.at(r, c0 + i - 1).Same(x) && !x.Blank())
      for (int j = i + 1; j <= n && want.at(r, c0 + j - 1).Same(x); ++j)
        relax(j, cost[static_cast<size_t>(i)] + 3 + (j - i == 1 ? 0 : Digits(j - i)), -1);
    // Cells already right passed over to the next one that is not.
    if (right(i)) {
      int j = i;
      while (j < n && right(j)) ++j;
      if (j < n && want.at(r, c0 + j).width != 0)
        write(j, cost[static_cast<size_t>(i)] + MoveCost(r, c0 + i, r, c0 + j), &pen);
    }
  }
  it.cost = cost[static_cast<size_t>(n)];
  const Pen& last = want.at(r, c1).pen;
  it.ends.push_back({r, std::min(c1 + 1, kCols - 1), last});
  if (eraseFrom[static_cast<size_t>(n)] >= 0) it.ends.push_back({r, eraseFrom[static_cast<size_t>(n)], last});
  return it;
}

struct Bound {
  int bytes = 0;     // the fewest bytes over every order (the relaxed count where too many)
  int relaxed = 0;   // each item entered from the best place of all, whatever the order
  bool fellBack = false;
  int plan = 0;   // the bytes of one way to make the change within the same sequences
  int cells = 0;  // cells that differ
};

// The row of `have` that cells shifted along it by `by` at `at` (ICH > 0, DCH < 0) leave; the
// cells they bring in are unknown (erased in the current colour: taken as right, in the bound's
// favour).
std::vector<Cell> ShiftRow(const std::vector<Cell>& row, int at, int by, const std::vector<Cell>& want) {
  std::vector<Cell> out = row;
  if (by > 0) {
    for (int c = kCols - 1; c >= at + by; --c) out[static_cast<size_t>(c)] = row[static_cast<size_t>(c - by)];
    for (int c = at; c < at + by && c < kCols; ++c) out[static_cast<size_t>(c)] = want[static_cast<size_t>(c)].Blank() ? want[static_cast<size_t>(c)] : Cell{0xFFFF, 0, 1, 1, {}};
  } else {
    int k = -by;
    for (int c = at; c < kCols - k; ++c) out[static_cast<size_t>(c)] = row[static_cast<size_t>(c + k)];
    for (int c = kCols - k; c < kCols; ++c) out[static_cast<size_t>(c)] = want[static_cast<size_t>(c)].Blank() ? want[static_cast<size_t>(c)] : Cell{0xFFFF, 0, 1, 1, {}};
  }
  return out;
}

// The runs of cells where `have` differs from `want` on row r, as items.
void RunsOf(const Snapshot& want, const std::vector<Cell>& have, int r, std::vector<Item>& items) {
  for (int c = 0; c < kCols;) {
    if (want.at(r, c).Same(have[static_cast<size_t>(c)])) {
      ++c;
      continue;
    }
    int e = c;
    while (e + 1 < kCols && !want.at(r, e + 1).Same(have[static_cast<size_t>(e + 1)])) ++e;
    if (want.at(r, c).width == 0 && c > 0) --c;  // a wide glyph is written from its left half
    items.push_back(RunItem(want, r, c, e));
    c = e + 1;
  }
}

Bound LowerBound(const Snapshot& before, const Snapshot& after, bool verbose = false) {
  Bound b;
  for (size_t i = 0; i < after.cells.size(); ++i) b.cells += !after.cells[i].Same(before.cells[i]);
  auto rowOf = [](const Snapshot& s, int r) {
    return std::vector<Cell>(s.cells.begin() + r * kCols, s.cells.begin() + (r + 1) * kCols);
  };
  // Whether the terminal's row `from`, moved to r, shows the key's row r but for a few cells (a
  // scroll bar beside the text stays put) and better than row r does now.
  auto differing = [&](int r, int from) {
    int d = 0;
    for (int c = 0; c < kCols; ++c) d += !after.at(r, c).Same(before.at(from, c));
    return d;
  };
  std::vector<int> stay(kRows);
  for (int r = 0; r < kRows; ++r) stay[static_cast<size_t>(r)] = differing(r, r);
  auto arrives = [&](int r, int from) {
    if (from < 0 || from >= kRows || stay[static_cast<size_t>(r)] == 0) return false;
    int d = differing(r, from);
    return d <= 4 && d < stay[static_cast<size_t>(r)];
  };
  // Row moves worth a look: the shifts that bring most changed rows into place.
  struct Scroll { int top = -1, bottom = -1, by = 0; };
  std::vector<Scroll> scrolls{{}};
  {
    std::vector<std::pair<int, int>> votes;  // (cells brought right, shift)
    for (int by = -(kRows - 1); by < kRows; ++by) {
      if (by == 0) continue;
      int saved = 0;
      for (int r = 0; r < kRows; ++r)
        if (arrives(r, r + by)) saved += stay[static_cast<size_t>(r)] - differing(r, r + by);
      if (saved > 0) votes.push_back({saved, by});
    }
    std::sort(votes.rbegin(), votes.rend());
    for (size_t v = 0; v < votes.size() && v < 4; ++v) {
      int by = votes[v].second, top = kRows, bottom = -1;
      for (int r = 0; r < kRows; ++r)
        if (arrives(r, r + by)) {
          top = std::min(top, r);
          bottom = std::max(bottom, r);
        }
      // The region holds the rows that arrive and the rows they came from; and also, as another
      // candidate, the rows beside them that a move makes no worse.
      int regionTop = std::min(top, top + by), regionBottom = std::max(bottom, bottom + by);
      scrolls.push_back({regionTop, regionBottom, by});
      // A row beside the region's edge that looks as if it arrived (a blank line below a blank
      // line) may be better left out of it, and one outside it better taken in (the line an
      // Enter splits, rewritten after the move): the region a row larger or smaller at each end.
      for (int d : {-1, 1}) {
        if (regionTop + d >= 0 && regionTop + d < regionBottom) scrolls.push_back({regionTop + d, regionBottom, by});
        if (regionBottom + d < kRows && regionBottom + d > regionTop) scrolls.push_back({regionTop, regionBottom + d, by});
      }
      auto noWorse = [&](int r) {
        int from = r + by;
        return from >= 0 && from < kRows && differing(r, from) <= stay[static_cast<size_t>(r)];
      };
      int wideTop = top, wideBottom = bottom;
      while (wideTop > 0 && noWorse(wideTop - 1)) --wideTop;
      while (wideBottom < kRows - 1 && noWorse(wideBottom + 1)) ++wideBottom;
      if (wideTop != top || wideBottom != bottom)
        scrolls.push_back({std::max(0, std::min(wideTop, wideTop + by)), std::min(kRows - 1, std::max(wideBottom, wideBottom + by)), by});
    }
  }
  // One candidate row move: its relaxed bound and its plan; with `upper` >= 0 also the fewest
  // bytes over every order of its items (or the relaxed bound where there are too many to try),
  // found only when below `upper`.
  struct Candidate {
    int relaxed = 0, plan = 0, exact = -1;
    bool fellBack = false;  // the best order found left the items of some rows loose
    bool aborted = false;   // too many combinations or places to try: the relaxed count stands
  };
  auto evaluate = [&](const Scroll& s, int upper) {
    Candidate result;
    std::vector<std::vector<Cell>> have(kRows);
    for (int r = 0; r < kRows; ++r) have[static_cast<size_t>(r)] = rowOf(before, r);
    std::vector<Item> fixed;  // the row move itself
    if (s.by != 0) {
      int k = std::abs(s.by);
      std::vector<std::vector<Cell>> moved = have;
      for (int r = s.top; r <= s.bottom; ++r) {
        int from = r + s.by;
        if (from >= s.top && from <= s.bottom) moved[static_cast<size_t>(r)] = have[static_cast<size_t>(from)];
        else moved[static_cast<size_t>(r)] = ShiftRow(have[static_cast<size_t>(r)], 0, kCols, rowOf(after, r));
      }
      have = moved;
      Item it;
      it.row = s.top;
      it.col = 0;
      it.shift = true;
      it.anyColumn = true;
      it.cost = 3 + (k == 1 ? 0 : Digits(k));  // DL or IL at the region's top
      it.ends.push_back({it.row, 0, before.pen});
      fixed.push_back(it);
    }
    // Per row: written as it is, or after a shift of its cells (and one back before a tail that stays).
    std::vector<std::vector<std::vector<Item>>> options(kRows);
    for (int r = 0; r < kRows; ++r) {
      std::vector<Cell> want = rowOf(after, r);
      const std::vector<Cell>& h = have[static_cast<size_t>(r)];
      int first = -1, last = -1;
      for (int c = 0; c < kCols; ++c)
        if (!want[static_cast<size_t>(c)].Same(h[static_cast<size_t>(c)])) {
          if (first < 0) first = c;
          last = c;
        }
      if (first < 0) continue;
      // Each way of the row's cells: its runs apart, and (where there are several) all in one
      // item that passes over or erases through the cells between them.
      auto add = [&](std::vector<Item> items, const std::vector<Cell>& t) {
        size_t shifts = items.size();
        RunsOf(after, t, r, items);
        if (items.size() > shifts + 1) {
          std::vector<Item> whole(items.begin(), items.begin() + static_cast<long>(shifts));
          int a = items[shifts].col, z = -1;
          for (int c = 0; c < kCols; ++c)
            if (!want[static_cast<size_t>(c)].Same(t[static_cast<size_t>(c)])) z = c;
          whole.push_back(RunItem(after, r, a, z, &t));
          options[static_cast<size_t>(r)].push_back(std::move(whole));
        }
        // And the runs cut where their colours change, so that a part on the right may go
        // before the part on its left (the ruler's mark beside the mark it replaces).
        std::vector<Item> cut(items.begin(), items.begin() + static_cast<long>(shifts));
        for (size_t k = shifts; k < items.size(); ++k) {
          int a = items[k].col, z = a;
          while (z + 1 < kCols && !want[static_cast<size_t>(z + 1)].Same(t[static_cast<size_t>(z + 1)])) ++z;
          for (int c = a + 1; c <= z + 1; ++c) {
            const Cell& x = want[static_cast<size_t>(c - 1)];
            bool edge = c > z;
            if (!edge && want[static_cast<size_t>(c)].width != 0) {
              const Cell& y = want[static_cast<size_t>(c)];
              edge = x.Blank() && y.Blank() ? !x.Same(y) : !(x.pen == y.pen);
            }
            if (!edge) continue;
            cut.push_back(RunItem(after, r, a, c - 1));
            a = c;
          }
        }
        if (cut.size() > items.size() && cut.size() - shifts <= 8) options[static_cast<size_t>(r)].push_back(std::move(cut));
        options[static_cast<size_t>(r)].push_back(std::move(items));
      };
      add({}, h);
      for (int n = 1; n <= 20; ++n)
        for (int by : {n, -n})
          for (int keep : {0, 1, 2}) {
            // keep 1: the shift, then one back at `back`, so that last + 1 on stays; keep 2 the
            // same the other way round (DCH at `back` first, then ICH), which keeps the row's
            // last cells too, since nothing is pushed off its end.
            int back = last + 1 - n;
            if (keep && (last == kCols - 1 || back <= first)) continue;
            if (keep == 2 && by < 0) continue;
            // Worth a look only when the first cell that moves lands right.
            if (first + n >= kCols) continue;
            if (by > 0 ? !want[static_cast<size_t>(first + n)].Same(h[static_cast<size_t>(first)])
                       : !want[static_cast<size_t>(first)].Same(h[static_cast<size_t>(first + n)]))
              continue;
            std::vector<Cell> t = h;
            std::vector<int> at;
            if (keep == 2) {
              t = ShiftRow(ShiftRow(h, back, -by, want), first, by, want);
              at = {back, first};
            } else {
              t = ShiftRow(h, first, by, want);
              if (keep) t = ShiftRow(t, back, -by, want);
              at = keep ? std::vector<int>{first, back} : std::vector<int>{first};
            }
            std::vector<Item> items;
            for (int col : at) {
              Item sh;
              sh.row = r;
              sh.col = col;
              sh.shift = true;
              sh.cost = 3 + (n == 1 ? 0 : Digits(n));
              sh.ends.push_back({r, col, before.pen});
              items.push_back(sh);
            }
            add(std::move(items), t);
          }
    }
    // Where the terminal may be before an item: where the key started, where the row move or an
    // item of another row ends (any of that row's options), or where another item of the same
    // option ends. A shift leaves the pen as it was: it ends with any pen there is.
    std::vector<Pen> pens{before.pen};
    for (auto& row : options)
      for (auto& option : row)
        for (const Item& it : option)
          for (const Place& p : it.ends)
            if (!it.shift && std::find(pens.begin(), pens.end(), p.pen) == pens.end()) pens.push_back(p.pen);
    auto endsOf = [&](const Item& it) {
      std::vector<Place> out;
      for (const Place& p : it.ends) {
        if (!it.shift) {
          out.push_back(p);
          continue;
        }
        for (const Pen& pen : pens) out.push_back({p.row, p.col, pen, -1});
      }
      return out;
    };
    auto addUnique = [](std::vector<Place>& to, const Place& p) {
      for (const Place& q : to)
        if (q.row == p.row && q.col == p.col && q.pen == p.pen) return;
      to.push_back(p);
    };
    std::vector<Place> common{{before.row, before.col, before.pen, -1}};
    for (const Item& it : fixed)
      for (const Place& p : endsOf(it)) addUnique(common, p);
    std::vector<std::vector<Place>> rowPlaces(kRows);
    for (int r = 0; r < kRows; ++r)
      for (auto& option : options[static_cast<size_t>(r)])
        for (const Item& it : option)
          for (const Place& p : endsOf(it)) addUnique(rowPlaces[static_cast<size_t>(r)], p);
    auto cheapest = [&](const Item& it, const Place& p) {
      int move = MoveCost(p.row, p.col, it.row, it.anyColumn ? p.col : it.col);
      int sgr = it.shift ? 0 : SgrCost(p.pen, it.pen, it.blankFirst);
      int c = move + sgr;
      // Or the unchanged cells between are written again.
      if (!it.shift && p.row == it.row && p.col < it.col && it.col - p.col <= 8) {
        int w = 0;
        Pen pen = p.pen;
        for (int col = p.col; col < it.col; ++col) {
          const Cell& x = after.at(it.row, col);
          if (x.width == 0) continue;
          w += SgrCost(pen, x.pen, x.Blank()) + x.bytes;
          if (!x.Blank()) pen = x.pen;
        }
        c = std::min(c, w + SgrCost(pen, it.pen, it.blankFirst));
      }
      return c;
    };
    // `option` the items of its row (none for the row move).
    auto entry = [&](const Item& it, const std::vector<Item>* option) {
      int e = 1 << 28;
      for (const Place& p : common) e = std::min(e, cheapest(it, p));
      for (int r = 0; r < kRows; ++r)
        if (!option || r != it.row)
          for (const Place& p : rowPlaces[static_cast<size_t>(r)]) e = std::min(e, cheapest(it, p));
      if (option)
        for (const Item& other : *option)
          if (&other != &it)
            for (const Place& p : endsOf(other)) e = std::min(e, cheapest(it, p));
      return e;
    };
    int total = 0, fixedCost = 0;
    std::vector<std::vector<int>> optionCost(kRows);
    bool any = !fixed.empty();
    for (const Item& it : fixed) fixedCost += it.cost + entry(it, nullptr);
    total = fixedCost;
    std::vector<const std::vector<Item>*> chosen(kRows, nullptr);
    for (int r = 0; r < kRows; ++r) {
      auto& row = options[static_cast<size_t>(r)];
      if (row.empty()) continue;
      any = true;
      int rowBest = 1 << 28;
      for (auto& option : row) {
        int c = 0;
        for (const Item& it : option) c += it.cost + entry(it, &option);
        optionCost[static_cast<size_t>(r)].push_back(c);
        if (c < rowBest) {
          rowBest = c;
          chosen[static_cast<size_t>(r)] = &option;
        }
      }
      total += rowBest;
      if (verbose) {
        std::fprintf(stderr, "  by %d %d..%d row %d: %d:", s.by, s.top, s.bottom, r, rowBest);
        for (const Item& it : *chosen[static_cast<size_t>(r)])
          std::fprintf(stderr, " [c%d %s %d+%d]", it.col, it.shift ? "shift" : "run", it.cost, entry(it, chosen[static_cast<size_t>(r)]));
        std::fprintf(stderr, "\n");
      }
    }
    if (verbose) std::fprintf(stderr, "  by %d total %d\n", s.by, total);

    // A plan that a renderer could send: the row move, then always the cheapest next item from
    // where the terminal is (a row's shifts before its cells), then the cursor.
    int plan = 0;
    Place at{before.row, before.col, before.pen, -1};
    auto take = [&](const Item& it) {
      plan += it.cost + cheapest(it, at);
      Place end = it.ends.back();
      if (it.shift) end.pen = at.pen;
      at = end;
    };
    for (const Item& it : fixed) take(it);
    std::vector<std::vector<const Item*>> left(kRows);
    for (int r = 0; r < kRows; ++r)
      if (chosen[static_cast<size_t>(r)])
        for (const Item& it : *chosen[static_cast<size_t>(r)]) left[static_cast<size_t>(r)].push_back(&it);
    for (;;) {
      const Item* next = nullptr;
      int nextCost = 1 << 28;
      for (auto& items : left) {
        bool shifts = false;
        for (const Item* it : items) shifts |= it->shift;
        for (const Item* it : items) {
          if (shifts && !it->shift) continue;
          int c = cheapest(*it, at);
          if (c < nextCost) {
            nextCost = c;
            next = it;
          }
          if (shifts) break;  // in their order
        }
      }
      if (!next) break;
      take(*next);
      auto& items = left[static_cast<size_t>(next->row)];
      items.erase(std::find(items.begin(), items.end(), next));
    }
    if (after.cursorVisible) plan += MoveCost(at.row, at.col, after.row, after.col);
    // The cursor to its place at the end, from where the last item left it.
    int fin = 0;
    if (after.cursorVisible) {
      fin = any ? 1 << 28 : MoveCost(before.row, before.col, after.row, after.col);
      if (any) {
        for (const Item& it : fixed)
          for (const Place& p : it.ends) fin = std::min(fin, MoveCost(p.row, p.col, after.row, after.col));
        for (auto& places : rowPlaces)
          for (const Place& p : places) fin = std::min(fin, MoveCost(p.row, p.col, after.row, after.col));
      }
      total += fin;
    }
    result.relaxed = total;
    result.plan = plan;
    if (upper < 0 || total >= upper) return result;

    // Every order: one option per changed row, then the items of all in the order that costs
    // least. The options' combinations go from the cheapest by the relaxed count, and stop where
    // that count alone reaches the best order found.
    std::vector<int> changedRows;
    for (int r = 0; r < kRows; ++r)
      if (!options[static_cast<size_t>(r)].empty()) changedRows.push_back(r);
    // Each row's options by their relaxed count; the combinations come from a queue in the order
    // of their sum (each one once: a combination only raises the options from the row it last
    // raised on), so that the first whose sum reaches the best order found ends the search.
    std::vector<std::vector<int>> sorted(changedRows.size());
    for (size_t i = 0; i < changedRows.size(); ++i) {
      auto& costs = optionCost[static_cast<size_t>(changedRows[i])];
      sorted[i].resize(costs.size());
      for (size_t k = 0; k < costs.size(); ++k) sorted[i][k] = static_cast<int>(k);
      std::stable_sort(sorted[i].begin(), sorted[i].end(), [&](int a, int c) { return costs[static_cast<size_t>(a)] < costs[static_cast<size_t>(c)]; });
    }
    auto costOf = [&](size_t i, int rank) {
      return optionCost[static_cast<size_t>(changedRows[i])][static_cast<size_t>(sorted[i][static_cast<size_t>(rank)])];
    };
    struct Combination {
      int relaxed;
      std::vector<int> rank;  // per changed row, the option's place in `sorted`
      size_t raised;          // the last row raised
      bool operator>(const Combination& o) const { return relaxed > o.relaxed; }
    };
    std::priority_queue<Combination, std::vector<Combination>, std::greater<Combination>> queue;
    {
      Combination first{fixedCost + fin, std::vector<int>(changedRows.size(), 0), 0};
      for (size_t i = 0; i < changedRows.size(); ++i) first.relaxed += costOf(i, 0);
      queue.push(first);
    }
    int combinationsLeft = 3000;
    int bestOrder = upper;
    long budget = 4'000'000;  // places tried, over all combinations
    while (!queue.empty()) {
      Combination combo = queue.top();
      queue.pop();
      if (combo.relaxed >= bestOrder) break;
      if (--combinationsLeft < 0) {
        result.aborted = true;
        return result;
      }
      for (size_t i = combo.raised; i < changedRows.size(); ++i)
        if (combo.rank[i] + 1 < static_cast<int>(sorted[i].size())) {
          Combination next = combo;
          ++next.rank[i];
          next.raised = i;
          next.relaxed += costOf(i, next.rank[i]) - costOf(i, combo.rank[i]);
          queue.push(std::move(next));
        }
      std::vector<int> chosenOptions(changedRows.size());
      for (size_t i = 0; i < changedRows.size(); ++i) chosenOptions[i] = sorted[i][static_cast<size_t>(combo.rank[i])];
      // The rows with the fewest items are ordered exactly, up to kExact items; the items of the
      // rows beyond that stay loose: each costs its bytes and its entry from the best place of
      // all, and an ordered item may also be entered from where a loose one ends, so the sum is
      // still no more than any order of them all.
      const size_t kExact = 12;
      std::vector<size_t> byItems(changedRows.size());
      for (size_t i = 0; i < byItems.size(); ++i) byItems[i] = i;
      auto optionAt = [&](size_t i) -> const std::vector<Item>& {
        return options[static_cast<size_t>(changedRows[i])][static_cast<size_t>(chosenOptions[i])];
      };
      std::stable_sort(byItems.begin(), byItems.end(), [&](size_t a, size_t c) { return optionAt(a).size() < optionAt(c).size(); });
      std::vector<const Item*> items;
      std::vector<unsigned> needs;  // the items that must go before each
      for (const Item& it : fixed) {
        items.push_back(&it);
        needs.push_back(0);
      }
      int looseCost = 0;
      std::vector<Place> loosePlaces;
      for (size_t i : byItems) {
        int r = changedRows[i];
        const std::vector<Item>& option = optionAt(i);
        if (items.size() + option.size() > kExact) {
          for (const Item& it : option) {
            looseCost += it.cost + entry(it, &option);
            for (const Place& p : endsOf(it)) addUnique(loosePlaces, p);
          }
          continue;
        }
        unsigned moved = !fixed.empty() && r >= s.top && r <= s.bottom ? 1u : 0u;  // after the row move
        unsigned shifts = 0;
        for (const Item& it : option) {
          items.push_back(&it);
          needs.push_back(moved | shifts);  // a row's shifts in their order, its runs after them
          if (it.shift) shifts |= 1u << (items.size() - 1);
        }
      }
      size_t n = items.size();
      struct State {
        int row, col;
        Pen pen;
        int cost;
        std::string how;  // the order so far (only when verbose)
      };
      std::vector<std::vector<State>> dp(size_t{1} << n);
      dp[0].push_back({before.row, before.col, before.pen, looseCost, {}});
      std::vector<int> ownCost(size_t{1} << n, 0);  // the items' own bytes already counted
      int allOwn = 0;
      for (const Item* it : items) allOwn += it->cost;
      for (size_t m = 0; m < dp.size(); ++m) {
        if (m) ownCost[m] = ownCost[m & (m - 1)] + items[static_cast<size_t>(__builtin_ctzll(m))]->cost;
        if (m + 1 == dp.size()) break;
        // From a loose item's end, whatever came before it.
        std::vector<Place> from;
        if (!dp[m].empty()) {
          int cheapestState = 1 << 28;
          for (const State& st : dp[m]) cheapestState = std::min(cheapestState, st.cost);
          for (const Place& p : loosePlaces) from.push_back({p.row, p.col, p.pen, cheapestState});
        }
        size_t looseFrom = from.size();
        for (const State& st : dp[m]) from.push_back({st.row, st.col, st.pen, st.cost});
        for (size_t f = 0; f < from.size(); ++f) {
          const Place& st = from[f];
          int stCost = st.owner;  // the cost so far, carried in `owner`
          if (stCost + allOwn - ownCost[m] >= bestOrder) continue;
          for (size_t j = 0; j < n; ++j) {
            if (m >> j & 1 || (needs[j] & m) != needs[j]) continue;
            const Item& it = *items[j];
            Place at{st.row, st.col, st.pen, -1};
            int c = stCost + it.cost + cheapest(it, at);
            if (c + allOwn - ownCost[m] - it.cost >= bestOrder) continue;
            if (--budget < 0) {
              result.aborted = true;
              return result;
            }
            auto& to = dp[m | size_t{1} << j];
            for (const Place& e : it.ends) {
              State next{e.row, e.col, it.shift ? st.pen : e.pen, c, {}};
              if (verbose) {
                char step[96];
                std::snprintf(step, sizeof step, " [r%d c%d %s %d+%d%s]", it.row, it.col, it.shift ? "shift" : "run",
                              it.cost, c - stCost - it.cost, f < looseFrom ? " after a loose one" : "");
                next.how = (f < looseFrom ? std::string(" ...") : dp[m][f - looseFrom].how) + step;
              }
              bool merged = false;
              for (State& q : to)
                if (q.row == next.row && q.col == next.col && q.pen == next.pen) {
                  if (c < q.cost) {
                    q.cost = c;
                    q.how = std::move(next.how);
                  }
                  merged = true;
                  break;
                }
              if (!merged) to.push_back(std::move(next));
            }
          }
        }
      }
      int last = 1 << 28;  // the move to the cursor from where a loose item ends
      for (const Place& p : loosePlaces) last = std::min(last, MoveCost(p.row, p.col, after.row, after.col));
      for (const State& st : dp.back()) {
        int c = st.cost;
        if (after.cursorVisible) c += std::min(last, MoveCost(st.row, st.col, after.row, after.col));
        if (c < bestOrder) {
          bestOrder = c;
          result.fellBack = !loosePlaces.empty();
          if (verbose)
            std::fprintf(stderr, "  by %d %d..%d order %d (loose %d):%s\n", s.by, s.top, s.bottom, c, looseCost, st.how.c_str());
        }
      }
    }
    result.exact = bestOrder;
    return result;
  };

  // The relaxed bound and the plan of every candidate first; then, from the lowest relaxed bound
  // up, the fewest bytes over the orders, below the best found so far (at first the best plan,
  // which is one order of one candidate).
  std::vector<Candidate> relaxed;
  for (const Scroll& s : scrolls) relaxed.push_back(evaluate(s, -1));
  int bestRelaxed = 1 << 28, bestPlan = 1 << 28;
  for (const Candidate& c : relaxed) {
    bestRelaxed = std::min(bestRelaxed, c.relaxed);
    bestPlan = std::min(bestPlan, c.plan);
  }
  std::vector<size_t> order(scrolls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t c) { return relaxed[a].relaxed < relaxed[c].relaxed; });
  int best = bestPlan, fallback = 1 << 28;
  bool loose = false;
  for (size_t i : order) {
    if (relaxed[i].relaxed >= best) break;
    Candidate c = evaluate(scrolls[i], best);
    if (c.aborted) {
      fallback = std::min(fallback, c.relaxed);
    } else if (c.exact >= 0 && c.exact < best) {
      best = c.exact;
      loose = c.fellBack;
    }
  }
  b.relaxed = bestRelaxed;
  b.plan = bestPlan;
  b.bytes = std::min(best, fallback);
  b.fellBack = fallback < best || (best < fallback && loose);
  return b;
}

// What one key cost: the bytes the program wrote for it, the time to its last byte, and whether
// the status clock may have changed meanwhile (the second turned over).
struct StrokeResult {
  size_t bytes = 0;
  size_t statusBytes = 0;  // of those, the bytes spent on the program's status cells
  double latencyMs = 0;
  bool clockTurned = false;
};

class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, const fs::path& cwd,
             const std::vector<std::string>& env, bool answer)
      : answer_(answer) {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtySession*>(user)->cursorVisible_ = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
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
    if (std::getenv("QM_TRACE")) {
      for (ssize_t i = 0; i < got; ++i) {
        unsigned char ch = static_cast<unsigned char>(buf[i]);
        if (ch == 27) std::fputs("\\e", stderr);
        else if (ch < 32) std::fprintf(stderr, "^%c", ch + 64);
        else std::fputc(ch, stderr);
      }
      std::fputs("\n", stderr);
    }
    Feed(buf, static_cast<size_t>(got));
    return true;
  }

  // The cells that are the program's status (its counters, ruler, status line, scroll bar),
  // 0-based: the bytes that write only those are counted apart.
  void SetStatusCells(std::function<bool(int, int)> status) { status_ = std::move(status); }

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

  // Types one key the way the emulated terminal sends it (cursor-key and keypad modes as the
  // program set them): a character, or one of the Key codes.
  void Type(int key) {
    keying_ = true;
    switch (key) {
      case kKeyUp: vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); break;
      case kKeyDown: vterm_keyboard_key(vt_, VTERM_KEY_DOWN, VTERM_MOD_NONE); break;
      case kKeyLeft: vterm_keyboard_key(vt_, VTERM_KEY_LEFT, VTERM_MOD_NONE); break;
      case kKeyRight: vterm_keyboard_key(vt_, VTERM_KEY_RIGHT, VTERM_MOD_NONE); break;
      case kKeyPgUp: vterm_keyboard_key(vt_, VTERM_KEY_PAGEUP, VTERM_MOD_NONE); break;
      case kKeyPgDn: vterm_keyboard_key(vt_, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE); break;
      case kKeyEnter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); break;
      case kKeyBackspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); break;
      default: vterm_keyboard_unichar(vt_, static_cast<uint32_t>(key), VTERM_MOD_NONE);
    }
    keying_ = false;
  }

  // The screen as libvterm shows it, with the cursor and the current SGR state.
  Snapshot Snap() const {
    Snapshot snap;
    snap.cells.resize(static_cast<size_t>(kRows * kCols));
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        Cell& x = snap.cells[static_cast<size_t>(r * kCols + c)];
        x.ch = cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1) ? ' ' : cell.chars[0];
        x.bytes = Utf8Length(x.ch);
        for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
          x.more = x.more * 31 + cell.chars[i];
          x.bytes += Utf8Length(cell.chars[i]);
        }
        x.width = cell.chars[0] == static_cast<uint32_t>(-1) ? 0 : cell.width;
        x.pen = PenOf(cell.attrs, cell.fg, cell.bg);
      }
    VTermState* state = vterm_obtain_state(vt_);
    VTermPos pos;
    vterm_state_get_cursorpos(state, &pos);
    snap.row = pos.row;
    snap.col = std::min(pos.col, kCols - 1);
    snap.cursorVisible = cursorVisible_;
    VTermValue v;
    VTermScreenCellAttrs attrs{};
    VTermColor fg, bg;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
    attrs.bold = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v);
    attrs.underline = static_cast<unsigned>(v.number);
    vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &v);
    attrs.italic = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
    attrs.blink = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
    attrs.reverse = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    fg = v.color;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    bg = v.color;
    snap.pen = PenOf(attrs, fg, bg);
    return snap;
  }

  // Types a key and waits until the program has answered it: it wrote something (or 20 ms
  // passed), then nothing for 3 ms, and none of its threads is running. A key is not typed in
  // the last tenth of a second: the status clock changes when the second does, and the key would
  // be charged with it; it waits until the clock has been drawn (the bytes go to no key). Nor in
  // the first 40 ms of a second, and what the program wrote since the last key's answer (a clock
  // drawn while the harness reckoned that key) is read first, for no key.
  // `from`, the screen the key is measured from, is taken again after that wait: the clock's
  // cells are no change of the key's.
  StrokeResult Stroke(int key, Snapshot* from = nullptr) {
    using namespace std::chrono;
    auto intoSecond = [] {
      return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
    };
    size_t had = bytes_;
    if (intoSecond() >= 900) Idle(static_cast<double>(1000 - intoSecond() + 40));
    // A second that turned while the harness was reckoning the last key: its clock is drawn a
    // few ms after the turn, and may be on its way or waiting in the terminal unread.
    else if (intoSecond() < 40) Idle(static_cast<double>(40 - intoSecond()));
    for (size_t got = bytes_ + 1; got != bytes_ && !ended_;) {
      got = bytes_;
      Pump(0);
    }
    if (from && bytes_ != had) *from = Snap();
    auto second = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    size_t before = bytes_;
    statusBytes_ = waiting_ = 0;
    wroteStatus_ = false;
    Type(key);
    auto sent = Clock::now(), lastData = sent;
    while (!ended_) {
      size_t had = bytes_;
      Pump(3);
      auto now = Clock::now();
      if (bytes_ != had) {
        lastData = now;
        continue;
      }
      bool answered = bytes_ != before || now - sent > milliseconds(20);
      if (answered && now - lastData >= milliseconds(3) && !Running(pid_)) break;
      if (now - sent > seconds(30)) break;
    }
    StrokeResult r;
    r.bytes = bytes_ - before;
    r.statusBytes = statusBytes_ + (wroteStatus_ ? waiting_ : 0);
    r.latencyMs = bytes_ != before ? duration<double, std::milli>(lastData - sent).count() : 0;
    r.clockTurned = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() != second;
    return r;
  }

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
    auto* self = static_cast<PtySession*>(user);
    if (self->answer_ || self->keying_) Reply(s, len, user);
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

  // Feeds the terminal a sequence at a time, and gives each sequence's bytes to the cells it
  // writes: a glyph, an erase or a repeat to its cells, a move or a colour to the next write, and
  // what follows the last write of a key to that write. A write counts as the status's when all
  // the cells it writes are status cells; a shift or a line move (which moves every cell right of
  // it or below) is the text's.
  void Feed(const char* data, size_t size) {
    partial_.append(data, size);
    size_t i = 0;
    while (i < partial_.size()) {
      size_t n = TokenLength(partial_, i);
      if (n == 0) break;  // the rest comes with the next read
      FeedToken(partial_.data() + i, n);
      i += n;
    }
    partial_.erase(0, i);
  }

  // The length of the sequence at i, or 0 when it is not complete yet.
  static size_t TokenLength(const std::string& b, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
    size_t size = b.size();
    unsigned char c = at(i);
    if (c == 0x1B) {
      if (i + 1 >= size) return 0;
      unsigned char k = at(i + 1);
      if (k == '[') {
        for (size_t j = i + 2; j < size; ++j)
          if (at(j) >= 0x40 && at(j) <= 0x7E) return j - i + 1;
        return 0;
      }
      if (k == ']' || k == 'P' || k == '_' || k == '^') {  // strings, to BEL or ST
        for (size_t j = i + 2; j < size; ++j) {
          if (at(j) == 0x07) return j - i + 1;
          if (at(j) == 0x1B && j + 1 < size && at(j + 1) == '\\') return j - i + 2;
        }
        return 0;
      }
      size_t j = i + 1;
      while (j < size && at(j) >= 0x20 && at(j) <= 0x2F) ++j;
      return j < size ? j - i + 1 : 0;
    }
    if (c < 0x80) return 1;
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return i + len <= size ? len : 0;
  }

  void FeedToken(const char* t, size_t n) {
    VTermState* state = vterm_obtain_state(vt_);
    VTermPos from;
    vterm_state_get_cursorpos(state, &from);
    vterm_input_write(vt_, t, n);
    if (!status_) return;
    VTermPos to;
    vterm_state_get_cursorpos(state, &to);
    int row = from.row, first = 0, last = -1;  // the cells written, on one row
    bool text = false;                         // a write that moves the text: the text's
    unsigned char c = static_cast<unsigned char>(t[0]);
    if (c == 0x1B && n >= 3 && t[1] == '[') {
      char final = t[n - 1];
      bool priv = t[2] == '?' || t[2] == '>' || t[2] == '=';
      int p = priv ? 0 : std::atoi(std::string(t + 2, n - 3).c_str());
      int count = p > 0 ? p : 1;
      if (priv) {
      } else if (final == 'X' || final == 'b') {
        first = from.col;
        last = std::min(kCols - 1, from.col + count - 1);
      } else if (final == 'K') {
        first = p == 0 ? from.col : 0;
        last = p == 1 ? from.col : kCols - 1;
      } else if (final == '@' || final == 'P' || final == 'L' || final == 'M' || final == 'J' ||
                 final == 'S' || final == 'T') {
        text = true;
      }
    } else if (c >= 0x20 && c != 0x7F && c != 0x1B) {  // a glyph
      if (to.row == from.row && to.col > from.col) {
        first = from.col;
        last = to.col - 1;
      } else if (to.row == from.row && to.col == from.col) {
        if (from.col == kCols - 1) first = last = kCols - 1;  // the last column: the cursor stays
      } else {
        row = to.row;
        first = 0;
        last = std::max(0, to.col - 1);
      }
    }
    if (!text && last < first) {
      waiting_ += n;  // a move, a colour, a mode: the next write's
      return;
    }
    bool status = !text;
    for (int col = first; status && col <= last; ++col) status = status_(row, col);
    if (status) statusBytes_ += n + waiting_;
    waiting_ = 0;
    wroteStatus_ = status;
  }

  std::function<bool(int, int)> status_;
  std::string partial_;
  size_t statusBytes_ = 0, waiting_ = 0;
  bool wroteStatus_ = false;

  bool answer_;
  bool keying_ = false;
  bool cursorVisible_ = true;
  VTermScreenCallbacks callbacks_{};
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
  std::function<bool(int, int)> status;  // its status cells (row, column; 0-based)
};

// qmaster's status cells: the top line's counters (the line count, column and line with their
// labels, from column 45 on), the ruler row with its marks, the status line with the clock, and
// the scroll bar in the last column beside the text.
bool QmasterStatus(int row, int col) {
  return (row == 0 && col >= 44) || row == 1 || row == kRows - 1 || (col == kCols - 1 && row >= 2);
}

// nano's: the title bar, the status bar above the key help, and the two rows of key help.
bool NanoStatus(int row, int) { return row == 0 || row >= kRows - 3; }

// vim's: the last row (its messages and, in insert mode, "-- INSERT --").
bool VimStatus(int row, int) { return row == kRows - 1; }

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
  int keys = 1000;    // keys in the mix of the table
  bool instructions = true;
  std::string smapsDir;  // memory: where each program's last smaps goes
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
                           QmasterTooLong, "\r", QmasterStatus});
      } else {
        std::printf("qmaster: not built in %s (skipped)\n", from.c_str());
      }
    }
    if (auto p = FindInPath("nano")) targets.push_back({"nano", {*p, "golded.msg"}, NanoReady, {}, {}, NanoStatus});
    else std::printf("nano: not installed (skipped)\n");
    if (auto p = FindInPath("vim")) targets.push_back({"vim", {*p, "golded.msg"},
                                       [n = opt_.lines](const PtySession& s) { return VimReady(s, n); }, {}, {}, VimStatus});
    else std::printf("vim: not installed (skipped)\n");
    if (!opt_.only.empty()) {
      std::erase_if(targets, [&](const Target& t) {
        return std::find(opt_.only.begin(), opt_.only.end(), t.name) == opt_.only.end();
      });
    }
    return targets;
  }

  // A fresh working directory holding only the message (vim's swap file, nano's lock and the
  // editor's side files from an earlier run must not change the next one), and an empty HOME.
  fs::path FreshWorkDir() {
    fs::path dir = root_ / "work";
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Nor what an earlier run left in HOME (vim's viminfo puts the cursor where it was).
    fs::remove_all(root_ / "home", ec);
    fs::create_directories(root_ / "home");
    fs::create_directories(dir);
    WriteFile(dir / "golded.msg", message_);
    return dir;
  }

  std::unique_ptr<PtySession> Start(const Target& t) {
    auto s = std::make_unique<PtySession>(t.argv, FreshWorkDir(), env_, !opt_.silent);
    s->SetStatusCells(t.status);
    return s;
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

  // ---------------------------------------------------------------------------------------------
  // The side-by-side table: bytes per key class and over a mix of keys, peak memory, the first
  // screen, and (with valgrind) instructions to the first screen and per key.

  enum Class {
    kDownScroll, kUpScroll, kEnterMid, kTyped, kBackspace, kTypedHebrew, kBackspaceHebrew, kPageDown, kMix,
    kProse, kClasses
  };

  struct Segment {
    std::vector<int> keys;
    int cls;  // -1: not counted
  };
  using Script = std::vector<Segment>;

  // What the keys of one class cost, summed.
  struct Tally {
    size_t bytes = 0, statusBytes = 0;
    long bound = 0, relaxed = 0, plan = 0, cells = 0;
    int fellBack = 0;    // keys whose bound is the relaxed count: too many items to order
    int planBelow = 0;   // keys whose plan came out below the bound: a fault of the bound
    int keys = 0;
    int clockKeys = 0;  // keys left out: the clock may have changed while they were answered
    int belowBound = 0;  // keys measured below the bound (see the README)
    std::vector<double> latency;
  };

  static std::vector<int> Repeat(int key, int n) { return std::vector<int>(static_cast<size_t>(n), key); }

  static std::vector<int> Text(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }

  // Letters in Hebrew: qmaster types them from the Latin keys in its Hebrew mode, nano and vim get
  // the letters themselves (alef to tav).
  static std::vector<int> HebrewText(const Target& t, const std::string& text) {
    std::vector<int> keys;
    for (char c : text) {
      if (c == ' ' || t.name == "qmaster") keys.push_back(c);
      else keys.push_back(0x5D0 + (c - 'a') % 27);
    }
    return keys;
  }

  // What each program needs first so that keys mean the same: qmaster starts in Hebrew mode
  // (Tab switches to English), vim in normal mode.
  static Script Prefix(const Target& t) {
    if (t.name == "qmaster") return {{{'\t'}, -1}};
    if (t.name == "vim") return {{{'i'}, -1}};
    return {};
  }

  // Back to Hebrew typing after the prefix: qmaster's Tab again.
  static Segment HebrewMode(const Target& t) { return {t.name == "qmaster" ? std::vector<int>{'\t'} : std::vector<int>{}, -1}; }

  // One session per class; the cursor starts on line 1, column 1.
  static std::vector<Script> ClassScripts(const Target& t) {
    std::vector<Script> scripts;
    scripts.push_back({{Repeat(kKeyDown, 30), -1}, {Repeat(kKeyDown, 100), kDownScroll}});
    scripts.push_back({{Repeat(kKeyDown, 200), -1}, {Repeat(kKeyUp, 30), -1}, {Repeat(kKeyUp, 100), kUpScroll}});
    Script enter{{Repeat(kKeyDown, 10), -1}};
    for (int i = 0; i < 40; ++i) {
      enter.push_back({{kKeyEnter}, kEnterMid});
      enter.push_back({{kKeyUp}, -1});
    }
    scripts.push_back(enter);
    // Typing into the middle of three lines, then taking it back with Backspace.
    Script typing{{Repeat(kKeyDown, 7), -1}, {Repeat(kKeyRight, 20), -1}};
    for (int i = 0; i < 3; ++i) {
      if (i) typing.push_back({Repeat(kKeyDown, 10), -1});
      typing.push_back({Text("some text typed "), kTyped});
    }
    for (int i = 0; i < 3; ++i) {
      if (i) typing.push_back({Repeat(kKeyUp, 10), -1});
      typing.push_back({Repeat(kKeyBackspace, 16), kBackspace});
    }
    scripts.push_back(typing);
    // Hebrew in the middle of a line: on three blank lines a line of Hebrew, then the cursor ten
    // letters into it (in qmaster the text runs leftwards from the cursor, so Right goes back into
    // it), sixteen letters typed there and taken back with Backspace.
    Script hebrew{HebrewMode(t), {Repeat(kKeyDown, 6), -1}};
    for (int i = 0; i < 3; ++i) {
      if (i) hebrew.push_back({Repeat(kKeyDown, 10), -1});
      hebrew.push_back({HebrewText(t, "shalom lekulam ze mikhtav arokh"), -1});
      hebrew.push_back({Repeat(t.name == "qmaster" ? kKeyRight : kKeyLeft, 10), -1});
      hebrew.push_back({HebrewText(t, "od mila ve od ah"), kTypedHebrew});
      hebrew.push_back({Repeat(kKeyBackspace, 16), kBackspaceHebrew});
    }
    scripts.push_back(hebrew);
    scripts.push_back({{Repeat(kKeyPgDn, 30), kPageDown}});
    return scripts;
  }

  // The same pseudo-random mix for every program: arrows, paging, typing, Enter, Backspace.
  static Script MixScript(int keys) {
    std::vector<int> mix;
    unsigned seed = 1000;
    const std::string letters = "etaoinshrdlucmfwypvbgk      ";
    for (int i = 0; i < keys; ++i) {
      seed = seed * 1103515245u + 12345u;
      unsigned r = (seed >> 16) % 100;
      if (r < 18) mix.push_back(kKeyDown);
      else if (r < 30) mix.push_back(kKeyUp);
      else if (r < 38) mix.push_back(kKeyRight);
      else if (r < 46) mix.push_back(kKeyLeft);
      else if (r < 49) mix.push_back(kKeyPgDn);
      else if (r < 51) mix.push_back(kKeyPgUp);
      else if (r < 56) mix.push_back(kKeyEnter);
      else if (r < 61) mix.push_back(kKeyBackspace);
      else mix.push_back(letters[(seed >> 8) % letters.size()]);
    }
    return {{mix, kMix}};
  }

  // A reply written the usual way: prose typed at the end of lines from a blank line in the
  // message, Enter every 60 characters, a run of five Backspaces every 200; half in English, half
  // in Hebrew.
  static Script ProseScript(const Target& t, int keys) {
    const std::string words =
        "thanks for the long message about the new point setup and the nodelist i read it twice "
        "and i think the mailer should poll the hub at night when the lines are quiet ";
    auto half = [&](bool hebrew, size_t offset) {
      std::vector<int> out;
      size_t typed = 0;
      for (size_t i = 0; static_cast<int>(out.size()) < keys / 2; ++i) {
        char c = words[(offset + i) % words.size()];
        if (hebrew) out.push_back(HebrewText(t, std::string(1, c))[0]);
        else out.push_back(c);
        ++typed;
        if (typed % 60 == 0) out.push_back(kKeyEnter);
        if (typed % 200 == 0)
          for (int k = 0; k < 5; ++k) out.push_back(kKeyBackspace);
      }
      return out;
    };
    return {{Repeat(kKeyDown, 6), -1}, {half(false, 0), kProse}, HebrewMode(t), {half(true, 37), kProse}};
  }

  // Types the script; with `tally`, counts each key of a class: its bytes, its bound and the
  // cells it changed.
  static void RunScript(PtySession& s, const Script& script, std::vector<Tally>* tally) {
    Snapshot before;
    if (tally) before = s.Snap();
    for (const Segment& seg : script)
      for (int key : seg.keys) {
        StrokeResult r = s.Stroke(key, tally && seg.cls >= 0 ? &before : nullptr);
        if (!tally) continue;
        if (seg.cls < 0) {
          before = s.Snap();
          continue;
        }
        Tally& t = (*tally)[static_cast<size_t>(seg.cls)];
        Snapshot after = s.Snap();
        if (r.clockTurned) {
          ++t.clockKeys;
        } else {
          Bound b = LowerBound(before, after);
          if (std::getenv("QM_TRACE"))
            std::fprintf(stderr, "[key: %zu bytes (%zu on status cells), bound %d%s, relaxed %d, plan %d, %d cells]\n",
                         r.bytes, r.statusBytes, b.bytes, b.fellBack ? " (relaxed)" : "", b.relaxed, b.plan, b.cells);
          const char* trace = std::getenv("QM_TRACE");
          if (trace && (static_cast<int>(r.bytes) < b.bytes || std::string(trace) == "2")) LowerBound(before, after, true);
          t.bytes += r.bytes;
          t.statusBytes += r.statusBytes;
          t.bound += b.bytes;
          t.plan += b.plan;
          t.relaxed += b.relaxed;
          t.fellBack += b.fellBack;
          t.planBelow += b.plan < b.bytes;
          t.belowBound += static_cast<int>(r.bytes) < b.bytes;
          t.cells += b.cells;
          ++t.keys;
          t.latency.push_back(r.latencyMs);
        }
        before = std::move(after);
      }
  }

  void UseLines(int lines) {
    opt_.lines = lines;
    message_ = MessageText(lines);
  }

  // The program under callgrind, its report kept away from the terminal.
  Target UnderCallgrind(const Target& t, const std::string& valgrind) const {
    Target c = t;
    c.argv = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + (root_ / "cg.%p").string(),
              "--log-file=" + (root_ / "vg.%p").string()};
    c.argv.insert(c.argv.end(), t.argv.begin(), t.argv.end());
    return c;
  }

  // Has callgrind write what it counted since the last dump; returns that count.
  long long DumpInstructions(pid_t pid, const std::string& control) const {
    pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string p = std::to_string(pid);
      execl(control.c_str(), control.c_str(), "-d", p.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, nullptr, 0);
    long long count = -1;
    for (int n = 1;; ++n) {
      fs::path dump = root_ / ("cg." + std::to_string(pid) + "." + std::to_string(n));
      if (!fs::exists(dump)) break;
      std::ifstream in(dump);
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
          count = std::atoll(line.c_str() + line.find(':') + 1);
    }
    return count;
  }

  // Only the memory row of the table: peak memory after paging through the message and back,
  // with where the resident pages are at the end (smaps_rollup); --runs sessions each, the
  // median shown. --smaps DIR also keeps each program's last /proc/PID/smaps there.
  int Memory() {
    UseLines(5999);
    auto targets = Targets();
    std::erase_if(targets, [&](const Target& t) { return !WarmUp(t); });
    if (targets.empty()) return 1;
    std::vector<long> medians;
    for (const Target& t : targets) {
      std::vector<long> peaks, firstPeaks;
      std::string rollup;
      for (int run = 0; run < opt_.runs; ++run) {
        auto s = Start(t);
        if (!s->WaitFor(t.ready, Deadline(), t.notice, t.confirm)) {
          std::printf("%s: no first screen; screen:\n%s", t.name.c_str(), s->Dump().c_str());
          return 1;
        }
        firstPeaks.push_back(PeakKb(s->pid()));
        RunScript(*s, {{Repeat(kKeyPgDn, 300), -1}, {Repeat(kKeyPgUp, 300), -1}}, nullptr);
        peaks.push_back(PeakKb(s->pid()));
        std::string proc = "/proc/" + std::to_string(s->pid());
        rollup = ReadFile(proc + "/smaps_rollup");
        if (!opt_.smapsDir.empty()) {
          fs::create_directories(opt_.smapsDir);
          WriteFile(fs::path(opt_.smapsDir) / (t.name + ".smaps"), ReadFile(proc + "/smaps"));
        }
      }
      std::sort(peaks.begin(), peaks.end());
      medians.push_back(peaks[peaks.size() / 2]);
      std::sort(firstPeaks.begin(), firstPeaks.end());
      std::printf("%s: peak %ld kB (median of %zu; %ld..%ld), at the first screen %ld kB\n", t.name.c_str(),
                  medians.back(), peaks.size(), peaks.front(), peaks.back(), firstPeaks[firstPeaks.size() / 2]);
      std::istringstream lines(rollup);
      for (std::string line; std::getline(lines, line);)
        for (const char* key : {"Rss:", "Pss_Anon:", "Pss_File:", "Anonymous:"})
          if (line.rfind(key, 0) == 0) std::printf("  %s\n", line.c_str());
    }
    if (targets.size() > 1 && targets[0].name == "qmaster" && targets[1].name == "nano" && medians[1] > 0)
      std::printf("qmaster/nano: %.2f\n", double(medians[0]) / double(medians[1]));
    return 0;
  }

  // Only the instruction rows of the table: to the first screen on 5999 lines and per key over
  // the mix on 5000, under callgrind. With --keep its reports (cg.*) stay in the directory.
  int Instructions() {
    auto valgrind = FindInPath("valgrind"), control = FindInPath("callgrind_control");
    if (!valgrind || !control) {
      std::printf("valgrind not installed: no instruction counts (apt-get install valgrind)\n");
      return 1;
    }
    UseLines(5999);
    auto targets = Targets();
    std::erase_if(targets, [&](const Target& t) { return !WarmUp(t); });
    for (size_t i = 0; i < targets.size(); ++i) {
      UseLines(5999);
      Target full = UnderCallgrind(Targets()[i], *valgrind);
      auto first = Start(full);
      long long startInstr = -1, mixInstr = -1;
      if (first->WaitFor(full.ready, Clock::now() + std::chrono::seconds(120), full.notice, full.confirm))
        startInstr = DumpInstructions(first->pid(), *control);
      first.reset();
      UseLines(5000);
      Target keys = UnderCallgrind(Targets()[i], *valgrind);
      auto s = Start(keys);
      Script mix = MixScript(opt_.keys);
      if (s->WaitFor(keys.ready, Clock::now() + std::chrono::seconds(120), keys.notice, keys.confirm)) {
        RunScript(*s, Prefix(targets[i]), nullptr);
        DumpInstructions(s->pid(), *control);
        RunScript(*s, mix, nullptr);
        mixInstr = DumpInstructions(s->pid(), *control);
      }
      std::printf("%s: instructions to the first screen %lld, per key (mix) %.0f\n", targets[i].name.c_str(),
                  startInstr, mixInstr < 0 ? -1.0 : double(mixInstr) / double(mix[0].keys.size()));
    }
    return 0;
  }

  int Table() {
    const int keyLines = 5000, fullLines = 5999;
    struct Row {
      std::vector<Tally> tally = std::vector<Tally>(kClasses);
      long peakKb = -1;
      double firstMs = -1;
      size_t firstBytes = 0;
      long long startInstr = -1, mixInstr = -1;
      int mixKeys = 0;
    };
    UseLines(fullLines);
    auto targets = Targets();
    std::erase_if(targets, [&](const Target& t) { return !WarmUp(t); });
    if (targets.empty()) return 1;
    std::vector<Row> rows(targets.size());
    int failed = 0;
    auto start = [&](const Target& t, double timeoutS) -> std::unique_ptr<PtySession> {
      auto s = Start(t);
      auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutS * 1000));
      if (s->WaitFor(t.ready, deadline, t.notice, t.confirm)) return s;
      std::printf("%s: no first screen within %.0f s; screen:\n%s", t.name.c_str(), timeoutS, s->Dump().c_str());
      ++failed;
      return nullptr;
    };

    // Start-up and memory on the longest message the editor takes whole.
    std::printf("first screen, %d runs each on %d lines...\n", opt_.runs, fullLines);
    std::vector<std::vector<double>> times(targets.size());
    for (int run = 0; run < opt_.runs; ++run)
      for (size_t i = 0; i < targets.size(); ++i) {
        if (auto s = start(targets[i], opt_.timeoutS)) {
          times[i].push_back(MillisSince(s->start()));
          rows[i].firstBytes = s->bytes();
        }
      }
    for (size_t i = 0; i < targets.size(); ++i)
      if (!times[i].empty()) rows[i].firstMs = Median(times[i]);
    std::printf("peak memory, paging through %d lines and back...\n", fullLines);
    for (size_t i = 0; i < targets.size(); ++i) {
      if (auto s = start(targets[i], opt_.timeoutS)) {
        RunScript(*s, {{Repeat(kKeyPgDn, 300), -1}, {Repeat(kKeyPgUp, 300), -1}}, nullptr);
        rows[i].peakKb = PeakKb(s->pid());
      }
    }

    // Bytes per key on a message with room to grow.
    UseLines(keyLines);
    targets = Targets();
    std::printf("bytes per key on %d lines...\n", keyLines);
    for (size_t i = 0; i < targets.size(); ++i) {
      std::vector<Script> scripts = ClassScripts(targets[i]);
      scripts.push_back(MixScript(opt_.keys));
      scripts.push_back(ProseScript(targets[i], opt_.keys));
      for (const Script& script : scripts) {
        auto s = start(targets[i], opt_.timeoutS);
        if (!s) continue;
        RunScript(*s, Prefix(targets[i]), nullptr);
        RunScript(*s, script, &rows[i].tally);
      }
    }

    // Instructions, counted by callgrind.
    auto valgrind = FindInPath("valgrind"), control = FindInPath("callgrind_control");
    if (opt_.instructions && valgrind && control) {
      std::printf("instructions under callgrind...\n");
      for (size_t i = 0; i < targets.size(); ++i) {
        UseLines(fullLines);
        Target full = UnderCallgrind(Targets()[i], *valgrind);
        if (auto s = start(full, 120)) rows[i].startInstr = DumpInstructions(s->pid(), *control);
        UseLines(keyLines);
        Target keys = UnderCallgrind(Targets()[i], *valgrind);
        if (auto s = start(keys, 120)) {
          RunScript(*s, Prefix(targets[i]), nullptr);
          DumpInstructions(s->pid(), *control);
          Script mix = MixScript(opt_.keys);
          RunScript(*s, mix, nullptr);
          rows[i].mixInstr = DumpInstructions(s->pid(), *control);
          rows[i].mixKeys = static_cast<int>(mix[0].keys.size());
        }
      }
    } else if (opt_.instructions) {
      std::printf("valgrind not installed: no instruction counts (apt-get install valgrind)\n");
    }

    // The table.
    std::printf("\n80x25 pseudo-terminal, TERM=xterm-256color, terminal %s; keys on a %d-line message\n"
                "(one session per key class, a %d-key mix), memory and start-up on %d lines\n\n",
                opt_.silent ? "silent" : "answering like libvterm", keyLines, opt_.keys, fullLines);
    std::printf("%-44s", "");
    for (auto& t : targets) std::printf(" %12s", t.name.c_str());
    bool ratio = targets.size() > 1 && targets[0].name == "qmaster" && targets[1].name == "nano";
    if (ratio) std::printf(" %14s", "qmaster/nano");
    std::printf("\n");
    auto line = [&](const char* label, const std::function<double(const Row&)>& value, const char* fmt) {
      std::printf("%-44s", label);
      for (auto& r : rows) {
        double v = value(r);
        if (v < 0) std::printf(" %12s", "-");
        else std::printf(fmt, v);
      }
      if (ratio) {
        double a = value(rows[0]), b = value(rows[1]);
        if (a >= 0 && b > 0) std::printf(" %14.2f", a / b);
      }
      std::printf("\n");
    };
    const char* names[kClasses] = {"Down, scrolling by a line", "Up, scrolling by a line", "Enter in mid-screen",
                                   "a typed character", "Backspace", "a Hebrew letter in mid-line",
                                   "Backspace in Hebrew, mid-line", "PgDn (whole screen)", "over the mix",
                                   "prose at the end of lines"};
    auto perKey = [](const Tally& t, double v) { return t.keys ? v / t.keys : -1.0; };
    for (int c = 0; c < kClasses; ++c) {
      std::string label = std::string("bytes per key: ") + names[c];
      line(label.c_str(), [&](const Row& r) {
        const Tally& t = r.tally[static_cast<size_t>(c)];
        return perKey(t, double(t.bytes));
      }, " %12.1f");
    }
    line("peak memory, kB (VmHWM)", [](const Row& r) { return double(r.peakKb); }, " %12.0f");
    line("first screen, ms (median)", [](const Row& r) { return r.firstMs; }, " %12.2f");
    line("first screen, bytes", [](const Row& r) { return r.firstMs < 0 ? -1.0 : double(r.firstBytes); }, " %12.0f");
    line("instructions to the first screen", [](const Row& r) { return double(r.startInstr); }, " %12.0f");
    line("instructions per key (mix)", [](const Row& r) {
      return r.mixInstr < 0 || !r.mixKeys ? -1.0 : double(r.mixInstr) / r.mixKeys;
    }, " %12.0f");

    // Against the fewest bytes, and what each screen changes.
    std::printf("\nPer key: bytes, the bound (no renderer can make the same change in fewer), their ratio, a plan\n"
                "(bytes one simple renderer would send for it), cells changed, latency p50/p99 in ms (to the\n"
                "last byte); keys the clock could have touched are left out\n\n");
    std::printf("%-34s", "");
    for (size_t i = 0; i < targets.size(); ++i) {
      if (i == 0 && targets[0].name == "qmaster")
        std::printf(" | %-8s %7s %7s %6s %7s %7s %5s %6s %6s %6s", "qmaster", "bytes", "bound", "ratio", "relaxed", "plan",
                    "fell", "cells", "p50", "p99");
      else
        std::printf(" | %-6s %7s %6s %6s %6s", targets[i].name.c_str(), "bytes", "cells", "p50", "p99");
    }
    std::printf("\n");
    int clockKeys = 0, belowBound = 0, counted = 0, fellBack = 0, planBelow = 0;
    for (int c = 0; c < kClasses; ++c) {
      std::printf("%-34s", names[c]);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Tally& t = rows[i].tally[static_cast<size_t>(c)];
        clockKeys += t.clockKeys;
        if (i == 0) {
          belowBound += t.belowBound;
          fellBack += t.fellBack;
          planBelow += t.planBelow;
          counted += t.keys;
        }
        double p50 = Percentile(t.latency, 0.5), p99 = Percentile(t.latency, 0.99);
        if (i == 0 && targets[0].name == "qmaster")
          std::printf(" | %-8s %7.1f %7.1f %6.2f %7.1f %7.1f %5d %6.1f %6.2f %6.2f", "", perKey(t, double(t.bytes)),
                      perKey(t, double(t.bound)), t.bound ? double(t.bytes) / double(t.bound) : 0.0,
                      perKey(t, double(t.relaxed)), perKey(t, double(t.plan)), t.fellBack,
                      perKey(t, double(t.cells)), p50, p99);
        else
          std::printf(" | %-6s %7.1f %6.1f %6.2f %6.2f", "", perKey(t, double(t.bytes)), perKey(t, double(t.cells)),
                      p50, p99);
      }
      std::printf("\n");
    }
    std::printf("\n%d keys left out of the counts above (answered while the second turned); %s: %d of %d keys "
                "sent fewer bytes than the bound\n", clockKeys, targets[0].name.c_str(), belowBound, counted);
    std::printf("bound over every order for all but %d of those keys (\"fell\": some rows' runs left loose, or the "
                "relaxed count); %d plans below the bound\n", fellBack, planBelow);
    // Less the status cells: the bytes that wrote anything but the status cells.
    std::printf("\nPer key, less the bytes spent on status cells (qmaster: the top line from column 45, the ruler row,\n"
                "the status line, the scroll bar column; nano: the title bar, the status bar and the key help;\n"
                "vim: the last row)\n\n");
    std::printf("%-34s", "");
    for (auto& t : targets) std::printf(" | %-8s %7s %7s", t.name.c_str(), "bytes", "less");
    if (ratio) std::printf(" | %8s %8s", "ratio", "less");
    std::printf("\n");
    for (int c = 0; c < kClasses; ++c) {
      std::printf("%-34s", names[c]);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Tally& t = rows[i].tally[static_cast<size_t>(c)];
        std::printf(" | %-8s %7.1f %7.1f", "", perKey(t, double(t.bytes)), perKey(t, double(t.bytes - t.statusBytes)));
      }
      if (ratio) {
        const Tally& q = rows[0].tally[static_cast<size_t>(c)];
        const Tally& n = rows[1].tally[static_cast<size_t>(c)];
        double a = perKey(q, double(q.bytes)), b = perKey(n, double(n.bytes));
        double al = perKey(q, double(q.bytes - q.statusBytes)), bl = perKey(n, double(n.bytes - n.statusBytes));
        std::printf(" | %8.2f %8.2f", b > 0 ? a / b : 0.0, bl > 0 ? al / bl : 0.0);
      }
      std::printf("\n");
    }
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
  static double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
  }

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
               "       pty_harness table [--runs N] [--keys N] [--no-instructions] [--silent] "
               "[--qmaster DIR] [--only a,b]\n"
               "       pty_harness instructions [--keys N] [--keep] [--qmaster DIR] [--only a,b]\n"
               "       pty_harness memory [--runs N] [--smaps DIR] [--qmaster DIR] [--only a,b]\n"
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
  if (opt.mode != "startup" && opt.mode != "idle" && opt.mode != "table" &&
      opt.mode != "memory" && opt.mode != "instructions")
    Usage();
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
    else if (a == "--keys") opt.keys = std::max(1, std::atoi(value().c_str()));
    else if (a == "--no-instructions") opt.instructions = false;
    else if (a == "--smaps") opt.smapsDir = value();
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
    if (opt.mode == "table") return bench.Table();
    if (opt.mode == "memory") return bench.Memory();
    if (opt.mode == "instructions") return bench.Instructions();
    return opt.mode == "startup" ? bench.Startup() : bench.Idle();
  } catch (const Interrupted&) {
    std::fprintf(stderr, "pty_harness: interrupted\n");
    return 130;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pty_harness: %s\n", e.what());
    return 1;
  }
}
