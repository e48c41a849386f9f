// Key handlers of the view: the help screen and the view's switches.
#pragma once

namespace qm {

struct EditorState;

void KeyHelp(EditorState&);            // F1
void KeyToggleHorizontalRuler(EditorState&);  // Ctrl+H
void KeyToggleVerticalRuler(EditorState&);    // Ctrl+V
void KeyToggleEmphasisSpaces(EditorState&);   // Alt+S

}  // namespace qm
