// Leaving the editor: F10 (end macro, then save and leave), F11 (save),
// F12 (leave without saving), Esc (ask), and the final clean-up.
#include "editor/control/leaving.h"

#include <unistd.h>

#include "common/dialogs.h"
#include "common/mouse.h"
#include "common/screen.h"
#include "editor/control/control_keys.h"
#include "editor/control/macros.h"
#include "editor/control/read_key.h"
#include "editor/state/editor_state.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "editor/tools/line_drawing.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr auto kWarningCaption = " הרהזא "_cp862;  // warning

}  // namespace

void KeySaveAndLeave(EditorState& ed, const KeyPress&) {
    if (ed.messageFileName.empty()) {
        SaveAsDialog(ed);
        if (!ed.messageFileName.empty()) SetOnlyPendingKey(ed, kScanF10, 0);
        return;
    }
    if (!ed.endMacroPlayed) {
        // Pending keys are dropped; the end macro's keys run first, then F10.
        SetOnlyPendingKey(ed, kScanF10, 0);
        LoadMacro(ed, "QMaster.End");
        ed.endMacroPlayed = true;
        return;
    }
    const bool written = WriteMessageFile(ed, ed.messageFileName, true);
    // A failed write has offered the save-as dialog. The editor leaves only
    // when the text is in a file: written, saved under the new name, or not
    // changed since it was last saved. Otherwise the next F10 tries again.
    if (written || ed.documentSaved) ed.leaving = true;
}

void KeySave(EditorState& ed, const KeyPress&) {
    if (!ed.messageFileName.empty()) WriteMessageFile(ed, ed.messageFileName, true);
    else SaveAsDialog(ed);
}

void KeySaveAs(EditorState& ed, const KeyPress&) { SaveAsDialog(ed); }

void KeyQuit(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    int answer = 1;
    if (!ed.documentSaved)
        answer = ConfirmBox(ed, "?הרימש אלל תאצל"_cp862,  // leave without saving?
                            "(!וקחמי הנורחאה הרימשה זאמ םייונישה)"_cp862,  // changes since the last save are lost!
                            kWarningCaption, false);
    ed.leaving = answer == 1;
    NormalCursor(ed);
}

void KeyEscape(EditorState& ed, const KeyPress&) {
    if (ed.drawingMode) {
        StopLineDrawing(ed);
        DrawStatusLine(ed);
        ed.redrawAll = true;
        return;
    }
    HideCursor(ed);
    int answer = 0;
    if (!ed.documentSaved)
        answer = ConfirmBox(ed, "?האיציה ינפל ךמסמה תא רומשל"_cp862,  // save the document before leaving?
                            "", kWarningCaption, true);
    // 1 saves first (F10 queued), 2 stays; anything else leaves.
    if (answer == 1) SetOnlyPendingKey(ed, kScanF10, 0);
    ed.leaving = answer != 1 && answer != 2;
}

void FinalCleanUp(EditorState& ed, bool releaseLines) {
    // A normal end: the autosave copy has done its job. After a crash it stays.
    if (!ed.autosaveFile.empty()) {
        unlink(ed.autosaveFile.c_str());
        ed.autosaveFile.clear();
    }
    if (releaseLines) ReplaceDocument(ed, {});
    ResetScreenColours(ed);
    EnableBlink(ed);
    NormalCursor(ed);
    if (ed.mousePresent) HideMouse(ed);
    if (ed.config.handwritingFont) {
        ed.machine.SetVideoMode(3);
        ed.machine.RestoreRomFont();
    }
    ed.machine.Present();
}

}  // namespace qm
