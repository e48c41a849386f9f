// Searching the lines as they are stored (visual order), letter case of
// a..z ignored, and the search dialog's input step.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/state/line_store_state.h"

namespace qm {

struct EditorState;

// 1-based position of text in line, letters a..z matching either case;
// 0 when it does not occur (or text is empty). Final mem is one letter in
// both its forms: the byte 8Dh and finalMem (the character the editor
// stores for it) match each other.
int FindInLine(std::string_view line, std::string_view text, uint8_t finalMem);

// The first of lines current+1 .. count holding text (lines[n] is line n);
// 0 when none does. The current line itself is never looked at.
int FindNextLine(std::span<const Line> lines, int current, int count, std::string_view text,
                 uint8_t finalMem);

// Ctrl+F's edit: the length bytes at column column of line n give way to
// replacement (visual order, as the field holds it), then the paragraph is
// wrapped as typing wraps it: the replacement is anchored where the current
// language anchors typed text and the cursor ends where typing would go on.
// Insert, overwrite and push mode make no difference. False, with the error
// box and nothing changed, when the document would pass kMaxLines lines.
bool ReplaceInLine(EditorState& ed, int n, int column, int length, std::string_view replacement);

struct SearchInput {
    uint8_t scan = 0;    // the key that ended the input: 1Ch Enter, 01h Esc
    bool hebrew = true;  // the field's language when it closed
};

// The search dialog (with replace, the whole replace dialog) and its search
// field: searchText is edited in the language of hebrewMode, Tab switching
// it; an empty text counts as Esc.
SearchInput AskSearchText(EditorState& ed, bool replace);

// The not-found error box for searchText.
void TellSearchNotFound(EditorState& ed);

}  // namespace qm
