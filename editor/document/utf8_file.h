// Message files in UTF-8 and logical order (git, mutt, any Linux text):
// each file line is a paragraph laid out on the visual lines, and written
// back in logical order, untouched paragraphs byte for byte.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;

// Whether a file's bytes are read as UTF-8: a ^ACHRS: UTF-8 kludge, or valid
// UTF-8 holding a character beyond ASCII; the switches decide first.
bool ReadsAsUtf8(const EditorState& ed, std::string_view data);

// The document lines and paragraph flags of a UTF-8 file's lines (at most
// kMaxLoadedLines lines); remembers each paragraph as loaded.
void Utf8DocumentLines(EditorState& ed, const std::vector<std::string_view>& raw, std::vector<std::string>& lines,
                       std::vector<uint8_t>& flags, bool& truncated);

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
