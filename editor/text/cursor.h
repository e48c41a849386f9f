// Cursor movement over the visual grid. The key handlers themselves
// (KeyLineUp .. KeyLastLine) are declared in editor/text/text_keys.h.
#pragma once
#include <string_view>

#include "editor/text/text_keys.h"

namespace qm {

struct EditorState;

// Column the current language's lines start at: rightMarginHe in Hebrew
// mode, leftMarginEn in English mode.
int LineStartColumnFor(const EditorState& ed);

// Blanks at the start / end of an 80-column line (80 for a blank line).
int LeadingSpaces(std::string_view line);
int TrailingSpaces(std::string_view line);

}  // namespace qm
