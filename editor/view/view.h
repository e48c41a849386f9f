// The document view: the screen frame, the top and status lines, both rulers
// and the text rows with their line colours and emphases.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;

// The whole screen: top line, status line, an empty text area, clock and
// free memory. Counters, rulers and text rows are left to the next
// RefreshView; callers set redrawAll so that it repaints every text row.
void DrawScreenFrame(EditorState& ed);

// The fixed texts of the status line (the key notices, or the recording
// notice while a macro is being recorded).
void DrawStatusLine(EditorState& ed);
// Line drawing's hint over the left part of the status line.
void DrawDrawingHint(EditorState& ed);

// After every key: counters, file name, language indicator, rulers, the rows
// the key can have changed, and the cursor position. Returns the document
// lines it drew, for the emphasis blanks (MarkEmphasisBlanks). The text is
// only read.
std::vector<int> RefreshView(EditorState& ed);

// The horizontal and the vertical ruler, each only when switched on. Also
// records the thumb's place (ViewState::thumbStart, thumbSize) for the mouse.
void DrawRulers(EditorState& ed);

// One text row: document line `lineNumber` (a blank row past the last line)
// on row textTopRow + lineNumber - topLine, with its emphases and the drawing
// anchor. Rows outside the text area are not drawn. True when a line of the
// document was drawn.
bool DrawDocumentLine(EditorState& ed, int lineNumber);

// The text rows again, with the cursor put back: the dictionaries became
// ready while the editor waited, and the marks are due. Returns the
// document lines drawn, as RefreshView.
std::vector<int> RedrawTextRows(EditorState& ed);

// The emphasised stretches of one row, drawn over it in their attributes.
// `line` is the text shown on `row` (at most 80 characters, ending in column
// 80). The fixed blanks of the stretches are MarkEmphasisBlanks's work.
void HighlightEmphases(EditorState& ed, std::string_view line, int row);

// hh:mm:ss at columns 72..79 and the free memory at 65..67 of the status row,
// in colorStatusLines. Used by the frame and by the clock of the idle loop.
void DrawClockAndMemory(EditorState& ed, int32_t secondsSinceMidnight);

}  // namespace qm
