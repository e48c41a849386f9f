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

// The outside command with every "@F" (either case) replaced by the quoted
// file name; an "@F" already between a pair of quotes loses those quotes.
std::string ExpandOutsideCommand(std::string_view command, std::string_view fileName);

}  // namespace qm
