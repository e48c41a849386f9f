// Alt+F, Ctrl+F and Alt+G through the main loop, and the line search itself.
#include "editor/document/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp862.h"
#include "tests/editor/document/document_helpers.h"

namespace qm {
namespace {

using test::At;
using test::DocEditor;
using test::EndAt;
using test::SetDoc;

// Types search, replace and go-to-line requests into the main loop and checks where the cursor
// lands and which texts are kept. The search starts below the current line and stops at the end of
// the document. searchText and replaceText outlive the dialog and are proposed the next time. A
// replacement is carried out by queued keys, so its result can be read only after the main loop
// has emptied the queue, which DocEditor::Press sees to. The last test calls FindNextLine and
// FindInLine directly.
TEST(Search, FindsTheNextLineBelow) {
    struct Case {
        const char* name;
        std::vector<std::string> doc;
        int from;
        const char* text;  // typed into the field
        int line;          // the line found, 0 = not found
        int column;        // English mode: the match's first character
    };
    const std::vector<Case> cases = {
        {"letter case of Latin letters is ignored", {"x", "a", "the ABC here"}, 1, "abc", 3, 5},
        {"the current line is skipped", {"abc", "x", "  abc"}, 1, "abc", 3, 3},
        {"the leftmost occurrence", {"x", "abc abc"}, 1, "abc", 2, 1},
        {"no wrap to the top", {"abc", "x", "y"}, 2, "abc", 0, 0},
        {"on the last line nothing is found", {"abc", "abc"}, 2, "abc", 0, 0},
        {"Hebrew is compared exactly", {"x", "בא", "אב"}, 1, "אב", 3, 1},
        {"other bytes are not folded", {"x", "áa", "אA"}, 1, "אa", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        SetDoc(t.ed, c.doc);
        t.ed.currentLine = c.from;
        // An odd column, so that a failed search which moves the cursor sideways is noticed.
        t.ed.cursorColumn = 7;
        std::string box;
        // Called only if keys run out, that is when the not-found box waits. An empty `box`
        // afterwards means that no box came up.
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (!box.empty()) return false;
            box = m.RowText(14);
            m.PushKey(0x1C, 0x0D);
            return true;
        };
        t.machine.PushKey(0x21, 0);
        for (Key k : test::Keys(std::string(c.text) + "{Enter}")) t.machine.PushKey(k);
        while (!t.machine.ScriptEmpty()) MainLoopTurn(t.ed);
        if (c.line) {
            EXPECT_EQ(t.ed.currentLine, c.line);
            EXPECT_EQ(t.ed.cursorColumn, c.column);
            EXPECT_TRUE(box.empty());
        } else {
            EXPECT_EQ(t.ed.currentLine, c.from);
            EXPECT_EQ(t.ed.cursorColumn, 7);
            EXPECT_NE(box.find(Cp862ToUtf8(":שופיחל תזורחמה האצמנ אל"_cp862)), std::string::npos) << box;
        }
        EXPECT_EQ(t.ed.searchText, Utf8ToCp862(c.text)) << "kept for the next search";
    }
}

TEST(Search, RepeatingGoesFurtherDown) {
    DocEditor t;
    SetDoc(t.ed, {"x", "cat cat", "y", "cat"});
    t.Press("{21:00}cat{Enter}");
    EXPECT_EQ(t.ed.currentLine, 2);
    t.Press("{21:00}{Enter}");  // the last text is proposed
    EXPECT_EQ(t.ed.currentLine, 4);
}

// The word ends at column 64, its rightmost letter being the first one in reading order. The text
// typed in reading order is stored in screen order, the same order as in the document, so the two
// can be compared byte by byte.
TEST(Search, HebrewModePutsTheCursorOnTheMatchsRightmostCharacter) {
    DocEditor t(true);
    SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
    // Typed in reading order into the right-to-left field.
    t.Press({"{21:00}שלום{Enter}"});
    EXPECT_EQ(t.ed.currentLine, 2);
    EXPECT_EQ(t.ed.cursorColumn, 64);
    EXPECT_EQ(t.ed.searchText, std::string("םולש"_cp862));
}

TEST(Search, TabSwitchesTheFieldKeepingItsText) {
    DocEditor t;
    SetDoc(t.ed, {"x", "y"});
    t.Press({"{21:00}ab{Tab}cd{Esc}"});
    // c and d typed in the Hebrew field are Hebrew letters, written to the left.
    EXPECT_EQ(t.ed.searchText, "\x82\x81" "ab");
    EXPECT_EQ(t.ed.currentLine, 1);
}

TEST(Replace, TypesTheReplacementThroughThePendingKeys) {
    struct Case {
        const char* name;
        bool hebrew;
        bool insert;
        std::string line;
        const char* keys;
        std::string result;
        int column;
    };
    // The bar marks the cursor, which ends up just behind the new text: "tiger" put in at column 3
    // fills 3 to 7, so the column is 8.
    const std::vector<Case> cases = {
        {"English insert", false, true, "the cat sat", "cat{Enter}dog{Enter}", "the dog| sat", 8},
        {"English overwrite", false, false, "the cat sat", "cat{Enter}dog{Enter}", "the dog| sat", 8},
        {"longer replacement", false, true, "a cat.", "CAT{Enter}tiger{Enter}", "a tiger|.", 8},
        {"empty replacement deletes", false, true, "a cat.", "cat{Enter}{BS}{BS}{BS}{Enter}", "a |.", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t(c.hebrew);
        t.ed.insertMode = c.insert;
        SetDoc(t.ed, {"x", c.line});
        // An earlier text is proposed in the second field. Typing "dog" replaces it, while the
        // last case has to empty the field with three backspaces to get an empty replacement.
        t.ed.replaceText = "old";
        t.Press({std::string("{21:06}") + c.keys});
        EXPECT_EQ(test::ShowRow(t.ed, 2), test::Doc({c.result}));
        EXPECT_EQ(t.ed.cursorColumn, c.column);
        // The user's mode must be the same afterwards, whichever mode the replacement began in.
        EXPECT_EQ(t.ed.insertMode, c.insert);
        EXPECT_EQ(t.ed.queuedKeyCount, 0);
    }
}

TEST(Replace, HebrewWordInHebrewMode) {
    for (bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "overwrite");
        DocEditor t(true);
        t.ed.insertMode = insert;
        SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
        // The fields are typed in reading order; the Hebrew field throws away
        // what was typed ahead, so each field gets its own group.
        t.Press({"{21:06}שלום{Enter}", "ברכה{Enter}"});
        // Both words have four letters, so the other word keeps its place and the line still ends
        // at column 64.
        EXPECT_EQ(t.TextUtf8(2), EndAt(64, "בכ הכרב"));
        EXPECT_EQ(t.ed.replaceText, std::string("הכרב"_cp862));
    }
}

TEST(Replace, PunctuationOfAHebrewReplacementStaysAsTyped) {
    DocEditor t(true);
    SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
    // In the Hebrew field the key / types a full stop.
    t.Press({"{21:06}שלום{Enter}", "דה/{Enter}"});
    EXPECT_EQ(t.ed.replaceText, std::string(".הד"_cp862));
    // Three characters replace four, yet the line still ends at column 64: the text on the left
    // moves one column to the right to close the gap.
    EXPECT_EQ(t.TextUtf8(2), EndAt(64, "בכ .הד"));
}

TEST(Replace, EscOrNotFoundChangesNothing) {
    // Esc in the first field, Esc in the second, and an empty search text, which ends the command
    // without a search.
    for (const char* keys : {"cat{Esc}", "cat{Enter}dog{Esc}", "{Enter}"}) {
        SCOPED_TRACE(keys);
        DocEditor t;
        SetDoc(t.ed, {"x", "cat"});
        t.Press(std::string("{21:06}") + keys);
        EXPECT_EQ(t.TextUtf8(2), "cat");
        EXPECT_EQ(t.ed.currentLine, 1);
    }
    DocEditor t;
    SetDoc(t.ed, {"x", "cat"});
    // The replacement is asked for before the search is made, so the not-found box comes only
    // after both fields and gets its own group of keys.
    t.Press({"{21:06}dog{Enter}x{Enter}", "{Enter}"});  // the not-found box
    EXPECT_EQ(t.TextUtf8(2), "cat");
}

TEST(GoToLine, MovesOnlyToALine) {
    struct Case {
        const char* keys;
        int line;
    };
    const Case cases[] = {{"7{Enter}", 7}, {"40{Enter}", 40}, {"0{Enter}", 3}, {"{Enter}", 3},
                          {"41{Enter}", 3}, {"7{Esc}", 3}, {"x{Enter}", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DocEditor t;
        t.Numbered(40, 3);
        t.ed.cursorColumn = 5;
        t.Press(std::string("{22:00}") + c.keys);
        EXPECT_EQ(t.ed.currentLine, c.line);
        EXPECT_EQ(t.ed.cursorColumn, 5);
    }
}

TEST(FindNextLine, OverAnyListOfLines) {
    std::vector<Line> lines = {Line(), "aa", "bb", "AA"};
    EXPECT_EQ(FindNextLine(lines, 0, 3, "a"), 1);
    EXPECT_EQ(FindNextLine(lines, 1, 3, "a"), 3);
    EXPECT_EQ(FindNextLine(lines, 1, 2, "a"), 0) << "the count ends the search";
    EXPECT_EQ(FindNextLine(lines, 3, 3, "a"), 0);
    EXPECT_EQ(FindInLine("xxAbC", "abc"), 3);
    EXPECT_EQ(FindInLine("ab", "abc"), 0);
    // An empty text matches nothing, rather than matching at column 1.
    EXPECT_EQ(FindInLine("ab", ""), 0);
}

}  // namespace
}  // namespace qm
