// The spelling check (Shift+F7) and the marking of unknown words while
// typing (Shift+F8), over the dictionaries of text/spelling.h.
#pragma once
#include <string>

namespace qm {

struct EditorState;
struct SpellWord;

// Reads the settings file beside the record (one box for its bad lines) and,
// with marking on, starts reading the dictionaries in the background.
void LoadLinuxSettings(EditorState& ed);

// The dictionaries, opened on first use.
void OpenSpeller(EditorState& ed);

// Puts a word's correction into line n in place of the word's cells, the
// line keeping its anchored end, and lays the paragraph out again as
// typing would. False (and the line untouched) when the corrected line
// could not hold it.
bool ReplaceWord(EditorState& ed, int n, const SpellWord& w, const std::string& cells);

}  // namespace qm
