#include "editor/control/startup.h"

#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "common/config_record.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/mouse.h"
#include "common/program_files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "common/version.h"
#include "editor/control/macros.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/message/writer.h"
#include "editor/tools/font.h"
#include "editor/tools/spell_check.h"
#include "editor/message/templates.h"
#include "editor/text/line_store.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr std::string_view kAuthorCredit = "the QM team";  // as on the top line
constexpr int kUsageRightColumn = 70;

// Pads on the left so that the text ends at endColumn. The length is counted in bytes, which
// equals columns for CP862 text but not for UTF-8, so the padding has to be done before any
// conversion. Text as long as endColumn or longer comes back unpadded; without the test the
// unsigned subtraction would wrap to a huge count.
std::string RightAligned(std::string_view text, int endColumn) {
    std::string line;
    if (int(text.size()) < endColumn) line.assign(size_t(endColumn) - text.size(), ' ');
    line += text;
    return line;
}

}  // namespace

namespace {

// "+N": a plus sign and digits only; a number past any line saturates.
bool ParseStartLine(const std::string& a, int& line) {
    // A false return leaves line untouched, so startLine keeps -1 or the value of an earlier +N. A
    // lone "+" and something like "+12a" are refused here and end up as file names.
    if (a.size() < 2 || a[0] != '+') return false;
    long long n = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] < '0' || a[i] > '9') return false;
        // Capping in each round keeps n * 10 + 9 at or below 10,000,000,009, which fits long long
        // however many digits follow, and the result fits int.
        n = std::min(n * 10 + (a[i] - '0'), 1000000000LL);
    }
    line = int(n);
    return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine c;
    bool optionsEnded = false;
    auto fileName = [&c](const std::string& a) {
        if (c.messageFileName.empty()) c.messageFileName = a;
    };
    for (const std::string& a : arguments) {
        if (optionsEnded) {
            fileName(a);
            continue;
        }
        const std::string upper = UpperCase(a);
        if (upper == "/E") c.english = true;
        else if (upper == "/T") c.noTimeSlices = true;
        else if (upper == "/M") c.noMouse = true;
        else if (upper == "/?") c.usage = true;
        // The whole name: a path cut short would read another file.
        else if (upper.compare(0, 3, "/C=") == 0) c.configPath = a.substr(3);
        else if (a == "--") optionsEnded = true;
        else if (a == "--help" || a == "-h") c.help = true;
        else if (a == "--version") c.version = true;
        else if (a == "--utf8") c.utf8 = true, c.cp862 = false;
        else if (a == "--cp862") c.cp862 = true, c.utf8 = false;
        else if (!a.empty() && a[0] == '-') {
            if (c.badOption.empty()) c.badOption = a;
        } else if (!ParseStartLine(a, c.startLine)) {
            fileName(a);
        }
    }
    return c;
}

std::vector<std::string> EnglishHelpLines() {
    return {
        "Usage: qmaster [FileName] [/E] [/T] [/M] [/C=<FileName>] [+N] [--utf8] [--] ...",
        "",
        "  FileName       the message file: the first argument that is not a switch",
        "  /E             start in English mode (the default is Hebrew mode)",
        "  /T             do not give idle time back to the system",
        "  /M             no mouse support (the terminal keeps the mouse for selecting)",
        "  /C=<FileName>  use that file as the configuration record",
        "  /?             the usage screen alone",
        "  +N             start on line N (GoldED+: EDITOR qmaster @file +@line)",
        "  -h, --help     this text",
        "  --version      the name and version",
        "  --utf8         the file is UTF-8 in logical order (git, mail, text files)",
        "  --cp862        the file is CP862 in visual order, whatever it looks like",
        "  --             every later argument is a file name",
        "",
        "Switches take any letter case and may stand before or after the file name.",
        "Exit code: 0 when the message file was written during the run, else 1.",
    };
}

int AnswerWithoutEditing(const CommandLine& cl, std::string& out, std::string& err, bool utf8) {
    if (!cl.badOption.empty()) {
        err += "qmaster: unknown option '" + cl.badOption + "'; see 'qmaster --help'.\n";
        return 1;
    }
    if (cl.usage || cl.help) {
        out += UsageText(utf8);
        if (cl.help)
            for (const std::string& line : EnglishHelpLines()) {
                out += line;
                out += '\n';
            }
        return 1;
    }
    if (cl.version) {
        out += "Quillmaster ";
        out += kVersionText;
        out += '\n';
        return 0;
    }
    if (const std::string refusal = MessageFileRefusal(cl.messageFileName); !refusal.empty()) {
        err += refusal + "\n";
        return 1;
    }
    return -1;
}

std::string MessageFileRefusal(const std::string& messageFileName) {
    // Saving would put a regular file in the place of a FIFO or a device
    // (/dev/null, as root), and what they give is no message.
    std::string kind;
    if (messageFileName.empty() || !IsSpecialFile(LocateFile(messageFileName), &kind)) return "";
    return "qmaster: " + messageFileName + " is " + kind + ", not a message file; nothing was changed.";
}

std::vector<std::string> UsageLines() {
    std::vector<std::string> lines;
    lines.push_back("");
    lines.push_back(RightAligned("Quillmaster", 15) + " v" QM_VERSION ", by " + std::string(kAuthorCredit) + ", 1997");
    std::string rule = RightAligned("∙ - ─ "_cp862, 10);
    for (int i = 0; i < 33; ++i) rule += std::string_view("─"_cp862);
    lines.push_back(rule);
    lines.push_back("");
    lines.push_back("");
    // the command line of the editor is:
    lines.push_back(RightAligned(":איה \"הצונה\" לש הדוקפה תרוש"_cp862, kUsageRightColumn));
    lines.push_back("");
    lines.push_back("  QMaster.Exe [FileName...] [/E] [/T] [/M] [/C=<FileName...>] [/?]");
    lines.push_back("");
    const std::string explanations[] = {
        ".ךורעל ךנוצרב ותואש ץבוקה םש אוה - FileName"_cp862,  // FileName - the name of the file you want to edit.
        ".תילגנא בצמב ליחתהל הנכותל םרוג - /E"_cp862,  // /E - makes the program start in English mode.
        // /T - stops giving up time slices to multitasking systems.
        ".תוירקסט-יטלומ הלעפה תוכרעמל םינמזה רורחש תא לטבמ - /T"_cp862,
        ".רבכעב הנכותה תכימת תא לטבמ - /M"_cp862,  // /M - turns the program's mouse support off.
        // /C=<FileName...> - sets the file <FileName...> as the configuration file.
        ".היצרוגיפנוק ץבוקכ <FileName...> ץבוקה תעיבק - /C=<FileName...>"_cp862,
        ".הזה הרזעה ךסמ תא הארמ - /?"_cp862,  // /? - shows this help screen.
    };
    for (const std::string& e : explanations) {
        lines.push_back(RightAligned(e, kUsageRightColumn));
        lines.push_back("");
    }
    return lines;
}

std::string UsageText(bool utf8) {
    std::string text;
    for (const std::string& line : UsageLines()) {
        text += utf8 ? Cp862ToUtf8(line) : line;
        text += '\n';
    }
    return text;
}

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

void ApplyConfigRecord(EditorState& ed) {
    const ConfigRecord& r = ed.config;
    auto take = [&ed](int& working, uint8_t field, LoadedMargin slot) {
        if (field != ed.loadedMargins[slot]) {
            working = field;
            ed.loadedMargins[slot] = field;
        }
    };
    take(ed.rightMarginHe, r.hebrewRightMargin, kLoadedRightHe);
    take(ed.leftMarginHe, r.hebrewLeftMargin, kLoadedLeftHe);
    take(ed.rightMarginEn, r.englishRightMargin, kLoadedRightEn);
    take(ed.leftMarginEn, r.englishLeftMargin, kLoadedLeftEn);
    ed.horizontalRulerOn = r.showHorizontalRuler != 0;
    ed.verticalRulerOn = r.showVerticalRuler != 0;
    ed.autoAlignOn = r.autoAlignment != 0;
    ed.quoteLockOn = r.lockQuotedLines != 0;
    ed.emphasisSpacesOn = r.emphasisSpaceReplace != 0;
    ed.indentEn = r.englishIndent;
    if (ed.leftMarginEn <= -ed.indentEn) ed.indentEn = 0;
    ed.indentHe = r.hebrewIndent;
    if (ed.rightMarginHe - ed.indentHe > kLineWidth - 1) ed.indentHe = 0;
}

namespace {

// A /C= record that cannot be used is told, with what is wrong with it; the
// defaults stand in for it at start-up (a later reading keeps what is in
// use), and a record that is there is never written over in this run.
bool UseDefaultsForCommandLineRecord(EditorState& ed, const std::string& path) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    std::string what;
    if (!exists && errno == ENOENT)
        what = ":לדחמה תורירבב שומיש השענ ,אצמנ אל היצרוגיפנוקה ץבוק"_cp862;  // the configuration file was not found, the defaults are used:
    else if (exists && S_ISREG(st.st_mode) && st.st_size != (long long)kConfigRecordSize)
        what = ":לדחמה תורירבב שומיש השענ ,םוגפ היצרוגיפנוקה ץבוק"_cp862;  // the configuration file is damaged, the defaults are used:
    else
        // the configuration file cannot be read, the defaults are used:
        what = ":לדחמה תורירבב שומיש השענ ,היצרוגיפנוקה ץבוק תא אורקל ןתינ אל"_cp862;
    ErrorBox(ed, what, ed.configPath);
    ed.redrawAll = true;
    ed.configRecordDamaged = exists;
    if (ed.documentLoaded) return false;
    ed.config = DefaultConfigRecord();
    ApplyConfigRecord(ed);
    return true;
}

}  // namespace

bool CheckAndReadConfig(EditorState& ed) {
    // Without /C= the user's own record, else the shared one; the
    // configuration program may have made the user's own meanwhile.
    auto locate = [&ed] {
        if (!ed.configFromCommandLine) ed.configPath = FindProgramFile(ed.programDirectory, kConfigFileName);
    };
    locate();
    if (ed.configFromCommandLine) {
        // The configuration program mends only its own record: a /C= record
        // it cannot reach is read as it is, or the defaults stand in.
        const std::string path = ResolvePath(ed.configPath);
        if (FileSize(path) == (long long)kConfigRecordSize) {
            try {
                ed.config = ReadConfigRecord(path);
                ed.configRecordDamaged = false;
                ApplyConfigRecord(ed);
                return true;
            } catch (const RunError&) {
            }
        }
        return UseDefaultsForCommandLineRecord(ed, path);
    }
    if (FileSize(ResolvePath(ed.configPath)) != (long long)kConfigRecordSize) {
        ReleaseMemoryForChild();
        const int status = ed.machine.RunProgram(ed.programDirectory + kConfigProgramName, {"UPD"});
        ReclaimMemory();
        locate();
        if (status < 0) {
            ErrorBox(ed, "!האצמנ אל היצרוגיפנוקה תנכות"_cp862,  // the configuration program was not found!
                     // make sure QMConfig.Exe is in the editor's directory
                     ".\"הצונה\" אצמנ הב הירפסב אצמנ QMConfig.Exe ץבוקהש אדוו"_cp862);
            return false;
        }
    }
    ed.config = ReadConfigRecord(ResolvePath(ed.configPath));
    ApplyConfigRecord(ed);
    return true;
}

StartResult StartUp(EditorState& ed) {
    const CommandLine cl = ParseCommandLine(ed.arguments);
    if (cl.usage || cl.help || cl.version || !cl.badOption.empty() || !MessageFileRefusal(cl.messageFileName).empty()) {
        if (ed.mousePresent) HideMouse(ed);
        return StartResult::Usage;
    }
    DetectMultitasker(ed);

    if (ed.programDirectory.empty()) ed.programDirectory = ExecutableDirectory();
    ed.configFromCommandLine = !cl.configPath.empty();
    if (ed.configFromCommandLine) ed.configPath = cl.configPath;

    // Without /M the mouse belongs to the editor; with it the terminal keeps
    // it (selection) and no mouse call is made.
    if (cl.noMouse) DisableMouse(ed);
    else InitialiseMouse(ed);
    ed.mouseButtons = 0;
    ed.mouseHeld = false;
    ed.mouseShown = true;

    ed.clockSeconds = ed.machine.SecondsSinceMidnight();
    ed.lastKeyTime = ed.lastSaveTime = ed.clockSeconds;
    ed.randomGenerator.seed(uint32_t(ed.machine.MillisecondsSinceMidnight()));

    if (!CheckAndReadConfig(ed)) return StartResult::NoConfigProgram;

    ed.textBottomRow = CountScreenRows(ed) == 50 ? 49 : 24;
    ed.hebrewMode = !cl.english;
    ed.encodingSwitch = cl.utf8 ? FileEncoding::Utf8 : cl.cp862 ? FileEncoding::Cp862 : FileEncoding::Detect;
    ed.releaseTimeSlices = !cl.noTimeSlices && ed.multitasker != 0;

    ed.tableChar = ed.config.lastTableCharacter;
    ed.queuedKeyCount = 0;
    ClearBlockBounds(ed);
    ed.drawAnchorLine = 0;
    ed.drawAnchorColumn = 0;
    ed.lineSet = ed.config.lineDrawingSet;
    ed.drawingMode = false;

    DrawScreenFrame(ed);
    DrawRulers(ed);
    if (ed.config.handwritingFont) LoadHandwritingFont(ed);

    ed.cursorColumn = ed.hebrewMode ? ed.rightMarginHe - ed.indentHe : ed.leftMarginEn + ed.indentEn;

    ed.messageFileName = cl.messageFileName;
    ed.commandLineStartLine = cl.startLine;
    LoadMessageWithTemplate(ed);
    ed.documentLoaded = true;
    ed.messageFileName = cl.messageFileName;
    RememberCallerFile(ed);
    if (!ed.messageFileName.empty()) {
        if (ed.loadedInPart) ed.partlyLoadedFile = StampOf(LocateFile(ed.messageFileName));
    }

    LoadLinuxSettings(ed);
    LoadMacro(ed, "QMaster.Bgn");
    SetMousePosition(ed, 0, 0);
    ed.redrawAll = true;
    return StartResult::Edit;
}

}  // namespace qm
