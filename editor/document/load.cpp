#include "editor/document/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"

namespace qm {

namespace {

bool IsKludge(std::string_view line) { return line.size() >= 5 && line.substr(0, 5) == "\x01XID:"; }

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace {

bool ParentExists(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat st;
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string LocateFile(const std::string& name) {
    if (name.empty()) return name;
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) return name;
    std::string resolved = ResolvePath(name);
    // A new file whose "\" leads to no directory keeps its name as written.
    if (resolved != name && !ParentExists(resolved) && ParentExists(name)) return name;
    return resolved;
}

namespace {

// Where a line longer than the screen is broken: after its last blank in the
// first 80 columns (the blank stays with the first piece), else at 80.
size_t BreakPoint(std::string_view s) {
    const size_t blank = s.substr(0, kLineWidth).find_last_of(' ');
    return blank != std::string_view::npos && blank >= 1 && blank + 1 < s.size() ? blank + 1 : kLineWidth;
}

bool IsStrongRightToLeft(uint8_t c) { return c >= 0x80 && c <= 0x9A; }

// Latin letters, the accented ones of the code page and its Greek letters.
bool IsStrongLeftToRight(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x9F && c <= 0xA7) || (c >= 0xE0 && c <= 0xEB) ||
           c == 0xED || c == 0xEE;
}

// A line whose text runs right to left: its first strong letter, counted
// from the right end (where visual Hebrew begins), is Hebrew.
bool RunsRightToLeft(std::string_view s) {
    for (size_t i = s.size(); i-- > 0;) {
        const auto c = uint8_t(s[i]);
        if (IsStrongRightToLeft(c)) return true;
        if (IsStrongLeftToRight(c)) return false;
    }
    return false;
}

std::string TrimBlanks(std::string_view s, bool front) {
    const size_t last = s.find_last_not_of(' ');
    if (last == std::string_view::npos) return std::string();
    const size_t first = front ? s.find_first_not_of(' ') : 0;
    return std::string(s.substr(first, last + 1 - first));
}

// Adds the document lines of one line of a file: a column-1 margin filler
// or 0xFF is a blank; a line wider than the screen becomes several of one
// paragraph so that no character is lost. A left-to-right line is broken
// from its left end; a right-to-left one from its right end, where its
// reading starts, each piece ending at column 80. False, with nothing
// added past the limit, when the lines would pass maxLines.
bool AddFileLine(DocumentText& out, std::string_view s, int filler, size_t maxLines) {
    const bool blankFirst = filler >= 0 && !s.empty() && (uint8_t(s[0]) == filler || uint8_t(s[0]) == 0xFF);
    auto add = [&](Line l, bool last) {
        if (out.lines.size() >= maxLines) return false;
        out.lines.push_back(std::move(l));
        out.flags.push_back(last ? 1 : 0);
        return true;
    };
    if (s.size() <= kLineWidth) {
        // The commonest line: padded in place (one allocation, no general replace).
        Line l(kLineWidth, ' ');
        std::copy(s.begin(), s.end(), l.begin());
        if (blankFirst) l[0] = ' ';
        return add(std::move(l), true);
    }
    std::string t(s);
    if (blankFirst) t[0] = ' ';
    const bool rtl = RunsRightToLeft(t);
    t = TrimBlanks(t, rtl);  // blanks past the text carry nothing
    if (t.empty()) return add(BlankLine(), true);
    if (!rtl) {
        std::string_view rest = t;
        while (!rest.empty()) {
            const size_t cut = rest.size() > kLineWidth ? BreakPoint(rest) : rest.size();
            if (!add(PadLine(rest.substr(0, cut)), cut == rest.size())) return false;
            rest.remove_prefix(cut);
        }
        return true;
    }
    while (!t.empty()) {
        size_t cut = 0;
        if (t.size() > kLineWidth) {
            // Before the first blank of the last 80 columns (the blank stays
            // with the right piece), else at 80 from the right.
            cut = t.size() - kLineWidth;
            const size_t blank = t.find(' ', cut);
            if (blank != std::string::npos && blank + 1 < t.size()) cut = blank;
        }
        std::string piece = t.substr(cut);
        t = TrimBlanks(std::string_view(t).substr(0, cut), false);
        if (!add(std::string(kLineWidth - piece.size(), ' ') + piece, t.empty())) return false;
    }
    return true;
}

template <class Text>
std::vector<std::string> DocumentLines(const std::vector<Text>& raw, unsigned char filler, bool* truncated,
                                       std::vector<uint8_t>* flags) {
    DocumentText out;
    // Room for all, and for the table's unused entry 0 (ReplaceDocument).
    out.lines.reserve(std::min(raw.size(), size_t(kMaxLoadedLines)) + 1);
    size_t i = 0;
    bool full = false;
    while (i < raw.size() && !full) {
        std::string_view s = raw[i++];
        if (IsKludge(s)) {
            // The line after our own kludge is taken as it is, even past the end.
            s = i < raw.size() ? std::string_view(raw[i++]) : std::string_view();
        }
        full = !AddFileLine(out, s, filler, kMaxLoadedLines);
    }
    if (truncated) *truncated = full || i < raw.size();
    if (flags) *flags = std::move(out.flags);
    return std::move(out.lines);
}

}  // namespace

namespace {

// Opens a regular file for reading; -1 (errno set) when it cannot be
// opened or is no regular file.
int OpenTextFile(const std::string& path, off_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int e = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (size) *size = st.st_size;
    return fd;
}

// The first byte from `i` on that may end a line or the text (a control
// byte up to ^Z), or n; eight bytes at a time while none of them is one.
inline size_t OrdinaryRunEnd(const char* p, size_t i, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w - kOnes * 0x1B) & ~w & kHighs) break;  // some byte below 0x1B
    }
    while (i < n && uint8_t(p[i]) > 0x1A) ++i;
    return i;
}

// Hands each line of a text to take, which returns false to stop: CR LF,
// LF or a lone CR end a line, a ^Z as the last byte ends the text. A line
// reaching `longest` bytes is handed over as far as it goes with `cut` set,
// and reading stops. The text comes in pieces; a line is handed over as a
// view of its piece and copied only when it spans two.
template <class Take>
class TextLineSplitter {
public:
    TextLineSplitter(size_t longest, bool& crlf, Take& take) : longest_(longest), crlf_(crlf), take_(take) {
        crlf_ = false;
    }

    bool done() const { return done_; }

    void Feed(const char* p, size_t n) {
        size_t start = 0;  // where the line begins in this piece
        auto line = [&](size_t end) -> std::string_view {
            if (carry_.empty()) return {p + start, end - start};
            carry_.append(p + start, end - start);
            return carry_;
        };
        for (size_t i = 0; i < n && !done_; ++i) {
            if (!pendingEof_ && !afterCr_ && uint8_t(p[i]) > 0x1A) {
                // A run of ordinary bytes: only the length limit can stop it.
                size_t j = OrdinaryRunEnd(p, i + 1, n);
                open_ = true;
                const size_t sofar = carry_.size() + (i - start);  // the line before p[i]
                const size_t cut = i + (sofar + 1 >= longest_ ? 0 : longest_ - sofar - 1);
                if (cut < j) {
                    take_(line(cut + 1), true);
                    done_ = true;
                    break;
                }
                i = j - 1;
                continue;
            }
            const char c = p[i];
            // ^Z ends the text only as the last byte: one followed by more stays in its line.
            if (pendingEof_) {
                pendingEof_ = false;
                open_ = true;
            }
            if (c == '\x1A') {
                pendingEof_ = true;
                afterCr_ = false;
                continue;
            }
            if (afterCr_ && firstEnd_) {
                crlf_ = c == '\n';
                firstEnd_ = false;
            }
            if (c == '\n' && afterCr_) {
                afterCr_ = false;
                start = i + 1;
                continue;
            }
            afterCr_ = c == '\r';
            if (c == '\r' || c == '\n') {
                if (c == '\n') firstEnd_ = false;
                done_ = !take_(line(i), false);
                carry_.clear();
                start = i + 1;
                open_ = false;
                continue;
            }
            open_ = true;
            if (carry_.size() + (i + 1 - start) >= longest_) {
                take_(line(i + 1), true);
                done_ = true;
            }
        }
        if (!done_) carry_.append(p + start, n - start);
    }

    void Finish() {
        if (done_ || !open_) return;
        if (pendingEof_) carry_.pop_back();  // the closing ^Z
        take_(std::string_view(carry_), false);
    }

private:
    size_t longest_;
    bool& crlf_;     // the first line end is CR LF
    Take& take_;
    std::string carry_;        // the line so far, from earlier pieces
    bool open_ = false;        // characters since the last line end
    bool afterCr_ = false;     // a LF right after CR ends no second line
    bool pendingEof_ = false;  // a ^Z that ends the text when nothing follows
    bool firstEnd_ = true;     // the first line end tells CR LF from the rest
    bool done_ = false;
};

// The lines of a text file, read only as far as needed.
template <class Take>
void ReadTextLines(int fd, const std::string& path, size_t longest, bool& crlf, Take take) {
    TextLineSplitter<Take> split(longest, crlf, take);
    char buffer[65536];
    while (!split.done()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw RunError(DosErrorFromErrno(errno, false), "cannot read " + path);
        }
        if (got == 0) break;
        split.Feed(buffer, size_t(got));
    }
    split.Finish();
}

// The lines of a text already read.
template <class Take>
void SplitTextLines(std::string_view data, size_t longest, bool& crlf, Take take) {
    TextLineSplitter<Take> split(longest, crlf, take);
    split.Feed(data.data(), data.size());
    split.Finish();
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

namespace {

// The loader's rules over the lines that `split` hands on; `size` is the
// text's size in bytes, for the room reserved.
template <class Split>
DocumentText DocumentTextFrom(long long size, size_t maxLines, int filler, bool dropKludge, Split split) {
    DocumentText out;
    const size_t room = std::min<size_t>(maxLines, size_t(size / 2 + 1)) + 1;
    out.lines.reserve(room);
    out.flags.reserve(room);
    bool kludgeTaken = false;  // the line after a dropped kludge is taken unchecked
    // A line longer than the document can hold stops the reading inside it.
    split(maxLines * kLineWidth + 1, out.crlf, [&](std::string_view line, bool cut) {
        if (dropKludge && !kludgeTaken && !cut && IsKludge(line)) {
            kludgeTaken = true;
            return true;
        }
        kludgeTaken = false;
        if (!AddFileLine(out, line, filler, maxLines) || cut) {
            out.more = true;
            return false;
        }
        return true;
    });
    return out;
}

}  // namespace

std::optional<DocumentText> ReadDocumentText(const std::string& path, size_t maxLines, int filler,
                                             bool dropKludge) {
    off_t size = 0;
    const int fd = OpenTextFile(path, &size);
    if (fd < 0) return std::nullopt;
    FileCloser closer{fd};
    return DocumentTextFrom(size, maxLines, filler, dropKludge, [&](size_t longest, bool& crlf, auto take) {
        ReadTextLines(fd, path, longest, crlf, take);
    });
}

DocumentText DocumentTextOf(std::string_view data, size_t maxLines, int filler, bool dropKludge) {
    return DocumentTextFrom((long long)data.size(), maxLines, filler, dropKludge,
                            [&](size_t longest, bool& crlf, auto take) { SplitTextLines(data, longest, crlf, take); });
}

std::optional<std::vector<std::string>> ReadMessageLines(const std::string& path, bool* crlf, bool* more) {
    if (more) *more = false;
    const int fd = OpenTextFile(path, nullptr);
    if (fd < 0) return std::nullopt;
    FileCloser closer{fd};
    std::vector<std::string> lines;
    // No more lines or characters than a document holds.
    const size_t most = size_t(kMaxLoadedLines) * kLineWidth;
    size_t total = 0;
    bool ends = false;
    ReadTextLines(fd, path, most + 1, ends, [&](std::string_view line, bool cut) {
        const bool room = lines.size() <= size_t(kMaxLoadedLines);
        if (room) {
            lines.emplace_back(line);
            total += line.size();
        }
        if (!room || cut || total > most) {
            if (more) *more = true;
            return false;
        }
        return true;
    });
    if (crlf) *crlf = ends;
    return lines;
}

namespace {

// The loaded lines become the document, the cursor on the configured start line.
void TakeLoadedLines(EditorState& ed, std::vector<std::string> lines, const std::vector<uint8_t>& flags,
                     bool truncated) {
    ed.currentLine = 1;
    ed.topLine = 1;
    ReplaceDocument(ed, std::move(lines));
    for (size_t k = 0; k < flags.size(); ++k)
        if (!flags[k]) FlagAt(ed, int(k) + 1) = 0;
    SetLoadedInPart(ed, truncated);
    if (truncated) TellLinesLeftUnread(ed);
    // +N past the end starts on the last line, as other editors do.
    GoToLine(ed, ed.commandLineStartLine >= 0 ? std::min(ed.commandLineStartLine, ed.lineCount) : ed.config.startLine);
}

}  // namespace

std::vector<std::string> DocumentLinesFromText(const std::vector<std::string>& raw, unsigned char filler,
                                               bool* truncated, std::vector<uint8_t>* flags) {
    return DocumentLines(raw, filler, truncated, flags);
}

void TellLinesLeftUnread(EditorState& ed) {
    // "The file is too long:" / "only its first 5999 lines were read."
    ErrorBox(ed, ":ידמ ךורא ץבוקה"_cp862, ".תונושארה תורושה 5999 קר ונעטנ"_cp862);
}

void LoadMessageFile(EditorState& ed, const std::string& path) {
    ed.currentLine = 1;
    ed.topLine = 1;
    std::string name = LocateFile(path);
    if (name.empty() || !IsRegularFile(name)) {
        // A new file is UTF-8 only when the command line says so.
        ed.utf8File = ed.encodingSwitch == FileEncoding::Utf8;
        ReplaceDocument(ed, {});
        return;
    }
    ShowReadingBox(ed);
    errno = 0;
    ed.utf8File = false;
    // UTF-8 is told from the file's bytes, read whole while a document could
    // hold them; a larger file is read by the loader's bounded rules.
    std::optional<std::string> data;
    if (FileSize(name) <= kUtf8WholeReadLimit) data = ReadWholeFile(name);
    if (data) {
        bool crlf = false;
        bool truncated = false;
        std::vector<std::string> lines;
        std::vector<uint8_t> flags;
        if (Utf8DocumentLinesOf(ed, *data, lines, flags, truncated, crlf)) {
            // The file's bytes go before the document takes the lines.
            data.reset();
            SetMessageCrLf(ed, crlf);
            TakeLoadedLines(ed, std::move(lines), flags, truncated);
            return;
        }
    }
    std::optional<DocumentText> text;
    if (data) {
        // Already read whole: its lines come from those bytes, not from a second read.
        text = DocumentTextOf(*data, kMaxLoadedLines, ed.config.hebrewMarginFiller, true);
        data.reset();
    } else {
        errno = 0;
        text = ReadDocumentText(name, kMaxLoadedLines, ed.config.hebrewMarginFiller, true);
        if (!text) throw RunError(DosErrorFromErrno(errno ? errno : EACCES, false), "cannot read " + name);
    }
    SetMessageCrLf(ed, text->crlf);
    TakeLoadedLines(ed, std::move(text->lines), text->flags, text->more);
}

void LoadMessageLines(EditorState& ed, const std::vector<std::string>& raw, bool more) {
    bool truncated = false;
    std::vector<uint8_t> flags;
    std::vector<std::string> lines = DocumentLines(raw, ed.config.hebrewMarginFiller, &truncated, &flags);
    TakeLoadedLines(ed, std::move(lines), flags, truncated || more);
}

void LoadMessageFile(EditorState& ed) { LoadMessageFile(ed, ed.messageFileName); }

void ReloadDocument(EditorState& ed, const std::string& fileName) {
    ShowReadingBox(ed);
    std::string name = LocateFile(fileName);
    errno = 0;
    bool more = false;
    // Flags stay with their line numbers; lines beyond the old end end their paragraph.
    if (ed.utf8File) {
        // The writer wrote it in UTF-8; read it back the same way.
        std::optional<std::string> data = ReadWholeFile(name);
        if (!data) throw RunError(DosErrorFromErrno(errno ? errno : ENOENT, false), "cannot read " + fileName);
        std::vector<std::string> lines;
        std::vector<uint8_t> flags;
        Utf8DocumentLines(ed, SplitTextLineViews(*data), lines, flags, more);
        ReplaceDocument(ed, std::move(lines), Flags::Stay);
    } else {
        std::optional<DocumentText> text = ReadDocumentText(name, kMaxLoadedLines, ed.config.hebrewMarginFiller, true);
        if (!text) throw RunError(DosErrorFromErrno(errno ? errno : ENOENT, false), "cannot read " + fileName);
        more = text->more;
        ReplaceDocument(ed, std::move(text->lines), Flags::Stay);
    }

    if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
    int d = ed.textBottomRow - ed.textTopRow;
    if (ed.topLine + d > ed.lineCount) ed.topLine = d >= ed.lineCount ? 1 : ed.lineCount - d;
    SetLoadedInPart(ed, more);
    if (more) TellLinesLeftUnread(ed);
}

bool TextFileUsesCrLf(const std::string& path) {
    // The first line end decides: the file is read only up to it.
    const int fd = OpenTextFile(LocateFile(path), nullptr);
    if (fd < 0) return false;
    FileCloser closer{fd};
    bool crlf = false;
    // Known once the byte after the first line end has been seen.
    int ends = 0;
    ReadTextLines(fd, path, size_t(kMaxLoadedLines) * kLineWidth + 1, crlf, [&ends](std::string_view, bool) { return ++ends < 2; });
    return crlf;
}

}  // namespace qm
