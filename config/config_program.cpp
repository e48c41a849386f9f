/*
 * Turns the first argument into a printed text, a silent create-or-upgrade of the configuration
 * file, or a run of the menus. The last two both depend on PrepareConfigFile, which RunConfigMenu
 * calls before its menu loop, so the menus start on a file of the current record size. RunError
 * and bad_alloc travel up to RunConfigProgram, which prints them and returns their number, while
 * TerminalGone is turned into an exit code one level lower, where the machine is owned.
 */
#include "config/config_program.h"

#include <cstdio>
#include <new>
#include <optional>

#include "common/files.h"
#include "common/program_files.h"
#include "common/run_error.h"
#include "common/version.h"
#include "config/config_upgrade.h"

namespace qm {

std::string ConfigFilePath(const std::string& programDirectory) {
    return FindProgramFile(programDirectory, kConfigFileName);
}

std::string ConfigWritePath(const std::string& programDirectory) {
    return UserProgramFile(programDirectory, kConfigFileName);
}

ConfigRecord PrepareConfigFile(const std::string& programDirectory, bool readRecord) {
    std::string path = ConfigFilePath(programDirectory);
    long long size = FileSize(path);
    // A negative size counts as no file; the defaults go to the write path, which may differ from
    // the path just looked up.
    if (size < 0) {
        ConfigRecord defaults = DefaultConfigRecord();
        WriteConfigRecord(ConfigWritePath(programDirectory), defaults);
        return defaults;
    }
    // Size alone decides: with a record of 839 bytes, a file of 838 or 840 is upgraded, and one of
    // exactly 839 is taken as current without a look at its contents.
    if (size != static_cast<long long>(kConfigRecordSize)) {
        // The shared file stays as it is; the user's copy is upgraded.
        if (std::string own = ConfigWritePath(programDirectory); own != path) {
            std::optional<std::string> old = ReadWholeFile(path);
            if (!old) throw RunError(5, "cannot read " + path);
            if (int err = WriteFileAtomic(WriteTarget(own), *old)) throw RunError(DosErrorFromErrno(err, true), "cannot write " + own);
            // From here on the upgrade and the final read both work on the copy.
            path = own;
        }
        UpgradeConfig(path);
    }
    return readRecord ? ReadConfigRecord(path) : DefaultConfigRecord();
}

int RunConfigUpdate(const std::string& programDirectory) {
    PrepareConfigFile(programDirectory, false);
    return 1;
}

namespace {

constexpr const char* kUsage =
    "Quillmaster configuration program v" QM_VERSION "\n"
    "\n"
    "Usage: qmconfig             set margins, colours, general settings, emphasis\n"
    "                            colours and import strings in menus\n"
    "       qmconfig UPD         create QMaster.Cfg with the defaults, or convert an\n"
    "                            older one, and end (exit code 1)\n"
    "       qmconfig --help, -h  show this text (exit code 1)\n"
    "       qmconfig --version   show the version (exit code 0)\n"
    "\n"
    "QMaster.Cfg is the configuration file of qmaster, kept beside the programs;\n"
    "where you may not write there, your own copy is kept in\n"
    "$XDG_CONFIG_HOME/quillmaster/ (~/.config/quillmaster/).\n"
    "In the menus: Up and Down choose, Enter opens, Esc goes back; on leaving,\n"
    "a changed configuration is saved when you answer yes (Y, F or Enter).\n"
    "The editor runs this program with Alt+C and takes the new settings at once.\n";

// Everything the menu needs is undone before a report is printed.
int RunMenuOnMachine(const MachineOpener& open, const std::string& programDirectory, bool fromEditor) {
    std::string error;
    // An empty opener, the default argument, gives a null machine just as a failed one does; only
    // the message can differ.
    std::unique_ptr<Machine> machine = open ? open(error) : nullptr;
    if (!machine) {
        std::fprintf(stderr, "qmconfig: %s\n", error.empty() ? "the menus need a terminal." : error.c_str());
        return 1;
    }
    try {
        const int code = RunConfigMenu(*machine, programDirectory, fromEditor);
        machine.reset();
        return code;
    } catch (const TerminalGone& gone) {
        // Nothing is saved that the user did not confirm.
        machine.reset();
        // The shell's convention for an end by signal: SIGTERM, 15, gives 143.
        return 128 + gone.signal;
    } catch (...) {
        // The machine goes before the rethrow, so RunConfigProgram prints its report after the
        // terminal is released.
        machine.reset();
        throw;
    }
}

}  // namespace

int RunConfigProgram(const std::vector<std::string>& args, const std::string& programDirectory,
                     const MachineOpener& open) {
    // No argument becomes an empty string, which matches no option below and so leads to the
    // menus.
    const std::string first = args.empty() ? std::string() : args[0];
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 1;
    }
    if (first == "--version") {
        std::puts("qmconfig (Quillmaster) " QM_VERSION);
        return 0;
    }
    // A lone "-" or a word without a dash passes this test and, unless it is "UPD", opens the
    // menus.
    if (first.size() > 1 && first[0] == '-') {
        std::fprintf(stderr, "qmconfig: unknown option %s (qmconfig --help lists the options)\n", first.c_str());
        return 1;
    }
    try {
        if (first == kUpdateArgument) return RunConfigUpdate(programDirectory);
        return RunMenuOnMachine(open, programDirectory, first == kStartedFromEditorArgument);
    } catch (const RunError& e) {
        std::fprintf(stderr, "qmconfig: run-time error %d: %s\n", e.code, e.what());
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fputs("qmconfig: run-time error 203: heap overflow\n", stderr);
        return 203;
    }
}

}  // namespace qm
