// Message files in UTF-8 and logical order (git, mutt, any Linux text):
// each file line is a paragraph laid out on the visual lines, and written
// back in logical order, untouched paragraphs byte for byte.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;
struct DocumentText;

// A UTF-8 file is read whole to be told and laid out: far more than the
// bytes of the lines a document holds, far less than a file to fear.
inline constexpr long long kUtf8WholeReadLimit = 8ll << 20;

// The document lines and paragraph flags of a UTF-8 file's lines (at most
// kMaxLoadedLines lines); remembers each paragraph as loaded.
void Utf8DocumentLines(EditorState& ed, const std::vector<std::string_view>& raw, std::vector<std::string>& lines,
                       std::vector<uint8_t>& flags, bool& truncated);

// Whether a message's bytes read as UTF-8 (the switches decide first, then a
// ^ACHRS: UTF-8 kludge, or valid UTF-8 holding a character beyond ASCII)
// and, where they do, Utf8DocumentLines of its lines (the first line end
// tells `crlf`), in one pass over the bytes: whether the file is valid
// UTF-8 is told as its lines are laid out. False, with
// nothing remembered, where the bytes read as CP862.
bool Utf8DocumentLinesOf(EditorState& ed, std::string_view data, std::vector<std::string>& lines,
                         std::vector<uint8_t>& flags, bool& truncated, bool& crlf);

// A file read into the document (an import, a block file, a load for
// editing) when its bytes read as UTF-8 (the kludge, or valid UTF-8 with a
// character beyond ASCII), at most maxLines lines. A UTF-8 document lays its
// lines out as a message's, each paragraph remembered as loaded beside the
// document's own; a CP862 document takes each line as a paste takes a
// paragraph, a character the code page cannot hold made "?" and counted in
// `replaced`. Nothing for a file that reads as CP862 or one too large to be
// read whole: the caller reads it as CP862.
std::optional<DocumentText> Utf8FileForDocument(EditorState& ed, const std::string& path, size_t maxLines,
                                                bool dropOwnKludge, int* replaced = nullptr);

// The document as a UTF-8 file, handed on a line at a time with its line end.
// The tearline and kludge rules of the message writer apply as they do to a
// CP862 message: `tearline` and `tearlineLines` as there.
void ComposeUtf8Message(EditorState& ed, std::string& tearline, std::vector<int>& tearlineLines,
                        const std::function<void(const std::string&)>& put);

// Line n belongs to a paragraph shown with markers for characters the
// screen cannot hold: typing into it would lose them.
bool InKeptParagraph(const EditorState& ed, int n);

// "This line holds characters the screen cannot show (marked); it is kept
// as it is and cannot be edited here."
void TellKeptParagraph(EditorState& ed);

}  // namespace qm
