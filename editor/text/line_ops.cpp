#include "editor/text/line_ops.h"

#include <algorithm>

#include "common/config_record.h"
#include "common/dialogs.h"
#include "common/program_files.h"
#include "common/run_error.h"
#include "editor/text/text_keys.h"
#include "editor/state/editor_state.h"
#include "editor/state/pending_keys.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr Key kBackspaceKey{kScanBackspace, 0x08};
constexpr Key kDelKey{kScanDel, 0xE0};
constexpr Key kCtrlTabKey{kScanCtrlTab, 0x00};

// Character at column c (1..80) of line; callers keep c in range.
char At(const Line& line, int c) { return line[size_t(c - 1)]; }

int LineStart(const EditorState& ed) {
    return std::clamp(ed.hebrewMode ? ed.rightMarginHe : ed.leftMarginEn, 1, kLineWidth);
}

int ParagraphStart(const EditorState& ed) {
    return std::clamp(ed.hebrewMode ? ed.rightMarginHe - ed.indentHe : ed.leftMarginEn + ed.indentEn, 1, kLineWidth);
}

// A tab-stop map as 80 characters; a short map has no stops at its end.
std::string& TabMap(EditorState& ed) {
    std::string& map = ed.hebrewMode ? ed.config.hebrewTabStops : ed.config.englishTabStops;
    if (map.size() < kLineWidth) map.resize(kLineWidth, '-');
    return map;
}

bool IsStop(const std::string& map, int c) { return c >= 1 && c <= int(map.size()) && map[size_t(c - 1)] == '+'; }

}  // namespace

void SaveConfigNow(EditorState& ed) {
    // A /C= record the editor could not read is the user's to mend.
    if (ed.configFromCommandLine && ed.configRecordDamaged) return;
    // Without /C= the record goes to the user's own copy, never over the
    // shared one beside the program.
    const std::string path = ed.configFromCommandLine || ed.programDirectory.empty()
                                 ? ed.configPath
                                 : UserProgramFile(ed.programDirectory, kConfigFileName);
    try {
        WriteConfigRecord(path, ed.config);
        SetConfigPath(ed, path);
    } catch (const RunError&) {
        // The switch holds for this run; the editor goes on.
        ErrorBox(ed, ":םשב ץבוק רומשל ןתינ אל"_cp862, path);  // cannot save a file by the name:
    }
}

int WordBeforeKeyCount(const EditorState& ed) {
    const Line& line = CurrentLine(ed);
    int c = ed.cursorColumn;
    int n = 1;
    if (ed.hebrewMode) {
        // Each Backspace takes the character right of the cursor.
        while (c + 1 + n <= kLineWidth && At(line, c + 1 + n) != ' ') ++n;
        while (c + 1 + n <= kLineWidth && At(line, c + 1 + n) == ' ' && !IsBlank(line, c + 1 + n, kLineWidth)) ++n;
    } else {
        while (c - 1 - n >= 1 && At(line, c - 1 - n) != ' ') ++n;
        while (c - 1 - n >= 1 && At(line, c - 1 - n) == ' ' && !IsBlank(line, 1, c - 1 - n)) ++n;
    }
    return n;
}

int WordAfterKeyCount(const EditorState& ed) {
    const Line& line = CurrentLine(ed);
    int c = ed.cursorColumn;
    int n = 1;
    if (ed.hebrewMode) {
        while (c - n >= 1 && At(line, c - n) != ' ') ++n;
        while (c - n >= 1 && At(line, c - n) == ' ' && !IsBlank(line, 1, c - n)) ++n;
    } else {
        while (c + n <= kLineWidth && At(line, c + n) != ' ') ++n;
        while (c + n <= kLineWidth && At(line, c + n) == ' ' && !IsBlank(line, c + n, kLineWidth)) ++n;
    }
    return n;
}

void KeyDeleteWordBefore(EditorState& ed, const KeyPress&) {
    MarkChanged(ed);
    PushKeys(ed, kBackspaceKey, WordBeforeKeyCount(ed));
}

void KeyDeleteWordAfter(EditorState& ed, const KeyPress&) { PushKeys(ed, kDelKey, WordAfterKeyCount(ed)); }

void KeyDeleteLine(EditorState& ed, const KeyPress&) {
    DeleteLineToRing(ed, ed.currentLine);
    if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
    ed.cursorColumn = LineStart(ed);
    MarkChanged(ed);
    ed.redrawAll = true;
}

void KeyUndelete(EditorState& ed, const KeyPress&) {
    if (ed.undeleteCount <= 0 || ed.undeleteTop < 1 || ed.undeleteTop > kRingSize) return;
    if (!CheckCanAddLines(ed, 1)) return;
    --ed.undeleteCount;
    InsertLines(ed, ed.currentLine, 1);  // room checked above
    CurrentLine(ed) = PadLine(ed.undeleteRing[size_t(ed.undeleteTop)]);
    FlagAt(ed, ed.currentLine) = 1;
    --ed.undeleteTop;
    if (ed.undeleteTop == 0 && ed.undeleteCount != 0) ed.undeleteTop = kRingSize;
    MarkChanged(ed);
    ed.redrawAll = true;
}

void RefillUndeleteRing(EditorState& ed, const std::vector<std::string>& lines) {
    ed.undeleteRing.assign(size_t(kRingSize) + 1, Line());
    ed.undeleteCount = 0;
    ed.undeleteTop = 0;
    for (const std::string& l : lines) {
        if (ed.undeleteCount >= kRingSize) break;
        PushToRing(ed, l);
    }
}

void KeyOpenLine(EditorState& ed, const KeyPress&) {
    if (!CheckCanAddLines(ed, 1)) return;
    MarkChanged(ed);
    InsertLines(ed, ed.currentLine, 1);  // room checked above
    FlagAt(ed, ed.currentLine) = 1;
    ed.cursorColumn = ParagraphStart(ed);
    ed.redrawAll = true;
}

// Margins last until the next restore or a change in the configuration
// program; none of them is written to the record.

void KeySetRightMargin(EditorState& ed, const KeyPress&) {
    int c = ed.cursorColumn;
    if (c < 2 || c > kLineWidth - 1) return;
    if (ed.hebrewMode && c > ed.leftMarginHe) ed.rightMarginHe = c;
    if (!ed.hebrewMode && c > ed.leftMarginEn) ed.rightMarginEn = c;
    ed.redrawAll = true;
}

void KeySetLeftMargin(EditorState& ed, const KeyPress&) {
    int c = ed.cursorColumn;
    if (c > kLineWidth - 1 || c < (ed.hebrewMode ? 2 : 1)) return;
    if (ed.hebrewMode && c < ed.rightMarginHe) ed.leftMarginHe = c;
    if (!ed.hebrewMode && c < ed.rightMarginEn) ed.leftMarginEn = c;
    ed.redrawAll = true;
}

// A restored margin must still lie on its side of the other one (which may
// have been moved meanwhile); before the record is read there is none.
void KeyRestoreRightMargin(EditorState& ed, const KeyPress&) {
    if (ed.hebrewMode) {
        int v = ed.loadedMargins[kLoadedRightHe];
        if (v >= 1 && v <= kLineWidth && v > ed.leftMarginHe) ed.rightMarginHe = v;
    } else {
        int v = ed.loadedMargins[kLoadedRightEn];
        if (v >= 1 && v <= kLineWidth && v > ed.leftMarginEn) ed.rightMarginEn = v;
    }
    ed.redrawAll = true;
}

void KeyRestoreLeftMargin(EditorState& ed, const KeyPress&) {
    if (ed.hebrewMode) {
        int v = ed.loadedMargins[kLoadedLeftHe];
        if (v >= 1 && v <= kLineWidth && v < ed.rightMarginHe) ed.leftMarginHe = v;
    } else {
        int v = ed.loadedMargins[kLoadedLeftEn];
        if (v >= 1 && v <= kLineWidth && v < ed.rightMarginEn) ed.leftMarginEn = v;
    }
    ed.redrawAll = true;
}

void KeyToggleTabStop(EditorState& ed, const KeyPress&) {
    int c = ed.cursorColumn;
    if (c < 1 || c > kLineWidth) return;
    int left = ed.hebrewMode ? ed.leftMarginHe : ed.leftMarginEn;
    int right = ed.hebrewMode ? ed.rightMarginHe : ed.rightMarginEn;
    if (c == left || c == right) return;
    std::string& map = TabMap(ed);
    map[size_t(c - 1)] = map[size_t(c - 1)] == '-' ? '+' : '-';
    SaveConfigNow(ed);
    ed.redrawAll = true;
}

// Searches in the reading direction for a stop or a margin. Reaching the end
// of the line without one starts the search again from the other end, by a
// queued Ctrl+Tab; a search that already began at that end does not wrap
// again, so a map without stops cannot loop.
void KeyNextTabStop(EditorState& ed, const KeyPress&) {
    ed.columnLock = false;
    int start = ed.cursorColumn;
    if (ed.hebrewMode) {
        const std::string& map = TabMap(ed);
        int left = ed.leftMarginHe, right = ed.rightMarginHe;
        int c = std::min(start, kLineWidth + 1);
        if (c > 1) {
            do --c;
            while (c > 1 && c != left && c != right && !IsStop(map, c));
        } else {
            c = 1;
        }
        ed.cursorColumn = c;
        if (c == 1 && !IsStop(map, 1) && left != 1 && right != 1 && start < kLineWidth && PushKeys(ed, kCtrlTabKey, 1))
            ed.cursorColumn = kLineWidth;  // the next search starts at 79
    } else {
        const std::string& map = TabMap(ed);
        int left = ed.leftMarginEn, right = ed.rightMarginEn;
        int c = std::max(start, 0);
        if (c < kLineWidth) {
            do ++c;
            while (c < kLineWidth && c != left && c != right && !IsStop(map, c));
        } else {
            c = kLineWidth;
        }
        ed.cursorColumn = c;
        if (c == kLineWidth && !IsStop(map, kLineWidth) && left != kLineWidth && right != kLineWidth && start > 0 &&
            PushKeys(ed, kCtrlTabKey, 1)) {
            ed.cursorColumn = 0;  // the next search starts at 1
            ed.columnLock = true;
        }
    }
}

void KeyStorePlace(EditorState& ed, const KeyPress&) {
    ed.storedColumn = ed.cursorColumn;
    ed.storedLine = ed.currentLine;
    ed.storedTopLine = ed.topLine;
    ed.placeStored = true;
}

void KeyReturnToPlace(EditorState& ed, const KeyPress&) {
    if (!ed.placeStored || ed.storedLine < 1 || ed.storedLine > ed.lineCount) return;
    ed.currentLine = ed.storedLine;
    ed.cursorColumn = std::clamp(ed.storedColumn, 1, kLineWidth);
    ed.topLine = std::clamp(ed.storedTopLine, 1, ed.storedLine);
    ed.redrawAll = true;
}

}  // namespace qm
