// The list window of the carbon-copy and cross-post organisers: rows of
// entries sorted by one key, type-ahead on that key, Ins to mark, Enter to
// insert the chosen entries' lines in front of the cursor line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct EditorState;

struct OrganiserEntry {
    std::string key;     // what the list is sorted by and type-ahead matches
    std::string detail;  // the address or the description
    bool selected = false;
};

// Where the entries stand when each in turn is placed in a list sorted by
// key (byte order): before the entries of an equal key, except that a key
// equal to the first entry's goes right after that first entry. Returns the
// arrival indexes in list order; one sort, no walk per entry.
std::vector<size_t> InsertionOrder(const std::vector<std::string>& keys);

// How one of the two organisers looks and matches.
struct OrganiserLayout {
    int left, right;          // the window's columns
    int captionColumn;
    std::string caption;
    int markerColumn;         // the row text starts one column right of it
    int rowWidth;             // characters of row text
    bool areaTypeAhead;       // cross-posting's rules (capitals, "_", 40-character stop)
    // The row text from the column after the marker, and the line Enter
    // inserts; made only for the rows shown and the entries chosen.
    std::string (*row)(const OrganiserEntry&);
    std::string (*output)(const OrganiserEntry&);
};

// The type-ahead text after one key, by the carbon-copy rules (areas:
// false) or the cross-post rules (areas: true). `changed` tells whether the
// text was edited (a search follows) rather than cleared.
std::string TypeAheadAfterKey(const std::string& text, uint8_t scan, uint8_t character, bool areas,
                              bool* changed);

// The first entry whose key begins with the text (carbon copies compare
// both upper-cased; areas compare the key as stored), or -1.
int FindTypeAhead(const std::vector<OrganiserEntry>& entries, const std::string& text, bool areas);

// The list window; true on Enter. The entries must be in list order. The
// chosen lines (every selected entry, else the highlighted one; none for an
// empty list) are returned in `chosen`.
bool RunOrganiser(EditorState& ed, const OrganiserLayout& layout, std::vector<OrganiserEntry>& entries,
                  std::vector<std::string>& chosen);

// The whole list file; one that cannot be read is told in an error box
// naming it, and nothing comes back.
std::optional<std::string> ReadOrganiserList(EditorState& ed, const std::string& path);

// Inserts the chosen lines in front of the cursor line, each a hard line
// end, and repaints the whole screen.
void InsertOrganiserLines(EditorState& ed, const std::vector<std::string>& lines);

}  // namespace qm
