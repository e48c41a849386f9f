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
#include "editor/state/editor_state.h"
#include "editor/document/load.h"
#include "editor/message/writer.h"
#include "editor/text/line_ops.h"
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

mode_t SideMode(const EditorState& ed) { return SideFileMode(LocateFile(ed.messageFileName)); }

// The undelete ring, oldest line first, each with its 80 characters; the name
// written, or "".
std::string WriteRingFile(EditorState& ed) {
    std::string out;
    const int count = std::clamp(ed.undeleteCount, 0, kRingSize);
    for (int k = count - 1; k >= 0; --k) {
        int slot = ed.undeleteTop - k;
        if (slot < 1) slot += kRingSize;
        out += PadLine(ed.undeleteRing.at(size_t(slot))) + "\n";
    }
    std::string written;
    CreateSideFileFree(kRingFileName, out, SideMode(ed), written);
    return written;
}

// Back into the ring, the newest on top; a missing file leaves it empty.
void ReadRingFile(EditorState& ed, const std::string& name) {
    RefillUndeleteRing(ed, {});
    if (IsRegularFile(name.c_str())) {
        errno = 0;
        const std::optional<std::string> data = ReadWholeFile(name);
        if (!data) throw RunError(DosErrorFromErrno(errno ? errno : EACCES, false), "cannot read QMaster.Del");
        RefillUndeleteRing(ed, SplitTextLines(*data));
    }
}

// One byte per line: 1 when the line ends its paragraph.
std::string WriteFlagsFile(EditorState& ed) {
    std::string out;
    for (int n = 1; n <= ed.lineCount; ++n) out += char(FlagAt(ed, n) == 1 ? 1 : 0);
    std::string written;
    CreateSideFileFree(kFlagsFileName, out, SideMode(ed), written);
    return written;
}

// Lines past the file's bytes end their paragraph. A file gone or unreadable
// leaves the flags the lines had: they never left memory.
void ReadFlagsFile(EditorState& ed, const std::string& name) {
    if (!IsRegularFile(name.c_str())) return;
    std::string bytes;
    try {
        bytes = ReadFileStart(name, size_t(ed.lineCount));
    } catch (const RunError&) {
        return;
    }
    for (int n = 1; n <= ed.lineCount; ++n)
        FlagAt(ed, n) = size_t(n) <= bytes.size() ? uint8_t(bytes[size_t(n - 1)] == 1) : 1;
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
    if (!exactName) SetPartlyLoadedFile(ed, ed.loadedInPart ? StampOf(LocateFile(name)) : FileStamp{});
    return true;
}

void HandOverScreen(EditorState& ed) {
    if (ed.mousePresent) HideMouse(ed);
    ResetScreenColours(ed);
    EnableBlink(ed);
}

void TakeBackScreen(EditorState& ed) {
    SetTextBottomRow(ed, CountScreenRows(ed) == 50 && !ed.handwritingShown ? 49 : 24);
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


// Where a character of the command stands, as the shell reads it.
enum class Context : uint8_t {
    Command,       // the command line itself
    Substitution,  // $( ... )
    Backquote,     // ` ... `
    Double,        // " ... "
    Single,        // ' ... '
    Parameter,     // ${ ... }
    Arithmetic,    // $(( ... )), (( ... )), $[ ... ]
    Comment,       // # to the line end
};

struct Frame {
    Context context;
    bool inDouble = false;  // a ${ ... } between double quotes: ' is no quote there
    char closer = ')';      // Arithmetic: "))" or "]"
    int parens = 0;         // open ( inside $( ... ) or $(( ... ))
    int cases = 0;          // open case ... esac inside $( ... ): its ) closes a pattern
};

bool IsCommandContext(Context c) {
    return c == Context::Command || c == Context::Substitution || c == Context::Backquote;
}

// The characters after which a new word starts (where # opens a comment).
bool EndsWord(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')' ||
           c == '<' || c == '>';
}

bool KeywordAt(std::string_view command, size_t i, std::string_view word) {
    return command.substr(i, word.size()) == word &&
           (i + word.size() == command.size() || EndsWord(command[i + word.size()]));
}

// The name between double quotes: only $ ` " and \ are still special there.
std::string DoubleQuoted(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The name between single quotes: each ' closes them, is escaped and opens them again.
std::string SingleQuoted(std::string_view text) {
    std::string out;
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out;
}

// What stands for the name at the innermost frame of `stack`. Inside a
// substitution or a parameter expansion the shell reads the text once more,
// with quoting of its own: there the name comes from the environment, never
// as shell text; so it does past what shells read in different ways (a
// here-document, $'...'), `unsure`. Inside arithmetic no name is a number:
// "@F" stays as it is and the shell refuses the command.
std::string Replacement(const std::vector<Frame>& stack, bool unsure, std::string_view fileName,
                        std::string_view atF) {
    const std::string variable = std::string("${") + kOutsideFileVariable + "}";
    bool nested = unsure;
    for (const Frame& f : stack) {
        if (f.context == Context::Arithmetic) return std::string(atF);
        nested = nested || f.context == Context::Substitution || f.context == Context::Backquote ||
                 f.context == Context::Parameter;
    }
    const Frame& f = stack.back();
    if (!nested) {
        if (f.context == Context::Double) return DoubleQuoted(fileName);
        if (f.context == Context::Single) return SingleQuoted(fileName);
        return ShellQuote(fileName);
    }
    // In backquotes opened between double quotes a quote is written \" (the
    // shell takes the backslash off before it reads the command inside).
    size_t backquote = stack.size();
    while (backquote > 0 && stack[backquote - 1].context != Context::Backquote) --backquote;
    bool doubled = false;
    for (size_t k = 0; k + 1 < backquote; ++k) doubled = doubled || stack[k].context == Context::Double;
    const std::string quote = doubled ? "\\\"" : "\"";
    if (f.context == Context::Single) return "'" + quote + variable + quote + "'";
    if (f.context == Context::Double || (f.context == Context::Parameter && f.inDouble)) return variable;
    return quote + variable + quote;
}

}  // namespace

std::string ShellQuote(std::string_view text) { return "'" + SingleQuoted(text) + "'"; }

std::string ExpandOutsideCommand(std::string_view command, std::string_view fileName) {
    std::vector<Frame> stack{{Context::Command}};
    std::string out;
    bool wordStart = true;
    bool unsure = false;
    size_t i = 0;
    const size_t n = command.size();
    const auto at = [&](size_t k) { return k < n ? command[k] : '\0'; };
    auto push = [&](Context c, bool inDouble = false, char closer = ')') { stack.push_back({c, inDouble, closer}); };
    auto pop = [&] {
        if (stack.size() > 1) stack.pop_back();
    };
    // Each "@F" of the command once: a name holding "@F" is not expanded again.
    while (i < n) {
        const char c = command[i];
        const Context context = stack.back().context;
        if (c == '@' && (at(i + 1) == 'F' || at(i + 1) == 'f') && context != Context::Comment) {
            out += Replacement(stack, unsure, fileName, command.substr(i, 2));
            i += 2;
            wordStart = false;
            continue;
        }
        if (context == Context::Single || context == Context::Comment) {
            out += c;
            ++i;
            if ((context == Context::Single && c == '\'') || (context == Context::Comment && c == '\n')) pop();
            wordStart = c == '\n';
            continue;
        }
        const bool inCommand = IsCommandContext(context);
        if (c == '\\') {  // an escaped character opens or closes nothing
            out += command.substr(i, 2);
            i += 2;
            wordStart = false;
            continue;
        }
        const bool inDouble = context == Context::Double || (context == Context::Parameter && stack.back().inDouble);
        if (c == '$' && (at(i + 1) == '(' || at(i + 1) == '{' || at(i + 1) == '[')) {
            const bool arithmetic = at(i + 1) == '[' || (at(i + 1) == '(' && at(i + 2) == '(');
            const size_t opener = at(i + 1) == '(' && arithmetic ? 3 : 2;
            out += command.substr(i, opener);
            i += opener;
            if (arithmetic) push(Context::Arithmetic, inDouble, command[i - 1] == '[' ? ']' : ')');
            else push(command[i - 1] == '(' ? Context::Substitution : Context::Parameter, inDouble);
            wordStart = true;
            continue;
        }
        // Shells disagree on $'...' (dash reads $ and a quote); a here-document's
        // text is read apart from the command line.
        if (!inDouble && c == '$' && at(i + 1) == '\'') unsure = true;
        if (inCommand && c == '<' && at(i + 1) == '<') unsure = true;
        if (inCommand && wordStart && c == '(' && at(i + 1) == '(') {  // an arithmetic command in some shells
            out += "((";
            i += 2;
            push(Context::Arithmetic);
            continue;
        }
        if (c == '`') {
            // The first backquote not escaped ends the one open, whatever
            // quotes stand between them.
            out += c;
            ++i;
            size_t open = stack.size();
            while (open > 1 && stack[open - 1].context != Context::Backquote) --open;
            if (open > 1) stack.resize(open - 1);
            else push(Context::Backquote);
            wordStart = open <= 1;
            continue;
        }
        if (context == Context::Substitution && wordStart &&
            (KeywordAt(command, i, "case") || KeywordAt(command, i, "esac"))) {
            Frame& f = stack.back();
            f.cases = command[i] == 'c' ? f.cases + 1 : std::max(0, f.cases - 1);
            out += command.substr(i, 4);
            i += 4;
            wordStart = false;
            continue;
        }
        out += c;
        ++i;
        Frame& f = stack.back();
        switch (context) {
            case Context::Double:
                if (c == '"') pop();
                break;
            case Context::Parameter:
                if (c == '}') pop();
                else if (c == '"') push(Context::Double);
                else if (c == '\'' && !f.inDouble) push(Context::Single);
                else if (c == '\'') unsure = true;  // bash pairs it with the next ' there, dash does not
                break;
            case Context::Arithmetic:
                if (f.closer == ']') {
                    if (c == ']') pop();
                } else if (c == '(') {
                    ++f.parens;
                } else if (c == ')') {
                    if (f.parens > 0) {
                        --f.parens;
                    } else if (at(i) == ')') {
                        out += command[i++];
                        pop();
                    }
                }
                break;
            default:
                if (c == '\'') push(Context::Single);
                else if (c == '"') push(Context::Double);
                else if (c == '#' && wordStart) push(Context::Comment);
                else if (context == Context::Substitution && c == '(') ++f.parens;
                else if (context == Context::Substitution && c == ')' && f.parens > 0) --f.parens;
                else if (context == Context::Substitution && c == ')' && f.cases == 0) pop();
                break;
        }
        wordStart = inCommand && EndsWord(c);
    }
    return out;
}

void KeyDosShell(EditorState& ed, const KeyPress&) {
    const std::string scratch = WriteScratchFile(ed, kScratchFileName);
    // The text as written (the writer puts in the configured tearline).
    const std::vector<Line> before = Text(ed);
    const std::string ring = scratch.empty() ? "" : WriteRingFile(ed);
    const std::string flags = scratch.empty() ? "" : WriteFlagsFile(ed);

    HandOverScreen(ed);
    ed.textAttribute = kPlainAttribute;
    PutText(ed, ".ךרועל רוזחל ידכ EXIT בותכ"_cp862, 20, 2);  // type EXIT to return to the editor
    ed.machine.SetCursorPosition(1, 3);
    NormalCursor(ed);
    ed.machine.RunShell("");

    if (!scratch.empty() && ReloadFrom(ed, scratch, true)) {
        if (!flags.empty()) ReadFlagsFile(ed, flags);
        if (!SameText(ed, before)) ed.documentSaved = false;
    }
    if (!ring.empty()) ReadRingFile(ed, ring);
    // Only the files written here are removed.
    if (!scratch.empty()) RemoveSideFile(scratch.c_str());
    if (!ring.empty()) RemoveSideFile(ring.c_str());
    if (!flags.empty()) RemoveSideFile(flags.c_str());
    TakeBackScreen(ed);
}

void KeyRunProgram(EditorState& ed, const KeyPress&) {
    const bool named = !ed.messageFileName.empty();
    // The program works on the file: unless it holds the current text, the
    // program does not run (the writer has told the user why).
    const std::string file = named ? (WriteMessageFile(ed, ed.messageFileName, false) ? ed.messageFileName : "")
                                   : WriteScratchFile(ed, kScratchFileName);
    if (file.empty()) return;
    // A name that would read as an option.
    const std::string given = file[0] == '-' ? "./" + file : file;
    const std::string command = ExpandOutsideCommand(ed.config.externalCommand, given);
    const std::vector<Line> before = Text(ed);
    const std::string ring = WriteRingFile(ed);

    HandOverScreen(ed);
    if (command.find_first_not_of(' ') != std::string::npos)
        ed.machine.RunCommand(command, {std::string(kOutsideFileVariable) + "=" + given});

    // A message file the program removed: the text stays and is not saved.
    // A scratch copy it changed: the text is no longer the one saved.
    if (!ReloadFrom(ed, file, !named) || (!named && !SameText(ed, before))) ed.documentSaved = false;
    else if (named) UndoNoteFileWritten(ed);
    if (!ring.empty()) {
        ReadRingFile(ed, ring);
        RemoveSideFile(ring.c_str());
    }
    if (!named) RemoveSideFile(file.c_str());
    TakeBackScreen(ed);
}

}  // namespace qm
