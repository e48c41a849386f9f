#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/message/writer.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

void SaveAsDialog(EditorState& ed) {
    NormalCursor(ed);
    // save as / write the name of the file to save:
    FieldResult name = FileNameBox(ed, " םשב הרימש "_cp862, 36, " :הרימשל ץבוקה םש תא בותכ"_cp862, 49, ed.messageFileName);
    if (!name.text.empty() && name.scan == kScanEnter) {
        bool go = true;
        if (FileExists(name.text))
            go = ConfirmBox(ed, name.text + std::string(" :םייק רבכ ץבוקה"_cp862),  // the file already exists:
                            // save anyway, and delete the previous file? / warning
                            "?םדוקה ץבוקה תא קוחמלו ,תאז לכב רומשל"_cp862, " הרהזא "_cp862, false) == 1;
        // The whole name is kept: a path cut short would send later saves
        // to another file.
        if (go && WriteMessageFile(ed, name.text, true)) {
            SetMessageFile(ed, name.text);
            MarkSaved(ed);
        }
    }
    ed.redrawAll = true;
}

}  // namespace qm
