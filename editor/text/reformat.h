// Word wrap, paragraph reflow, justification and space normalising. Every
// operation works in the direction of the current language: Hebrew lines are
// anchored at their right end, English lines at their left end.
#pragma once
#include <string>

namespace qm {

struct EditorState;

// A line with ">" within its first 7 columns.
bool IsQuotedLine(const std::string& line);

// Leading spaces removed and every inner run of spaces cut to one. When line
// is the current line and adjust is set, cursorColumn is moved by the spaces
// removed on its near side; reference is the cursor's position in text
// (cursorColumn minus the columns in front of text's first character).
std::string CollapseSpaces(EditorState& ed, std::string text, int line, int reference,
                           bool adjust);

// Widens the gaps of text (no leading or trailing spaces) to width; offset is
// the count of leading spaces the line had (trailing in English mode).
std::string StretchLine(EditorState& ed, std::string text, int width, int line, int offset);

// Stretches line n between the margins of the current language, unless it is
// blank, quoted, one word or the last line of its paragraph.
void Justify(EditorState& ed, int n);

// Collapses the spaces inside line n, keeping its anchored end in place.
void NormalizeSpaces(EditorState& ed, int n);

// Moves whole words from line lower up to line upper while they fit between
// the margins, then re-anchors both lines.
void JoinLines(EditorState& ed, int upper, int lower);

// When the current line crosses the far margin, moves the words beyond it to
// a new line below and reflows the rest of the paragraph.
void WrapLine(EditorState& ed);

// From the current line down, pulls words up into each line of the paragraph.
void ReflowParagraph(EditorState& ed);

}  // namespace qm
