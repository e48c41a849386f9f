// The program's start: command line, configuration check and read, screen,
// message and start macro.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace qm {

struct EditorState;

inline constexpr const char* kConfigProgramName = "qmconfig";
// Tells the configuration program that the editor started it (byte DBh).
inline constexpr const char* kConfigFromEditorArgument = "\xDB";

// What the command line says (arguments without the program name). A switch
// is an argument equal to /E, /T, /M or /? or beginning with /C= (any letter
// case); beside them +N, --help, -h, --version and "--" (after which every
// argument is a file name). Any other argument is a file name; the first one,
// wherever it stands, is the message file, kept whole.
struct CommandLine {
    std::string messageFileName;  // the first file name, empty when none
    std::string configPath;       // from the last /C=, empty when none
    bool english = false;         // /E
    bool noTimeSlices = false;    // /T
    bool noMouse = false;         // /M
    bool usage = false;           // /?
    bool help = false;            // --help, -h: usage and the switches in English
    bool version = false;         // --version
    int startLine = -1;           // the last +N; -1 = the record's startLine
    std::string badOption;        // the first other argument beginning with "-"
    bool utf8 = false;            // --utf8: the message file is UTF-8 in logical order
    bool cp862 = false;           // --cp862: the message file is CP862 whatever it looks like
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The line that refuses a message file that is no regular file (a
// directory, FIFO, device or socket, links followed), or "" for one that is
// regular or does not exist yet.
std::string MessageFileRefusal(const std::string& messageFileName);

// What a command line answers without editing: an unknown option or a
// message file that is no regular file (one line on err), the usage screen (/?; with --help or -h followed by the switches
// in English) or the version line on out. Returns the exit code, or -1 when
// the editor is to start.
// The texts are added to out and err (no streams, so that the program
// carries none of their machinery).
int AnswerWithoutEditing(const CommandLine& cl, std::string& out, std::string& err, bool utf8);
inline int AnswerWithoutEditing(const CommandLine& cl, std::ostream& out, std::ostream& err, bool utf8) {
    std::string o, e;
    const int code = AnswerWithoutEditing(cl, o, e, utf8);
    err << e << std::flush;
    out << o << std::flush;
    return code;
}

// The switches explained in English, after the usage screen of --help.
std::vector<std::string> EnglishHelpLines();

// The usage screen as CP862 lines (Hebrew right-aligned to column 70).
std::vector<std::string> UsageLines();
// Its text in the terminal's character set: UTF-8 when the locale's
// codeset is UTF-8, else the CP862 bytes.
std::string UsageText(bool utf8);
// The same, written to a stream.
inline void WriteUsage(std::ostream& out, bool utf8) { out << UsageText(utf8) << std::flush; }
// The locale's codeset is UTF-8 (after setlocale(LC_ALL, "")).
bool LocaleIsUtf8();

enum class StartResult {
    Edit,             // the main loop follows
    Usage,            // /?, --help, --version or a bad option: nothing was started
    NoConfigProgram,  // the configuration program could not be started: exit code 1
};

// Everything before the main loop, for ed.arguments. ed.programDirectory,
// when set, is the program directory (tests); else the executable's.
StartResult StartUp(EditorState& ed);

// The configuration check and read: the configuration program is run with
// "UPD" when configPath is missing or not a whole record; when it cannot be
// started the error box is shown and false returned. Then the record is
// read into ed.config (RunError when it cannot be) and copied into the
// working state.
bool CheckAndReadConfig(EditorState& ed);
// The record's margins (those that changed since the last copy), rulers,
// switches and indents into the working state.
void ApplyConfigRecord(EditorState& ed);

}  // namespace qm
