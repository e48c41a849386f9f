// Text in from and out to the rest of the system, which holds it as Unicode
// in logical order: a paste is inserted as text at the cursor's place in its
// paragraph's reading, and the block (or the cursor's paragraph) goes to the
// system clipboard as logical UTF-8. Both go through the paragraph layout of
// bidi_layout.h.
#pragma once
#include <string>
#include <string_view>

namespace qm {

struct EditorState;

// Inserts UTF-8 text at the cursor as one edit: the text's own letters and
// direction are kept whatever the typing mode, a line end ends a paragraph,
// a character the code page cannot hold becomes "?" (one box says how many),
// and a paste that would pass the line limit is refused whole with a box.
void PasteText(EditorState& ed, std::string_view utf8);

// The block's lines, or the cursor's paragraph when no block is marked, as
// logical UTF-8: one line a paragraph, a quoted line as its prefix and its
// text read on its own.
std::string CopyOutText(const EditorState& ed);

}  // namespace qm
