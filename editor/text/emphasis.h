// The emphasised stretches of a line: text between a marker and the marker
// reversed, shown by the view in the marker's colour. With spaces inside
// emphases on, the blanks of a stretch become fixed blanks (FFh) in the
// document, so that wrapping and reformatting keep the stretch one word.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"

namespace qm {

struct EditorState;

// One accepted stretch, as 0-based indices into the line: the opening
// marker at `open`, the closing one at `close`, the first byte after it at
// `after` (which may be past the line's end).
struct EmphasisStretch {
    size_t open = 0, close = 0, after = 0;
    uint8_t attribute = 0;
};

// The stretches of `line` in the order the view draws them: table entry by
// table entry, left to right within one. A stretch is bounded by a stop
// character (a blank or one of stopChars) or the line's edge on both sides,
// holds no stop character (blanks allowed with spacesOn) and is not blank.
std::vector<EmphasisStretch> FindEmphases(std::string_view line, const std::array<EmphasisEntry, kEmphasisCount>& table,
                                          const std::string& stopChars, bool spacesOn);

// With emphasisSpacesOn, puts the fixed blanks into the stretches of the
// given document lines (those the view has just drawn); a line outside the
// document is skipped. The main loop calls it after drawing, so the screen
// shows the text as the key left it and the next drawing shows the blanks.
void MarkEmphasisBlanks(EditorState& ed, const std::vector<int>& lines);

}  // namespace qm
