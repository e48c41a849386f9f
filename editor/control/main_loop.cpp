#include "editor/control/main_loop.h"

#include <string>

#include "common/run_error.h"
#include "common/screen.h"
#include "editor/control/key_table.h"
#include "editor/control/read_key.h"
#include "editor/control/undo.h"
#include "editor/state/editor_state.h"
#include "editor/message/rot13.h"
#include "editor/text/emphasis.h"
#include "editor/text/line_store.h"
#include "editor/view/view.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

bool HasQuotePrefix(const Line& line) {
    const size_t quote = line.find('>');
    return quote != Line::npos && quote < 7;
}

}  // namespace

void HandleMouseClick(EditorState& ed) {
    const int row = ed.mouseRow;
    const int column = ed.mouseColumn;
    const int buttons = ed.mouseButtons;
    if (row >= ed.textTopRow && row <= ed.textBottomRow && column >= 1 && column <= kColumns - 1 &&
        row - ed.textTopRow + ed.topLine <= ed.lineCount && (buttons == 1 || buttons == 2)) {
        ed.cursorColumn = column;
        ed.currentLine = row - ed.textTopRow + ed.topLine;
        if (buttons == 2) PushKey(ed, kScanF6, 0);  // mark block lines
    }
    if (buttons != 1) return;
    if (ed.verticalRulerOn && column == kColumns) {
        if (row == ed.textTopRow) PushKey(ed, kScanUp, 0xE0);
        else if (row == ed.textBottomRow) PushKey(ed, kScanDown, 0xE0);
        else if (row > ed.textTopRow && row < ed.textTopRow + ed.thumbStart) PushKey(ed, kScanPageUp, 0xE0);
        else if (row >= ed.textTopRow + ed.thumbStart + ed.thumbSize && row < ed.textBottomRow)
            PushKey(ed, kScanPageDown, 0xE0);
    }
    if (row == ed.textBottomRow + 1) {
        if (column >= 23 && column <= 31) PushKey(ed, kScanF1, 0);
        else if (column >= 34 && column <= 42) PushKey(ed, kScanTab, 0x09);
        else if (column >= 45 && column <= 61) PushKey(ed, kScanTab, 0);  // Shift+Tab
    }
    if (row == 1 && column >= 40 && column <= 44) PushKey(ed, kScanTab, 0x09);
    ed.mouseHeld = true;
}

void TransformKey(EditorState& ed, KeyPress& key) {
    if (ed.rot13Typing && ed.hebrewMode == ed.pushMode) key.ch = Rot13Char(key.ch);

    if (ed.quoteLockOn && key.scan == kScanEnter && ed.currentLine >= 1 && ed.currentLine <= ed.lineCount) {
        const Line& line = CurrentLine(ed);
        const bool textBeyond = ed.hebrewMode ? !IsBlank(line, 1, ed.cursorColumn) : !IsBlank(line, ed.cursorColumn, kLineWidth);
        if (HasQuotePrefix(line) && textBeyond) key.ch = 0x0A;  // acts as Ctrl+Enter
    }

    // The keypad point in Hebrew types a point as it is, without the key table.
    if (key.scan == kScanDel && key.ch == '.' && ed.hebrewMode) key.previousScan = kScanT;

    ed.lastKeyTime = ed.machine.SecondsSinceMidnight();

    if (key.ch == 0xE0 && key.scan != 0) key.ch = 0;
    if (key.ch > 0x1F && key.ch != 0xE0 && key.ch != 0x7F) key.scan = 0;
}

bool MainLoopTurn(EditorState& ed) {
    ++ed.mainLoopTurns;
    if (!ed.undoRecordNow) ed.undoRecordNow = [&ed] { UndoRecordPending(ed, true); };
    if ((ed.cursorColumn == 0 || ed.cursorColumn > kLineWidth) && !ed.columnLock) ed.cursorColumn = 1;
    if (ed.lineCount >= 1 && size_t(ed.lineCount) < ed.lineFlags.size() && ed.lineFlags[size_t(ed.lineCount)] != 1)
        FlagAt(ed, ed.lineCount) = 1;
    KeepIndentsOnGrid(ed);

    // The history's copy of the loaded document waits for the first key:
    // the first screen goes out before it is made.
    const bool historyBegun = UndoBegun(ed);
    if (historyBegun) UndoCheckpoint(ed);
    // The view draws the text as the key left it; the fixed blanks of its
    // emphases go in after, as the text the history takes as it stands.
    MarkEmphasisBlanks(ed, RefreshView(ed));
    UndoAbsorb(ed);

    ed.lastKeyTime = ed.machine.SecondsSinceMidnight();
    NoteShownPlace(ed, ed.topLine, ed.lineCount, ed.currentLine);

    if (ed.insertMode) NormalCursor(ed);
    else SetCursorShape(ed, 0, 16);

    // The key handled last becomes the previous key; a Backspace leaves the
    // character before it.
    if (ed.key.ch != 0x08) ed.key.previousChar = ed.key.ch;
    ed.key.previousScan = ed.key.scan;

    const bool fromStack = ed.queuedKeyCount > 0;
    const Key key = ed.ReadKey(true, true);
    if (!historyBegun) UndoCheckpoint(ed);
    ed.key.ch = key.ch;
    ed.key.scan = key.scan;

    if (ed.mouseButtons > 0 && key.scan == 0 && key.ch == 0) {
        if (!fromStack) ed.undoKeyTyped = false;
        HandleMouseClick(ed);
        ed.mouseButtons = 0;
        return true;
    }

    TransformKey(ed, ed.key);
    UndoNoteKey(ed, ed.key, fromStack);
    ed.leaving = false;
    DispatchKey(ed);
#ifndef NDEBUG
    // A debug build stops at the first key that broke the line store's
    // rules, while the key that did it is still known.
    if (std::string why = CheckDocument(ed); !why.empty())
        throw RunError(204, "document broken after key " + std::to_string(ed.key.scan) + ": " + why);
#endif
    return !ed.leaving;
}

void MainLoop(EditorState& ed) {
    while (MainLoopTurn(ed)) {
    }
}

}  // namespace qm
