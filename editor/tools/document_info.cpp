/*
 * Counts lines, quoted lines, words, pages and the saved size in one pass over the document, then
 * shows them in a box above the state of five switches. WorkOutFigures only reads the editor
 * state, so it can be called without touching the screen. KeyDocumentInfo takes its result first,
 * draws everything by fixed columns and rows, and waits for a key.
 */
#include "editor/tools/document_info.h"

#include <string>
#include <string_view>

#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/tools/tool_keys.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// Each switch label starts where its closing bracket falls in column 64, which makes 63 the blank
// between the brackets. A new label has to keep to that.
constexpr int kSwitchBoxColumn = 63;

// The words of a non-blank line: its blanks once leading, trailing and
// repeated blanks are gone, plus one.
int32_t WordsOf(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    // A blank counts only straight after a non-blank, so "ab  cd" with its two blanks gives 2
    // words.
    int32_t words = 1;
    for (size_t i = first + 1; i < last; ++i)
        if (line[i] == ' ' && line[i - 1] != ' ') ++words;
    return words;
}

bool IsQuoted(std::string_view line) {
    const size_t quote = line.find('>');
    return quote != std::string_view::npos && quote < 7;
}

// The value right-aligned in `width` columns from (column, row).
void WriteValue(EditorState& ed, const std::string& value, int column, int row, int width) {
    ed.machine.SetCursorPosition(column, row);
    // The size test guards the unsigned subtraction from wrapping; a value wider than the field is
    // written whole and runs on to the right.
    WriteAtCursor(ed, std::string(value.size() < size_t(width) ? size_t(width) - value.size() : 0, ' ') + value);
}

}  // namespace

int PageCount(int lineCount, int linesPerPage) {
    if (linesPerPage <= 0) return 1;
    // Rounds up: at 60 lines a page, 60 lines give 1 page and 61 give (61 + 59) / 60 = 2.
    return (lineCount + linesPerPage - 1) / linesPerPage;
}

DocumentFigures WorkOutFigures(const EditorState& ed) {
    DocumentFigures f;
    f.lines = ed.lineCount;
    const int32_t lineEnd = ed.messageCrLf ? 2 : 1;  // as the writer will end them
    // Line ends are counted between lines, with none after the last: 3 lines with two-byte ends
    // start at 4.
    f.sizeAfterSaving = lineEnd * (ed.lineCount - 1);
    for (int n = 1; n <= ed.lineCount; ++n) {
        const Line& line = LineAt(ed, n);
        // A blank line adds nothing beyond its line end, and WordsOf must not get one, as its
        // searches would find no character to start from.
        if (IsBlank(line, 1, kLineWidth)) continue;
        if (IsQuoted(line)) ++f.quotedLines;
        f.words += WordsOf(line);
        f.sizeAfterSaving += int32_t(line.find_last_not_of(' ') + 1);
    }
    // Adding half the divisor rounds in integers: 1 quoted line of 8 is (200 + 8) / 16 = 13
    // percent.
    if (f.lines > 0) f.quotedPercent = (f.quotedLines * 200 + f.lines) / (2 * f.lines);
    f.pages = PageCount(ed.lineCount, ed.config.linesPerPage);
    return f;
}

void KeyDocumentInfo(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    const DocumentFigures f = WorkOutFigures(ed);

    ed.textAttribute = kWindowAttribute;
    DrawBox(ed, 13, 5, 68, 22);
    PutText(ed, "├"_cp862, 13, 14);
    std::string divider;
    for (int c = 14; c <= 67; ++c) divider += "─"_cp862;
    PutText(ed, divider, 14, 14);
    PutText(ed, "┤"_cp862, 68, 14);

    ed.textAttribute = kCaptionAttribute;
    PutText(ed, " עדימ "_cp862, 37, 5);  // information
    PutText(ed, " \"הצונה\" יגתמ "_cp862, 33, 14);  // the editor's switches

    ed.textAttribute = kWindowAttribute;
    PutText(ed, ":ךמסמב ללוכ תורוש רפסמ"_cp862, 43, 7);  // lines in the document
    WriteValue(ed, std::to_string(f.lines), 17, 7, 7);
    PutText(ed, ":ךמסמב תוטטוצמה תורושה רפסמ"_cp862, 38, 8);  // quoted lines
    WriteValue(ed, std::to_string(f.quotedLines), 17, 8, 7);
    PutText(ed, ":תורושה לכ-ךסב תוטטוצמה תורושה זוחא"_cp862, 30, 9);  // quoted percentage
    WriteValue(ed, std::to_string(f.quotedPercent), 20, 9, 3);
    // Written at the cursor, so it has to come directly after the value it belongs to.
    WriteAtCursor(ed, "%");
    PutText(ed, ":ולוכ ךמסמב םילימה רפסמ"_cp862, 42, 10);  // words
    WriteValue(ed, std::to_string(f.words), 16, 10, 8);
    PutText(ed, ":(הספדהב דומעל תורוש י\"פע) םידומע רפסמ"_cp862, 27, 11);  // pages
    WriteValue(ed, std::to_string(f.pages), 17, 11, 7);
    PutText(ed, ":הרימש ירחא (םיטייבב) ךמסמה לדוג"_cp862, 33, 12);  // size after saving
    WriteValue(ed, GroupThousands(f.sizeAfterSaving), 17, 12, 7);

    struct Switch {
        std::string_view label;
        int column;
        bool on;
    };
    const Switch switches[] = {
        // [ ] automatic line alignment mode (Ctrl+M)
        {"(Ctrl+M) יטמוטוא תורוש רושי בצמ [ ]"_cp862, 30, ed.autoAlignOn},
        {"(Ctrl+Q) תוטטוצמ תורוש תליענ בצמ [ ]"_cp862, 29, ed.quoteLockOn},  // [ ] quoted lines lock mode (Ctrl+Q)
        // [ ] replacing spaces in emphases with character 255 (Alt+S)
        {"(Alt+S) תושגדהב 255 יוותב םיחוור תפלחה [ ]"_cp862, 23, ed.emphasisSpacesOn},
        {"(Ctrl+O) ROT13 דודיק תטיש [ ]"_cp862, 36, ed.rot13Typing},  // [ ] ROT13 encoding (Ctrl+O)
        {"(Alt+H) די בתכ [ ]"_cp862, 47, ed.config.handwritingFont != 0},  // [ ] handwriting (Alt+H)
    };
    // The switches fill rows 16 to 20, which leaves row 21 as the last one above the bottom
    // border.
    int row = 16;
    for (const Switch& s : switches) {
        PutText(ed, s.label, s.column, row);
        if (s.on) PutText(ed, "x", kSwitchBoxColumn, row);
        ++row;
    }

    ed.ReadKey(false, false);
    ed.redrawAll = true;
}

}  // namespace qm
