// Line and word operations, margins, tab stops, the stored place and the
// switches saved to the record at once. The key handlers themselves are
// declared in editor/text/text_keys.h.
#pragma once
#include <string>
#include <vector>

namespace qm {

struct EditorState;

// Writes the in-memory record whole (after a switch that is saved
// automatically): to the /C= file, else to the user's own copy, which is
// then configPath. A failed write shows an error box; the editor goes on.
void SaveConfigNow(EditorState& ed);

// The number of Backspace (Ctrl+Backspace) or Del (Ctrl+Del) keys that delete
// the word before or after the cursor in reading order.
int WordBeforeKeyCount(const EditorState& ed);
int WordAfterKeyCount(const EditorState& ed);

// The undelete ring holds these lines and no others, the last one newest
// (as its file is read back after an outside program); past the ring's
// size they are dropped.
void RefillUndeleteRing(EditorState& ed, const std::vector<std::string>& lines);

}  // namespace qm
