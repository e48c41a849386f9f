// A paste from the terminal inserted as text, and the block or paragraph
// copied out to the clipboard as logical UTF-8, through the main loop on
// the headless machine. The default record gives the margins Hebrew 64..7
// and English 1..75, and 'O' as the final mem character.
#include <gtest/gtest.h>

#include "editor/control/undo.h"
#include "editor/text/clipboard.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

// Two languages times insert, overwrite and push, without any combined states. The loop in the
// paste test prints the ordinal on failure, so "typing mode 2" is HePush and "typing mode 5" is
// EnPush.
enum Typing { HeInsert, HeOverwrite, HePush, EnInsert, EnOverwrite, EnPush };

// Turns one mode into the editor's three separate flags. Push keeps insertMode on: HePush gives
// hebrewMode, insertMode and pushMode all true, while HeOverwrite gives true, false, false.
void SetTyping(EditorState& ed, Typing t) {
    ed.hebrewMode = t == HeInsert || t == HeOverwrite || t == HePush;
    ed.insertMode = t != HeOverwrite && t != EnOverwrite;
    ed.pushMode = t == HePush || t == EnPush;
}

// Rows are written as they look on the screen, so Hebrew stands reversed, '|' is the cursor and
// '↩' marks a row whose paragraph runs on into the next. The text right of the cursor follows the
// last pasted piece: "ab|cd" with "1\r\n2\n\n3" ends as "ab1", "2", "", "3|cd", with \r\n counting
// as one line end. The wrapping cases depend on the margins: fifteen English words of four letters
// take 74 of the 75 columns and a sixteenth would need 79, while eleven Hebrew ones take 54 of 58
// and a twelfth would need 59.
struct PasteCase {
    const char* name;
    std::vector<std::string> start;
    const char* paste;
    std::vector<std::string> end;
};

// Every case holds whatever the typing mode: a paste is text, not keys.
const PasteCase kPastes[] = {
    {"English on an empty line", {"|"}, "Hello 2027 world", {"Hello 2027 world|"}},
    {"Hebrew on an empty line", {"|"}, "שלום עולם", {EndAt(64, "| Oלוע Oולש")}},
    {"mixed text keeps its own order", {"|"}, "שלום Hello 2027 עולם", {EndAt(64, "| Oלוע Hello 2027 Oולש")}},
    {"into a Hebrew word", {EndAt(64, "ד|גבא")}, "x", {EndAt(64, "ד|גxבא")}},
    {"at the end of a Hebrew word", {EndAt(64, "| גבא")}, "דה", {EndAt(64, "| הדגבא")}},
    {"English after a Hebrew word reads in the Hebrew reading", {EndAt(64, "|  גבא")}, "Hello 2027",
     {EndAt(64, "| Hello 2027 גבא")}},
    {"into an English word", {"ab|cd"}, "XY", {"abXY|cd"}},
    {"after a typed blank", {"ab |"}, "cd", {"ab cd|"}},
    {"Hebrew into English text", {"Hi |there"}, "שלום ", {"Hi Oולש |there"}},
    {"line ends end paragraphs", {"ab|cd"}, "1\r\n2\n\n3", {"ab1", "2", "", "3|cd"}},
    {"a paragraph of two lines is laid out again", {"one two three↩", "four| five"}, "X",
     {"one two three fourX| five"}},
    {"digits alone take the direction around them", {EndAt(64, "|  גבא")}, "1\n2\n3",
     {EndAt(64, "1 גבא"), EndAt(64, "2"), EndAt(64, "| 3")}},
    {"a long paste wraps at the margin",
     {"|"},
     "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp",
     {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo↩", "pppp|"}},
    {"a long Hebrew paste wraps at the Hebrew margins",
     {"|"},
     "אבגד הוזח טיכל מנסע פצקר שתאב גדהו זחטי כלמנ סעפצ קרשת אבגד הוזח טיכל",
     {EndAt(64, "תשרק צפעס נמלכ יטחז והדג באתש רקצפ עסנמ לכיט חזוה דגבא↩"), EndAt(64, "| לכיט חזוה דגבא")}},
    {"a quoted line keeps its prefix on every line", {" AB> one |two", "x"}, "1\n2", {" AB> one 1", " AB> 2|two", "x"}},
    {"Hebrew into a quoted line", {" AB> |"}, "שלום", {" AB>" + EndAt(60, "| Oולש")}},
    {"quote marks after the initials are one prefix", {"AB>> one |two"}, "x\ny", {"AB>> one x", "AB>> y|two"}},
    {"an arrow starts no quote", {"a -> b|"}, "x\ny", {"a -> bx", "y|"}},
    {"nothing but control characters changes nothing", {"ab|cd↩", "ef"}, "\x01\x1b", {"ab|cd↩", "ef"}},
    {"after digits alone at the English margin", {"2027 |"}, "x", {"2027 x|"}},
    {"before digits alone at the Hebrew margin", {EndAt(64, "|  2027")}, "x", {EndAt(64, "| x 2027")}},
    {"at the last column of a full line", {Rep("a", 74) + " bcde|f"}, "g", {Rep("a", 74) + "↩", "bcdeg|f"}},
    // A word wider than the margins keeps a line of its own.
    {"at the last column of a full Hebrew line", {"|" + Rep("א", 74) + " בגדה"}, "ו",
     {EndAt(64, "בגדה↩"), "|או" + Rep("א", 73)}},
    {"a tab is blanks to the next stop", {"|"}, "a\tb", {"a       b|"}},
};

TEST(Paste, InsertsTextAtTheCursorInEveryTypingMode) {
    for (Typing mode : {HeInsert, HeOverwrite, HePush, EnInsert, EnOverwrite, EnPush}) {
        for (const PasteCase& c : kPastes) {
            // Each pair of mode and case gets a new editor, so no cursor, undo step or paragraph
            // layout carries over from the pair before.
            TestEditor t;
            t.DefaultMargins();
            SetTyping(t.ed, mode);
            SetDoc(t.ed, c.start);
            t.machine.PushPaste(c.paste);
            // No keys are given, so the waiting paste is the only input the main loop has to work
            // on.
            t.Press("");
            EXPECT_EQ(ShowDoc(t.ed), Doc(c.end)) << c.name << " (typing mode " << int(mode) << ")";
            // Both sides carry the cursor mark, and start equals end just in the control character
            // case. There the document must still count as saved; in the other cases the paste
            // must have marked it changed.
            EXPECT_EQ(t.ed.documentSaved, Doc(c.start) == Doc(c.end)) << c.name;
        }
    }
}

TEST(Paste, ACharacterTheCodePageCannotHoldBecomesAQuestionMarkWithOneBox) {
    TestEditor t;
    t.DefaultMargins();
    t.ed.hebrewMode = false;
    SetDoc(t.ed, {"|"});
    std::string box;
    // Set up before the paste, because the box opens while Press is still running and needs its
    // Enter there. The text of the box is kept for the checks below.
    t.EnterOnFirstBox(box);
    t.machine.PushPaste("caf\u00e9 \u2603 \xff");  // an accent, a snowman, a byte that is no UTF-8
    t.Press("");
    // One mark stands for one character and not for one byte: the accented letter is two bytes and
    // the snowman three, yet each gives a single '?', as does the stray byte. That makes three,
    // the number looked for in the box.
    EXPECT_EQ(ShowDoc(t.ed), Doc({"caf? ? ?|"}));
    EXPECT_NE(box.find("3"), std::string::npos) << box;
    EXPECT_EQ(t.machine.dryCalls, 1) << "one box, not one a character";
}

TEST(Paste, OnePasteIsOneUndoStep) {
    TestEditor t;
    t.DefaultMargins();
    t.ed.hebrewMode = false;
    SetDoc(t.ed, {"ab|cd", "ef"});
    const std::string before = ShowDoc(t.ed);
    t.machine.PushPaste("1\n2\n3");
    // The paste is taken in before the typed key, so "x" lands behind the "3" and ahead of "cd".
    // It also gives the undo list a later step that must stay apart from the paste.
    t.Press("x");
    EXPECT_EQ(ShowDoc(t.ed), Doc({"ab1", "2", "3x|cd", "ef"}));
    // The first undo takes back the typed "x" alone. The second must remove three pieces and two
    // line ends together and put the cursor back between "ab" and "cd".
    PressKeys(t.ed, t.machine, "{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(t.ed), Doc({"ab1", "2", "3|cd", "ef"}));
    PressKeys(t.ed, t.machine, "{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(t.ed), before);
}

TEST(Paste, APastePassingTheLineLimitIsRefusedWhole) {
    TestEditor t;
    t.DefaultMargins();
    t.ed.hebrewMode = false;
    // Two lines are left below the limit. A paste of four pieces adds three lines and is one too
    // many; three pieces add two and fit exactly.
    std::vector<std::string> rows(kMaxLines - 2, "x");
    rows[0] = "|x";
    SetDoc(t.ed, rows);
    std::string box;
    t.EnterOnFirstBox(box);
    t.machine.PushPaste("1\n2\n3\n4");  // three lines more than there are
    t.Press("");
    EXPECT_EQ(t.ed.lineCount, kMaxLines - 2);
    // The first row must not have taken even the first piece, which would have made it start with
    // "1". The rows of lineTable count from 1 and are filled up with blanks, hence the blank after
    // the "x".
    EXPECT_EQ(t.ed.lineTable[1].substr(0, 2), "x ");
    EXPECT_NE(box.find("6000"), std::string::npos) << box;

    TestEditor fits;
    fits.DefaultMargins();
    fits.ed.hebrewMode = false;
    SetDoc(fits.ed, rows);
    fits.machine.PushPaste("1\n2\n3");
    fits.Press("");
    // Reaching the limit exactly is allowed; a check that refused at equality would fail here.
    EXPECT_EQ(fits.ed.lineCount, kMaxLines);
}

TEST(Paste, AQuoteLockedLineTakesNoPaste) {
    TestEditor t;
    t.DefaultMargins();
    // The lock is what makes the difference: the quoted line cases in kPastes take their pastes
    // without this switch being set.
    t.ed.quoteLockOn = true;
    SetDoc(t.ed, {" AB> quoted|"});
    t.machine.PushPaste("x");
    t.Press("");
    EXPECT_EQ(ShowDoc(t.ed), Doc({" AB> quoted|"}));
}

TEST(CopyOut, TheParagraphOrTheBlockGoesOutInLogicalOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> doc;
        int blockStart, blockEnd;  // 0: no block
        std::string copied;
    };
    const Case cases[] = {
        {"the cursor's paragraph", {"before", "one two↩", "|three", "after"}, 0, 0, "one two three"},
        {"a Hebrew paragraph, final mem as the letter", {EndAt(64, "|Oלוע Hello 2027 Oולש")}, 0, 0,
         "שלום Hello 2027 עולם"},
        {"the block, a paragraph a line", {"|a", "b↩", "c", "", "d"}, 2, 4, "b c\n"},
        {"quoted lines keep their prefix", {"| AB> " + std::string("Oולש"), " AB> hello", "x"}, 1, 2,
         " AB> שלום\n AB> hello"},
        {"quote marks after the initials are one prefix", {"|AB>> one"}, 0, 0, "AB>> one"},
        {"Hebrew initials in their own order", {"|כד> " + std::string("Oולש")}, 0, 0, "דכ> שלום"},
        {"an arrow is text of its paragraph", {"|a -> b↩", "c"}, 0, 0, "a -> b c"},
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.DefaultMargins();
        SetDoc(t.ed, c.doc);
        // Without a block the cursor picks the paragraph, and it is copied from its first row even
        // when the cursor stands on a later one, as in "one two↩", "|three".
        if (c.blockStart) SetBlockBounds(t.ed, c.blockStart, c.blockEnd);
        PressKeys(t.ed, t.machine, "{Ctrl+F7}");
        // Stops the test at a missing copy, since the next line reads element 0.
        ASSERT_EQ(t.machine.copied.size(), 1u) << c.name;
        EXPECT_EQ(t.machine.copied[0], c.copied) << c.name;
    }
}

// Copying turns the visual row into logical text and pasting lays it out again, so an error in
// either direction shows unless both make the same one. Only the first paragraph goes out, as the
// cursor stands in it and no block is set.
TEST(CopyOut, WhatIsCopiedPastesBackAsItWas) {
    TestEditor t;
    t.DefaultMargins();
    SetDoc(t.ed, {EndAt(64, "|Oלוע Hello 2027 Oולש"), "one two"});
    PressKeys(t.ed, t.machine, "{Ctrl+F7}");
    ASSERT_EQ(t.machine.copied.size(), 1u);
    TestEditor back;
    back.DefaultMargins();
    SetDoc(back.ed, {"|"});
    back.machine.PushPaste(t.machine.copied[0]);
    back.Press("");
    // Compares the stored rows themselves, so the columns the text stands in must match as well as
    // its letters.
    EXPECT_EQ(back.ed.lineTable[1], t.ed.lineTable[1]);
}

TEST(CopyOut, ADeviceWithoutAClipboardSaysSo) {
    TestEditor t;
    t.machine.clipboardWorks = false;
    SetDoc(t.ed, {"|text"});
    std::string box;
    t.EnterOnFirstBox(box);
    PressKeys(t.ed, t.machine, "{Ctrl+F7}");
    // Asks for a box with some text and leaves its wording open.
    EXPECT_FALSE(box.empty());
}

}  // namespace
}  // namespace qm::test
