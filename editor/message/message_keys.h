// Key handlers of taglines, carbon copies, cross-posting, UUEncode and ROT13.
#pragma once

namespace qm {

struct EditorState;

void KeyAdoptTagline(EditorState&);    // Ctrl+A
void KeyCarbonCopies(EditorState&);    // Ctrl+N
void KeyCrossPost(EditorState&);       // Ctrl+X
void KeyUUEncode(EditorState&);        // Shift+F3
void KeyRot13(EditorState&);           // Ctrl+O

}  // namespace qm
