// The view's switches that Ctrl+H, Ctrl+V and Alt+S turn over; each is
// saved to the record at once.
#include <string_view>

#include "common/dialogs.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_ops.h"
#include "editor/view/view_keys.h"
#include "platform/cp862.h"

namespace qm {

void KeyToggleHorizontalRuler(EditorState& ed, const KeyPress&) {
    // Showing the ruler takes a row from the view: keep the cursor line in it.
    if (!ed.horizontalRulerOn && ed.currentLine >= ed.topLine + ed.textBottomRow - ed.textTopRow &&
        ed.topLine < ed.currentLine)
        ++ed.topLine;
    ed.horizontalRulerOn = !ed.horizontalRulerOn;
    ed.config.showHorizontalRuler = ed.horizontalRulerOn ? 1 : 0;
    ed.redrawAll = true;
    ed.textTopRow = ed.horizontalRulerOn ? 3 : 2;
    SaveConfigNow(ed);
}

void KeyToggleVerticalRuler(EditorState& ed, const KeyPress&) {
    ed.verticalRulerOn = !ed.verticalRulerOn;
    ed.config.showVerticalRuler = ed.verticalRulerOn ? 1 : 0;
    ed.redrawAll = true;
    SaveConfigNow(ed);
}

void KeyToggleEmphasisSpaces(EditorState& ed, const KeyPress&) {
    ed.emphasisSpacesOn = !ed.emphasisSpacesOn;
    ed.config.emphasisSpaceReplace = ed.emphasisSpacesOn ? 1 : 0;
    SaveConfigNow(ed);
    // "Replacing spaces inside emphases": "automatic replacement ... is on" /
    // "... was cancelled"
    InfoBox(ed, " תושגדהב םיחוור תפלחה "_cp862,
            // automatic replacement of spaces in emphases is on
            ed.emphasisSpacesOn ? std::string_view("תלעפומ תושגדהב תיטמוטואה םיחוורה תפלחה"_cp862)
                                // automatic replacement of spaces in emphases is off
                                : "הלטוב תושגדהב תיטמוטואה םיחוורה תפלחה"_cp862,
            "");
    ed.redrawAll = true;
}

}  // namespace qm
