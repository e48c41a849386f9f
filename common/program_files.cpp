/*
 * Decides which directory holds the program's own files and builds the paths for reading and
 * writing them. ProgramDataDirectory tests the program directory and, on refusal, makes a per-user
 * one; UserProgramFile appends the name to the result, and FindProgramFile tries that path before
 * the one beside the program. The directory is chosen afresh on each call.
 */
#include "common/program_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/files.h"

namespace qm {

namespace {

// Only a refusal moves the files: a directory that is not there keeps the
// DOS layout, so that its errors are reported as they were.
bool RefusesUser(const std::string& dir) {
    // AT_EACCESS tests the effective user, the one file calls act as; an empty name means the
    // current directory.
    if (faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), W_OK, AT_EACCESS) == 0) return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

void MakeDirectories(const std::string& path) {
    // mkdir runs on each prefix, parents first: /a/b gives /a, then /a/b. One that already exists
    // just fails, which is ignored.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::string ProgramDataDirectory(const std::string& programDirectory, const char* xdgConfigHome,
                                 const char* home) {
    if (!RefusesUser(programDirectory)) return programDirectory;
    std::string base;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else {
        std::string h = home ? home : "";
        if (h.empty())
            if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) h = pw->pw_dir;
        // With no home directory found at all, the refused program directory is still the answer.
        if (h.empty()) return programDirectory;
        base = h + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string dir = base + "/" + kUserDirectoryName;
    MakeDirectories(dir);
    return dir + "/";
}

std::string ProgramDataDirectory(const std::string& programDirectory) {
    return ProgramDataDirectory(programDirectory, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string UserProgramFile(const std::string& programDirectory, const std::string& name) {
    return ResolvePath(ProgramDataDirectory(programDirectory) + name);
}

std::string FindProgramFile(const std::string& programDirectory, const std::string& name) {
    std::string own = UserProgramFile(programDirectory, name);
    if (IsFile(own)) return own;
    std::string shared = ResolvePath(programDirectory + name);
    if (IsFile(shared)) return shared;
    return own;
}

}  // namespace qm
