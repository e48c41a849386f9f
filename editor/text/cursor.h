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

}  // namespace qm
