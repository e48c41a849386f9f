// The file chooser: a window listing a directory's subdirectories and the
// files matching a mask, walked with Enter and "..", picked with the arrow
// keys or by typing the start of a name.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace qm {

struct ScreenState;

inline constexpr int kChooserMaxEntries = 1000;

// One listed name.
struct FileEntry {
    std::string shown;  // as the list shows it: directories in capitals, files in small letters
    std::string real;   // the name on disk
    bool directory = false;
    long long size = 0;
    std::time_t modified = 0;
};

// A mask split into the directory shown (ending in "/") and the file
// pattern ("*" and "?" as wildcards, letter case ignored).
struct ChooserMask {
    std::string directory;
    std::string pattern;
};

// The caller's text as a mask: "\" turned into "/", a directory name gets
// "*.*", a name without a directory is taken in the current directory, and
// the directory part is found on disk without regard to letter case.
ChooserMask PrepareMask(std::string_view text);

// Whether a name matches a pattern as a DOS directory search does ("*.*" is
// every name).
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Whether the list shows a name of the mask's directory: one matching the
// pattern, never "."; ".." except at the root; names starting with "." only
// when the pattern does.
bool ListedInChooser(const ChooserMask& mask, std::string_view name);

// Directories first, each group in byte order of the shown names (names
// shown alike in order of their names on disk).
void SortChooserEntries(std::vector<FileEntry>& entries);

// The directory's entries the list shows, in its order; at most 1000.
// Returns false (and sets errno) when the directory cannot be read.
bool ReadChooserDirectory(const ChooserMask& mask, std::vector<FileEntry>& entries);

// One list row of 41 characters.
std::string ChooserRow(const FileEntry& entry);

// The chooser between keys: the directory listed and its entries, the
// selected and the first shown entry (both 0-based), the type-ahead text.
struct ChooserList {
    ChooserMask mask;
    std::vector<FileEntry> entries;  // never empty while the window is open
    int selected = 0;
    int top = 0;
    std::string typed;
};

// What opening the chooser on the caller's text found: entries to show,
// nothing to show (a mask nothing matches, or a directory that is not
// there), or a directory that is there but cannot be read (list.mask names it).
enum class ChooserStart { Listed, NothingListed, Unreadable };

// Lists the directory the text names into `list`. When nothing matches, a
// name that is a directory on disk is opened as one.
ChooserStart OpenChooserList(std::string_view text, ChooserList& list);

// What a key did: nothing to report, a file chosen (its full path), Esc, or
// a directory that could not be read (its name; the list stays as it was).
struct ChooserOutcome {
    enum class Kind { Stay, Chosen, Cancelled, Unreadable } kind = Kind::Stay;
    std::string text;
};

using DirectoryReader = std::function<bool(const ChooserMask&, std::vector<FileEntry>&)>;

// One key of the open chooser: moves the selection, types ahead (a typed
// character selects the first entry whose shown name starts with the text),
// enters a directory through `read` or picks a file. Draws nothing.
ChooserOutcome ChooserKey(ChooserList& list, Key k, const DirectoryReader& read = ReadChooserDirectory);

// The window's frame, drawn once and again after a box covered it.
void DrawChooserFrame(ScreenState& s);
// The rows shown, the type-ahead field and the cursor at its end.
void DrawChooser(ScreenState& s, const ChooserList& list);

// Opens the chooser on the mask and returns the full path of the chosen file
// (the directory shown followed by the name on disk), or an empty text after
// Esc. When nothing matches the mask, the window does not open and the text
// is returned unchanged; so it is when the directory cannot be read (after an
// error box saying so). The caller repaints the screen afterwards.
std::string ChooseFile(ScreenState& s, std::string_view mask);

}  // namespace qm
