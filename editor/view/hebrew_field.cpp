/*
 * Runs the shared Hebrew field editor on the editor's own screen with Hebrew mode switched on,
 * then puts back the mode found on entry, whether the field returns or throws.
 */
#include "editor/view/editor_dialogs.h"

#include "editor/state/editor_state.h"
#include "editor/text/typing.h"

namespace qm {

FieldResult EditHebrewField(EditorState& ed, std::string_view proposal, int width, bool endOnVertical,
                            bool endOnTab) {
    const bool wasHebrew = ed.hebrewMode;
    SetHebrewMode(ed, true);
    FieldResult r;
    try {
        r = EditHebrewField(static_cast<ScreenState&>(ed), proposal, width, endOnVertical, endOnTab,
                            [&ed](Key k) { return MapKey(ed, k.ch); });
    } catch (...) {
        SetHebrewMode(ed, wasHebrew);
        throw;
    }
    SetHebrewMode(ed, wasHebrew);
    return r;
}

}  // namespace qm
