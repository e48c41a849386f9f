#include "editor/control/outside_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/mouse.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/control/control_keys.h"
#include "editor/control/undo.h"
#include "editor/editor_state.h"
#include "editor/document/load.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// Side files are ours by their exact name: no case-insensitive lookup, so a
// user's file of a similar name is neither read, replaced nor removed.
bool IsRegularFile(const char* name) {
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

void RemoveSideFile(const char* name) {
    struct stat st {};
    if (::lstat(name, &st) == 0 && !S_ISDIR(st.st_mode)) (void)::unlink(name);
}

// The undelete ring, oldest line first, each with its 80 characters.
bool WriteRingFile(EditorState& ed) {
    std::string out;
    const int count = std::clamp(ed.undeleteCount, 0, kRingSize);
    for (int k = count - 1; k >= 0; --k) {
        int slot = ed.undeleteTop - k;
        if (slot < 1) slot += kRingSize;
        out += PadLine(ed.undeleteRing.at(size_t(slot))) + "\n";
    }
    return WriteFileAtomic(kRingFileName, out) == 0;
}

// Back into the ring, the newest on top; a missing file leaves it empty.
void ReadRingFile(EditorState& ed) {
    ed.undeleteRing.assign(size_t(kRingSize) + 1, Line());
    ed.undeleteCount = 0;
    if (IsRegularFile(kRingFileName)) {
        errno = 0;
        const std::optional<std::string> data = ReadWholeFile(kRingFileName);
        if (!data) throw RunError(DosErrorFromErrno(errno ? errno : EACCES, false), "cannot read QMaster.Del");
        for (const std::string& l : SplitTextLines(*data)) {
            if (ed.undeleteCount >= kRingSize) break;
            ed.undeleteRing[size_t(++ed.undeleteCount)] = PadLine(l);
        }
    }
    ed.undeleteTop = ed.undeleteCount;
}

// One byte per line: 1 when the line ends its paragraph.
bool WriteFlagsFile(EditorState& ed) {
    std::string out;
    for (int n = 1; n <= ed.lineCount; ++n) out += char(FlagAt(ed, n) == 1 ? 1 : 0);
    return WriteFileAtomic(kFlagsFileName, out) == 0;
}

// Lines past the file's bytes end their paragraph; a missing file clears
// every flag.
void ReadFlagsFile(EditorState& ed) {
    std::string bytes;
    const bool present = IsRegularFile(kFlagsFileName);
    if (present) bytes = ReadFileStart(kFlagsFileName, size_t(ed.lineCount));
    for (int n = 1; n <= ed.lineCount; ++n)
        FlagAt(ed, n) = !present ? 0 : size_t(n) <= bytes.size() ? uint8_t(bytes[size_t(n - 1)] == 1) : 1;
}

// The document from the file the child may have changed. When it is gone or
// cannot be read, the document kept in memory stays. True when reloaded.
bool ReloadFrom(EditorState& ed, const std::string& name, bool exactName) {
    if (name.empty() || !(exactName ? IsRegularFile(name.c_str()) : FileExists(name))) return false;
    try {
        ReloadDocument(ed, name);
    } catch (const RunError&) {
        return false;
    }
    RememberFileStamp(ed, name);  // what the child wrote is what the editor now holds
    // A message file the child left longer than the document takes: saving
    // over it asks, as after a start-up load of such a file.
    if (!exactName) ed.partlyLoadedFile = ed.loadedInPart ? StampOf(LocateFile(name)) : FileStamp{};
    return true;
}

void HandOverScreen(EditorState& ed) {
    if (ed.mousePresent) HideMouse(ed);
    ResetScreenColours(ed);
    EnableBlink(ed);
}

void TakeBackScreen(EditorState& ed) {
    ed.textBottomRow = CountScreenRows(ed) == 50 && !ed.handwritingShown ? 49 : 24;
    ed.redrawAll = true;
    DrawScreenFrame(ed);
    if (ed.mousePresent) ShowMouse(ed);
}

std::vector<Line> Text(const EditorState& ed) {
    return {ed.lineTable.begin() + 1, ed.lineTable.begin() + 1 + ed.lineCount};
}

bool SameText(const EditorState& ed, const std::vector<Line>& text) {
    return int(text.size()) == ed.lineCount && std::equal(text.begin(), text.end(), ed.lineTable.begin() + 1);
}


}  // namespace

std::string ShellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string ExpandOutsideCommand(std::string_view command, std::string_view fileName) {
    const std::string quoted = ShellQuote(fileName);
    std::string out;
    // The shell's quoting where the command stands: the name must leave a
    // quoted stretch it stands in, or "$" and "`" in it would still work.
    char quote = 0;          // ' or " while inside quotes
    size_t opened = 0;       // where in `out` that quote opened
    size_t i = 0;
    // Each "@F" of the command once: a name holding "@F" is not expanded again.
    while (i < command.size()) {
        const char c = command[i];
        if (i + 1 < command.size() && c == '@' && (command[i + 1] == 'F' || command[i + 1] == 'f')) {
            if (quote != 0 && opened + 1 == out.size() && i + 2 < command.size() && command[i + 2] == quote) {
                // "@F" alone in its quotes: the name quoted in their place.
                out.pop_back();
                out += quoted;
                quote = 0;
                i += 3;
            } else {
                out += quote == 0 ? quoted : quote + quoted + quote;
                i += 2;
            }
            continue;
        }
        out += c;
        ++i;
        if (c == '\\' && quote != '\'' && i < command.size()) {
            out += command[i++];  // an escaped character opens or closes nothing
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
            opened = out.size() - 1;
        } else if (c == quote) {
            quote = 0;
        }
    }
    return out;
}

void KeyDosShell(EditorState& ed) {
    const bool scratch = WriteScratchFile(ed, kScratchFileName);
    // The text as written (the writer puts in the configured tearline).
    const std::vector<Line> before = Text(ed);
    const bool ring = scratch && WriteRingFile(ed);
    const bool flags = scratch && WriteFlagsFile(ed);

    HandOverScreen(ed);
    ed.textAttribute = 0x07;
    PutText(ed, ".ךרועל רוזחל ידכ EXIT בותכ"_cp862, 20, 2);  // type EXIT to return to the editor
    ed.machine.SetCursorPosition(1, 3);
    NormalCursor(ed);
    ed.machine.RunShell("");

    if (scratch && ReloadFrom(ed, kScratchFileName, true)) {
        if (flags) ReadFlagsFile(ed);
        if (!SameText(ed, before)) ed.documentSaved = false;
    }
    if (ring) ReadRingFile(ed);
    // Only the files written here are removed.
    if (scratch) RemoveSideFile(kScratchFileName);
    if (ring) RemoveSideFile(kRingFileName);
    if (flags) RemoveSideFile(kFlagsFileName);
    TakeBackScreen(ed);
}

void KeyRunProgram(EditorState& ed) {
    const bool named = !ed.messageFileName.empty();
    const std::string file = named ? ed.messageFileName : std::string(kScratchFileName);
    const std::string command = ExpandOutsideCommand(ed.config.externalCommand, file);

    // The program works on the file: unless it holds the current text, the
    // program does not run (the writer has told the user why).
    const bool written = named ? WriteMessageFile(ed, file, false) : WriteScratchFile(ed, file);
    if (!written) return;
    const std::vector<Line> before = Text(ed);
    const bool ring = WriteRingFile(ed);

    HandOverScreen(ed);
    if (command.find_first_not_of(' ') != std::string::npos) ed.machine.RunShell(" /C " + command);

    // A message file the program removed: the text stays and is not saved.
    // A scratch copy it changed: the text is no longer the one saved.
    if (!ReloadFrom(ed, file, !named) || (!named && !SameText(ed, before))) ed.documentSaved = false;
    else if (named) UndoNoteFileWritten(ed);
    if (ring) {
        ReadRingFile(ed);
        RemoveSideFile(kRingFileName);
    }
    if (!named) RemoveSideFile(kScratchFileName);
    TakeBackScreen(ed);
}

}  // namespace qm
