// Key handlers of taglines, carbon copies, cross-posting, UUEncode and ROT13.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

void KeyAdoptTagline(EditorState&, const KeyPress&);    // Ctrl+A
void KeyCarbonCopies(EditorState&, const KeyPress&);    // Ctrl+N
void KeyCrossPost(EditorState&, const KeyPress&);       // Ctrl+X
void KeyUUEncode(EditorState&, const KeyPress&);        // Shift+F3
void KeyRot13(EditorState&, const KeyPress&);           // Ctrl+O

}  // namespace qm
