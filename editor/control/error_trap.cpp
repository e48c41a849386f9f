#include "editor/control/error_trap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/program_files.h"
#include "editor/document/load.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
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

namespace {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealDirectory(const std::string& dir) {
    char* real = realpath(dir.c_str(), nullptr);
    if (!real) return "";
    std::string r = real;
    std::free(real);
    return r == "/" ? r : r + "/";
}

// "NAME.EXT", then "NAME-1.EXT", "NAME-2.EXT" ...: the first that no file
// in the directory has, in any letter case.
std::string FreeName(const std::string& dir, const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = dir + (n == 0 ? name : stem + "-" + std::to_string(n) + ext);
        struct stat st;
        if (lstat(ResolvePath(candidate).c_str(), &st) != 0) return candidate;
    }
    return "";
}

}  // namespace

std::vector<std::string> CopyDirectories(const EditorState& ed) {
    std::vector<std::string> dirs;
    auto add = [&dirs](const std::string& dir) {
        const std::string real = RealDirectory(dir);
        if (!real.empty() && std::find(dirs.begin(), dirs.end(), real) == dirs.end()) dirs.push_back(real);
    };
    add(".");
    if (!ed.messageFileName.empty()) add(DirectoryOf(LocateFile(ed.messageFileName)));
    if (!ed.programDirectory.empty()) add(ProgramDataDirectory(ed.programDirectory));
    const char* tmp = std::getenv("TMPDIR");
    add(tmp && tmp[0] == '/' ? tmp : "/tmp");
    return dirs;
}

std::string WriteCopyInFreePlace(EditorState& ed, const std::string& name, bool showProgress) {
    for (const std::string& dir : CopyDirectories(ed)) {
        // A name taken meanwhile is skipped, never replaced.
        for (int tries = 0; tries < 3; ++tries) {
            const std::string path = FreeName(dir, name);
            if (path.empty()) break;
            const int err = WriteDocumentCopy(ed, path, true, showProgress);
            if (err == 0) return path;
            if (err != EEXIST) break;
        }
    }
    return "";
}

namespace {

// The rescue copy, whatever happened before: every failure here is caught,
// so that the trap always ends. rescueFailed when no directory took it.
void Rescue(EditorState& ed) {
    try {
        ed.rescueFile = WriteCopyInFreePlace(ed, RescueFileName(ed), false);
    } catch (...) {
        ed.rescueFile.clear();
    }
    ed.rescueFailed = ed.rescueFile.empty();
}

// The document holds what loading the message file again would give: a
// copy would only repeat it. So does a blank document without a file.
bool TextIsOnDisk(const EditorState& ed) {
    if (!ed.documentLoaded) return true;  // nothing of the user's yet
    std::vector<std::string> disk;
    if (!ed.messageFileName.empty()) {
        const std::string name = LocateFile(ed.messageFileName);
        struct stat st {};
        if (stat(name.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return false;
            std::optional<std::string> data = ReadWholeFile(name);
            if (!data) return false;
            disk = DocumentLinesFromText(SplitTextLines(*data), ed.config.hebrewMarginFiller);
        }
    }
    if (disk.empty()) disk.push_back(std::string(kLineWidth, ' '));
    if (ed.lineCount != int(disk.size()) || size_t(ed.lineCount) >= ed.lineTable.size()) return false;
    for (int j = 1; j <= ed.lineCount; ++j)
        if (ed.lineTable[size_t(j)] != disk[size_t(j - 1)]) return false;
    return true;
}

// The copy's name as the window shows it: bare in the current directory,
// else the whole path where it fits the window, else the name alone.
std::string ShownName(const std::string& path, size_t room) {
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos && RealDirectory(".") == path.substr(0, slash + 1)) return base;
    return path.size() <= room ? path : base;
}

}  // namespace

void ErrorTrap(EditorState& ed, int errorCode, const std::string& where) {
    // The copy first, so that the window tells where it really went (or
    // that it went nowhere), and the text is safe while the window waits.
    // No progress box: it would stay on the screen above the window.
    Rescue(ed);
    try {
        HideCursor(ed);
        DrawCaptionedBox(ed, 15, 8, 65, 18, " הלקת "_cp862, 38, kErrorWindowAttribute,  // error
                         kErrorCaptionAttribute);
        const uint32_t address = AddressOf(where);
        // error number NNN occurred in the application, at the address
        PutText(ed, std::string("תבותכב ,םושיב "_cp862) + PadNumber(uint16_t(errorCode & 0xFF), 3) +
                        std::string(" רפסמ הלקת הערא"_cp862),
                30, 10);
        PutText(ed, "." + Hex4(address >> 16) + ":", 19, 10);
        PutText(ed, Hex4(address), 25, 10);
        PutText(ed, "ןויצ ךות ,וז הלקת לע תנכתמל חווד אנא"_cp862, 23, 11);  // please report this error, stating
        PutText(ed, ".התבותכו הלקתה רפסמ"_cp862, 32, 12);                    // the error number and its address.
        const std::string tail(" ץבוקב רמשת העדוהה"_cp862);  // the message is saved in the file
        const std::string saved = ed.rescueFile.empty()
                                      ? std::string("!העדוהה תא רומשל היה ןתינ אל"_cp862)  // the message could not be saved!
                                      : ShownName(ed.rescueFile, 48 - tail.size()) + tail;
        PutText(ed, saved, 40 - int(saved.size()) / 2, 14);
        ed.textAttribute = kErrorButtonAttribute;
        PutText(ed, " רושיא "_cp862, 37, 16);  // OK
        ed.textAttribute = kErrorShadowAttribute;
        PutText(ed, "▄"_cp862, 44, 16);
        PutText(ed, "▀▀▀▀▀▀▀"_cp862, 38, 17);
        // Only Enter closes the window; the keyboard is read directly.
        while (ed.machine.ReadKey().ch != 0x0D) {
        }
    } catch (...) {
        // The terminal went away, or drawing failed (out of memory): the
        // text is saved already.
    }
    try {
        ResetScreen(ed);
    } catch (...) {
    }
}

void RescueOnHangup(EditorState& ed) {
    bool onDisk = false;
    try {
        onDisk = TextIsOnDisk(ed);
    } catch (...) {
    }
    if (!onDisk) Rescue(ed);
    try {
        ResetScreen(ed);
    } catch (...) {
    }
}

std::string RescueNotice(const EditorState& ed) {
    if (ed.rescueFailed)
        return "qmaster: the text could not be saved: no directory took a copy (full or not writable); the message "
               "file was not written.";
    if (ed.rescueFile.empty()) return "";
    return "qmaster: the text was saved in " + ed.rescueFile + "; the message file was not written.";
}

}  // namespace qm
