// What search and replace and file import keep between keys. The block
// bounds belong to the line store (LineStoreState).
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

// How the message file's bytes are read: from what they look like, or as a
// command-line switch says.
enum class FileEncoding { Detect, Utf8, Cp862 };

// A UTF-8 file in logical order, laid out on the visual lines.
struct Utf8FileState {
    FileEncoding encodingSwitch = FileEncoding::Detect;  // --utf8 / --cp862
    bool utf8File = false;  // the message file is read and written as UTF-8
    // A paragraph's visual lines as loaded (each 80 cells, joined) -> its
    // file line(s), so that a paragraph the user left alone is written back
    // byte for byte; equal paragraphs are taken in order.
    std::unordered_map<std::string, std::vector<std::string>> utf8Originals;
    // Paragraphs holding characters the screen shows by a marker: kept as
    // they are, never edited here.
    std::unordered_set<std::string> utf8Kept;
};

struct DocumentState : Utf8FileState {
    std::string searchText;      // the last text searched for (up to 75 characters)
    std::string replaceText;     // the last replacement (up to 75 characters)
    std::string lastImportName;  // the name last given to F3, Ctrl+L or Alt+V (kept whole)
};

}  // namespace qm
