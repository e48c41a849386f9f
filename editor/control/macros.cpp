#include "editor/control/macros.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {


void DrawSaveMacroDialog(EditorState& ed) {
    ed.redrawAll = true;
    HideCursor(ed);
    DrawCaptionedBox(ed, 12, 10, 68, 18, " ורקמ תרימש "_cp862, 35);  // saving a macro
    PutText(ed, ":ורקמה תא רומשל שקמ הזיא תחת"_cp862, 26, 12);  // under which key to save the macro:
    PutText(ed, "(Alt+1, Alt+2, Alt+3 ... Alt+0)", 25, 13);
    // Alt+S: the macro that runs when the editor starts
    PutText(ed, ".\"הצונה\" תלעפהב לעפויש ורקמכ ורקמה תרדגהל - Alt+S"_cp862, 16, 15);
    // Alt+E: the macro that runs when leaving the editor
    PutText(ed, ".\"הצונה\"מ האיציב לעפויש ורקמכ ורקמה תרדגהל - Alt+E"_cp862, 15, 16);
}

// The recording, newest key first, as the file holds it.
std::string MacroBytes(const EditorState& ed) {
    std::string bytes;
    for (int i = ed.recordedKeyCount; i >= 1; --i) {
        bytes += char(ed.macroBuffer[size_t(i)].scan);
        bytes += char(ed.macroBuffer[size_t(i)].ch);
    }
    return bytes;
}

}  // namespace

std::string MacroFileName(uint8_t scan) {
    const int digit = (scan - kScanAlt1 + 1) % 10;
    return "QMaster.Al" + std::to_string(digit);
}

void LoadMacro(EditorState& ed, const std::string& fileName) {
    if (!FileExists(fileName)) return;
    // Another user's file (or one others may change) would type their keys
    // into this user's editor.
    bool refused = false;
    const int fd = OpenOwnFile(ResolvePath(fileName), &refused);
    if (refused) NotOwnFileNotice(ed, fileName);
    if (fd < 0) return;  // there but not to be opened: as if missing
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        throw RunError(DosErrorFromErrno(e ? e : EIO, false), "cannot read macro " + fileName);
    }
    const size_t keys = size_t(st.st_size) / 2;
    // Key 1 of the file is the last one typed; the stack serves its top
    // first, so file key k goes highest. When room runs out the keys typed
    // first (the end of the file) are the ones kept, and only they are read.
    const size_t room = size_t(kQueueSize - ed.queuedKeyCount);
    const size_t take = keys < room ? keys : room;
    const size_t skip = keys - take;
    std::string bytes(2 * take, '\0');
    errno = 0;
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(2 * skip + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    const int e = errno;
    close(fd);
    if (got < bytes.size()) throw RunError(DosErrorFromErrno(e ? e : EIO, false), "cannot read macro " + fileName);
    for (size_t i = 0; i < take; ++i)
        ed.keyQueue[size_t(ed.queuedKeyCount) + 1 + i] =
            Key{static_cast<uint8_t>(bytes[2 * i]), static_cast<uint8_t>(bytes[2 * i + 1])};
    ed.queuedKeyCount += int(take);
}

void SaveMacroDialog(EditorState& ed) {
    for (;;) {
        DrawSaveMacroDialog(ed);
        uint8_t scan = 0;
        do {
            scan = ed.ReadKey(false, false).scan;
        } while (scan != kScanE && scan != kScanS && scan != kScanEsc && (scan < kScanAlt1 || scan > kScanAlt0));
        if (scan == kScanEsc) break;  // the recording is dropped

        const std::string name =
            scan == kScanE ? std::string("QMaster.End") : scan == kScanS ? std::string("QMaster.Bgn") : MacroFileName(scan);
        if (ed.recordedKeyCount == 0) {  // an empty recording removes the macro
            DeleteFile(name);
            break;
        }
        if (CreateSideFile(ResolvePath(name), MacroBytes(ed), SideFileMode(LocateFile(ed.messageFileName))) == 0) break;
        // Cannot save a file by the name: ... (the dialog asks again)
        ErrorBox(ed, ":םשב ץבוק רומשל ןתינ אל"_cp862, name);
    }
    ed.recordedKeyCount = 0;
}

}  // namespace qm
