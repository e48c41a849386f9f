#include "common/screen.h"
#include "editor/control/control_keys.h"
#include "editor/control/macros.h"
#include "editor/state/editor_state.h"
#include "editor/view/view.h"

namespace qm {

void KeyRecordMacro(EditorState& ed, const KeyPress&) {
    if (!ed.macroRecording) {
        ed.macroRecording = true;
        ed.recordedKeyCount = 0;
    } else {
        ed.macroRecording = false;
        SaveMacroDialog(ed);
        ed.recordedKeyCount = 0;
    }
    DrawStatusLine(ed);
    ed.redrawAll = true;
}

void KeyPlayMacro(EditorState& ed, const KeyPress& key) {
    // Plays made since the keyboard was last read: a macro that plays
    // itself (or a ring of macros) ends there instead of for ever.
    if (ed.macroPlays >= kMacroPlayLimit) return;
    ++ed.macroPlays;
    LoadMacro(ed, MacroFileName(key.scan));
}

}  // namespace qm
