// Reading text files into the line store: the message at start-up and the
// shared line rules (kludge line skipped, 80 columns, margin filler undone).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;

inline constexpr int kMaxLoadedLines = 5999;

// The name to open for a file name given by the user or the mail reader:
// the name as written when it exists, else the DOS-style lookup.
std::string LocateFile(const std::string& name);

// Turns the raw lines of a file into document lines: a line starting with
// 0x01 "XID:" is dropped (only the one right after it is taken unchecked),
// each line is padded to 80, a longer one is broken into pieces of at most
// 80 (after a blank where there is one), and a column-1 margin filler or
// 0xFF becomes a blank; at most kMaxLoadedLines lines. `truncated` tells
// whether text was left over; `flags` gets 1 for a line that ends its
// paragraph, 0 for a piece the next line continues.
std::vector<std::string> DocumentLinesFromText(const std::vector<std::string>& raw, unsigned char filler,
                                               bool* truncated = nullptr, std::vector<uint8_t>* flags = nullptr);

// A text file as document lines, read only as far as they are kept.
struct DocumentText {
    std::vector<std::string> lines;  // 80 columns each
    std::vector<uint8_t> flags;      // 1: the line ends its paragraph
    bool more = false;               // the file holds more than was kept
    bool crlf = false;               // its first line end is CR LF
};

// Reads a text file by the loader's rules: CR LF, LF or a lone CR end a
// line, a ^Z as the last byte ends the text, a column-1 margin filler or
// 0xFF becomes a blank (none with a filler of -1), a line wider than the screen becomes several of one
// paragraph (broken from its right end when its text runs right to left),
// and with dropKludge the editor's own kludge line is dropped. At most
// maxLines lines: reading stops as soon as more is known to follow.
// Nothing (errno set) when the file cannot be opened or is not a regular
// file; a read error once it is open is a run-time error.
std::optional<DocumentText> ReadDocumentText(const std::string& path, size_t maxLines, int filler,
                                             bool dropKludge);

// Same, for a text already read whole.
DocumentText DocumentTextOf(std::string_view data, size_t maxLines, int filler, bool dropKludge);

// Tells the user that a file had more lines than the document can take.
void TellLinesLeftUnread(EditorState& ed);

// Loads the message at start-up: the file `path` (usually messageFileName,
// or the template result) replaces the line store, every line ends its
// paragraph, the cursor goes to the command line's start line (+N), else the
// record's startLine, when it exists. A
// missing or empty file gives one blank line. Records in messageCrLf
// whether the file ended its lines in CR LF.
void LoadMessageFile(EditorState& ed, const std::string& path);
// Same, for the lines of a text already read (the template step's result);
// messageCrLf is left alone; `more` tells that the text was not read whole.
void LoadMessageLines(EditorState& ed, const std::vector<std::string>& raw, bool more = false);

// The lines of a message file as they are, read only as far as a document
// could hold them (lines and characters); `more` when the file goes on.
// Nothing (errno set) when it cannot be opened or is no regular file.
std::optional<std::vector<std::string>> ReadMessageLines(const std::string& path, bool* crlf, bool* more);
// Same, for messageFileName.
void LoadMessageFile(EditorState& ed);

// Replaces the document lines with those of a file the message writer wrote
// (kludge dropped, filler undone); line flags stay; cursor and view kept
// inside; loadedInPart tells whether the file held more than the document
// took. A missing or unreadable file is a run-time error.
void ReloadDocument(EditorState& ed, const std::string& fileName);

// Whether a text file ends its first line with CR LF (false when missing).
bool TextFileUsesCrLf(const std::string& path);

}  // namespace qm
