// The template step of start-up (QMaster.Tpl merged with the message, random
// quotations and a random cookie before the tearline) and Ctrl+A, which adds
// the marked block to the cookie file as a tagline.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qm {

struct EditorState;

inline constexpr const char* kTemplateFileName = "QMaster.Tpl";
inline constexpr size_t kCookieNameCapacity = 75;

// The entries of a quotation or cookie file: runs of non-empty lines.
std::vector<std::vector<std::string>> RandomEntries(const std::vector<std::string>& lines);

// One entry of the named file (found as FindMessageSideFile finds it),
// chosen uniformly with the editor's generator; empty when the file is
// missing, unreadable or holds no entry.
std::vector<std::string> PickRandomEntry(EditorState& ed, const std::string& fileName);

// The lines of one random entry of a file, by its name as the template has it.
using EntryPicker = std::function<std::vector<std::string>(const std::string& fileName)>;

struct MergedTemplate {
    std::vector<std::string> lines;
    std::string cookieFileName;  // from the last "@COOKIE:" line, cut to 75
};

// Merges the template with the message lines (null: there is no message
// file). "@MESSAGE" takes the message; "@RANDOM:" an entry of its file; the
// cookie goes before a closing tearline and origin, else at the end, and not
// at all when the message already holds a tagline.
MergedTemplate MergeTemplate(const std::vector<std::string>& templateLines,
                             const std::vector<std::string>* messageLines, const EntryPicker& pick);

// Where a file the template or Ctrl+A names is read from: an absolute name
// as it is; a relative one beside the editor's own files (where the template
// is) when it is there, else in the current directory. Names match without
// regard to case. Empty when the file is found nowhere.
std::string FindMessageSideFile(const EditorState& ed, const std::string& name);

// Start-up's loading of the message: when the template exists, the merged
// text becomes the document (without a scratch file, so none is left behind
// and none in the current directory is touched); otherwise, or when the
// template cannot be read, the message file itself. The message keeps its
// own line ends for saving.
void LoadMessageWithTemplate(EditorState& ed);

// The lines Ctrl+A adds for the block lines: trailing blanks removed and
// "... " in front unless a line already begins with "...".
std::vector<std::string> TaglineLines(const std::vector<std::string>& blockLines);

}  // namespace qm
