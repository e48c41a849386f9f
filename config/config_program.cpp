#include "config/config_program.h"

#include <cstdio>
#include <new>
#include <optional>

#include "common/files.h"
#include "common/program_files.h"
#include "common/run_error.h"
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
    if (size < 0) {
        ConfigRecord defaults = DefaultConfigRecord();
        WriteConfigRecord(ConfigWritePath(programDirectory), defaults);
        return defaults;
    }
    if (size != static_cast<long long>(kConfigRecordSize)) {
        // The shared file stays as it is; the user's copy is upgraded.
        if (std::string own = ConfigWritePath(programDirectory); own != path) {
            std::optional<std::string> old = ReadWholeFile(path);
            if (!old) throw RunError(5, "cannot read " + path);
            if (int err = WriteFileAtomic(own, *old)) throw RunError(DosErrorFromErrno(err, true), "cannot write " + own);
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

int RunConfigProgram(const std::vector<std::string>& args, const std::string& programDirectory) {
    try {
        if (!args.empty() && args[0] == kUpdateArgument) return RunConfigUpdate(programDirectory);
        bool fromEditor = !args.empty() && args[0] == kStartedFromEditorArgument;
        return RunConfigMenu(programDirectory, fromEditor);
    } catch (const RunError& e) {
        std::fprintf(stderr, "qmconfig: run-time error %d: %s\n", e.code, e.what());
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fputs("qmconfig: run-time error 203: heap overflow\n", stderr);
        return 203;
    }
}

}  // namespace qm
