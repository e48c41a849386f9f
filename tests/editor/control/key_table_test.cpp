#include "editor/control/key_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "editor/control/key_handlers.h"
#include "editor/control/main_loop.h"
#include "tests/editor/control/control_helpers.h"
#include "platform/scan_codes.h"
#include "platform/terminal/key_names.h"

namespace qm::test {
namespace {

using T = KeyRow::Test;

TEST(KeyTable, EachScanCodeHasConsistentRows) {
    // A scan code has either one Any row or Is rows plus at most one Other
    // row, and no character appears twice: otherwise a row could never be
    // reached.
    std::map<uint8_t, std::vector<const KeyRow*>> byScan;
    for (const KeyRow& r : KeyTable()) byScan[r.scan].push_back(&r);
    for (const auto& [scan, rows] : byScan) {
        SCOPED_TRACE(rows.front()->name);
        int any = 0, other = 0;
        std::set<uint8_t> chars;
        for (const KeyRow* r : rows) {
            any += r->test == T::Any;
            other += r->test == T::Other;
            if (r->test == T::Is) {
                EXPECT_TRUE(chars.insert(r->character).second);
            }
        }
        if (any) {
            EXPECT_EQ(rows.size(), 1u);
        }
        EXPECT_LE(other, 1);
    }
}

TEST(KeyTable, EveryRowIsReachedByItsKey) {
    for (const KeyRow& r : KeyTable()) {
        SCOPED_TRACE(r.name);
        const uint8_t ch = r.test == T::Is ? r.character : uint8_t(0xEE);  // no Is row uses EEh
        EXPECT_EQ(FindKeyRow(r.scan, ch), &r);
    }
}

TEST(KeyTable, EachRowsNameIsTheKeyThatReachesIt) {
    // The help and the tests write keys by these names: read through the
    // keyboard table, each must be the key the row answers.
    for (const KeyRow& r : KeyTable()) {
        if (r.scan == kPasteKey.scan) continue;  // a paste is no key of the keyboard
        SCOPED_TRACE(r.name);
        std::optional<Key> k = term::NamedKey(r.name);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->scan, r.scan);
        EXPECT_EQ(FindKeyRow(k->scan, k->ch), &r);
    }
}

TEST(KeyTable, VariantsOfOneKeyReachDifferentHandlers) {
    struct Case {
        Key key;
        KeyHandler want;  // nullptr: the key does nothing
    };
    const Case cases[] = {
        {{0x15, 0x19}, KeyDeleteLine},         // Ctrl+Y
        {{0x15, 0x00}, KeyUndelete},           // Alt+Y
        {{0x16, 0x15}, KeyUndelete},           // Ctrl+U
        {{0x16, 0x00}, nullptr},               // Alt+U
        {{0x21, 0x06}, KeySearchReplace},      // Ctrl+F
        {{0x21, 0x00}, KeySearch},             // Alt+F
        {{0x1C, 0x0D}, KeyEnter},              // Enter
        {{0x1C, 0x0A}, KeyOpenLine},           // Ctrl+Enter
        {{0xE0, 0x0D}, KeyEnter},              // keypad Enter
        {{0x0F, 0x09}, KeySwitchLanguage},     // Tab
        {{0x0F, 0x00}, KeySwitchPush},         // Shift+Tab
        {{0x0E, 0x08}, KeyBackspace},          // Backspace
        {{0x0E, 0x7F}, KeyDeleteWordBefore},   // Ctrl+Backspace
        {{0x0E, 0x00}, KeyDeleteWordBefore},   // Alt+Backspace
        {{0x14, 0x14}, KeyInsertTableChar},    // Ctrl+T
        {{0x14, 0x00}, KeyCharacterTable},     // Alt+T
        {{0x1F, 0x13}, KeyStorePlace},         // Ctrl+S
        {{0x1F, 0x00}, KeyToggleEmphasisSpaces},  // Alt+S
        {{0x10, 0x11}, KeyToggleQuoteLock},    // Ctrl+Q
        {{0x10, 0x00}, nullptr},               // Alt+Q
        {{0x32, 0x0D}, KeyToggleAutoAlign},    // Ctrl+M
        {{0x32, 0x00}, nullptr},               // Alt+M
        {{0x2E, 0x03}, nullptr},               // Ctrl+C
        {{0x2E, 0x00}, KeyRunConfig},          // Alt+C
        {{0x2D, 0x18}, KeyCrossPost},          // Ctrl+X
        {{0x2D, 0x00}, KeyAlignLines},         // Alt+X
        {{0x44, 0x00}, KeySaveAndLeave},       // F10
        {{0x01, 0x1B}, KeyEscape},             // Esc
        {{0x84, 0x00}, KeyFirstLine},          // Ctrl+PgUp
        {{0x76, 0x00}, KeyLastLine},           // Ctrl+PgDn
        {{0x81, 0x00}, KeyPlayMacro},          // Alt+0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.key.scan) << "," << int(c.key.ch));
        ASSERT_TRUE(ScanHasRows(c.key.scan));
        const KeyRow* row = FindKeyRow(c.key.scan, c.key.ch);
        EXPECT_EQ(row ? row->handler : nullptr, c.want);
    }
    EXPECT_FALSE(ScanHasRows(0x00));  // ordinary characters are typed
    EXPECT_FALSE(ScanHasRows(0x82));  // Alt+- has no row
}

struct KeyCase {
    Key in;
    bool hebrew;
    Key out;               // after the transformations
    uint8_t previousScan;  // 0: unchanged (0)
};

TEST(TransformKey, CharactersGreyKeysAndTheKeypadPoint) {
    const KeyCase cases[] = {
        {{0x10, 'q'}, false, {0x00, 'q'}, 0},     // ordinary character
        {{0x10, 0x11}, false, {0x10, 0x11}, 0},   // Ctrl+Q keeps its scan code
        {{0x0E, 0x7F}, false, {0x0E, 0x7F}, 0},   // Ctrl+Backspace
        {{0x48, 0xE0}, false, {0x48, 0x00}, 0},   // grey Up
        {{0x00, 0xE0}, false, {0x00, 0xE0}, 0},   // character E0h typed
        {{0x34, '.'}, true, {0x00, '.'}, 0},      // main keyboard point: through the key table
        {{0x53, '.'}, true, {0x00, '.'}, 0x14},   // keypad point in Hebrew: typed as it is
        {{0x53, '.'}, false, {0x00, '.'}, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.in.scan) << "," << int(c.in.ch));
        TestEditor t;
        t.ed.hebrewMode = c.hebrew;
        t.ed.key.scan = c.in.scan;
        t.ed.key.ch = c.in.ch;
        TransformKey(t.ed, t.ed.key);
        EXPECT_EQ(t.ed.key.scan, c.out.scan);
        EXPECT_EQ(t.ed.key.ch, c.out.ch);
        EXPECT_EQ(t.ed.key.previousScan, c.previousScan);
    }
}

TEST(TransformKey, QuotedLineLockTurnsEnterIntoCtrlEnter) {
    struct Case {
        bool lock, hebrew;
        int column;
        std::string line;
        uint8_t want;
    };
    const Case cases[] = {
        {true, false, 5, " AD> quoted text", 0x0A},
        {true, false, 30, " AD> quoted text", 0x0D},   // nothing beyond the cursor
        {false, false, 5, " AD> quoted text", 0x0D},   // lock off
        {true, false, 5, "plain text here", 0x0D},     // not a quote
        {true, false, 9, "       > late", 0x0D},        // ">" past column 7
        {true, true, 20, " AD> quoted text", 0x0A},    // Hebrew: text left of the cursor
        {true, true, 1, " AD> quoted text", 0x0D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestEditor t;
        t.SetLines({c.line});
        t.ed.quoteLockOn = c.lock;
        t.ed.hebrewMode = c.hebrew;
        t.ed.cursorColumn = c.column;
        t.ed.key.scan = kScanEnter;
        t.ed.key.ch = 0x0D;
        TransformKey(t.ed, t.ed.key);
        EXPECT_EQ(t.ed.key.ch, c.want);
        EXPECT_EQ(t.ed.key.scan, kScanEnter);
    }
}

TEST(TransformKey, Rot13TypingOnlyForLatinText) {
    for (auto [hebrew, push, want] : {std::tuple{false, false, 'n'}, {true, true, 'n'}, {true, false, 'a'},
                                      {false, true, 'a'}}) {
        TestEditor t;
        t.ed.rot13Typing = true;
        t.ed.hebrewMode = hebrew;
        t.ed.pushMode = push;
        t.ed.key.scan = 0x1E;
        t.ed.key.ch = 'a';
        TransformKey(t.ed, t.ed.key);
        EXPECT_EQ(t.ed.key.ch, uint8_t(want));
    }
}

TEST(MainLoop, KeysReachTheirHandlers) {
    // F11 without a message name opens the save-as box: the key went through
    // the table to its handler.
    TestEditor t;
    t.ed.messageFileName = "";
    t.machine.PushKey(kF11);
    bool saveAsShown = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        saveAsShown = m.ScreenText().find("םשב הרימש") != std::string::npos;
        m.PushKey(kEsc);  // leaves the field
        return saveAsShown;
    };
    EXPECT_TRUE(MainLoopTurn(t.ed));
    EXPECT_TRUE(saveAsShown);
}

}  // namespace
}  // namespace qm::test
