// Keyboard macro files: key pairs (scan, character), newest key first.
#pragma once
#include <cstdint>
#include <string>

namespace qm {

struct EditorState;

// Macro files a run of macros may play before the keyboard is read again:
// a macro that plays itself stops there.
inline constexpr int kMacroPlayLimit = 100;

// Puts the keys of a macro file on the pending-key stack so that they come
// out in the order they were typed; nothing when the file does not exist or
// cannot be opened, and an odd last byte is ignored. When the stack cannot
// take them all, the first typed keys are kept (only those are read).
void LoadMacro(EditorState& ed, const std::string& fileName);

// The file a macro key plays: Alt+1 (78h) .. Alt+9 (80h) QMaster.Al1 ..
// QMaster.Al9, Alt+0 (81h) QMaster.Al0.
std::string MacroFileName(uint8_t scan);

// Asks under which key to save the recording and writes its file (replaced
// whole); an empty recording removes that file; Esc drops the recording.
void SaveMacroDialog(EditorState& ed);

}  // namespace qm
