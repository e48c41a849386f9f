// Line drawing: straight strokes of box characters between the anchor and
// the cursor, joined where they meet strokes of the same set.
#pragma once
#include <string_view>

namespace qm {

struct EditorState;

// Set 1..8: 15 characters, character m for the arms named by the bits of m
// (1 left, 2 right, 4 up, 8 down). Out-of-range sets give set 1.
std::string_view LineDrawingSet(int set);

// The cell at (line, column) becomes the joint its neighbours call for, in
// the set in use (lineSet).
void JoinCell(EditorState& ed, int line, int column);

// Drawing mode ends and the anchor goes (Esc).
void StopLineDrawing(EditorState& ed);
}  // namespace qm
