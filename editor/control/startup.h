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

// What the command line says (arguments without the program name).
struct CommandLine {
    std::string messageFileName;  // first argument unless it begins with "/"
    std::string configPath;       // from the last /C=, empty when none
    bool english = false;         // /E
    bool noTimeSlices = false;    // /T
    bool noMouse = false;         // /M
    bool usage = false;           // /?
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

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
    Usage,            // /?: nothing was started, exit code 1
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
