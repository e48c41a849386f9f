#include "editor/document/blocks.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/document/document_keys.h"
#include "editor/document/import.h"
#include "editor/document/load.h"
#include "editor/document/search.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/view/scroll_list.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

bool BlockComplete(const EditorState& ed) { return ed.blockMarked && ed.blockEnd > 0; }

// F7 and F8 work only on a whole block with the cursor line outside it;
// with the cursor inside, the box says why nothing happened. `refused` is
// the first line of that box.
bool CursorOutsideBlock(EditorState& ed, std::string_view refused) {
    if (!BlockComplete(ed)) return false;
    if (ed.currentLine < ed.blockStart || ed.currentLine > ed.blockEnd) return true;
    // "... the cursor is inside the block."
    ErrorBox(ed, refused, ".עטקה ךותב אצמנ ןמסה"_cp862);
    ed.redrawAll = true;
    return false;
}

// The block's lines as InsertTextFile would bring them back from a file:
// final mem and the column-1 filler by its rules. Each line is taken whole,
// so a CR, LF or ^Z typed into it cannot split or cut the copy.
std::vector<Line> BlockLines(const EditorState& ed) {
    std::vector<Line> lines;
    for (int n = ed.blockStart; n <= ed.blockEnd; ++n) lines.push_back(ImportedLine(ed, ed.lineTable[size_t(n)]));
    return lines;
}

}  // namespace

void KeyMarkBlock(EditorState& ed, const KeyPress&) {
    if (!ed.blockMarked || ed.blockEnd != 0) SetBlockBounds(ed, ed.currentLine, 0);
    else if (ed.currentLine < ed.blockStart) SetBlockBounds(ed, ed.currentLine, ed.blockStart);
    else SetBlockBounds(ed, ed.blockStart, ed.currentLine);
    ed.redrawAll = true;
}

void KeyUnmarkBlock(EditorState& ed, const KeyPress&) {
    ClearBlockBounds(ed);
    ed.redrawAll = true;
}

void KeyDeleteBlock(EditorState& ed, const KeyPress&) {
    if (!BlockComplete(ed) || ed.blockStart < 1 || ed.blockStart > ed.lineCount) return;
    const int first = ed.blockStart;
    const int last = std::min(ed.blockEnd, ed.lineCount);
    DeleteLinesToRing(ed, first, last - first + 1);
    ed.currentLine = first;
    ClearBlockBounds(ed);
    if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
    const int shown = ed.textBottomRow - ed.textTopRow;
    if (ed.currentLine < ed.topLine || ed.currentLine > ed.topLine + shown)
        ed.topLine = shown > ed.lineCount ? 1 : ed.currentLine;
    ed.redrawAll = true;
    MarkChanged(ed);
}

void KeyCopyBlock(EditorState& ed, const KeyPress&) {
    if (!CursorOutsideBlock(ed, ":עטקה תא קיתעהל ןתינ אל"_cp862)) return;  // "The block cannot be copied:"
    // The copy goes in before the cursor's line; the cursor keeps its line
    // number and so stands on the copy's first line. The block keeps to its
    // lines (the line store moves it when the copy went in above).
    if (!InsertDocumentLines(ed, ed.currentLine, BlockLines(ed))) return;
    MarkChanged(ed);
}

void KeyMoveBlock(EditorState& ed, const KeyPress&) {
    if (!CursorOutsideBlock(ed, ":עטקה תא ריבעהל ןתינ אל"_cp862)) return;  // "The block cannot be moved:"
    const int n = ed.blockEnd - ed.blockStart + 1;
    // Removing lines that reach the end leaves a blank line there, so such
    // a move grows the document by one line; it must fit before anything moves.
    const int grows = ed.blockEnd == ed.lineCount ? 1 : 0;
    if (!CanAddLines(ed, grows)) {
        TellDocumentFull(ed);
        return;
    }
    std::vector<Line> lines = BlockLines(ed);
    // The same lines and ring entries as inserting the copy first and then
    // removing the block, without the document ever passing the limit.
    const bool below = ed.currentLine > ed.blockEnd;
    const int start = ed.blockStart;
    for (int k = 0; k < n; ++k) DeleteLineToRing(ed, start);
    ClearBlockBounds(ed);
    const int at = below ? ed.currentLine - n : ed.currentLine;
    InsertDocumentLines(ed, at, lines);
    if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
    if (ed.currentLine < ed.topLine) {
        const int shown = ed.textBottomRow - ed.textTopRow;
        ed.topLine = shown > ed.lineCount ? 1 : ed.lineCount - shown;
    }
    ed.redrawAll = true;
    MarkChanged(ed);
}

// --- The block import viewer ---

namespace {

// The page keys move the lines shown with the cursor; a line found goes to
// the top row unless more than two rows would stay empty under the last.
constexpr ScrollListRules kViewerScroll{PageMove::Scroll, JumpMove::ToTop, true, 2};

struct Viewer {
    std::vector<Line> lines{Line()};  // lines[i] is viewer line i
    ScrollList scroll;                 // over lines 1 to scroll.count, counted from 0
    std::vector<uint8_t> flags{1};    // a UTF-8 file's paragraph ends, as lines
    bool laidOut = false;             // the lines are a UTF-8 file's, laid out
    bool started = false;
    int start = 0;
    int end = 0;
    int Cursor() const { return scroll.selected + 1; }
};

void DrawViewerRows(EditorState& ed, const Viewer& v) {
    auto lit = [&v](int i) {
        const int n = i + 1;
        return n == v.Cursor() || n == v.start || (v.start > 0 && n >= v.start && n <= v.end);
    };
    DrawScrollList(ed, v.scroll, {1, ed.textTopRow, kColumns, ed.config.colorText, kBlockAttribute},
                   [&v](int i) { return v.lines[size_t(i + 1)]; }, lit);
}

// One key of the viewer; false when it ends the viewer.
bool ViewerKey(EditorState& ed, Viewer& v, Key k) {
    uint8_t scan = k.scan == kScanKeypadEnter ? kScanEnter : k.scan;
    if (ScrollListKey(v.scroll, scan, kViewerScroll)) return true;
    switch (scan) {
        case kScanEnter:
            if (v.scroll.count == 0) break;  // a file without lines has none to mark
            if (!v.started || v.end > 0) {
                v.start = v.Cursor();
                v.end = 0;
                v.started = true;
            } else if (v.Cursor() < v.start) {
                v.end = v.start;
                v.start = v.Cursor();
            } else {
                v.end = v.Cursor();
            }
            break;
        case kScanF: {  // search the viewer's lines
            if (AskSearchText(ed, false).scan != kScanEnter) break;
            const int n =
                FindNextLine(v.lines, v.Cursor(), v.scroll.count, ed.searchText, ed.config.finalMemCharacter);
            if (n == 0) TellSearchNotFound(ed);
            else ScrollListJump(v.scroll, n - 1, kViewerScroll);
            break;
        }
        case kScanEsc:
            return false;
        case kScanF3:
            return !v.started;
        default:
            break;
    }
    return true;
}

}  // namespace

void BlockImportViewer(EditorState& ed, const std::string& file, int at) {
    HideCursor(ed);
    ShowReadingBox(ed);
    Viewer v;
    // A UTF-8 file is shown laid out: in a UTF-8 document as the loader lays
    // out a message, in a CP862 one as a paste is laid out.
    int replaced = 0;
    std::optional<DocumentText> utf8 =
        Utf8FileForDocument(ed, LocateFile(file), size_t(kMaxLoadedLines), false, &replaced);
    // Long lines come in pieces, the column-1 filler undone on the file's line.
    std::optional<std::vector<std::string>> raw =
        utf8 ? std::move(utf8->lines)
             : ReadTextFileLines(LocateFile(file), kMaxLoadedLines, nullptr, ed.config.hebrewMarginFiller);
    if (utf8) {
        v.laidOut = true;
        v.flags.insert(v.flags.end(), utf8->flags.begin(), utf8->flags.end());
    }
    if (!raw) {
        // "The file cannot be read:"
        ErrorBox(ed, ":ץבוקה תא אורקל ןתינ אל"_cp862, file);
        return;
    }
    for (const std::string& s : *raw) v.lines.push_back(PadLine(s));
    v.scroll.count = int(raw->size());
    raw.reset();
    // Told once, before the lines are shown with their question marks.
    TellReplacedOverTheText(ed, replaced);

    const int status = ed.textBottomRow + 1;
    ed.textAttribute = ed.config.colorStatusLines;
    // [ESC-exit] [F3-import the block] [ALT+F-search] [ENTER-start marking]
    PutText(ed, "[ESC-האיצי] [F3-עטקה אובי] [ALT+F-שופיח] [ENTER-ןומיס תליחת]"_cp862, 2, status);
    bool picked = false;
    for (;;) {
        ed.textAttribute = ed.config.colorStatusLines;
        PutText(ed, !v.started || v.end > 0 ? "תליחת"_cp862 : "תקספה"_cp862, 56, status);  // start / stop
        v.scroll.rows = ed.textBottomRow - ed.textTopRow + 1;
        DrawViewerRows(ed, v);
        HideCursor(ed);
        const Key k = ed.ReadKey(false, false);
        if (!ViewerKey(ed, v, k)) {
            picked = k.scan == kScanF3;
            break;
        }
    }

    if (picked) {
        // The marked lines by InsertTextFile's rules, framed by the markers;
        // all of them or, when the document cannot take them, none.
        std::vector<Line> lines;
        lines.push_back(MarkerLine(ed.config.importBlockBegin, file));
        if (v.end > 0)
            for (int i = v.start; i <= v.end; ++i)
                lines.push_back(v.laidOut ? v.lines[size_t(i)] : ImportedLine(ed, v.lines[size_t(i)]));
        lines.push_back(MarkerLine(ed.config.importBlockEnd, file));
        // Laid-out lines keep their paragraphs, the last marked one ending its own.
        if (InsertDocumentLines(ed, at, lines) && v.laidOut && v.end > 0)
            for (int i = v.start; i < v.end; ++i)
                if (!v.flags[size_t(i)]) FlagAt(ed, at + 1 + (i - v.start)) = 0;
    }
    DrawScreenFrame(ed);
    ed.redrawAll = true;
}

void KeyImportBlock(EditorState& ed, const KeyPress&) {
    const std::string name =
        // import a block / write the name of the file to import a block from:
        AskImportName(ed, " עטק אובי "_cp862, 36, ":ונממ עטק אביל ךנוצרבש ץבוקה םש תא בותכ"_cp862, 35);
    if (!name.empty()) BlockImportViewer(ed, name, ed.currentLine);
}

}  // namespace qm
