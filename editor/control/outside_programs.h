// The shell (Alt+D) and the outside program (Alt+R): the document, its
// paragraph flags and the undelete ring go to side files in the current
// directory and come back from them once the child ended.
#pragma once
#include <string>
#include <string_view>

namespace qm {

inline constexpr const char* kScratchFileName = "QMaster.Tmp";
inline constexpr const char* kRingFileName = "QMaster.Del";
inline constexpr const char* kFlagsFileName = "QMaster.Par";

// A word the POSIX shell reads back as exactly `text`.
std::string ShellQuote(std::string_view text);

// The environment variable that holds the file name for the outside command.
inline constexpr const char* kOutsideFileVariable = "QM_FILE";

// The outside command for `/bin/sh -c` with every "@F" (either case) made
// into exactly the file name: quoted for where it stands on the command
// line; inside $( ), ` `, ${ }, and past a here-document or $'...', it is
// "${QM_FILE}", which the child's environment must hold. Inside arithmetic
// "@F" stays as written: no name is a number.
std::string ExpandOutsideCommand(std::string_view command, std::string_view fileName);

}  // namespace qm
