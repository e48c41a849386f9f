// Alt+C: the configuration program drawn over the editor's screen, then the
// record read again. Margins changed here for the moment stay unless the
// program changed their setting.
#include "common/dialogs.h"
#include "common/mouse.h"
#include "common/screen.h"
#include "editor/control/control_keys.h"
#include "editor/control/startup.h"
#include "editor/state/editor_state.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

void KeyRunConfig(EditorState& ed, const KeyPress&) {
    if (ed.mousePresent) HideMouse(ed);
    ReleaseMemoryForChild();
    const int status =
        ed.machine.RunProgramOverScreen(ed.programDirectory + kConfigProgramName, {kConfigFromEditorArgument});
    ReclaimMemory();
    if (status < 0) {
        // The editor goes on as before.
        ErrorBox(ed, "!האצמנ אל היצרוגיפנוקה תנכות"_cp862,  // the configuration program was not found!
                 // make sure QMConfig.Exe is in the editor's directory
                 ".\"הצונה\" אצמנ הב הירפסב אצמנ QMConfig.Exe ץבוקהש אדוו"_cp862);
    }
    if (CheckAndReadConfig(ed)) {
        TakeToolPicks(ed, ed.config.lastTableCharacter, ed.config.lineDrawingSet);
    }
    DrawScreenFrame(ed);
    DrawRulers(ed);
    ed.redrawAll = true;
    if (ed.mousePresent) ShowMouse(ed);
}

}  // namespace qm
