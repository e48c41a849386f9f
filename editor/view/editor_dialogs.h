// Dialogs that need the editor: the Hebrew input field with the editor's
// keyboard table. Save as lives with the message writer (message/writer.h).
#pragma once
#include <string_view>

#include "common/dialogs.h"

namespace qm {

struct EditorState;

// The Hebrew field with hebrewMode set for its duration and keys mapped by
// the Hebrew keyboard table (push mode respected).
FieldResult EditHebrewField(EditorState& ed, std::string_view proposal, int width, bool endOnVertical, bool endOnTab);

}  // namespace qm
