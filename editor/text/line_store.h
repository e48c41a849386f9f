// Operations on the document lines, the undelete ring and the view position.
// Line numbers are 1-based; every stored line is exactly 80 bytes.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/state/line_store_state.h"

namespace qm {

struct EditorState;

// Rows the view shows: textBottomRow - textTopRow + 1.
int ViewRows(const EditorState& ed);

// s cut to 80 characters or padded with blanks to 80.
Line PadLine(std::string_view s);
inline Line BlankLine() { return Line(kLineWidth, ' '); }

// Blanks at the start / end of a text (its whole length when it is blank).
int LeadingSpaces(std::string_view text);
int TrailingSpaces(std::string_view text);

// Line n and its paragraph-end flag, checked: a line number outside the
// document is a range-check error, never a stray access. The forms for
// writing note the line for the undo history, which looks only at noted
// lines (and at those the functions below insert or remove): change lines
// through them.
Line& LineAt(Document& ed, int n);
const Line& LineAt(const Document& ed, int n);
uint8_t& FlagAt(Document& ed, int n);
// The cursor's line, checked as LineAt.
Line& CurrentLine(EditorState& ed);
const Line& CurrentLine(const EditorState& ed);

// What the paragraph flags become when the whole document is replaced.
enum class Flags { EndParagraphs, Stay };
// The document becomes `lines` (each padded or cut to 80; none gives one
// blank line), the spare buffers go. With Flags::Stay each line keeps the
// flag its number had and lines past the old end end their paragraph; else
// every line ends its paragraph. Cursor and view are the caller's.
void ReplaceDocument(Document& ed, std::vector<Line> lines, Flags flags = Flags::EndParagraphs);

// Makes table entry lineCount + 1 a spare blank buffer; lineCount stays.
void AddLineBuffer(Document& ed);
// Inserts count blank lines (flags cleared) before line at
// (1..lineCount + 1), taking the spare buffers above the document first;
// past kMaxLines it is a range-check error. InsertLines is the form that
// tells the user.
void InsertBlankLines(Document& ed, int at, int count);
// Removes lines at..at+count-1; removing lines that reach the end leaves
// line at as a blank line.
void DeleteLines(Document& ed, int at, int count);
// Removes line n whole, the last line included (with its buffer); only the
// line of a one-line document is left, blank.
void RemoveLine(Document& ed, int n);
// Ctrl+Y: line n into the ring (unless it is a blank last line), then removed.
void DeleteLineToRing(LineStoreState& ed, int n);
// Block deletion: every line into the ring, then removed; only a deletion of
// the whole document leaves a blank line behind.
void DeleteLinesToRing(LineStoreState& ed, int first, int count);
// The line (padded to 80) becomes the newest entry of the ring of 300.
void PushToRing(LineStoreState& ed, std::string_view text);
// True when columns from..to of text are all blanks (or from > to).
// Columns past the end of text count as blanks.
bool IsBlank(std::string_view text, int from, int to);

// The first and last line of the paragraph holding line n.
std::pair<int, int> ParagraphAround(const Document& ed, int n);
// Puts the cursor on line n and scrolls it into view; nothing moves when
// n is not a line. Always asks for a full redraw.
void GoToLine(EditorState& ed, int n);
// After currentLine grew by one: scrolls one line when it left the view.
void FollowCursorDown(EditorState& ed);

// The line limit: true when n more lines fit below kMaxLines.
bool CanAddLines(const Document& ed, int n);
// As CanAddLines, but tells the user (an error box) when the lines do not fit.
bool CheckCanAddLines(EditorState& ed, int n);
// Checked insertion of count blank lines before line at (1..lineCount+1):
// buffers, room and lineCount in one step. Refuses (with the error box) and
// changes nothing when the document would pass kMaxLines.
bool InsertLines(EditorState& ed, int at, int count);

// Lines first..first+count-1 become lines with their flags (count may be 0,
// lines may be empty); the document keeps at least one line and no more
// than kMaxLines.
void ReplaceLineRange(Document& ed, int first, int count, const std::vector<Line>& lines,
                      const std::vector<uint8_t>& flags);

// The block is unmarked (no start, no end). The functions above that insert,
// remove or replace lines move the block bounds with their lines, so a
// bound always names the line it was set on, or the block goes when none
// of its lines is left.
void ClearBlockBounds(Document& ed);
// Marks the block start..end (end 0: only its start); start 0 unmarks it.
// Bounds off the document are a range-check error.
void SetBlockBounds(Document& ed, int start, int end);

// The writer's own change to line n (the tearline it puts in): made as
// LineAt would, and kept apart so that the undo history takes it as it
// stands rather than as an edit of the user's.
void WriteSavedLine(Document& ed, int n, std::string_view text);
// The writer's line changes not yet taken, oldest first; none are kept.
std::vector<Document::SavedLine> TakeSavedLines(Document& ed);

// The undo history has seen the document as it stands: the touched range
// starts empty again. From its first look on, a line is kept as the
// history saw it before it is changed, moved or removed, until it looks
// again.
void DocumentLooked(Document& ed);
// The document as the history last saw it: its number of lines and line k
// (1..SeenLineCount), valid until the document next changes.
int SeenLineCount(const Document& ed);
std::string_view SeenLine(const Document& ed, int k);
// Lines first..first+count-1 of the history's view become `lines` (80 bytes
// a line, count may be 0): what it saw once it has taken a change.
void ReplaceSeenLines(Document& ed, int first, int count, std::string_view lines);

// Why the document breaks the line store's rules, or empty when it keeps
// them: entry 0 unused (blank), every entry (spare buffers too) 80 bytes,
// a flag of 0 or 1 per entry, at most kMaxLines lines, and the block
// bounds on lines of the document.
std::string CheckDocument(const Document& ed);

// Free memory as the status line shows it, in KB: a notional 600 KB heap
// less the line table, flags, ring and the document's line buffers.
int FreeMemoryKilobytes(const Document& ed);

}  // namespace qm
