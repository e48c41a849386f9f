// The handwriting font: HandFont.Bin beside the program, handed to the
// screen in place of its own character set.
#pragma once

namespace qm {

struct EditorState;

inline constexpr const char* kHandFontFileName = "HandFont.Bin";
inline constexpr int kHandFontSize = 4096;  // 256 characters of 16 lines

// Reads the font and hands it to the machine. A missing or short file is
// reported and switches the font off in the record. A screen that shows the
// font gets 25 rows; one that cannot show it says so, once a run.
void LoadHandwritingFont(EditorState& ed);

}  // namespace qm
