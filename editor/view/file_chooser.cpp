#include "editor/view/file_chooser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "common/screen_state.h"
#include "editor/view/scroll_list.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr int kListRows = 16;
constexpr int kRowWidth = 41;
constexpr size_t kTypeAheadWidth = 12;
// A found name already on the bottom row still goes to the top row; one
// blank row may stay under the last entry.
constexpr ScrollListRules kScrollRules{PageMove::Follow, JumpMove::ToTop, false, 1};

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// Wildcard match without recursion: on a mismatch it goes back to the last "*" and lets it take
// one more byte. With "*ab" and "aab" the first "a" matches, "b" fails against the second "a", and
// the retry from the second byte succeeds. "?" takes one byte, so a Hebrew letter in a UTF-8 name
// needs two.
bool Match(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, star = std::string_view::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && (p[pi] == '?' || Fold(uint8_t(p[pi])) == Fold(uint8_t(n[ni])))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// The name as the list shows it: CP862 glyphs for a UTF-8 name.
std::string ShownName(const std::string& real, bool directory) {
    bool ascii = std::all_of(real.begin(), real.end(), [](char c) { return uint8_t(c) < 0x80; });
    std::string s = ascii ? real : Utf8ToCp862(real);
    return directory ? UpperCase(s) : LowerCase(s);
}

bool Before(const FileEntry& a, const FileEntry& b) {
    // The real name settles ties, since "A.txt" and "a.txt" are shown alike.
    if (a.directory != b.directory) return a.directory;
    if (a.shown != b.shown) return a.shown < b.shown;
    return a.real < b.real;
}

// Sizes with thousands groups; a size too wide for the 10-character field
// is given in K, M or G.
std::string SizeText(long long size) {
    auto grouped = [](long long v) {
        std::string digits = std::to_string(v), out;
        for (size_t i = 0; i < digits.size(); ++i) {
            // A comma goes in where the digits left are a multiple of three, but not in front:
            // 1234567 becomes 1,234,567.
            if (i && (digits.size() - i) % 3 == 0) out += ',';
            out += digits[i];
        }
        return out;
    };
    std::string s = grouped(size);
    for (const char* unit = "KMGT"; s.size() > 10 && *unit; ++unit) {
        // Each pass rounds up to the next unit, so a non-empty file is not shown as 0. 999999999
        // would take 11 characters with its commas and becomes 976,563K.
        size = (size + 1023) / 1024;
        s = grouped(size) + *unit;
    }
    return s;
}

ScrollList Scroll(const ChooserList& list) {
    return {int(list.entries.size()), kListRows, list.selected, list.top};
}

void Keep(ChooserList& list, const ScrollList& scroll) {
    list.selected = scroll.selected;
    list.top = scroll.top;
}

// Selects entry i, brought into view as a found name is.
void ShowEntry(ChooserList& list, size_t i) {
    ScrollList scroll = Scroll(list);
    ScrollListJump(scroll, int(i), kScrollRules);
    Keep(list, scroll);
}

// Selects the first entry whose shown name starts with the typed text.
void FindTyped(ChooserList& list) {
    if (list.typed.empty()) return;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (UpperCase(list.entries[i].shown).starts_with(list.typed)) {
            ShowEntry(list, i);
            return;
        }
    }
}

void TellUnreadable(ScreenState& s, const std::string& directory) {
    // "The directory cannot be read:"
    ErrorBox(s, ":היירפסה תא אורקל ןתינ אל"_cp862, directory);
}

// The parent of a directory ending in "/" ("/" stays "/"), and the name of
// the directory left.
std::string ParentDirectory(const std::string& dir, std::string* left) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    // "/a/b/" gives "/a/" with "b" as the directory left. For "/" the name left is empty, which
    // ChooseFile takes as nothing to select.
    size_t slash = d.rfind('/');
    if (slash == std::string::npos) {
        if (left) *left = d;
        return "./";
    }
    if (left) *left = d.substr(slash + 1);
    return d.substr(0, slash + 1);
}

// An absolute directory ending in "/" without "." and ".." steps, so that
// the way up goes above the directory reached, never back into a step.
std::string CleanDirectory(const std::string& dir) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < dir.size()) {
        size_t j = dir.find('/', i);
        if (j == std::string::npos) j = dir.size();
        const std::string part = dir.substr(i, j - i);
        // Works on the text alone and does not look at links: "/a/./b/../c//" gives "/a/c/". A
        // ".." with nothing before it is dropped, so the path cannot go above the root.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = "/";
    for (const std::string& part : parts) out += part + "/";
    return out;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Match alone would ask for a dot in the name and so leave out names such as "README".
    if (pattern == "*.*") return true;
    return Match(pattern, name);
}

ChooserMask PrepareMask(std::string_view text) {
    std::string m(text);
    std::replace(m.begin(), m.end(), '\\', '/');
    // Must come before the split below: a bare directory name would otherwise be taken as a file
    // pattern in its parent.
    if (!m.empty() && !HasWildcard(m) && IsDirectory(ResolvePath(m)) && m.back() != '/') m += "/*.*";
    // A name without a directory, or a relative one, is taken from the
    // current directory, so that ".." can lead above it.
    if (m.empty() || m[0] != '/') {
        // From here on the text starts with "/", so the search for the last slash cannot fail.
        // With "/work" current, "docs\*.txt" becomes the directory "/work/docs/" and the pattern
        // "*.txt"; an empty text lists "/work/" with "*.*".
        std::string cwd = CurrentDirectory();
        m = cwd + (cwd.empty() || cwd.back() != '/' ? "/" : "") + m;
    }
    if (m.back() == '/') m += "*.*";
    const size_t slash = m.rfind('/');
    ChooserMask mask{CleanDirectory(m.substr(0, slash + 1)), m.substr(slash + 1)};
    std::string resolved = ResolvePath(mask.directory);
    // The slash is put back because names are appended to the directory without one.
    if (resolved.empty() || resolved.back() != '/') resolved += '/';
    mask.directory = resolved;
    return mask;
}

bool ListedInChooser(const ChooserMask& mask, std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name == "..") return mask.directory != "/" && MatchesPattern(mask.pattern, name);
    const bool dotsWanted = !mask.pattern.empty() && mask.pattern[0] == '.';
    return (name[0] != '.' || dotsWanted) && MatchesPattern(mask.pattern, name);
}

void SortChooserEntries(std::vector<FileEntry>& entries) { std::stable_sort(entries.begin(), entries.end(), Before); }

bool ReadChooserDirectory(const ChooserMask& mask, std::vector<FileEntry>& entries) {
    entries.clear();
    DIR* d = ::opendir(mask.directory.c_str());
    if (!d) return false;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!ListedInChooser(mask, name)) continue;
        FileEntry f;
        f.real = name;
        struct stat st {};
        const std::string path = mask.directory + name;
        if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) st = {};
        f.directory = S_ISDIR(st.st_mode);
        f.size = f.directory ? 0 : (long long)st.st_size;
        f.modified = st.st_mtime;
        f.shown = name == ".." ? name : ShownName(name, f.directory);
        entries.push_back(std::move(f));
        if (int(entries.size()) >= kChooserMaxEntries) break;
    }
    const int err = errno;
    ::closedir(d);
    SortChooserEntries(entries);
    errno = err;
    return true;
}

std::string ChooserRow(const FileEntry& entry) {
    std::string name = entry.shown.substr(0, 13);
    name.resize(13, ' ');
    std::string size = entry.directory ? "<DIR>   " : SizeText(entry.size);
    if (size.size() < 10) size.insert(0, 10 - size.size(), ' ');
    std::tm tm {};
    std::time_t t = entry.modified;
    localtime_r(&t, &tm);
    // The widths add up to the row: 1 + 13 + 10 + 1 + 8 + 2 + 5 + 1 = 41. Longer names are cut to
    // 13 characters for display only.
    std::string row = " " + name + size + " " + PadNumber(uint16_t(tm.tm_mday), 2) + "/" +
                      PadNumber(uint16_t(tm.tm_mon + 1), 2) + "/" + PadNumber(uint16_t(tm.tm_year), 2) + "  " +
                      PadNumber(uint16_t(tm.tm_hour), 2) + ":" + PadNumber(uint16_t(tm.tm_min), 2) + " ";
    // A three-digit year (2000 and later) would reach the frame.
    row.resize(kRowWidth, ' ');
    return row;
}

namespace {

// Enter on the selected entry: a file is chosen; a directory is listed in
// place of this one, the way up selecting the directory left.
ChooserOutcome EnterSelected(ChooserList& list, const DirectoryReader& read) {
    const FileEntry& e = list.entries[size_t(list.selected)];
    if (!e.directory) return {ChooserOutcome::Kind::Chosen, list.mask.directory + e.real};
    ChooserMask next = list.mask;
    std::string left;
    next.directory =
        e.real == ".." ? ParentDirectory(list.mask.directory, &left) : list.mask.directory + e.real + "/";
    std::vector<FileEntry> listed;
    if (!read(next, listed)) return {ChooserOutcome::Kind::Unreadable, next.directory};
    list.mask = next;
    list.entries = std::move(listed);
    list.selected = list.top = 0;
    if (list.entries.empty()) {
        // Nothing to show (a pattern no name matches here): the entry ".."
        // still leads back.
        FileEntry up;
        up.real = up.shown = "..";
        up.directory = true;
        list.entries.push_back(up);
    }
    if (!left.empty()) {
        for (size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].directory && list.entries[i].real == left) {
                ShowEntry(list, i);
                break;
            }
    }
    return {};
}

}  // namespace

ChooserOutcome ChooserKey(ChooserList& list, Key k, const DirectoryReader& read) {
    const uint8_t c = Fold(k.ch);
    if (c == 0x08 || (c > 0x1E && c != 0xE0)) {
        if (c == 0x08) {
            if (!list.typed.empty()) list.typed.pop_back();
        } else if (list.typed.size() < kTypeAheadWidth) {
            list.typed += char(c);
        }
        FindTyped(list);
        // A typed character is not also a movement key (the keypad's
        // digits carry the arrows' scan codes).
        return {};
    }
    list.typed.clear();

    const uint8_t scan = k.scan == kScanKeypadEnter ? kScanEnter : k.scan;
    ScrollList scroll = Scroll(list);
    if (ScrollListKey(scroll, scan, kScrollRules)) {
        Keep(list, scroll);
        return {};
    }
    if (scan == kScanEsc) return {ChooserOutcome::Kind::Cancelled, {}};
    if (scan == kScanEnter) return EnterSelected(list, read);
    return {};
}

ChooserStart OpenChooserList(std::string_view text, ChooserList& list) {
    list = {};
    list.mask = PrepareMask(text);
    if (!ReadChooserDirectory(list.mask, list.entries))
        return PathExists(ResolvePath(list.mask.directory)) ? ChooserStart::Unreadable : ChooserStart::NothingListed;
    if (!list.entries.empty()) return ChooserStart::Listed;
    // A name that is there but was not listed (a directory given with a
    // wildcard-free name that ends in a pattern) is opened as a directory.
    const std::string whole = list.mask.directory + list.mask.pattern;
    if (!IsDirectory(ResolvePath(whole))) return ChooserStart::NothingListed;
    list.mask = PrepareMask(whole + "/");
    if (!ReadChooserDirectory(list.mask, list.entries)) return ChooserStart::Unreadable;
    return list.entries.empty() ? ChooserStart::NothingListed : ChooserStart::Listed;
}

void DrawChooserFrame(ScreenState& s) {
    s.textAttribute = kWindowAttribute;
    DrawBox(s, 19, 4, 61, 21);
    PutText(s, "[", 20, 21);
    PutText(s, "]", 33, 21);
}

void DrawChooser(ScreenState& s, const ChooserList& list) {
    DrawScrollList(s, Scroll(list), {20, 5, kRowWidth, kWindowAttribute, kSelectedAttribute},
                   [&list](int i) { return ChooserRow(list.entries[size_t(i)]); });
    NormalCursor(s);
    s.textAttribute = kWindowAttribute;
    PutText(s, std::string(kTypeAheadWidth, ' '), 21, 21);
    PutText(s, list.typed, 21, 21);
    s.machine.SetCursorPosition(21 + int(list.typed.size()), 21);
}

std::string ChooseFile(ScreenState& s, std::string_view text) {
    HideCursor(s);
    ChooserList list;
    switch (OpenChooserList(text, list)) {
        case ChooserStart::Listed:
            break;
        case ChooserStart::Unreadable:
            TellUnreadable(s, list.mask.directory);
            return std::string(text);
        case ChooserStart::NothingListed:
            return std::string(text);
    }

    DrawChooserFrame(s);
    for (;;) {
        DrawChooser(s, list);
        const Key k = s.ReadKey(false, false);
        HideCursor(s);
        const ChooserOutcome o = ChooserKey(list, k);
        switch (o.kind) {
            case ChooserOutcome::Kind::Stay:
                break;
            case ChooserOutcome::Kind::Chosen:
                return o.text;
            case ChooserOutcome::Kind::Cancelled:
                return std::string();
            case ChooserOutcome::Kind::Unreadable:
                TellUnreadable(s, o.text);
                DrawChooserFrame(s);  // the box covered the list
                break;
        }
    }
}

}  // namespace qm
