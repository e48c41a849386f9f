// The block import viewer: another file on the full screen, a run of its
// lines marked with Enter and inserted between the block marker lines.
#pragma once
#include <string>

namespace qm {

struct EditorState;

// Shows the file (at most 5999 lines) and, on F3 after a start was marked,
// inserts the begin marker, the marked lines and the end marker before line
// `at`. Esc leaves the document as it was.
void BlockImportViewer(EditorState& ed, const std::string& file, int at);

}  // namespace qm
