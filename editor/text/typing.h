// Bidirectional typing: how typed characters, Backspace, Del, Enter, Tab,
// Shift+Tab and Ins act on the current line kept in visual order. The key
// handlers themselves (TypeCharacter, KeyBackspace, ...) are declared in
// editor/text/text_keys.h.
#pragma once
#include <cstdint>

#include "editor/state/typing_state.h"

namespace qm {

struct EditorState;

// The character a typed key stands for: through the Hebrew key table when
// Hebrew is being typed (Hebrew mode without push mode, or English mode with
// it), else unchanged. The key o gives the record's finalMemCharacter.
uint8_t MapKey(EditorState& ed, uint8_t c);

// Line n has ">" in its first 7 columns while the quoted-line lock is on.
bool IsQuoteLocked(const EditorState& ed, int n);

// With automatic alignment on: Justify the line the cursor was on when the
// key began (previousLine) unless it ends its paragraph.
void RealignPreviousLine(EditorState& ed);
// With automatic alignment on: NormalizeSpaces the current line unless it
// ends its paragraph.
void TidyCurrentLine(EditorState& ed);
// Removes line currentLine + 1 (freeing it when it is the last line).
void RemoveNextLine(EditorState& ed);
// The cursor shape of the insert state: the normal underline while
// inserting, a block while overwriting.
void SetCursorForInsertState(EditorState& ed);

}  // namespace qm
