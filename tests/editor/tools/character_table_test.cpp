/*
 * Drives the table of 256 characters that Alt+T opens, and Ctrl+T, which types the character last
 * picked. Keys go into the headless machine, and one main loop turn carries the table from opening
 * to closing. A pick reaches the editor's tableChar, its config, the config file and the editor's
 * key queue, where it waits for a later turn; Esc changes none of them. The picture exists only
 * while the table waits for a key, so it is checked inside the machine's callback.
 */
#include <gtest/gtest.h>

#include "common/config_record.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/control/main_loop.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"
#include "platform/scan_codes.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

const Key kAltT = NamedKey("Alt+T"), kEnter = NamedKey("Enter"), kEsc = NamedKey("Esc");

// Alt+T from the main loop with these keys typed in the table.
void OpenTable(TestEditor& t, const std::vector<Key>& keys) {
    t.machine.PushKey(kAltT);
    for (Key k : keys) t.machine.PushKey(k);
    MainLoopTurn(t.ed);
}

TEST(CharacterTable, KeysMoveTheChoiceAndEnterTypesAndKeepsIt) {
    const Key up = NamedKey("Up"), down = NamedKey("Down"), left = NamedKey("Left"), right = NamedKey("Right");
    struct Case {
        const char* what;
        uint8_t start;
        std::vector<Key> keys;
        uint8_t picked;
    };
    // A row holds 16 characters, so left and right change the code by 1, up and down by 10h, and a
    // move past an edge is ignored instead of wrapping. The fifth case runs 20h, 10h, 20h, 30h,
    // stays at 30h because that is the first column, then goes to 31h and 32h. A key with a
    // character of its own jumps straight to it, but not one with scan code 0.
    const Case cases[] = {
        {"right at the end of the first row", 0x0F, {right}, 0x0F},
        {"down in the bottom row", 0xF5, {down}, 0xF5},
        {"left in the first column", 0x10, {left}, 0x10},
        {"up in the top row", 0x05, {up}, 0x05},
        {"each arrow once; left blocked at 30h", 0x20, {up, down, down, left, right, right}, 0x32},
        {"a typed letter", 0x00, {NamedKey("A")}, 0x41},
        {"Tab picks character 9", 0x80, {NamedKey("Tab")}, 0x09},
        {"a character made on the keypad", 0x80, {{0x00, 0x9A}}, 0x80},
        {"a grey key gives no character", 0x80, {NamedKey("Home")}, 0x80},
        {"keypad Enter", 0x33, {NamedKey("keypad Enter")}, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        t.ed.tableChar = c.start;
        std::vector<Key> keys = c.keys;
        // Keypad Enter, known by its scan code E0h, already closes the table. The other lists need
        // an Enter added, or the table would still be waiting for a key.
        if (keys.back().scan != 0xE0) keys.push_back(kEnter);
        OpenTable(t, keys);
        EXPECT_EQ(t.ed.tableChar, c.picked);
        EXPECT_EQ(t.ed.config.lastTableCharacter, c.picked);
        EXPECT_EQ(ReadConfigRecord(t.ed.configPath).lastTableCharacter, c.picked);  // saved at once
        ASSERT_EQ(t.ed.queuedKeyCount, 1);
        // The pick is queued as a key with scan code 0, which sets it apart from a real keystroke.
        // The queue's first entry has index 1.
        EXPECT_EQ(t.ed.keyQueue[1], (Key{0, c.picked}));
        EXPECT_TRUE(t.ed.redrawAll);
    }
}

TEST(CharacterTable, EscPicksNothing) {
    TestEditor t;
    t.ed.tableChar = 0x41;
    t.ed.config.lastTableCharacter = 0x41;
    // The "b" moves the choice to 62h first, so the test shows that Esc drops a choice already
    // made, and not just that nothing happened.
    OpenTable(t, {NamedKey("b"), kEsc});
    EXPECT_EQ(t.ed.tableChar, 0x41);
    EXPECT_EQ(t.ed.config.lastTableCharacter, 0x41);
    EXPECT_FALSE(FileExists(t.ed.configPath));
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
}

TEST(CharacterTable, TableMarkersAndBottomLine) {
    TestEditor t;
    t.ed.mousePresent = true;
    t.machine.mouseInstalled = true;
    t.machine.mouseVisible = true;
    t.ed.tableChar = 100;
    std::vector<std::string> bottoms;
    // Runs each time the table waits with no key left. The first wait checks the opening picture
    // and sends Tab, the second checks the moved markers and sends Esc.
    t.machine.onDry = [&](HeadlessMachine& m) {
        EXPECT_FALSE(m.mouseVisible);
        // RowText gives UTF-8, in which a frame character takes three bytes, so the cut is made at
        // three bytes for each column.
        bottoms.push_back(m.RowText(22).substr(0, kColumns * 3));
        if (bottoms.size() == 1) {
            // Every glyph in its cell; 100 (64h: row 6, column 4 of the table) marked.
            EXPECT_EQ(m.Char(25, 6), 0x00);
            EXPECT_EQ(m.Char(55, 21), 0xFF);
            // Glyphs stand in every second column from 25 and in rows from 6. For 64h that gives
            // column 25 + 2 x 4 = 33 and row 6 + 6 = 12, with the markers in the free cells on
            // both sides.
            EXPECT_EQ(m.Char(33, 12), 100);
            EXPECT_EQ(m.Char(32, 12), 0x10);
            EXPECT_EQ(m.Char(34, 12), 0x11);
            EXPECT_EQ(m.Attr(32, 12), kMarkerAttribute);
            m.PushKey(NamedKey("Tab"));  // Tab: character 9
        } else {
            EXPECT_EQ(m.Char(32, 12), ' ');  // the old markers are gone
            // Character 9 stands in column 25 + 2 x 9 = 43 of row 6, so its left marker is in
            // column 42.
            EXPECT_EQ(m.Char(42, 6), 0x10);
            m.PushKey(kEsc);
        }
        return true;
    };
    OpenTable(t, {});
    // One wait before Tab and one after it. The test must stop here on another count, as both
    // entries are read below.
    ASSERT_EQ(bottoms.size(), 2u);
    const std::string edge = "└─────────── 100 ─ 64h ───────────┘";
    EXPECT_NE(bottoms[0].find(edge), std::string::npos) << bottoms[0];
    // A shorter figure leaves nothing of the longer one behind.
    EXPECT_NE(bottoms[1].find("└──────────── 9 ─ 9h ─────────────┘"), std::string::npos) << bottoms[1];
    EXPECT_TRUE(t.machine.mouseVisible);
}

TEST(CharacterTable, CtrlTTypesTheCharacterUnmappedInBothLanguages) {
    struct Case {
        bool hebrew;
        uint8_t character;
        std::string expected;
    };
    // In English the character goes in at column 1 and the cursor moves right. In Hebrew it lands
    // in column 64, where the cursor stood, and the cursor moves left to 63.
    const Case cases[] = {
        {false, 0x9A, "ת|"},
        {true, 0x9A, At(63, "| ת")},
        {true, 't', At(63, "| t")},  // not the Hebrew letter of the t key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TestEditor t;
        t.ed.hebrewMode = c.hebrew;
        SetDoc(t.ed, {c.hebrew ? At(64, "|") : "|"});
        t.ed.tableChar = c.character;
        PressKeys(t.ed, t.machine, "{Ctrl+T}");
        EXPECT_EQ(ShowDoc(t.ed), Doc({c.expected}));
    }
}

// Character 0 is no character of a message line: with nothing picked yet
// Ctrl+T types nothing, and Enter on character 0 keeps the pick but types
// nothing either.
TEST(CharacterTable, CharacterZeroIsNeverTyped) {
    const Key ctrlT{kScanT, 0x14};
    struct Case {
        const char* what;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"Ctrl+T before any pick", {ctrlT}},
        {"Enter on character 0", {kAltT, kEnter}},
        {"Enter on character 0, then Ctrl+T", {kAltT, kEnter, ctrlT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        t.ed.hebrewMode = false;
        SetDoc(t.ed, {"ab|c"});
        t.ed.documentSaved = true;
        t.ed.tableChar = 0;  // nothing picked yet: the table opens on character 0
        // All keys go in at once. A pick passes through the editor's own queue, so the loop below
        // runs until both that queue and the machine's are empty; stopping earlier could miss a
        // character typed late.
        for (Key k : c.keys) t.machine.PushKey(k);
        while (t.machine.KeyAvailable() || t.ed.queuedKeyCount > 0) MainLoopTurn(t.ed);
        EXPECT_EQ(ShowDoc(t.ed), Doc({"ab|c"}));
        EXPECT_TRUE(t.ed.documentSaved);
        EXPECT_EQ(t.ed.tableChar, 0);
        // Alt+T has character 0 and Ctrl+T has 14h, so this expects a config file just in the
        // cases that begin by opening the table.
        EXPECT_EQ(FileExists(t.ed.configPath), c.keys[0].ch == 0);  // a pick is saved
    }
}

}  // namespace
}  // namespace qm::test
