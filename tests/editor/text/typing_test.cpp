// Typing, Backspace, Del, Enter, Tab, Shift+Tab and Ins, driven through the
// main loop. Cases are written in the notation of tests/support/text_notation.h;
// the default record gives the margins Hebrew 64..7 and English 1..75.
#include <gtest/gtest.h>

#include "editor/text/text_keys.h"
#include "editor/text/line_store.h"
#include "editor/text/typing.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"
#include "platform/scan_codes.h"

namespace qm::test {
namespace {

enum Mode { He, En };

struct Case {
    const char* name;
    Mode mode;
    std::vector<std::string> start;
    const char* keys;
    std::vector<std::string> end;
};

void RunCase(const Case& c) {
    // A fresh editor starts in insert mode with push mode off, so a case that needs overwrite or
    // the other language presses {Ins} or {Shift+Tab} itself, and what it switches does not reach
    // the next case.
    TestEditor t;
    t.ed.hebrewMode = c.mode == He;
    SetDoc(t.ed, c.start);
    PressKeys(t.ed, t.machine, c.keys);
    EXPECT_EQ(ShowDoc(t.ed), Doc(c.end)) << c.name;
}

// These 54 letters, a blank and a three-letter word fill the 58 columns of the Hebrew margins
// 64..7 exactly, so one more letter makes the line wrap.
const std::string kA54 = Rep("א", 54);

// A letter goes in at the cursor, which then steps left. A digit leaves the cursor on its own cell
// and pushes the earlier digits left, so the keys 1, 2, 3 give 1, 12, 123 with the cursor on the
// last digit. The next blank or letter has to pass the whole number first, which is why it lands
// left of the 1.
TEST(Typing, HebrewCharacters) {
    // A keypad point stays inside the number when a digit follows, as in 3.5, but a blank after it
    // moves it left of the 3. In the overwrite case the row starts at column 1, where the first of
    // 30 letters is replaced and 29 remain; the wrap then gives the next letter room to go left of
    // the new one.
    const Case cases[] = {
        {"letters grow leftwards from the right margin", He, {At(64, "|")}, "tcd", {EndAt(64, "| גבא")}},
        {"digits stay at the cursor and read left to right", He, {At(64, "|")}, "tcd123",
         {EndAt(64, "12|3גבא")}},
        {"a space and a letter after a number go left of it", He, {At(64, "|")}, "tcd123 v",
         {EndAt(64, "| ה 123גבא")}},
        {"percent joins the number", He, {At(64, "|")}, "50%", {EndAt(64, "50|%")}},
        {"keypad point then space: the point moves left of the number", He, {At(64, "|")}, "3{keypad .} ",
         {EndAt(64, "|  .3")}},
        {"keypad point inside a number", He, {At(64, "|")}, "3{keypad .}5", {EndAt(64, "3.|5")}},
        {"the main point key types final tsadi", He, {At(64, "|")}, ".", {EndAt(64, "| ץ")}},
        {"a capital is typed unmapped and keeps the cursor", He, {At(64, "|")}, "T", {EndAt(64, "|T")}},
        {"o types the final mem character and advances", He, {At(64, "|")}, "o", {EndAt(64, "| O")}},
        {"final mem after a number goes left of it", He, {At(64, "|")}, "1o", {EndAt(64, "| O1")}},
        // A pasted final mem (the byte 8Dh, FidoNet's soft line break) is stored as a typed one; ם
        // (final mem) in the keys is that byte with scan 0.
        {"a pasted final mem is the final mem character", He, {At(64, "|")}, "tcם", {EndAt(64, "| Oבא")}},
        {"a pasted final mem in push mode", He, {At(64, "|")}, "{Shift+Tab}ם", {EndAt(64, "|O")}},
        {"insert keeps the text right of the cursor", He, {EndAt(64, "ג|בא")}, "v", {EndAt(64, "ג|בהא")}},
        {"overwrite replaces and moves left", He, {EndAt(64, "ג|בא")}, "{Ins}t", {EndAt(64, "|גאא")}},
        {"overwrite at column 1 wraps; the next letter goes after it", He,
         {"|" + Rep("ג", 30) + " " + Rep("ב", 30)}, "{Ins}tc",
         {At(32, Rep("ב", 30) + "↩"), EndAt(64, "| בא" + Rep("ג", 29))}},
        {"push mode types Latin left to right; Shift+Tab jumps past it", He, {EndAt(64, "| גבא")},
         "{Shift+Tab}abc{Shift+Tab}", {EndAt(64, "| abcגבא")}},
        {"Ctrl+Z is not typed into the text", He, {EndAt(64, "|גבא")}, "{Ctrl+Z}", {EndAt(64, "|גבא")}},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST(Typing, EnglishCharacters) {
    // Push mode types the other language in its own direction while the line's mode stays. In
    // English the cursor holds still before the Hebrew run, as in "ab |בא", until Shift+Tab moves
    // it past. The end of the run must be told from the text after it: the O of "Oולש" belongs to
    // the run, the O of "OK" does not.
    const Case cases[] = {
        {"insert", En, {"ab|cd"}, "x", {"abx|cd"}},
        {"overwrite", En, {"ab|cd"}, "{Ins}x", {"abx|d"}},
        {"a pasted final mem is the final mem character", En, {"ab|"}, "ם", {"abO|"}},  // ם: final mem, scan 0
        {"Tab switches to English at the left margin", He, {EndAt(64, "|גבא")}, "{Tab}", {"|" + EndAt(64, "גבא")}},
        {"push mode types Hebrew right to left; Shift+Tab jumps past it", En, {"ab |"}, "{Shift+Tab}tc{Shift+Tab}",
         {"ab בא|"}},
        {"push mode Hebrew reads right to left before Shift+Tab", En, {"ab |"}, "{Shift+Tab}tc", {"ab |בא"}},
        {"Shift+Tab jumps past a final mem held as O", En, {"ab | OK"}, "{Shift+Tab}akuo tch{Shift+Tab}", {"ab יבא Oולש |OK"}},
    };
    for (const Case& c : cases) RunCase(c);
}

// A word that crosses the margin moves down whole, and the line it left gets ↩. 70 letters, a
// blank and "bbbb" fill the 75 English columns, so typing x takes "bbbbx" to the next line. A
// blank typed past the margin is not stored: it only sends the next character to a new line.
TEST(Typing, WrapAtBothMargins) {
    // A run typed in push mode goes down as one piece although it has blanks in it: 50 + 1 + 12 =
    // 63 passes the 58 Hebrew columns, and 60 + 1 + 17 = 78 passes 75. In the last case the word
    // stands in columns 1..60, so the left margin 7 cuts it into 54 letters and 6, and the typed
    // letter gets a line of its own above them.
    const Case cases[] = {
        {"Hebrew word passing the left margin goes to a new line", He, {EndAt(64, "| גגג " + kA54)}, "d",
         {EndAt(64, kA54 + "↩"), EndAt(64, "| גגגג")}},
        {"English word passing the right margin goes to a new line", En, {Rep("a", 70) + " bbbb|"}, "x",
         {Rep("a", 70) + "↩", "bbbbx|"}},
        {"a space beyond the English margin opens the next line", En, {Rep("a", 75) + "|"}, " b",
         {Rep("a", 75) + "↩", "b|"}},
        {"a space beyond the Hebrew margin opens the next line", He, {EndAt(64, "| " + Rep("א", 58))}, " t",
         {EndAt(64, Rep("א", 58) + "↩"), EndAt(64, "| א")}},
        {"a space at a paragraph's end does not run into the next paragraph", En,
         {Rep("a", 75) + "|", "next↩", "para"}, " b", {Rep("a", 75) + "↩", "b|", "next↩", "para"}},
        {"a space inside a paragraph keeps it one paragraph", En, {Rep("a", 75) + "|↩", "next"}, " b",
         {Rep("a", 75) + "↩", "b|↩", "next"}},
        {"a space inside a paragraph goes on on its next line", En, {Rep("a", 75) + "|↩", "next↩", "end"}, " b",
         {Rep("a", 75) + "↩", "b|next↩", "end"}},
        {"a line without a space between the margins continues below", En, {Rep("a", 75) + "|"}, "b",
         {Rep("a", 75), "b|"}},
        {"inside a paragraph the new line keeps the lines after it in the paragraph", En,
         {Rep("a", 75) + "|↩", "next"}, "b", {Rep("a", 75) + "↩", "b|↩", "next"}},
        {"a Latin run typed in push mode goes down whole, in its order", He, {EndAt(64, "|  " + Rep("א", 50))},
         "{Shift+Tab}FidoNet tech{Shift+Tab} t", {EndAt(64, Rep("א", 50) + "↩"), EndAt(64, "| א FidoNet tech")}},
        {"a Hebrew run typed in push mode goes down whole, in its order", En, {Rep("a", 60) + " |"},
         "{Shift+Tab}akuo tch akuo tch{Shift+Tab} x", {Rep("a", 60) + "↩", "יבא Oולש יבא Oולש x|"}},
        // A word across the Hebrew left margin (columns 6 and 7) goes down whole.
        {"Hebrew typed before an English line", He, {"Dear Avi,", "line two"}, "{Tab}{Tab}t",
         {EndAt(64, "| א↩"), EndAt(64, "Dear Avi,"), "line two"}},
        {"Hebrew typed before a short English line", He, {"line two"}, "{Tab}{Tab}t",
         {EndAt(64, "| א↩"), EndAt(64, "line two")}},
        {"Latin typed in push mode before an English line", He, {"Hi Moshe,"}, "{Tab}{Tab}{Shift+Tab}t",
         {EndAt(64, "|t↩"), EndAt(64, "Hi Moshe,")}},
        {"overwrite at column 1 of an English line takes it whole", He, {"|Dear Avi,"}, "{Ins}t",
         {EndAt(64, "| אear Avi,")}},
        {"English typed before a right-aligned Hebrew line", En, {"|" + EndAt(kLineWidth, "םלוע םולש")}, "x",
         {"x|↩", "םלוע םולש"}},
        {"a word wider than the margins is still broken at the margin", He,
         {Rep("x", 60) + "   |"}, "t",
         {EndAt(64, "| א↩"), EndAt(64, Rep("x", 54) + "↩"), EndAt(64, "xxxxxx")}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Insertion pushes a character off the line (column 80 in English, column 1
// in Hebrew); a line holding text there wraps first so that none is lost.
TEST(Typing, NothingFallsOffTheLine) {
    // The English row is 1 + 4 + 1 + 74 = 80 wide, so one more character would push out the last
    // e; the long word goes down first. The Hebrew row is 4 + 1 + 30 + 1 + 39 + 5 = 80. There an
    // insertion moves the text left of it: the 39 letters go from columns 37..75 to 36..74, while
    // the right end stays at 80.
    const Case cases[] = {
        {"English line reaching column 80", En, {" ab|cd " + Rep("e", 74)}, "X", {" abX|cd↩", Rep("e", 74)}},
        {"English push mode on a line reaching column 80", En, {" ab|cd " + Rep("e", 74)}, "{Shift+Tab}t",
         {" ab|אcd↩", Rep("e", 74)}},
        {"Hebrew line reaching column 1", He,
         {Rep("ב", 4) + " " + Rep("א", 30) + " " + Rep("א", 39) + "|" + Rep("ג", 5)}, "t",
         {At(36, Rep("א", 39) + "|גא" + Rep("ג", 4) + "↩"), EndAt(64, "בבבב " + Rep("א", 30))}},
    };
    for (const Case& c : cases) RunCase(c);
}

// The character under the cursor goes to the new line in both modes, and the blank at the break is
// dropped. In Hebrew the part right of the cursor stays on the upper line, because it is read
// first.
TEST(Typing, Enter) {
    // Both parts of the quoted Hebrew line still end at column 12, where the whole line ended,
    // with the prefix repeated at the left. In the last case the lower part is 71 wide and cannot
    // end at column 64, so it starts at column 1.
    const Case cases[] = {
        {"English split", En, {"hello |world"}, "{Enter}", {"hello", "|world"}},
        {"Hebrew split: the rest starts the new line at the right margin", He, {EndAt(64, "בב|ב גגג")},
         "{Enter}", {EndAt(64, "גגג"), EndAt(64, "בב|ב")}},
        {"English quote prefix goes on both lines", En, {" AB> hello |world"}, "{Enter}",
         {" AB> hello", " AB> |world"}},
        {"Hebrew quote prefix goes on both lines", He, {" AB> גג|ג בבב"}, "{Enter}",
         {" AB>     בבב", " AB>     גג|ג"}},
        {"Enter at the end of an English line", En, {"abc|"}, "{Enter}", {"abc", "|"}},
        {"no prefix with the cursor before the quote mark", En, {" A|B> hello"}, "{Enter}",
         {" A", "|B> hello"}},
        {"a part too wide for the margin keeps all its characters", He, {Rep("א", 70) + "|" + Rep("ג", 10)},
         "{Enter}", {EndAt(kLineWidth, Rep("ג", 9)), Rep("א", 70) + "|ג"}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Backspace at a line's start and Del at the end of its text join two lines with one blank between
// them. The join ends there: a following blank line or paragraph is not pulled up.
TEST(Typing, BackspaceAndDelete) {
    // Hebrew Backspace takes the cell right of the cursor and moves the left part right, so the
    // line's right end holds and text that started at column 3 starts at 4. Digits grow the other
    // way, so after 123 the last one typed is under the cursor, and that is the one deleted.
    const Case cases[] = {
        {"English deletes before the cursor", En, {"abc|d"}, "{Backspace}", {"ab|d"}},
        {"Hebrew deletes right of the cursor", He, {EndAt(64, "ג|בא")}, "{Backspace}", {EndAt(64, "ג|ב")}},
        {"Hebrew Backspace left of the margin", He, {At(3, "אב|גדה ווו")}, "{Backspace}", {At(4, "אב|גה ווו")}},
        {"Hebrew Backspace inside a number deletes at the cursor", He, {At(64, "|")}, "123{Backspace}",
         {EndAt(64, "1|2")}},
        {"English Backspace at line start joins", En, {"abc", "|def"}, "{Backspace}", {"abc| def"}},
        {"English Backspace on an empty line removes it", En, {"abc", "|", "def"}, "{Backspace}", {"abc|", "def"}},
        {"English Backspace on line 1 does nothing", En, {"|abc"}, "{Backspace}", {"|abc"}},
        {"Hebrew Backspace at line start joins", He, {EndAt(64, "גגג"), EndAt(64, "בב|ב")}, "{Backspace}",
         {EndAt(64, "| בבב גגג")}},
        {"Hebrew Backspace on line 1 does nothing", He, {EndAt(64, "גג|ג")}, "{Backspace}", {EndAt(64, "גג|ג")}},
        {"joining keeps the blank line after it", He, {EndAt(64, "גגג"), EndAt(64, "בב|ב"), "", EndAt(64, "דדד")},
         "{Backspace}", {EndAt(64, "| בבב גגג"), "", EndAt(64, "דדד")}},
        {"joining leaves the next paragraph alone", He,
         {EndAt(64, "גגג"), EndAt(64, "בב|ב"), EndAt(64, "דדד")}, "{Backspace}",
         {EndAt(64, "| בבב גגג"), EndAt(64, "דדד")}},
        {"English join leaves the next paragraph alone", En, {"abc↩", "|de", "fgh"}, "{Backspace}", {"abc de|", "fgh"}},
        {"Del deletes at the cursor", En, {"a|bc"}, "{Del}", {"a|c"}},
        {"Hebrew Del deletes at the cursor", He, {EndAt(64, "ג|בא")}, "{Del}", {EndAt(64, " |גא")}},
        {"Del on a blank line removes it", En, {"abc", "|", "def"}, "{Del}", {"abc", "|def"}},
        {"Del on the last blank line leaves it", En, {"abc", "|"}, "{Del}", {"abc", "|"}},
        {"Del at the end of the text joins the next line", En, {"abc|", "def"}, "{Del}", {"abc| def"}},
        {"Ctrl+Backspace deletes the word before the cursor", En, {"one two|"}, "{Ctrl+Backspace}", {"one|"}},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST(Typing, QuoteLockKeepsQuotedLines) {
    TestEditor t;
    t.ed.hebrewMode = false;
    t.ed.quoteLockOn = true;
    SetDoc(t.ed, {" AB> te|xt"});
    // These keys cover typing and both directions of deleting; with the lock on, a line with a
    // quote mark takes none of them.
    PressKeys(t.ed, t.machine, "x{Backspace}{Del}");
    EXPECT_EQ(ShowDoc(t.ed), Doc({" AB> te|xt"}));
    EXPECT_FALSE(t.ed.documentSaved);
}

TEST(Typing, InsShowsTheCursorShape) {
    TestEditor t;
    // The handler is called directly with an empty key, since it only has to flip the mode. The
    // first call leaves insert mode, the second returns to it.
    KeyInsert(t.ed, {});
    EXPECT_FALSE(t.ed.insertMode);
    EXPECT_EQ(t.machine.CursorFirst(), 1);
    EXPECT_EQ(t.machine.CursorLast(), 16);
    KeyInsert(t.ed, {});
    EXPECT_TRUE(t.ed.insertMode);
}

TEST(Typing, MapKeyFollowsTheRecordsFinalMem) {
    TestEditor t;
    // This differs from the 'O' that the o key gives in the cases above, so the result below can
    // only come from the record.
    t.ed.config.finalMemCharacter = kFinalMem;
    EXPECT_EQ(MapKey(t.ed, 'o'), kFinalMem);
    // 0x80 is alef in CP862. The Hebrew layout also moves punctuation, as the next line shows,
    // while a capital comes back unchanged.
    EXPECT_EQ(MapKey(t.ed, 't'), 0x80);
    EXPECT_EQ(MapKey(t.ed, '`'), ';');
    EXPECT_EQ(MapKey(t.ed, 'T'), 'T');
    t.ed.pushMode = true;  // Hebrew mode with push mode types Latin
    EXPECT_EQ(MapKey(t.ed, 't'), 't');
}

// A key after the character table is typed unmapped.
TEST(Typing, CharacterTableKeyIsTypedUnmapped) {
    TestEditor t;
    SetDoc(t.ed, {At(64, "|")});
    // Puts the character table's scan code where the main loop finds the previous key, so the t
    // below counts as the key after it. Otherwise the t would be typed as א.
    t.ed.key.scan = kScanT;
    PressKeys(t.ed, t.machine, "t");
    EXPECT_EQ(ShowDoc(t.ed), Doc({EndAt(64, "| t")}));
}

// A full document takes no new line: the key is refused, nothing is lost and
// the user is told once.
TEST(Typing, FullDocumentRefusesNewLines) {
    TestEditor t;
    t.ed.hebrewMode = false;
    // With all lines in use, each scenario below asks for one more: Enter splits "hello world" at
    // the w, and the other two insert into row 2, whose 6 + 74 = 80 columns are already full.
    std::vector<std::string> rows(kMaxLines, "line");
    rows[0] = "hello world";
    rows[1] = " abcd " + Rep("e", 74);
    int boxes = 0;
    // Runs when the keys are used up, which here means that a box is waiting. Counting the calls
    // therefore counts the boxes, and Esc closes each one.
    t.machine.onDry = [&](HeadlessMachine& m) {
        ++boxes;
        m.PushKey(NamedKey("Esc"));
        return true;
    };
    struct Scenario { int line, column; const char* keys; };
    // The rows are loaded again for each scenario. The one with push mode stands last, so the mode
    // it turns on cannot change how the others type.
    for (Scenario sc : {Scenario{1, 7, "{Enter}"}, Scenario{2, 4, "X"}, Scenario{2, 4, "{Shift+Tab}t"}}) {
        SetDoc(t.ed, rows);
        t.ed.currentLine = sc.line;
        t.ed.cursorColumn = sc.column;
        boxes = 0;
        PressKeys(t.ed, t.machine, sc.keys);
        EXPECT_EQ(t.ed.lineCount, kMaxLines) << sc.keys;
        EXPECT_EQ(boxes, 1) << sc.keys;
        // All lines are compared, not only the one with the cursor, because a half-done insertion
        // could have shifted those below. ParseRow turns the short row into its stored form.
        for (int n = 1; n <= kMaxLines; ++n)
            ASSERT_EQ(t.ed.lineTable[size_t(n)], ParseRow(rows[size_t(n - 1)]).text) << sc.keys << " line " << n;
    }
}

// The words of a text, in the order they stand.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // find gives npos for the last word, and min turns that into the end of the text.
        size_t j = std::min(text.find(' ', i), text.size());
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// One letter typed into a line of English (from column 1, as a file has it)
// or Hebrew (ending at column 80 or at the Hebrew right margin), of every
// length, with the cursor at the mode's line start, at the text's far end
// and in its middle, in each typing mode: every word the key leaves on a
// line wide enough for all of them is still a whole word in the document,
// and no empty line is left inside the paragraph.
TEST(Typing, WrapKeepsWordsWholeInEveryMode) {
    const std::string english = "Dear Avi, line two and more words here that go on past the right edge of it all x";
    // Held in visual order, so the text begins at its right end and shorter pieces are cut from
    // the tail. It must have at least 80 cells, or hebrew.size() - len below would wrap around.
    const std::string hebrew =
        Utf8ToCp862("ולש םולש הז והשמ ךורא רתוי ידכ תוארל הפיא הרובש הלימה שוריפ לש ןכות הרוש תחא דוע");
    enum Text { English, HebrewTo80, HebrewToMargin };
    int failures = 0;
    // One counter runs through all 5760 combinations, split like a number with mixed bases into
    // mode, insert, push, text, cursor place and length. For example k = 100 gives Hebrew mode,
    // insert, push on, English text, at 1 and length 2.
    for (int k = 0; k < 2 * 2 * 2 * 3 * 3 * kLineWidth; ++k) {
        const bool he = k % 2 == 0, insert = k / 2 % 2 == 0, push = k / 4 % 2 == 1;
        const Text text = Text(k / 8 % 3);
        const int at = k / 24 % 3, len = k / 72 + 1;
        std::string row(kLineWidth, ' ');
        // A Hebrew text ending at the margin has only 64 cells to its left end, so the longer
        // lengths are skipped for it.
        const int end = text == HebrewTo80 ? kLineWidth : 64;
        if (text == English) row.replace(0, size_t(len), english.substr(0, size_t(len)));
        else if (len <= end) row.replace(size_t(end - len), size_t(len), hebrew.substr(hebrew.size() - size_t(len)));
        else continue;
        TestEditor t;
        t.ed.hebrewMode = he;
        t.ed.insertMode = insert;
        t.ed.pushMode = push;
        t.SetLines({row, "next line"});
        const int lead = LeadingSpaces(row), trail = TrailingSpaces(row);
        // at 0 is the mode's line start, 1 the cell just past the text's far end, held within
        // 1..80, and 2 the middle. In English mode the first 9 letters of the English text have
        // lead 0 and trail 71, so the far end is 81 - 71 = 10 and the middle (0 + 10) / 2 = 5.
        const int c = at == 0   ? LineStartColumn(t.ed)
                      : at == 1 ? (he ? std::max(lead, 1) : std::min(kLineWidth + 1 - trail, kLineWidth))
                                : (lead + kLineWidth + 1 - trail) / 2;
        t.ed.cursorColumn = c;
        // wide is the line as the key would leave it with no limit on its width, so an insertion
        // makes it 81 cells long and nothing is pushed out.
        std::string wide = row;
        // Push mode turns the language round, so the t key types alef when he and push differ and
        // a plain t when they are equal.
        const char typed = he != push ? char(0x80) : 't';
        // Overwriting replaces the cursor's own cell. An insertion goes in at that cell in English
        // but just right of it in Hebrew, hence index c there and c - 1 here.
        if (!insert) wide[size_t(c - 1)] = typed;
        else wide.insert(size_t(he ? c : c - 1), 1, typed);

        PressKeys(t.ed, t.machine, "t");

        const std::string where = std::string(he ? "Hebrew" : "English") +
                                  (insert ? " insert" : " overwrite") + (push ? " push" : "") +
                                  ", text " + std::to_string(text) + ", cursor " +
                                  std::to_string(c) + ", length " + std::to_string(len) + "\n" +
                                  ShowDoc(t.ed);
        std::vector<std::string> words;
        // The words are gathered without regard to the line they ended up on; a word that the wrap
        // has cut is then missing as a whole word.
        for (int n = 1; n <= t.ed.lineCount; ++n) {
            for (std::string& w : WordsOf(t.ed.lineTable[size_t(n)])) words.push_back(w);
            // The count goes up only when the conditions before it hold, so failures counts each
            // fault while just the first ten are printed. The document's last line is left out of
            // this check.
            if (n < t.ed.lineCount && IsBlank(t.ed.lineTable[size_t(n)], 1, kLineWidth) &&
                t.ed.lineFlags[size_t(n)] == 0 && ++failures <= 10)
                ADD_FAILURE() << "empty line inside the paragraph: " << where;
        }
        for (const std::string& w : WordsOf(wide))
            if (std::find(words.begin(), words.end(), w) == words.end() && ++failures <= 10)
                ADD_FAILURE() << "word " << Cp862ToUtf8(w) << " broken: " << where;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace qm::test
