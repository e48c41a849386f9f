// The configuration program: its start on QMaster.Cfg in the program
// directory, the "UPD" start the editor uses, and the menu.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "platform/machine.h"

namespace qm {

// The argument by which the editor starts the program from Alt+C (byte 0xDB).
inline constexpr const char* kStartedFromEditorArgument = "\xDB";
inline constexpr const char* kUpdateArgument = "UPD";

// QMaster.Cfg to read for the program directory (which ends in "/"): the
// user's own copy, else the shared one beside the program (ProgramDataDirectory),
// found without regard to case when the exact name is not there.
std::string ConfigFilePath(const std::string& programDirectory);
// QMaster.Cfg to write: the user's own copy.
std::string ConfigWritePath(const std::string& programDirectory);

// The start on the configuration file: a missing file is created with the
// defaults (which are returned), a file of another size than the record is
// upgraded in place, and then, when readRecord is set, the record is read
// from the file. Without readRecord only the file is brought up to date and
// the defaults are returned. A shared file that needs the upgrade is upgraded
// as the user's own copy. RunError on input/output failures.
ConfigRecord PrepareConfigFile(const std::string& programDirectory, bool readRecord);

// The "UPD" start: the file is created or upgraded, nothing is shown and the
// exit code is 1.
int RunConfigUpdate(const std::string& programDirectory);

// The temporary copy of the record the change test writes beside QMaster.Cfg.
inline constexpr const char* kChangeTestFileName = "TempCfg.$$$";

// The menu on the record, on the machine's screen, started by the user or
// (startedFromEditor) by the editor's Alt+C; returns the exit code.
int RunConfigMenu(Machine& machine, const std::string& programDirectory, bool startedFromEditor);

// Opens the screen and keyboard the menu runs on; null, with `error` set to
// one English sentence, when there is none.
using MachineOpener = std::function<std::unique_ptr<Machine>(std::string& error)>;

// The whole program for the given arguments (without the program name):
// --help and --version, "UPD", or the menu on the machine `open` gives. A
// run-time error is reported on stderr once the terminal is handed back and
// its number is the exit code.
int RunConfigProgram(const std::vector<std::string>& args, const std::string& programDirectory,
                     const MachineOpener& open = {});

}  // namespace qm
