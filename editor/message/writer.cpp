#include "editor/message/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/rounding.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr size_t kTearlineCapacity = 55;

// Replaces every "@V" (either case) in the tearline by the version.
void SubstituteVersion(std::string& tearline) {
    for (;;) {
        size_t at = UpperCase(tearline).find("@V");
        if (at == std::string::npos) break;
        tearline.insert(at, kVersionText);
        if (tearline.size() > kTearlineCapacity) tearline.resize(kTearlineCapacity);
        size_t again = UpperCase(tearline).find("@V");
        if (again != std::string::npos) tearline.erase(again, 2);
    }
}

bool HasHebrewLetter(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80 && c <= 0x9A) return true;
    return false;
}

// The leading blank of a Hebrew line, quotes and the origin line apart.
bool TakesFiller(std::string_view s) {
    if (s.empty() || s[0] != ' ' || !HasHebrewLetter(s)) return false;
    if (s.find(" * Origin:") != std::string_view::npos) return false;
    size_t quote = s.find('>');
    return quote == std::string_view::npos || quote + 1 > 6;
}

void TrimRight(std::string& s) {
    size_t keep = s.find_last_not_of(' ');
    s.resize(keep == std::string::npos ? 0 : keep + 1);
}

// The progress window of a save.
struct ProgressBar {
    EditorState& ed;
    int shown = -1;

    explicit ProgressBar(EditorState& e) : ed(e) {
        HideCursor(ed);
        DrawCaptionedBox(ed, 13, 5, 66, 7, " הרימש עצבמ "_cp862, 35);  // saving in progress
        ed.textAttribute = kBarAttribute;
        PutText(ed, std::string(50, '\xFE'), 15, 6);
        ed.textAttribute = kWindowAttribute;
    }
    void Show(int j, int n) {
        int k = int(RoundToLong(double(j) * 100.0 / double(n))) / 2;
        if (k == shown) return;
        shown = k;
        ed.textAttribute = kWindowAttribute;
        PutText(ed, std::string(size_t(k), '\xFE'), 15, 6);
    }
};

// The file to replace: the target of a symbolic link, so that the link
// stays (a dangling link's target is created).
std::string TargetOf(const std::string& name) { return WriteTarget(name); }

}  // namespace

namespace {

// The product word in Hebrew; held here, outside the template below, where
// clang would not emit the literal's instantiation.
const std::string kProductWordHebrew{std::string_view("הטרוו"_cp862)};  // vorta

// The message as the writer writes it, handed on a line at a time (with its
// line end) so that a rescue needs no second copy of the text in memory.
// `tearline` comes back as the record's tearline after the write and
// `tearlineLines` as the lines that take it.
template <class Put>
void ComposeMessage(EditorState& ed, ProgressBar* bar, std::string& tearline, std::vector<int>& tearlineLines,
                    Put put) {
    const std::string eol = ed.messageCrLf ? "\r\n" : "\n";
    const int n = ed.lineCount;
    if (n < 1 || size_t(n) >= ed.lineTable.size()) throw RunError(201, "line count out of range");
    const auto line = [&](int k) -> const Line& { return ed.lineTable[size_t(k)]; };
    if (ed.utf8File) {
        if (bar) bar->Show(n, n);
        ComposeUtf8Message(ed, tearline, tearlineLines, [&put](const std::string& s) { put(s); });
        return;
    }

    if (line(n).find(" * Origin: ") != std::string::npos ||
        (n > 1 && line(n - 1).find(" * Origin: ") != std::string::npos))
        put("\x01XID: " + std::string(kProductName) + eol);

    for (int j = 1; j <= n; ++j) {
        if (bar) bar->Show(j, n);
        std::string s = line(j);
        if (TakesFiller(s)) s[0] = char(ed.config.hebrewMarginFiller);
        if (s.compare(0, 4, "--- ") == 0 && !tearline.empty() && j >= n - 1) {
            if (UpperCase(tearline).find("VORTA") != std::string::npos ||
                tearline.find(kProductWordHebrew) != std::string::npos)
                tearline = kProductName;
            s = "--- " + tearline;
            tearlineLines.push_back(j);
        }
        TrimRight(s);
        if (j != n || s.empty() || ed.messageFinalLineEnd) s += eol;
        put(s);
    }
}

std::string SubstitutedTearline(const EditorState& ed) {
    std::string t = ed.config.tearline;
    SubstituteVersion(t);
    return t;
}

// The path from the root, the directory's links resolved: the same file
// names the same way whatever the current directory or the name given.
std::string AbsoluteName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (char* real = realpath(dir.c_str(), nullptr)) {
        std::string r = real;
        std::free(real);
        return (r == "/" ? r : r + "/") + base;
    }
    return path;
}

// Whether writing `target` writes the file the caller named (tested before
// the write, while a second name for it still shares its inode).
bool IsCallerFile(const EditorState& ed, const std::string& target) {
    if (ed.callerFile.empty()) return false;
    if (AbsoluteName(target) == ed.callerFile) return true;
    struct stat a {}, b {};
    return stat(target.c_str(), &a) == 0 && stat(ed.callerFile.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

long long TwoSecondStep(long long seconds) { return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2; }

// A mail reader that compares times in DOS's 2-second steps would take a
// message written within the step it was loaded in as untouched: the time
// goes on to the start of the next step.
void StepPastLoadTime(const EditorState& ed, const std::string& target) {
    if (ed.callerFileLoadedSeconds < 0) return;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) return;
    const long long loaded = TwoSecondStep(ed.callerFileLoadedSeconds);
    if (TwoSecondStep(st.st_mtim.tv_sec) != loaded) return;
    timespec times[2] = {{0, UTIME_OMIT}, {time_t((loaded + 1) * 2), 0}};
    utimensat(AT_FDCWD, target.c_str(), times, 0);
}

bool IsMessageFile(const EditorState& ed, const std::string& fileName) {
    if (ed.messageFileName.empty()) return false;
    if (fileName == ed.messageFileName) return true;
    struct stat a {}, b {};
    return stat(LocateFile(fileName).c_str(), &a) == 0 && stat(LocateFile(ed.messageFileName).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new file written a line at a time; it must not exist yet.
int CreateAndWrite(EditorState& ed, const std::string& path, ProgressBar* bar) {
    int fd = OpenSideFile(path, SideFileMode(LocateFile(ed.messageFileName)));
    if (fd < 0) return errno;
    int err = 0;
    std::string tearline = SubstitutedTearline(ed);
    std::vector<int> tearlineLines;
    try {
        ComposeMessage(ed, bar, tearline, tearlineLines, [&](const std::string& s) {
            const char* p = s.data();
            size_t left = s.size();
            while (left > 0 && !err) {
                ssize_t w = write(fd, p, left);
                if (w < 0) {
                    if (errno != EINTR) err = errno;
                } else {
                    p += w;
                    left -= size_t(w);
                }
            }
        });
    } catch (...) {
        close(fd);
        unlink(path.c_str());
        throw;
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) unlink(path.c_str());
    return err;
}

// The writer proper: the document as the message file `fileName`, written to `target`.
// With `sideFile` the document goes to a side file by that name or the
// first free one after it, whose name comes back there.
bool WriteDocument(EditorState& ed, const std::string& fileName, const std::string& target, bool showProgress,
                   bool offerSaveAs, std::string* sideFile = nullptr) {
    // Built in memory and written in one step; the document and the
    // tearline change only once the file is safely written.
    std::string out;
    out.reserve(size_t(std::max(ed.lineCount, 1)) * 40 + 32);
    std::string newTearline = SubstitutedTearline(ed);
    std::vector<int> tearlineLines;
    std::optional<ProgressBar> bar;
    if (showProgress) bar.emplace(ed);
    ComposeMessage(ed, bar ? &*bar : nullptr, newTearline, tearlineLines, [&out](const std::string& s) { out += s; });

    const bool callerFile = IsCallerFile(ed, target);
    int err = 0;
    if (ed.writeFileHook) err = ed.writeFileHook(target, out);
    else if (sideFile) err = CreateSideFileFree(target, out, SideFileMode(LocateFile(ed.messageFileName)), *sideFile);
    else err = WriteFileAtomic(target, out);
    if (sideFile && ed.writeFileHook && !err) *sideFile = target;
    ed.redrawAll = true;
    if (err != 0) {
        // "Cannot save a file by the name:"
        ErrorBox(ed, ":םשב ץבוק רומשל ןתינ אל"_cp862, fileName);
        if (offerSaveAs) SaveAsDialog(ed);
        return false;
    }

    ed.config.tearline = newTearline;
    for (int j : tearlineLines) WriteSavedLine(ed, j, "--- " + newTearline);
    if (callerFile) StepPastLoadTime(ed, target);
    if (!sideFile) ed.fileStamps[target] = StampOf(target);
    SetLastSaveTime(ed, ed.machine.SecondsSinceMidnight());
    const bool messageFile = IsMessageFile(ed, fileName);
    if (messageFile) MarkSaved(ed);
    // Only a write of the file the caller named tells it that the message
    // was written; without one, the document's own file (or its first name).
    if (ed.callerFile.empty() ? messageFile || ed.messageFileName.empty() : callerFile) SetExitCode(ed, 0);
    return true;
}

}  // namespace

int WriteDocumentCopy(EditorState& ed, const std::string& path, bool create, bool showProgress) {
    std::optional<ProgressBar> bar;
    if (showProgress) bar.emplace(ed);
    ed.redrawAll = true;
    if (!create || ed.writeFileHook) {
        std::string out, tearline = SubstitutedTearline(ed);
        std::vector<int> tearlineLines;
        ComposeMessage(ed, bar ? &*bar : nullptr, tearline, tearlineLines, [&out](const std::string& s) { out += s; });
        if (ed.writeFileHook) {
            if (create && access(path.c_str(), F_OK) == 0) return EEXIST;
            return ed.writeFileHook(path, out);
        }
        // A copy made earlier is replaced only while it is still the user's own file.
        return CreateSideFile(path, out, SideFileMode(LocateFile(ed.messageFileName)));
    }
    return CreateAndWrite(ed, path, bar ? &*bar : nullptr);
}

namespace {

constexpr auto kWarningCaption = " הרהזא "_cp862;  // warning

// Asks before a write would destroy what the editor has not seen: the unread
// end of a file not loaded whole, or a message file changed on disk since it
// was loaded or last written. No offers the save-as dialog; Esc cancels.
bool MayOverwrite(EditorState& ed, const std::string& fileName, const std::string& target) {
    const FileStamp now = StampOf(target);
    int answer = 1;
    if (ed.partlyLoadedFile.SameFile(now)) {
        // "the file was not loaded whole:" / "saving under this name deletes its end. Save anyway?"
        answer = ConfirmBox(ed, fileName + " " + std::string(":ואולמב ןעטנ אל ץבוקה"_cp862),
                            "?תאז לכב רומשל .ופוס תא קחמת הז םשב הרימש"_cp862, kWarningCaption, false);
        if (answer == 1) ed.partlyLoadedFile = {};
    } else if (IsMessageFile(ed, fileName)) {
        auto known = ed.fileStamps.find(target);
        if (known != ed.fileStamps.end() && known->second != now)
            // "the file changed on disk since it was loaded or saved:" / "save over it anyway?"
            answer = ConfirmBox(ed, fileName + " " + std::string(":רמשנ וא ןעטנש זאמ קסידב הנתשה ץבוקה"_cp862),
                                "?תאז לכב וילע רומשל"_cp862, kWarningCaption, false);
    }
    ed.redrawAll = true;
    if (answer == 0) SaveAsDialog(ed);
    return answer == 1;
}

}  // namespace

bool WriteMessageFile(EditorState& ed, const std::string& fileName, bool showProgress) {
    const std::string target = TargetOf(LocateFile(fileName));
    if (!MayOverwrite(ed, fileName, target)) return false;
    return WriteDocument(ed, fileName, target, showProgress, true);
}

namespace {

// Whether a file's text ends with a line end (a final ^Z aside); an empty
// file has no last line to leave open.
bool EndsWithLineEnd(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    struct stat st {};
    char tail[2] = {'\n', '\n'};
    bool ends = true;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        const off_t n = std::min<off_t>(st.st_size, 2);
        if (pread(fd, tail + 2 - n, size_t(n), st.st_size - n) == n) {
            char last = tail[1];
            if (last == '\x1A') last = n == 2 ? tail[0] : '\n';
            ends = last == '\n' || last == '\r';
        }
    }
    close(fd);
    return ends;
}

}  // namespace

void RememberCallerFile(EditorState& ed) {
    ed.callerFile.clear();
    ed.callerFileLoadedSeconds = -1;
    ed.messageFinalLineEnd = true;
    if (ed.messageFileName.empty()) return;
    const std::string target = TargetOf(LocateFile(ed.messageFileName));
    ed.callerFile = AbsoluteName(target);
    struct stat st {};
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ed.callerFileLoadedSeconds = st.st_mtim.tv_sec;
        ed.messageFinalLineEnd = EndsWithLineEnd(target);
    }
    RememberFileStamp(ed, ed.messageFileName);
}

void RememberFileStamp(EditorState& ed, const std::string& fileName) {
    const std::string target = TargetOf(LocateFile(fileName));
    ed.fileStamps[target] = StampOf(target);
}

std::string WriteScratchFile(EditorState& ed, const std::string& path) {
    // A scratch copy is not the message: the exit code and the autosave
    // period stay as they were.
    const int exitCode = ed.exitCode;
    const int32_t lastSave = ed.lastSaveTime;
    std::string written;
    const bool ok = WriteDocument(ed, path, path, false, false, &written);
    SetExitCode(ed, exitCode);
    SetLastSaveTime(ed, lastSave);
    return ok ? written : std::string();
}

}  // namespace qm
