#include "editor/tools/font.h"

#include <string>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/program_files.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_ops.h"
#include "editor/tools/tool_keys.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

namespace {

void SwitchOff(EditorState& ed) {
    ed.config.handwritingFont = 0;
    SaveConfigNow(ed);
}

// The font gives a 25-row screen; rows below it are left blank.
void UseTwentyFiveRows(EditorState& ed) {
    if (ed.textBottomRow == 24) return;
    SetTextBottomRow(ed, 24);
    ed.textAttribute = kPlainAttribute;
    for (int row = 26; row <= ed.machine.Rows(); ++row) PutText(ed, std::string(kColumns, ' '), 1, row);
    DrawScreenFrame(ed);
    ed.redrawAll = true;
}

}  // namespace

void LoadHandwritingFont(EditorState& ed) {
    const std::string name = FindProgramFile(ed.programDirectory, kHandFontFileName);
    if (!FileExists(name)) {
        ErrorBox(ed, "!רסח ןפוגה ץבוק"_cp862, name);  // the font file is missing!
        SwitchOff(ed);
        return;
    }
    // A shorter file would leave characters without shapes: refused as well.
    const std::string font = ReadFileStart(ResolvePath(name), kHandFontSize);
    if (int(font.size()) < kHandFontSize) {
        ErrorBox(ed, "!ידמ רצק ןפוגה ץבוק"_cp862, name);  // the font file is too short!
        SwitchOff(ed);
        return;
    }
    const bool shown = ed.machine.LoadUserFont({reinterpret_cast<const uint8_t*>(font.data()), font.size()});
    ed.handwritingShown = shown;
    if (shown) {
        UseTwentyFiveRows(ed);
    } else if (!ed.fontNoticeShown) {
        ed.fontNoticeShown = true;
        InfoBox(ed, " די בתכ ןפוג "_cp862,                        // handwriting font
                ".ולשמ םינפוג ןעוט וניא הזה ףוסמה"_cp862,     // this terminal does not load fonts of its own.
                ".סקוניל לש ףוסמב לוחתו הרמשנ הריחבה"_cp862);  // the choice is saved and applies on the Linux console.
    }
}

void KeyHandwritingFont(EditorState& ed, const KeyPress&) {
    ed.config.handwritingFont = ed.config.handwritingFont ? 0 : 1;
    SaveConfigNow(ed);
    if (ed.config.handwritingFont) {
        LoadHandwritingFont(ed);
    } else {
        ed.machine.SetVideoMode(3);
        ed.machine.RestoreRomFont();
        ed.handwritingShown = false;
    }
    DrawScreenFrame(ed);
    ed.redrawAll = true;
}

}  // namespace qm
