// Key handlers of the view: the help screen and the view's switches.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

void KeyHelp(EditorState&, const KeyPress&);            // F1
void KeyToggleHorizontalRuler(EditorState&, const KeyPress&);  // Ctrl+H
void KeyToggleVerticalRuler(EditorState&, const KeyPress&);    // Ctrl+V
void KeyToggleEmphasisSpaces(EditorState&, const KeyPress&);   // Alt+S

}  // namespace qm
