#include "editor/document/load.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/utf8_file.h"
#include "editor/editor_state.h"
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
    const size_t blank = s.substr(0, 80).find_last_of(' ');
    return blank != std::string_view::npos && blank >= 1 && blank + 1 < s.size() ? blank + 1 : 80;
}

template <class Text>
std::vector<std::string> DocumentLines(const std::vector<Text>& raw, unsigned char filler, bool* truncated,
                                       std::vector<uint8_t>* flags) {
    std::vector<std::string> lines;
    if (flags) flags->clear();
    // Room for all, and for the table's unused entry 0 (ReplaceDocument).
    lines.reserve(std::min(raw.size(), size_t(kMaxLoadedLines)) + 1);
    size_t i = 0;
    bool full = false;
    while (i < raw.size() && !full) {
        std::string_view s = raw[i++];
        if (IsKludge(s)) {
            // The line after our own kludge is taken as it is, even past the end.
            s = i < raw.size() ? std::string_view(raw[i++]) : std::string_view();
        }
        // A line wider than the screen becomes several, all of one paragraph,
        // so that no character is lost.
        bool first = true;
        do {
            if (int(lines.size()) >= kMaxLoadedLines) {
                full = true;
                break;
            }
            const size_t cut = s.size() > 80 ? BreakPoint(s) : s.size();
            Line l = PadLine(s.substr(0, cut));
            s.remove_prefix(cut);
            auto c1 = static_cast<unsigned char>(l[0]);
            if (first && (c1 == filler || c1 == 0xFF)) l[0] = ' ';
            first = false;
            lines.push_back(std::move(l));
            if (flags) flags->push_back(s.empty() ? 1 : 0);
        } while (!s.empty());
    }
    if (truncated) *truncated = full || i < raw.size();
    return lines;
}

// The loaded lines become the document, the cursor on the configured start line.
void TakeLoadedLines(EditorState& ed, std::vector<std::string> lines, const std::vector<uint8_t>& flags,
                     bool truncated) {
    ed.currentLine = 1;
    ed.topLine = 1;
    ReplaceDocument(ed, std::move(lines));
    for (size_t k = 0; k < flags.size(); ++k)
        if (!flags[k]) FlagAt(ed, int(k) + 1) = 0;
    ed.loadedInPart = truncated;
    if (truncated) TellLinesLeftUnread(ed);
    GoToLine(ed, ed.commandLineStartLine >= 0 ? ed.commandLineStartLine : ed.config.startLine);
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
    std::optional<std::string> data = ReadWholeFile(name);
    if (!data) throw RunError(DosErrorFromErrno(errno ? errno : EACCES, false), "cannot read " + name);
    bool crlf = false;
    bool truncated = false;
    std::vector<std::string> lines;
    std::vector<uint8_t> flags;
    {
        // The file's bytes and the views of its lines go before the document takes the lines.
        std::vector<std::string_view> raw = SplitTextLineViews(*data, &crlf);
        ed.utf8File = false;
        if (ReadsAsUtf8(ed, *data)) Utf8DocumentLines(ed, raw, lines, flags, truncated);
        else lines = DocumentLines(raw, ed.config.hebrewMarginFiller, &truncated, &flags);
    }
    data.reset();
    ed.messageCrLf = crlf;
    TakeLoadedLines(ed, std::move(lines), flags, truncated);
}

void LoadMessageLines(EditorState& ed, const std::vector<std::string>& raw) {
    bool truncated = false;
    std::vector<uint8_t> flags;
    std::vector<std::string> lines = DocumentLines(raw, ed.config.hebrewMarginFiller, &truncated, &flags);
    TakeLoadedLines(ed, std::move(lines), flags, truncated);
}

void LoadMessageFile(EditorState& ed) { LoadMessageFile(ed, ed.messageFileName); }

void ReloadDocument(EditorState& ed, const std::string& fileName) {
    ShowReadingBox(ed);
    std::string name = LocateFile(fileName);
    errno = 0;
    std::optional<std::string> data = ReadWholeFile(name);
    if (!data) throw RunError(DosErrorFromErrno(errno ? errno : ENOENT, false), "cannot read " + fileName);
    bool truncated = false;
    // Flags stay with their line numbers; lines beyond the old end end their paragraph.
    if (ed.utf8File) {
        // The writer wrote it in UTF-8; read it back the same way.
        std::vector<std::string> lines;
        std::vector<uint8_t> flags;
        Utf8DocumentLines(ed, SplitTextLineViews(*data), lines, flags, truncated);
        ReplaceDocument(ed, std::move(lines), Flags::Stay);
    } else {
        ReplaceDocument(ed, DocumentLinesFromText(SplitTextLines(*data), ed.config.hebrewMarginFiller, &truncated),
                        Flags::Stay);
    }

    if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
    int d = ed.textBottomRow - ed.textTopRow;
    if (ed.topLine + d > ed.lineCount) ed.topLine = d >= ed.lineCount ? 1 : ed.lineCount - d;
    if (truncated) TellLinesLeftUnread(ed);
}

bool TextFileUsesCrLf(const std::string& path) {
    std::optional<std::string> data = ReadWholeFile(LocateFile(path));
    if (!data) return false;
    bool crlf = false;
    SplitTextLines(*data, &crlf);
    return crlf;
}

}  // namespace qm
