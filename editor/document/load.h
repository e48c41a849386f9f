// Reading text files into the line store: the message at start-up and the
// shared line rules (kludge line skipped, 80 columns, margin filler undone).
#pragma once
#include <cstdint>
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
// messageCrLf is left alone.
void LoadMessageLines(EditorState& ed, const std::vector<std::string>& raw);
// Same, for messageFileName.
void LoadMessageFile(EditorState& ed);

// Replaces the document lines with those of a file the message writer wrote
// (kludge dropped, filler undone); line flags stay; cursor and view kept
// inside. A missing or unreadable file is a run-time error.
void ReloadDocument(EditorState& ed, const std::string& fileName);

// Whether a text file ends its first line with CR LF (false when missing).
bool TextFileUsesCrLf(const std::string& path);

}  // namespace qm
