// Dialogs that need the editor: save as (the message writer and the message
// name) and the Hebrew input field with the editor's keyboard table.
#pragma once
#include <string_view>

#include "common/dialogs.h"

namespace qm {

struct EditorState;

// F2: asks for a name (the message name proposed), confirms overwriting an
// existing file, writes the message; on success the name becomes
// messageFileName and the document counts as saved. Sets redrawAll.
void SaveAsDialog(EditorState& ed);
// The Hebrew field with hebrewMode set for its duration and keys mapped by
// the Hebrew keyboard table (push mode respected).
FieldResult EditHebrewField(EditorState& ed, std::string_view proposal, int width, bool endOnVertical, bool endOnTab);

}  // namespace qm
