#include "editor/control/key_table.h"

#include <algorithm>
#include <array>

#include "editor/control/key_handlers.h"
#include "editor/control/undo.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/bidi_layout.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

using T = KeyRow::Test;

// The 0 is a filler, since this test ignores the character. An Any row ends the search when
// reached, so its scan code should have no Is or Other row beside it.
constexpr KeyRow Any(uint8_t scan, KeyHandler h, const char* name) { return {scan, T::Any, 0, h, name}; }
constexpr KeyRow Is(uint8_t scan, uint8_t ch, KeyHandler h, const char* name) { return {scan, T::Is, ch, h, name}; }
// The 0 is a filler here too and does not mean character 00h; the row is used only after the Is
// rows of its scan code have failed.
constexpr KeyRow Other(uint8_t scan, KeyHandler h, const char* name) { return {scan, T::Other, 0, h, name}; }

// Scan codes of the BIOS enhanced keyboard; the character code tells the
// variants of one key apart (00h for Alt, the control character for Ctrl).
constexpr auto kRows = std::to_array<KeyRow>({
    // Cursor movement
    Any(0x48, KeyLineUp, "Up"),
    Any(0x50, KeyLineDown, "Down"),
    Any(0x4D, KeyColumnRight, "Right"),
    Any(0x4B, KeyColumnLeft, "Left"),
    Any(0x73, KeyPreviousWord, "Ctrl+Left"),
    Any(0x74, KeyNextWord, "Ctrl+Right"),
    Any(0x47, KeyHome, "Home"),
    Any(0x4F, KeyEnd, "End"),
    Any(0x49, KeyPageUp, "PgUp"),
    Any(0x51, KeyPageDown, "PgDn"),
    Any(0x77, KeyFirstLine, "Ctrl+Home"),
    Any(0x84, KeyFirstLine, "Ctrl+PgUp"),
    Any(0x75, KeyLastLine, "Ctrl+End"),
    Any(0x76, KeyLastLine, "Ctrl+PgDn"),
    Is(0x22, 0x00, KeyGoToLine, "Alt+G"),

    // Typing
    Is(0x0F, 0x09, KeySwitchLanguage, "Tab"),
    Other(0x0F, KeySwitchPush, "Shift+Tab"),
    Any(0x52, KeyInsert, "Ins"),
    Is(0x0E, 0x08, KeyBackspace, "Backspace"),
    Any(0x53, KeyDelete, "Del"),
    Other(0x1C, KeyEnter, "Enter"),
    Any(kPasteKey.scan, KeyPaste, "paste"),
    Other(0xE0, KeyEnter, "keypad Enter"),

    // Line and word operations
    Is(0x1C, 0x0A, KeyOpenLine, "Ctrl+Enter"),
    Is(0xE0, 0x0A, KeyOpenLine, "Ctrl+keypad Enter"),
    Other(0x0E, KeyDeleteWordBefore, "Ctrl+Backspace"),
    Any(0x93, KeyDeleteWordAfter, "Ctrl+Del"),
    Is(0x15, 0x19, KeyDeleteLine, "Ctrl+Y"),
    Is(0x15, 0x00, KeyUndelete, "Alt+Y"),
    Is(0x16, 0x15, KeyUndelete, "Ctrl+U"),
    Other(0x1B, KeySetRightMargin, "Ctrl+]"),
    Is(0x1B, 0x00, KeyRestoreRightMargin, "Alt+]"),
    Other(0x1A, KeySetLeftMargin, "Ctrl+["),
    Is(0x1A, 0x00, KeyRestoreLeftMargin, "Alt+["),
    Is(0x0C, 0x1F, KeyToggleTabStop, "Ctrl+-"),
    Is(0x94, 0x00, KeyNextTabStop, "Ctrl+Tab"),
    Other(0x1F, KeyStorePlace, "Ctrl+S"),
    Other(0x13, KeyReturnToPlace, "Ctrl+R"),
    Other(0x23, KeyToggleHorizontalRuler, "Ctrl+H"),
    Other(0x2F, KeyToggleVerticalRuler, "Ctrl+V"),
    Is(0x1F, 0x00, KeyToggleEmphasisSpaces, "Alt+S"),

    // Reformatting
    Any(0x43, KeyJustify, "F9"),
    Any(0x5C, KeyRemoveSpaces, "Shift+F9"),
    Other(0x32, KeyToggleAutoAlign, "Ctrl+M"),
    Is(0x32, 0x00, nullptr, "Alt+M"),
    Other(0x10, KeyToggleQuoteLock, "Ctrl+Q"),
    Is(0x10, 0x00, nullptr, "Alt+Q"),
    Is(0x19, 0x00, KeyJoinParagraph, "Alt+P"),
    Is(0x2B, 0x1C, KeySetIndent, "Ctrl+\\"),

    // Leaving and saving
    Any(0x44, KeySaveAndLeave, "F10"),
    Any(0x85, KeySave, "F11"),
    Any(0x86, KeyQuit, "F12"),
    Any(0x01, KeyEscape, "Esc"),

    // Undo and redo
    Is(0x2C, 0x1A, KeyUndo, "Ctrl+Z"),
    Is(0x2C, 0x00, KeyRedo, "Alt+Z"),

    // Macros and outside programs
    Any(0x83, KeyRecordMacro, "Alt+="),
    Any(0x78, KeyPlayMacro, "Alt+1"),
    Any(0x79, KeyPlayMacro, "Alt+2"),
    Any(0x7A, KeyPlayMacro, "Alt+3"),
    Any(0x7B, KeyPlayMacro, "Alt+4"),
    Any(0x7C, KeyPlayMacro, "Alt+5"),
    Any(0x7D, KeyPlayMacro, "Alt+6"),
    Any(0x7E, KeyPlayMacro, "Alt+7"),
    Any(0x7F, KeyPlayMacro, "Alt+8"),
    Any(0x80, KeyPlayMacro, "Alt+9"),
    Any(0x81, KeyPlayMacro, "Alt+0"),
    Is(0x20, 0x00, KeyDosShell, "Alt+D"),
    Is(0x13, 0x00, KeyRunProgram, "Alt+R"),
    Is(0x2E, 0x00, KeyRunConfig, "Alt+C"),

    // Help, save as, message features
    Any(0x3B, KeyHelp, "F1"),
    Any(0x3C, KeySaveAs, "F2"),
    Other(0x1E, KeyAdoptTagline, "Ctrl+A"),
    Other(0x31, KeyCarbonCopies, "Ctrl+N"),
    Other(0x2D, KeyCrossPost, "Ctrl+X"),
    Any(0x56, KeyUUEncode, "Shift+F3"),
    Is(0x18, 0x0F, KeyRot13, "Ctrl+O"),

    // Blocks, search, files
    Any(0x40, KeyMarkBlock, "F6"),
    Any(0x59, KeyUnmarkBlock, "Shift+F6"),
    Any(0x63, KeyDeleteBlock, "Ctrl+F6"),
    Any(0x41, KeyCopyBlock, "F7"),
    Any(0x42, KeyMoveBlock, "F8"),
    Is(0x21, 0x00, KeySearch, "Alt+F"),
    Other(0x21, KeySearchReplace, "Ctrl+F"),
    Any(0x3D, KeyImportFile, "F3"),
    Is(0x26, 0x0C, KeyLoadFile, "Ctrl+L"),
    Any(0x3E, KeyNewDocument, "F4"),
    Is(0x2F, 0x00, KeyImportBlock, "Alt+V"),
    Any(0x64, KeyCopyOut, "Ctrl+F7"),

    // Tools
    Any(0x3F, KeyLineDrawing, "F5"),
    Is(0x6C, 0x00, KeyChooseLineSet, "Alt+F5"),
    Is(0x2D, 0x00, KeyAlignLines, "Alt+X"),
    Other(0x20, KeyDocumentInfo, "Ctrl+D"),
    Other(0x14, KeyCharacterTable, "Alt+T"),
    Is(0x14, 0x14, KeyInsertTableChar, "Ctrl+T"),
    Other(0x19, KeyPrint, "Ctrl+P"),
    Is(0x23, 0x00, KeyHandwritingFont, "Alt+H"),
    Any(kScanShiftF7, KeySpellCheck, "Shift+F7"),
    Any(kScanShiftF8, KeyToggleSpellMarking, "Shift+F8"),
});

// Scan code -> first row, built once; rows of one scan code are found by
// walking the table from there (at most three rows share a scan code).
struct Index {
    // Signed, so that -1 can mark a scan code without rows; 256 entries cover each uint8_t value,
    // so lookups need no range check.
    std::array<int16_t, 256> first{};
    constexpr Index() {
        // Zero could not mean "no row", because index 0 is the row of the Up key.
        first.fill(-1);
        // Runs backwards so that the earliest row is written last and stays. For 2Fh the Alt+V row
        // is stored first, then overwritten by the Ctrl+V row above it; a forward loop would leave
        // Ctrl+V unreachable.
        for (int i = int(kRows.size()) - 1; i >= 0; --i) first[kRows[size_t(i)].scan] = int16_t(i);
    }
};
constexpr Index kIndex{};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const KeyRow> KeyTable() { return kRows; }

bool ScanHasRows(uint8_t scan) { return kIndex.first[scan] >= 0; }

// An exact Is match wins over Other wherever the two rows stand. For scan 1Fh the Ctrl+S row comes
// first and is Other: character 00h passes it and finds Alt+S, while 13h matches no Is row and
// falls back to Ctrl+S.
const KeyRow* FindKeyRow(uint8_t scan, uint8_t character) {
    const int first = kIndex.first[scan];
    if (first < 0) return nullptr;
    const KeyRow* other = nullptr;
    for (size_t i = size_t(first); i < kRows.size(); ++i) {
        const KeyRow& row = kRows[i];
        // Rows of one scan code need not be adjacent: keypad Enter stands between Enter and
        // Ctrl+Enter. A different scan code is therefore skipped and does not end the walk.
        if (row.scan != scan) continue;
        switch (row.test) {
            case T::Any: return &row;
            case T::Is:
                if (row.character == character) return &row;
                break;
            case T::Other:
                // Only remembered, not returned, because a later Is row may still match. The first
                // Other row is kept if there are several.
                if (!other) other = &row;
                break;
        }
    }
    // Null here means that the scan code has rows but none fits, as with 22h and any character but
    // 00h.
    return other;
}

namespace {

// Keys that change the characters of the cursor's line (Ctrl+Y, which
// takes the whole line away, is not one of them).
bool EditsLineText(const KeyPress& key) {
    if (!ScanHasRows(key.scan)) return key.ch != 0;
    return key.scan == 0x0E || key.scan == kPasteKey.scan ||
           (key.scan == 0x53 && (key.ch == 0 || key.ch == 0xE0)) ||
           ((key.scan == 0x1C || key.scan == 0xE0) && key.ch == 0x0D);
}

// A kept paragraph that a key changed: a line the key touched shows the
// marker of a hidden character, but its paragraph is none of those kept.
bool ChangedAKeptParagraph(const EditorState& ed) {
    if (!ed.utf8File || ed.utf8Kept.empty()) return false;
    const int first = ed.linesMoved ? 1 : std::max(1, ed.touchedFirst);
    const int last = ed.linesMoved ? ed.lineCount : std::min(ed.lineCount, ed.touchedLast);
    for (int n = first; n <= last; ++n)
        if (ed.lineTable[size_t(n)].find(char(kUnshownMarker)) != std::string::npos && !InKeptParagraph(ed, n))
            return true;
    return false;
}

}  // namespace

void DispatchKey(EditorState& ed) {
    const KeyPress key = ed.key;
    // A UTF-8 paragraph with characters the screen cannot hold stays as loaded.
    if (EditsLineText(key) && InKeptParagraph(ed, ed.currentLine)) {
        TellKeptParagraph(ed);
        return;
    }
    if (!ScanHasRows(key.scan)) {
        ed.key.ch = TypeCharacter(ed, key);
        return;
    }
    const KeyRow* row = FindKeyRow(key.scan, key.ch);
    if (row && row->handler) row->handler(ed, key);
    // Any other key (a word deletion, a join, a block, a replacement) that
    // changed such a paragraph is taken back whole: its hidden characters
    // would otherwise be saved as markers.
    if (ChangedAKeptParagraph(ed)) {
        UndoTakeBackCommand(ed);
        TellKeptParagraph(ed);
    }
}

}  // namespace qm
