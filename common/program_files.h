// Where the files kept beside the program (QMaster.Cfg, QMaster.Tpl,
// HandFont.Bin) live. When the user may write the program directory they
// stay there, as on DOS; when it refuses (a program in /usr/local/bin) each
// user keeps them in $XDG_CONFIG_HOME/quillmaster/ (~/.config/quillmaster/),
// and a file of that name beside the program is the shared default until the
// user has their own.
#pragma once
#include <string>

namespace qm {

inline constexpr const char* kUserDirectoryName = "quillmaster";

// The directory the program's own files are written to, ending in "/": the
// program directory (which ends in "/") unless it refuses the user, else the
// per-user directory, created on first use.
std::string ProgramDataDirectory(const std::string& programDirectory);

// The same with the environment given: xdgConfigHome and home may be null
// or empty (then the password entry's home is used).
std::string ProgramDataDirectory(const std::string& programDirectory, const char* xdgConfigHome,
                                 const char* home);

// The file to read: the user's own copy first, else the shared default beside
// the program; names match without regard to case. When neither exists, the
// place the user's own copy would be written to.
std::string FindProgramFile(const std::string& programDirectory, const std::string& name);

// The user's own copy, where the program writes the file.
std::string UserProgramFile(const std::string& programDirectory, const std::string& name);

}  // namespace qm
