#include "editor/document/load.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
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

template <class Text>
std::vector<std::string> DocumentLines(const std::vector<Text>& raw, unsigned char filler, bool* truncated) {
    std::vector<std::string> lines;
    // Room for all, and for the table's unused entry 0 (ReplaceDocument).
    lines.reserve(std::min(raw.size(), size_t(kMaxLoadedLines)) + 1);
    size_t i = 0;
    while (i < raw.size() && int(lines.size()) < kMaxLoadedLines) {
        std::string_view s = raw[i++];
        if (IsKludge(s)) {
            // The line after our own kludge is taken as it is, even past the end.
            s = i < raw.size() ? std::string_view(raw[i++]) : std::string_view();
        }
        Line l = PadLine(s);
        auto first = static_cast<unsigned char>(l[0]);
        if (first == filler || first == 0xFF) l[0] = ' ';
        lines.push_back(std::move(l));
    }
    if (truncated) *truncated = i < raw.size();
    return lines;
}

// The loaded lines become the document, the cursor on the configured start line.
void TakeLoadedLines(EditorState& ed, std::vector<std::string> lines, bool truncated) {
    ed.currentLine = 1;
    ed.topLine = 1;
    ReplaceDocument(ed, std::move(lines));
    if (truncated) TellLinesLeftUnread(ed);
    GoToLine(ed, ed.commandLineStartLine >= 0 ? ed.commandLineStartLine : ed.config.startLine);
}

}  // namespace

std::vector<std::string> DocumentLinesFromText(const std::vector<std::string>& raw, unsigned char filler,
                                               bool* truncated) {
    return DocumentLines(raw, filler, truncated);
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
    {
        // The file's bytes and the views of its lines go before the document takes the lines.
        std::vector<std::string_view> raw = SplitTextLineViews(*data, &crlf);
        lines = DocumentLines(raw, ed.config.hebrewMarginFiller, &truncated);
    }
    data.reset();
    ed.messageCrLf = crlf;
    TakeLoadedLines(ed, std::move(lines), truncated);
}

void LoadMessageLines(EditorState& ed, const std::vector<std::string>& raw) {
    bool truncated = false;
    std::vector<std::string> lines = DocumentLines(raw, ed.config.hebrewMarginFiller, &truncated);
    TakeLoadedLines(ed, std::move(lines), truncated);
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
    ReplaceDocument(ed, DocumentLinesFromText(SplitTextLines(*data), ed.config.hebrewMarginFiller, &truncated),
                    Flags::Stay);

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
