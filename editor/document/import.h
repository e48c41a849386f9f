// Text files into the document: InsertTextFile and its line rules, the "@F"
// marker rule, and the file-name dialog that falls back to the file chooser.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/state/line_store_state.h"

namespace qm {

struct EditorState;

// The lines of a text file: CR LF, LF or a lone CR end a line, a ^Z as the
// last byte ends the text (elsewhere it is a character), binary bytes are
// kept, and a line wider than the screen becomes several, as the loader
// breaks it (ReadDocumentText). With a filler (0..255), a column-1 filler
// or 0xFF becomes a blank. At most maxLines lines are read; `more` tells
// whether the file had more. Nothing (errno set) when the file cannot be
// opened or is not a regular file; a read error once it is open is a
// run-time error.
std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path, size_t maxLines,
                                                          bool* more = nullptr, int filler = -1);

// A file line as InsertTextFile stores it: cut or filled to 80, every final
// mem (0x8D) replaced by the record's finalMemCharacter unless that is 0x8D,
// a column-1 hebrewMarginFiller or 0xFF made a blank.
Line ImportedLine(const EditorState& ed, std::string_view text);

// Every "@F" (either case) in text replaced by shortName, left to right; a
// name that itself holds "@F" is not replaced again.
std::string ReplaceFileMarker(std::string_view text, std::string_view shortName);
// A marker line: the text with "@F" standing for ShortName(fileName), cut
// or filled to 80.
Line MarkerLine(std::string_view text, std::string_view fileName);

// Inserts the lines before line `at` (1..lineCount + 1), each ending its
// paragraph; the block bounds keep to their lines. Refused whole, with an
// error box saying why, when the document would pass kMaxLines; false then.
bool InsertDocumentLines(EditorState& ed, int at, const std::vector<Line>& lines);

// The box that counts the characters of a UTF-8 file taken as "?", over the
// document as it is now (not over what the file-name and reading boxes
// left); nothing when none was replaced.
void TellReplacedOverTheText(EditorState& ed, int replaced);

// The reading box, then the file's lines by ImportedLine. Nothing, after an
// error box, when the file cannot be read or has more lines than `room`.
std::optional<std::vector<Line>> ReadFileForInsert(EditorState& ed, const std::string& file, int room);

// Inserts the file's lines before line `at`: every line by ImportedLine and
// a hard line end; documentSaved cleared. Refused whole (error box, false)
// when the file cannot be read or the document would pass kMaxLines.
bool InsertTextFile(EditorState& ed, const std::string& file, int at);

// Tells the user that lines to add would take the document past kMaxLines.
void TellDocumentFull(EditorState& ed);

struct FileNameAnswer {
    std::string name;        // the name typed or chosen
    std::string field;       // the text of the input field when it closed
    bool confirmed = false;  // ended with Enter on a name that exists
};

// The file-name dialog: caption and prompt at their columns, the proposal
// in the field. Enter on an empty name or one that names no file opens the
// file chooser with the text as its mask; the field is offered again while
// the name names no file. Esc, an empty name or leaving the chooser with
// Esc end it unconfirmed; the caller repaints.
FileNameAnswer AskFileName(EditorState& ed, std::string_view caption, int captionColumn, std::string_view prompt,
                           int promptColumn, std::string_view proposal);

// One of the import dialogs (F3, Ctrl+L, Alt+V): AskFileName with
// lastImportName proposed, which then takes the name (or the field's text
// when nothing was confirmed). The name, checked once more (the not-found
// box when it is gone), or an empty text when nothing is to be done.
std::string AskImportName(EditorState& ed, std::string_view caption, int captionColumn, std::string_view prompt,
                          int promptColumn);

}  // namespace qm
