// F1: the editor's keys, one to a line, in a window that scrolls with the
// cursor keys or with clicks on the key hints in its bottom frame.
#include "editor/view/help.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/screen.h"
#include "editor/state/pending_keys.h"
#include "editor/state/editor_state.h"
#include "editor/view/scroll_list.h"
#include "editor/view/view_keys.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr int kWidth = 63;
constexpr int kRows = kHelpRows;
constexpr int kHintRow = 23;

constexpr auto kHelpLines = std::to_array<std::string_view>({
    "הצונה יבגל הרזע - F1"_cp862,  // F1 - help about Quillmaster
    "...םשב הרימש - F2"_cp862,  // F2 - save as...
    "טסקט ץבוק אובי - F3"_cp862,  // F3 - import a text file
    // SHIFT+F3 - encode a file with UUEncode into the document
    "ךמסמה ךות לא UUEncode תטישב ץבוק דודיק - SHIFT+F3"_cp862,
    "שדח ךמסמ תלחתה - F4"_cp862,  // F4 - start a new document
    "םיווק טוטרש תלעפה - F5"_cp862,  // F5 - line drawing on
    // ALT+F5 - choose the line type for line drawing (saved automatically)
    "(תיטמוטוא רמשנ) םיווק טוטרשב שומישל וק גוס תריחב - ALT+F5"_cp862,
    "עטק ןומיס לש םויס/הלחתה - F6"_cp862,  // F6 - start/end of marking a block
    "עטק ןומיס לוטיב - SHIFT+F6"_cp862,  // SHIFT+F6 - cancel the block marking
    "ןמוסמה עטקה תקיחמ - CTRL+F6"_cp862,  // CTRL+F6 - delete the marked block
    "יחכונה םוקמה לא ןמוסמה עטקה תקתעה - F7"_cp862,  // F7 - copy the marked block to the current place
    "יחכונה םוקמה לא ןמוסמה עטקה תרבעה - F8"_cp862,  // F8 - move the marked block to the current place
    "תיחכונה הפשה לש םיילושה י\"פע תורוש רושי - F9"_cp862,  // F9 - align lines by the current language's margins
    "(F9-מ ךפיהה) םירתוימ םיחוור תדרוה - SHIFT+F9"_cp862,  // SHIFT+F9 - take out surplus blanks (the reverse of F9)
    "האיציו הרימש - F10"_cp862,  // F10 - save and exit
    "האיצי אלל הרימש - F11"_cp862,  // F11 - save without exiting
    "הרימש אלל האיצי - F12"_cp862,  // F12 - exit without saving
    "היצרוגיפנוק - ALT+C"_cp862,  // ALT+C - configuration
    "תירבע בצמל תילגנא בצמ ןיב הרבעה - TAB"_cp862,  // TAB - switch between English and Hebrew mode
    "הפיחד בצמ לש הקספה/הלעפה - SH+TAB"_cp862,  // SH+TAB - push mode on/off
    "הקיר הרוש תפסוה - CTRL+ENTER"_cp862,  // CTRL+ENTER - add an empty line
    "ןמסה ינפלש הלימה תקיחמ - CTRL+BACKSPACE"_cp862,  // CTRL+BACKSPACE - delete the word before the cursor
    "ןמסה ירחאש הלימה תקיחמ - CTRL+DEL"_cp862,  // CTRL+DEL - delete the word after the cursor
    "תינמז םיינימי םיילוש יוניש - CTRL+]"_cp862,  // CTRL+] - change the right margins for now
    "תינמז םיילאמש םיילוש יוניש - CTRL+["_cp862,  // CTRL+[ - change the left margins for now
    "םימדוק םיינימי םיילוש רוזחש - ALT+["_cp862,  // ALT+[ - restore the previous right margins
    "םימדוק םיילאמש םיילוש רוזחש - ALT+]"_cp862,  // ALT+] - restore the previous left margins
    // CTRL+- - add/remove a tab stop in the current language (saved automatically)
    "(תיטמוטוא רמשנ) תיחכונה הפשב היצלובט תדוקנ תרסה/תפסוה - CTRL+-"_cp862,
    "האבה היצלובטה תדוקנל הציפק - CTRL+TAB"_cp862,  // CTRL+TAB - jump to the next tab stop
    "תחא הרוש תקיחמ - CTRL+Y"_cp862,  // CTRL+Y - delete one line
    // ALT+Y/CTRL+U - restore a line deleted by CTRL+Y (up to 100 lines)
    "(תורוש 100 דע) CTRL+Y י\"ע הקחמנש הרוש רוזחש - ALT+Y/CTRL+U"_cp862,
    "DOS-ל תינמז האיצי - ALT+D"_cp862,  // ALT+D - leave to DOS for a while
    "(ALT-C) תינוציחה הנכותה תלעפה - ALT+R"_cp862,  // ALT+R - run the outside program (ALT-C)
    "(תיטמוטוא רמשנ) ASCII ות תקבדה - ALT+T"_cp862,  // ALT+T - paste an ASCII character (saved automatically)
    "ןורחאה ALT+T-ה ות לע הרזח - CTRL+T"_cp862,  // CTRL+T - the last ALT+T character again
    "ןייל-גט וא היגועכ עטקה ץומיא - CTRL+A"_cp862,  // CTRL+A - take the block as a cookie or tagline
    "עטק וא הרוש לש הטסה/זוכרמ - ALT+X"_cp862,  // ALT+X - centre/spread a line or a block
    "טסקטב תמייוסמ הרושל רבעמ - ALT+G"_cp862,  // ALT+G - go to a given line of the text
    "תיחכונה הפשב טסקטב תזורחמ שופיח - ALT+F"_cp862,  // ALT+F - search for a string in the text in the current language
    "תזורחמ לש הפלחהו שופיח - CTRL+F"_cp862,  // CTRL+F - search and replace a string
    "ורקמ תטלקה לש הקספה/הלחתה - ALT+="_cp862,  // ALT+= - start/stop recording a macro
    "ורקמה תלעפה - ALT+0..9"_cp862,  // ALT+0..9 - play the macro
    "ןמסה םוקימ תרימש - CTRL+S"_cp862,  // CTRL+S - store the cursor's place
    "ןמסה םוקימ רוזחש - CTRL+R"_cp862,  // CTRL+R - restore the cursor's place
    // CTRL+D - information about the document and the program's settings
    "הנכותה יגתמ יבגלו ךמסמה יבגל עדימ - CTRL+D"_cp862,
    "עטק וא הרוש לע הקספ ףוס לוטיב - ALT+P"_cp862,  // ALT+P - cancel the paragraph end of a line or a block
    "LPT1 ךרד ךמסמה תספדה - CTRL+P"_cp862,  // CTRL+P - print the document through LPT1
    // CTRL+H - hide/restore the horizontal ruler (saved automatically)
    "(תיטמוטוא רמשנ) יקפואה לגרסה תרזחה/לוטיב - CTRL+H"_cp862,
    // CTRL+V - hide/restore the vertical ruler (saved automatically)
    "(תיטמוטוא רמשנ) יכנאה לגרסה תרזחה/לוטיב - CTRL+V"_cp862,
    // CTRL+M - automatic alignment on/off (saved automatically)
    "(תיטמוטוא רמשנ) יטמוטואה רושיה לש לוטיב/הלעפה - CTRL+M"_cp862,
    // CTRL+Q - quoted lines lock on/off (saved automatically)
    "(תיטמוטוא רמשנ) תוטטוצמ תורוש תליענ לוטיב/תלעפה - CTRL+Q"_cp862,
    // CTRL+| - set the paragraph indent for the current language (saved automatically)
    "(תיטמוטוא רמשנ) תיחכונה הפשל הקספ תליחת ץרפמ תעיבק - CTRL+|"_cp862,
    // ALT+S - replacing spaces in emphases on/off (saved automatically)
    "(תיטמוטוא רמשנ) תושגדהב םיחוור לש הפלחהה לוטיב/תלעפה - ALT+S"_cp862,
    "(תיטמוטוא רמשנ) די בתכב הביתכה לוטיב/תלעפה - ALT+H"_cp862,  // ALT+H - handwriting on/off (saved automatically)
    "ץבוקמ עטק אובי - ALT+V"_cp862,  // ALT+V - import a block from a file
    // CTRL+L - load a file (the current document is erased if not saved)
    "(רמשי אל םא קחמי יחכונה ךמסמה) ץבוק תניעט - CTRL+L"_cp862,
    "(Carbon Copies) ליימטנ יקתעה ןגראמ - CTRL+N"_cp862,  // CTRL+N - netmail copies organiser (Carbon Copies)
    // CTRL+X - organiser of copies in other areas (Cross Post)
    "(Cross Post) םינוש םירוזיאב םיקתוע ןגראמ - CTRL+X"_cp862,
    // CTRL+O - ROT13 encoding on/off, or encode a block (if one is marked)
    "(ןמוסמ םא) עטק דודיק וא ,ROT13 דודיק תטיש לוטיב/תלעפה - CTRL+O"_cp862,
    "טסקטב ןורחאה יונישה לוטיב - CTRL+Z"_cp862,  // undo the last change in the text
    "לטובש יונישה לש שדחמ עוציב - ALT+Z"_cp862,   // redo the change that was undone
    "ןמסהמ תויא תקידב - SHIFT+F7"_cp862,  // spelling check from the cursor
    "םיריזגה חולל הקספה וא עטקה תקתעה - CTRL+F7"_cp862,  // copy the block or the paragraph out to the clipboard
    // marking of spelling mistakes while typing on/off (saved automatically)
    "(תיטמוטוא רמשנ) הדלקהב תויא תואיגש ןומיס לוטיב/תלעפה - SHIFT+F8"_cp862,
});

constexpr int kLineCount = int(kHelpLines.size());
constexpr int kLastTop = kLineCount - kRows + 1;
static_assert(kLineCount == 64 && kLastTop == 47);

// A key hint of the bottom frame: its text, where it is written and the
// columns a click on it takes.
struct Hint {
    std::string_view text;
    int column;
    // Both ends belong to the hint. HintKeyAt tests these columns and not the text's length, so
    // moving a hint means changing them along with its column.
    int clickFirst, clickLast;
    uint8_t scan;
};

constexpr std::string_view kUp = " \x18 ", kDown = " \x19 ";

// Offers only the keys that can move the window: no upward ones at the first line, no downward
// ones at the last top. The arrays are static, so the returned span stays valid after the call.
std::span<const Hint> HintsFor(int top) {
    static constexpr Hint kAtStart[] = {
        {kDown, 33, 33, 35, kScanDown}, {" PgDn ", 37, 37, 42, kScanPageDown}, {" End ", 44, 44, 46, kScanEnd}};
    static constexpr Hint kAtEnd[] = {
        {kUp, 33, 33, 35, kScanUp}, {" PgUp ", 37, 37, 42, kScanPageUp}, {" Home ", 44, 44, 47, kScanHome}};
    static constexpr Hint kBetween[] = {
        {kUp, 24, 24, 26, kScanUp},         {kDown, 28, 28, 30, kScanDown},
        {" PgUp ", 32, 32, 37, kScanPageUp},  {" PgDn ", 39, 39, 44, kScanPageDown},
        {" Home ", 46, 46, 51, kScanHome},  {" End ", 53, 53, 57, kScanEnd}};
    if (top == 1) return kAtStart;
    if (top == kLastTop) return kAtEnd;
    return kBetween;
}

void DrawHints(EditorState& ed, int top) {
    ed.textAttribute = kHelpWindowAttribute;
    std::string edge;
    for (int c = 24; c <= 57; ++c) edge += "─"_cp862;
    PutText(ed, edge, 24, kHintRow);
    ed.textAttribute = kHelpCaptionAttribute;
    for (const Hint& h : HintsFor(top)) PutText(ed, h.text, h.column, kHintRow);
}

void DrawLines(EditorState& ed, const ScrollList& lines) {
    DrawScrollList(
        ed, lines, {8, 4, kWidth, kHelpTextAttribute, kHelpTextAttribute},
        [](int i) {
            const std::string_view text = kHelpLines[size_t(i)];
            return std::string(size_t(kWidth) - text.size(), ' ') + std::string(text);
        },
        [](int) { return false; });
}

}  // namespace

// The same column means different keys as the window moves: 33 is Down at the first line, Up at
// the last top and PgUp in between. So top must be the value the hints were drawn with. 0 means
// that no hint was hit.
uint8_t HintKeyAt(int top, int column) {
    for (const Hint& h : HintsFor(top))
        if (column >= h.clickFirst && column <= h.clickLast) return h.scan;
    return 0;
}

void ShowHelp(EditorState& ed) {
    HideCursor(ed);
    ScrollList lines{kLineCount, kRows};  // no selection: the keys move the top
    bool scrolled = true;                 // the first pass draws the lines
    uint8_t scan = 0;
    DrawCaptionedBox(ed, 7, 2, 72, 23, " הרזע "_cp862, 38, kHelpWindowAttribute, kHelpCaptionAttribute);  // help
    do {
        const int top = lines.top + 1;
        DrawHints(ed, top);
        if (scrolled) DrawLines(ed, lines);
        const Key k = ed.ReadKey(false, false);
        scan = k.scan;
        if (ed.mouseButtons == 1 && ed.mouseRow == kHintRow) {
            const uint8_t hint = HintKeyAt(top, ed.mouseColumn);
            if (hint) PushKey(ed, hint, 0);
        }
        scrolled = ScrollListTopKey(lines, scan);
    } while (scan != kScanEsc);
    NormalCursor(ed);
    ed.redrawAll = true;
}

void KeyHelp(EditorState& ed, const KeyPress&) { ShowHelp(ed); }

}  // namespace qm
