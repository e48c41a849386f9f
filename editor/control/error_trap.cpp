#include "editor/control/error_trap.h"

#include <sys/stat.h>

#include <cstdint>

#include "common/files.h"
#include "common/screen.h"
#include "editor/editor_state.h"
#include "editor/message/writer.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr const char* kErrorFileName = "QMaster.Err";

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(ResolvePath(a).c_str(), &sa) != 0 || stat(ResolvePath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string Hex4(uint32_t value) {
    std::string s = ToRadix(int32_t(value & 0xFFFF), 16);
    if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
    return s;
}

// There is no instruction address to show; a hash of the failure's
// description stands in for it, so that one fault always reports the same
// "address".
uint32_t AddressOf(const std::string& where) {
    uint32_t h = 2166136261u;
    for (unsigned char c : where) h = (h ^ c) * 16777619u;
    return h;
}

void ResetScreen(EditorState& ed) {
    ResetScreenColours(ed);
    NormalCursor(ed);
    EnableBlink(ed);
    ed.machine.Present();
}

}  // namespace

std::string RescueFileName(const EditorState& ed) {
    // Before the message is loaded there is nothing of the user's to rescue,
    // and the message file must not be replaced by an empty document; a copy
    // named like the message file must never replace the message itself.
    if (!ed.documentLoaded || ed.messageFileName.empty()) return kErrorFileName;
    const std::string name = ShortName(ed.messageFileName);
    if (name.empty() || name == "." || SameFile(name, ed.messageFileName)) return kErrorFileName;
    return name;
}

void ErrorTrap(EditorState& ed, int errorCode, const std::string& where) {
    const std::string rescue = RescueFileName(ed);
    bool terminalGone = false;
    try {
        HideCursor(ed);
        ed.textAttribute = 0x4F;
        DrawBox(ed, 15, 8, 65, 18);
        ed.textAttribute = 0xF4;
        PutText(ed, " הלקת "_cp862, 38, 8);  // error
        ed.textAttribute = 0x4F;
        const uint32_t address = AddressOf(where);
        // error number NNN occurred in the application, at the address
        PutText(ed, std::string("תבותכב ,םושיב "_cp862) + PadNumber(uint16_t(errorCode & 0xFF), 3) +
                        std::string(" רפסמ הלקת הערא"_cp862),
                30, 10);
        PutText(ed, "." + Hex4(address >> 16) + ":", 19, 10);
        PutText(ed, Hex4(address), 25, 10);
        PutText(ed, "ןויצ ךות ,וז הלקת לע תנכתמל חווד אנא"_cp862, 23, 11);  // please report this error, stating
        PutText(ed, ".התבותכו הלקתה רפסמ"_cp862, 32, 12);                    // the error number and its address.
        const std::string saved = rescue + std::string(" ץבוקב רמשת העדוהה"_cp862);  // the message is saved in
        PutText(ed, saved, 40 - int(saved.size()) / 2, 14);
        ed.textAttribute = 0xE4;
        PutText(ed, " רושיא "_cp862, 37, 16);  // OK
        ed.textAttribute = 0x40;
        PutText(ed, "▄"_cp862, 44, 16);
        PutText(ed, "▀▀▀▀▀▀▀"_cp862, 38, 17);
        // Only Enter closes the window; the keyboard is read directly.
        while (ed.machine.ReadKey().ch != 0x0D) {
        }
    } catch (const TerminalGone&) {
        terminalGone = true;
    }
    try {
        WriteMessageFile(ed, rescue, !terminalGone);
    } catch (const std::exception&) {
        // Nothing more can be done for the text; the end stays quiet.
    }
    try {
        ResetScreen(ed);
    } catch (const std::exception&) {
    }
    ed.exitCode = 0;
}

void RescueOnHangup(EditorState& ed) {
    try {
        WriteMessageFile(ed, RescueFileName(ed), false);
    } catch (const std::exception&) {
    }
    try {
        ResetScreen(ed);
    } catch (const std::exception&) {
    }
}

}  // namespace qm
