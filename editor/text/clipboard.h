// Text in from and out to the rest of the system, which holds it as Unicode
// in logical order: a paste is inserted as text at the cursor's place in its
// paragraph's reading, and the block (or the cursor's paragraph) goes to the
// system clipboard as logical UTF-8. Both go through the paragraph layout of
// bidi_layout.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;

// Inserts UTF-8 text at the cursor as one edit: the text's own letters and
// direction are kept whatever the typing mode, a line end ends a paragraph,
// a character the code page cannot hold becomes "?" (one box says how many),
// and a paste that would pass the line limit is refused whole with a box.
void PasteText(EditorState& ed, std::string_view utf8);

// One line of UTF-8 text laid out as a paste lays out a paragraph of its
// own: the paste's rules for the characters, the direction of its first
// letter, or the typing language's where it has none; a quote's prefix at
// the left of every line, its text beside it. The lines and their
// paragraph flags are added to `lines` and `flags`; the characters that
// became "?" are counted.
int PastedLines(const EditorState& ed, std::string_view utf8, std::vector<std::string>& lines,
                std::vector<uint8_t>& flags);

// The paste's box: how many characters became "?". Nothing when none did.
void TellReplacedCharacters(EditorState& ed, int replaced);

// The block's lines, or the cursor's paragraph when no block is marked, as
// logical UTF-8: one line a paragraph, a quoted line as its prefix and its
// text read on its own.
std::string CopyOutText(const EditorState& ed);

}  // namespace qm
