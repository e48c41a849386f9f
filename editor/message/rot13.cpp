#include "editor/message/rot13.h"

#include <algorithm>

#include "common/dialogs.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"

namespace qm {

uint8_t Rot13Char(uint8_t c) {
    if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) return uint8_t(c + 13);
    if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) return uint8_t(c - 13);
    return c;
}

void KeyRot13(EditorState& ed, const KeyPress&) {
    if (ed.blockMarked) {
        // Only a complete block has lines; a lone start changes no text.
        if (ed.blockEnd != 0) {
            // The block may reach past a document an outside program shortened.
            for (int n = std::max(ed.blockStart, 1); n <= std::min(ed.blockEnd, ed.lineCount); ++n) {
                Line& line = LineAt(ed, n);
                for (char& c : line) c = char(Rot13Char(uint8_t(c)));
            }
        }
        ed.redrawAll = true;
        MarkChanged(ed);
        return;
    }
    ed.rot13Typing = !ed.rot13Typing;
    InfoBox(ed, " ROT13 דודיק "_cp862,  // ROT13 encoding
            ed.rot13Typing ? std::string_view("תעכ תלעפומ ROT13 דודיקה תטיש"_cp862)  // the method is now active
                           : std::string_view("הלטוב ROT13 דודיקה תטיש"_cp862),     // the method was cancelled
            "");
}

}  // namespace qm
