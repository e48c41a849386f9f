#include "editor/control/read_key.h"

#include <gtest/gtest.h>

#include "editor/control/macros.h"
#include "editor/control/main_loop.h"
#include "editor/view/view.h"
#include "tests/editor/control/control_helpers.h"

namespace qm::test {
namespace {

TEST(PendingKeys, LastPushedComesFirstAndBeforeTheKeyboard) {
    TestEditor t;
    t.machine.PushKey(Letter('k'));
    PushKey(t.ed, 0x1E, 'a');
    PushKey(t.ed, 0x30, 'b');
    EXPECT_EQ(t.ed.ReadKey(), NamedKey("b"));
    PushKey(t.ed, 0x2E, 'c');  // pushed while a is still pending
    EXPECT_EQ(t.ed.ReadKey(), NamedKey("c"));
    EXPECT_EQ(t.ed.ReadKey(), NamedKey("a"));
    EXPECT_EQ(t.ed.ReadKey().ch, 'k');
}

TEST(PendingKeys, StackRefusesKeysBeyondTwoHundred) {
    TestEditor t;
    for (int i = 0; i < kQueueSize; ++i) ASSERT_TRUE(PushKey(t.ed, 0x10, uint8_t(i)));
    EXPECT_FALSE(PushKey(t.ed, 0x11, 0xFF));
    EXPECT_EQ(t.ed.queuedKeyCount, kQueueSize);
    EXPECT_EQ(t.ed.ReadKey(), (Key{0x10, uint8_t(kQueueSize - 1)}));
    SetOnlyPendingKey(t.ed, 0x44, 0);
    EXPECT_EQ(t.ed.queuedKeyCount, 1);
}

TEST(MacroRecording, KeyboardKeysUpToTwoHundredWithoutAltEquals) {
    TestEditor t;
    t.ed.macroRecording = true;
    t.machine.PushKey(NamedKey("Alt+="));  // Alt+= itself
    for (int i = 0; i < kMacroSize + 5; ++i) t.machine.PushKey(NamedKey("a"));
    PushKey(t.ed, 0x30, 'b');  // a queued key is not recorded
    for (int i = 0; i < kMacroSize + 7; ++i) t.ed.ReadKey();
    EXPECT_EQ(t.ed.recordedKeyCount, kMacroSize);
    EXPECT_EQ(t.ed.macroBuffer[1], NamedKey("a"));
    EXPECT_EQ(t.ed.macroBuffer[kMacroSize], NamedKey("a"));
}

TEST(LoadMacro, KeysComeOutInTypingOrderAndTheFirstTypedAreKeptWhenFull) {
    TestEditor t;
    // Typed a, b, c: the file holds c, b, a.
    t.dir.Write("QMaster.Al1", std::string("\x2e" "c" "\x30" "b" "\x1e" "a" "\x01", 7));  // odd byte ignored
    PushKey(t.ed, 0x10, 'p');  // pending before: comes after the macro
    LoadMacro(t.ed, "QMaster.Al1");
    EXPECT_EQ(t.ed.queuedKeyCount, 4);
    for (char c : std::string("abcp")) EXPECT_EQ(t.ed.ReadKey().ch, uint8_t(c));

    for (int i = 0; i < kQueueSize - 2; ++i) PushKey(t.ed, 0x10, 'p');
    LoadMacro(t.ed, "QMaster.Al1");
    EXPECT_EQ(t.ed.queuedKeyCount, kQueueSize);
    EXPECT_EQ(t.ed.ReadKey().ch, 'a');
    EXPECT_EQ(t.ed.ReadKey().ch, 'b');
    EXPECT_EQ(t.ed.ReadKey().ch, 'p');

    LoadMacro(t.ed, "QMaster.Al2");  // missing: nothing
    EXPECT_EQ(t.ed.queuedKeyCount, kQueueSize - 3);
}

TEST(Clock, WrittenWhenTheSecondChanges) {
    TestEditor t;
    t.machine.SetTime(13 * 3600 + 5 * 60 + 9);
    int turns = 0;
    t.machine.onDry = [&](HeadlessMachine& m) {
        ++turns;
        const std::string row = m.RowText(25);
        if (m.SecondsSinceMidnight() >= 13 * 3600 + 5 * 60 + 12) {
            EXPECT_EQ(row.substr(71, 2) + row.substr(74, 2) + row.substr(77, 2), "130512");
            m.PushKey(Letter('x'));
        }
        return true;
    };
    EXPECT_EQ(t.ed.ReadKey().ch, 'x');
    EXPECT_EQ(t.ed.clockSeconds, 13 * 3600 + 5 * 60 + 12);
    // The wait blocks until the next second is due: a few wake-ups a second,
    // never a spin.
    EXPECT_LE(turns, 20);
}

TEST(Clock, IdleWaitsStayCloseToTheSecondBoundary) {
    TestEditor t;
    t.machine.SetTime(100);
    std::vector<int64_t> wakes;
    t.machine.onDry = [&](HeadlessMachine& m) {
        wakes.push_back(m.Millis());
        if (m.Millis() >= 110'000) m.PushKey(Letter('x'));
        return true;
    };
    t.ed.ReadKey();
    // Ten seconds: a handful of wake-ups each second.
    EXPECT_LE(wakes.size(), 40u);
    // After the first second the clock is written within 100 ms of a change.
    EXPECT_EQ(t.ed.clockSeconds, 110);
}

TEST(ModificationMark, StarWhileTheTextHasUnsavedChanges) {
    TestEditor t;
    t.ed.documentSaved = false;
    t.machine.onDry = [](HeadlessMachine& m) {
        m.PushKey(Letter('x'));
        return true;
    };
    t.ed.ReadKey();
    EXPECT_EQ(t.machine.Char(1, 25), '*');
    t.ed.documentSaved = true;
    t.ed.ReadKey();
    EXPECT_EQ(t.machine.Char(1, 25), ' ');
}

TEST(Mouse, AClickIsReportedOnceUntilTheButtonIsReleased) {
    TestEditor t;
    t.ed.mousePresent = true;
    t.machine.mouseInstalled = true;
    t.machine.PushMouse(1, 10, 5);
    EXPECT_EQ(t.ed.ReadKey(), (Key{0, 0}));
    EXPECT_EQ(t.ed.mouseButtons, 1);
    EXPECT_EQ(t.ed.mouseColumn, 10);
    EXPECT_EQ(t.ed.mouseRow, 5);
    // Still held: the next key comes from the keyboard, not the same click.
    int dry = 0;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (++dry == 3) m.PushKey(Letter('y'));
        return true;
    };
    EXPECT_EQ(t.ed.ReadKey().ch, 'y');
    EXPECT_EQ(t.ed.mouseButtons, 0);
}

struct ClickCase {
    int buttons, column, row;
    int line, cursor;  // expected currentLine, cursorColumn
    Key pushed;        // {0,0}: nothing pushed
};

TEST(Mouse, ClicksBecomeKeys) {
    // 30 lines, topLine 5: rows 3..24 show lines 5..26; thumb rows 3..5 below
    // the up arrow.
    const ClickCase cases[] = {
        {1, 10, 5, 7, 10, {}},                      // text row: cursor there
        {2, 20, 3, 5, 20, NamedKey("F6")},          // right button: F6 too
        {1, 79, 24, 26, 79, {}},
        {1, 10, 30, 1, 1, {}},                      // below the screen: nothing
        {1, kColumns, 3, 1, 1, NamedKey("Up")},     // ruler: up arrow
        {1, kColumns, 24, 1, 1, NamedKey("Down")},  // down arrow
        {1, kColumns, 4, 1, 1, NamedKey("PgUp")},   // above the thumb: PgUp
        {1, kColumns, 6, 1, 1, {}},                 // on the thumb
        {1, kColumns, 9, 1, 1, NamedKey("PgDn")},   // below the thumb: PgDn
        {1, 25, 25, 1, 1, NamedKey("F1")},          // [F1-help]
        {1, 40, 25, 1, 1, NamedKey("Tab")},         // [TAB-language]
        {1, 50, 25, 1, 1, NamedKey("Shift+Tab")},   // [SHIFT+TAB-push]
        {1, 42, 1, 1, 1, NamedKey("Tab")},          // the language notice on row 1
        {2, 42, 1, 1, 1, {}},                       // right button on row 1
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buttons << " at " << c.column << "," << c.row);
        TestEditor t;
        t.SetLines(std::vector<std::string>(30, "text"));
        t.ed.topLine = 5;
        t.ed.currentLine = 1;
        t.ed.cursorColumn = 1;
        t.ed.thumbStart = 2;
        t.ed.thumbSize = 3;
        t.ed.mouseButtons = c.buttons;
        t.ed.mouseColumn = c.column;
        t.ed.mouseRow = c.row;
        HandleMouseClick(t.ed);
        if (c.line != 1 || c.cursor != 1) {
            EXPECT_EQ(t.ed.currentLine, c.line);
            EXPECT_EQ(t.ed.cursorColumn, c.cursor);
        } else {
            EXPECT_EQ(t.ed.currentLine, 1);
        }
        if (c.pushed == Key{}) {
            EXPECT_EQ(t.ed.queuedKeyCount, 0);
        } else {
            ASSERT_EQ(t.ed.queuedKeyCount, 1);
            EXPECT_EQ(t.ed.keyQueue[1], c.pushed);
        }
    }
}

TEST(Mouse, LeftClickOnTheUpArrowScrollsThroughTheMainLoop) {
    ControlEditor t;
    t.machine.mouseInstalled = true;
    t.SetLines(std::vector<std::string>(40, "line"));
    t.ed.mousePresent = true;
    t.ed.topLine = 10;
    t.ed.currentLine = 10;
    t.machine.PushMouse(1, kColumns, 3);
    EXPECT_TRUE(MainLoopTurn(t.ed));  // the click pushes Up
    EXPECT_EQ(t.ed.queuedKeyCount, 1);
    t.machine.PushMouse(0, kColumns, 3);
    EXPECT_TRUE(MainLoopTurn(t.ed));  // Up from the stack
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
    EXPECT_EQ(t.ed.key.scan, 0x48);
}

}  // namespace
}  // namespace qm::test
