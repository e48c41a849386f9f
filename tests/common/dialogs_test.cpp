/*
 * Runs the message boxes, input fields, pick list and save-as dialog against a headless machine
 * and checks the answers, the cells drawn and the input left unread. The Dialogs fixture scripts
 * keys and mouse events in batches, handing over the next batch when the machine runs dry.
 * TestScreen supplies the program's own key source, which puts queued keys before the keyboard; a
 * key left in that queue shows that a dialog reads the keyboard directly. The save-as tests and
 * the ones on notices use a whole TestEditor instead.
 */
#include "common/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/mouse.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/message/writer.h"
#include "editor/view/editor_dialogs.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/key_names.h"
#include "tests/support/screen_rows.h"

namespace qm {
namespace {

using test::NamedKey;
// Keypad Enter is kept apart from Enter because the dialogs differ on it: the boxes and fields
// accept both, the pick list only the main one.
const Key kEnter = NamedKey("Enter"), kKeypadEnter = NamedKey("keypad Enter"), kEsc = NamedKey("Esc"),
    kTab = NamedKey("Tab");
const Key kUp = NamedKey("Up"), kDown = NamedKey("Down"), kLeft = NamedKey("Left"), kRight = NamedKey("Right");
const Key kHome = NamedKey("Home"), kEnd = NamedKey("End"), kDel = NamedKey("Del"), kBackspace = NamedKey("Backspace");
// Characters share one scan code, so a dialog given such a key can tell it only by its character.
Key Ch(char c) { return Key{0x10, uint8_t(c)}; }

using Event = HeadlessMachine::Event;
// The 1 and 0 are the button state; column and row count from 1, as on the screen.
MouseState Press(int column, int row) { return {1, column, row}; }
MouseState Release(int column, int row) { return {0, column, row}; }

// The key source of a program: keys queued by the program first, then the
// keyboard, then a mouse press (reported once, as the key 0/0).
struct TestScreen : ScreenState {
    using ScreenState::ScreenState;
    // Taken from the back, so with several keys the last in the vector is read first.
    std::vector<Key> queued;
    // Returns only when there is a key or a new press. The order of the checks is the priority:
    // queue, keyboard, mouse. Both parameters are ignored.
    Key ReadKey(bool, bool) override {
        for (;;) {
            if (!queued.empty()) {
                Key k = queued.back();
                queued.pop_back();
                return k;
            }
            if (machine.KeyAvailable()) {
                // A typed key clears the button state, so a caller that looks at mouseButtons
                // afterwards does not take the key for a click.
                mouseButtons = 0;
                return machine.ReadKey();
            }
            if (mousePresent) {
                // While the button stays down nothing more is reported. Only after a release has
                // been seen can another press return a key, so holding the button gives one 0/0
                // and not a stream of them.
                if (mouseHeld) mouseHeld = machine.ReadMouse().buttons != 0;
                if (!mouseHeld) {
                    ReadMouseState(*this);
                    if (mouseButtons) {
                        // Remembered before returning, so that the next call knows this press has
                        // been reported.
                        mouseHeld = true;
                        return Key{0, 0};
                    }
                }
            }
            machine.WaitForInput(100);
        }
    }
};

struct Dialogs : ::testing::Test {
    // Declared before s, which is constructed with a reference to it; members are initialised in
    // order of declaration.
    HeadlessMachine machine;
    TestScreen s{machine};

    // Each batch of events reaches the machine when the program next finds
    // it dry, so type-ahead flushes do not eat them and presses are seen.
    void Feed(std::vector<std::vector<Event>> batches) {
        // The callback runs after Feed has returned, so the batches live in a shared pointer that
        // it holds. Another call to Feed replaces the callback, and batches not yet delivered go
        // with it.
        auto left = std::make_shared<std::deque<std::vector<Event>>>(batches.begin(), batches.end());
        machine.onDry = [left](HeadlessMachine& m) {
            // False tells the machine that the script has run out and no input was added.
            if (left->empty()) return false;
            for (const Event& e : left->front()) {
                if (auto* k = std::get_if<Key>(&e)) m.PushKey(*k);
                else if (auto* p = std::get_if<MouseState>(&e)) m.PushMouse(p->buttons, p->column, p->row);
            }
            left->pop_front();
            return true;
        };
    }
    // All the keys form a single batch, so once the first is read the others are already waiting
    // as type-ahead.
    void Keys(std::vector<Key> keys) { Feed({std::vector<Event>(keys.begin(), keys.end())}); }
    void WithMouse() {
        // The machine gets its mouse, buttons up in the top left corner, before InitialiseMouse
        // sets up the screen's side of it.
        machine.mouseInstalled = true;
        machine.mouse = {0, 1, 1};
        InitialiseMouse(s);
    }
    // Returns raw code page bytes, one per cell. Box-drawing characters are easier to compare
    // after Cp862ToUtf8, where n still counts cells and not UTF-8 bytes.
    std::string Bytes(int column, int row, size_t n) { return machine.RowBytes(row).substr(size_t(column - 1), n); }
};

TEST_F(Dialogs, ErrorBoxLayout) {
    Keys({kEnter});
    // The box spans columns 25 to 55 and so is centred on 40. The text lines are centred too: the
    // first starts at 40 - 10/2 = 35, the second at 40 - 21/2 = 30, with the half rounded down.
    ErrorBox(s, "0123456789", "abcdefghijklmnopqrstu");  // 10 and 21 long: w = 30
    EXPECT_EQ(Cp862ToUtf8(Bytes(25, 12, 1)), "┌");
    EXPECT_EQ(Cp862ToUtf8(Bytes(55, 19, 1)), "┘");
    EXPECT_EQ(machine.Attr(25, 12), kErrorWindowAttribute);
    EXPECT_EQ(machine.Attr(30, 16), kErrorWindowAttribute);
    EXPECT_EQ(machine.Attr(56, 13), kShadowAttribute);  // shadow
    EXPECT_EQ(Bytes(38, 12, 6), std::string(" הלקת "_cp862));
    EXPECT_EQ(machine.Attr(38, 12), kErrorCaptionAttribute);
    EXPECT_EQ(Bytes(35, 14, 10), "0123456789");
    EXPECT_EQ(Bytes(30, 15, 21), "abcdefghijklmnopqrstu");
    EXPECT_EQ(Bytes(37, 17, 7), std::string(" רושיא "_cp862));
    EXPECT_EQ(machine.Attr(37, 17), kErrorButtonAttribute);
    // The button fills columns 37 to 43. Its shadow is one half block to the right at 44 and a row
    // of seven beneath, shifted one column.
    EXPECT_EQ(Cp862ToUtf8(Bytes(44, 17, 1)), "▄");
    EXPECT_EQ(Cp862ToUtf8(Bytes(38, 18, 7)), "▀▀▀▀▀▀▀");
    EXPECT_EQ(machine.Attr(38, 18), kErrorShadowAttribute);
    EXPECT_TRUE(machine.CursorHidden());
    // The box's cells are still on the screen after it returns, as the checks above rely on;
    // redrawAll is how it asks for the text to be painted again.
    EXPECT_TRUE(s.redrawAll);
}

TEST_F(Dialogs, ALineTooLongForTheScreenKeepsTheBoxOnItsRows) {
    // A long path in an error: the box stays on columns 1..79 of rows 12..19
    // and the line keeps its right end, the file's own name.
    const std::string path = "/" + std::string(90, 'd') + "/golded.msg";
    // Dots on the whole screen make any cell written outside the box visible.
    for (int row = 1; row <= 25; ++row) PutText(s, std::string(80, '.'), 1, row);
    Keys({kEnter});
    ErrorBox(s, ":name", path);
    EXPECT_EQ(Cp862ToUtf8(Bytes(1, 12, 1)), "┌");
    EXPECT_EQ(Cp862ToUtf8(Bytes(79, 19, 1)), "┘");
    EXPECT_EQ(machine.RowBytes(11), std::string(80, '.'));
    EXPECT_EQ(machine.RowBytes(20).substr(0, 2), "..");
    // The path is 102 characters long and 76 are shown, so the first 26 are dropped and the file
    // name at the end survives.
    EXPECT_EQ(Bytes(2, 15, 76), path.substr(path.size() - 76));
    EXPECT_EQ(Cp862ToUtf8(Bytes(1, 15, 1)), "│");
    EXPECT_EQ(Cp862ToUtf8(Bytes(79, 15, 1)), "│");
}

TEST_F(Dialogs, ErrorBoxEndsOnEnterEscOrAClickOnTheButton) {
    // Other keys are read and ignored.
    Keys({Ch('x'), kTab, kEsc, Ch('z')});
    ErrorBox(s, "a", "b");
    // x and Tab were ignored and Esc closed the box, so only z is left. It stays in the keyboard
    // buffer for the next call.
    EXPECT_EQ(machine.ScriptSize(), 1u);

    // A queued key ends it too: it reads through the program's key source.
    s.queued = {kEnter};
    // The z is still waiting in the keyboard, so this also shows that the queue is read first.
    ErrorBox(s, "a", "b");
    EXPECT_TRUE(s.queued.empty());

    WithMouse();
    // The earlier calls may have counted too; only the batches of this box are of interest.
    machine.dryCalls = 0;
    // Column 30 lies left of the button, column 43 is its last cell. The release between them is
    // needed, because a press is not reported while the button still counts as held.
    Feed({{Press(30, 17)}, {Release(30, 17)}, {Press(43, 17)}});
    ErrorBox(s, "a", "b");
    EXPECT_EQ(machine.dryCalls, 3);  // the click beside the button did not end it
    EXPECT_TRUE(s.mouseShown);
}

TEST_F(Dialogs, InfoBoxLayoutAndOnlyATypedKeyEnds) {
    WithMouse();
    s.queued = {kEnter};
    // The press is on the button and must do nothing. The box ends only with the second batch,
    // which brings Esc; hence two dry calls.
    Feed({{Press(38, 17)}, {Release(38, 17), kEsc}});
    InfoBox(s, " ןויסנ "_cp862, "0123456789", "abcdefghijklmnopqrstu");
    EXPECT_EQ(s.queued.size(), 1u);  // queued keys do not reach it
    EXPECT_EQ(machine.dryCalls, 2);  // nor does the click
    EXPECT_TRUE(machine.ScriptEmpty());
    EXPECT_EQ(Cp862ToUtf8(Bytes(25, 12, 1)), "┌");
    EXPECT_EQ(machine.Attr(30, 16), kWindowAttribute);
    EXPECT_EQ(Bytes(37, 12, 7), std::string(" ןויסנ "_cp862));
    EXPECT_EQ(machine.Attr(37, 12), kCaptionAttribute);
    EXPECT_EQ(Bytes(35, 14, 10), "0123456789");
    EXPECT_EQ(Bytes(37, 17, 7), std::string(" רושיא "_cp862));
    EXPECT_EQ(machine.Attr(37, 17), kCaptionAttribute);
    EXPECT_EQ(machine.Attr(44, 17), kBarAttribute);
    EXPECT_EQ(machine.Attr(38, 18), kBarAttribute);
    EXPECT_TRUE(s.redrawAll);
}

TEST_F(Dialogs, InfoBoxTakesEnterAndEscAndLeavesAnyOtherKeyWaiting) {
    const Key kCtrlEnter = NamedKey("Ctrl+Enter");
    struct Case {
        Key key;
        bool taken;
    };
    for (const Case& c : {Case{kEnter, true}, Case{kKeypadEnter, true}, Case{kEsc, true}, Case{Ch('a'), false},
                          Case{kTab, false}, Case{kCtrlEnter, false}, Case{kDel, false}, Case{NamedKey("F1"), false}}) {
        SCOPED_TRACE(int(c.key.scan));
        // A new machine for each case, so a key left waiting does not reach the next. A plain
        // ScreenState will do, as the box does not go through the program's key source.
        HeadlessMachine m;
        ScreenState plain(m);
        // Pushed before the box opens: unlike ConfirmBox, InfoBox must not throw away what was
        // typed ahead.
        m.PushKey(c.key);
        InfoBox(plain, " ןויסנ "_cp862, "x", "y");
        // The box closes on other keys as well, since it returns in each case. What differs is
        // whether the key has been consumed.
        ASSERT_EQ(m.ScriptEmpty(), c.taken);
        if (!c.taken) {
            // The key must come back unchanged, so that the program can act on it as if there had
            // been no box.
            EXPECT_EQ(m.ReadKey(), c.key);
        }
        EXPECT_TRUE(plain.redrawAll);
    }
}

// Every switch that confirms itself with a notice: the keys typed after it
// are not lost, and Enter or Esc only close it.
TEST(Notices, TheKeyThatClosesANoticeGoesOnToTheText) {
    struct Case {
        const char* what;
        std::string keys;
        std::string line1;  // line 1 afterwards, UTF-8
        int lines;
        bool hebrew = false;
        bool overwrite = false;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Q", "{Ctrl+Q}ab", "ab", 1},
        {"Ctrl+M", "{Ctrl+M}ab", "ab", 1},
        {"Alt+S", "{Alt+S}ab", "ab", 1},
        {"Ctrl+O, typed in ROT13", "{Ctrl+O}ab", "no", 1},
        {"Alt+H on a screen without fonts", "{Alt+H}ab", "ab", 1},
        {"Ctrl+Q, Enter closes only", "{Ctrl+Q}{Enter}ab", "ab", 1},
        {"Ctrl+Q, Esc closes only", "{Ctrl+Q}{Esc}ab", "ab", 1},
        {"Ctrl+Q, another key does its work", "{Ctrl+Q}a{Enter}b", "a", 2},
        {"Ctrl+Q in Hebrew", "{Ctrl+Q}ab", std::string(62, ' ') + "נש", 1, true},
        {"Ctrl+Q in Hebrew, overwriting", "{Ctrl+Q}ab", std::string(62, ' ') + "נש", 1, true, true},
        {"Alt+S in English, overwriting", "{Alt+S}ab", "ab", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh editor for each case, because the switches under test would carry over into the
        // next.
        test::TestEditor t;
        t.DefaultMargins();
        t.SetLines({""});
        t.ed.hebrewMode = c.hebrew;
        // Hebrew text grows to the left, so its cursor starts at the right-hand end of the line.
        t.ed.cursorColumn = c.hebrew ? 64 : 1;
        t.ed.insertMode = !c.overwrite;
        // For the Alt+H case: the font file is there, but the screen shows no fonts, so only the
        // notice appears.
        t.machine.fontShown = false;
        t.dir.Write("HandFont.Bin", std::string(4096, '\x18'));
        t.Press(c.keys);
        EXPECT_EQ(t.TextUtf8(1), c.line1);
        EXPECT_EQ(t.ed.lineCount, c.lines);
    }
}

TEST_F(Dialogs, ConfirmBoxAnswers) {
    // yes says which button is selected at the start. The answer is 0 for no, 1 for yes and 2 for
    // Esc.
    struct Case { bool yes; std::vector<Key> keys; int answer; };
    // Left and Right both switch between the two buttons, so two Lefts from no end at no. Besides
    // y and n the box takes f and k, the keys where a Hebrew keyboard has the first letters of its
    // words for yes and no. Upper case counts the same.
    const Case cases[] = {
        {false, {kEnter}, 0},
        {false, {kRight, kEnter}, 1},
        {false, {kLeft, kLeft, kEnter}, 0},
        {false, {kKeypadEnter}, 0},
        {true, {kEnter}, 1},
        {true, {kRight, kKeypadEnter}, 0},
        {false, {Ch('f')}, 1},
        {true, {Ch('k')}, 0},
        {false, {Ch('y')}, 1},
        {true, {Ch('N')}, 0},
        {true, {kEsc}, 2},
        {false, {Ch('x'), kTab, NamedKey("keypad 4"), Ch('F')}, 1},  // keypad 4 with Num Lock is no arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Keys(c.keys);
        EXPECT_EQ(ConfirmBox(s, "line one", "", " הרהזא "_cp862, c.yes), c.answer);
        // No keys may be left over, so the box did not end before its last one.
        EXPECT_TRUE(machine.ScriptEmpty());
    }
}

TEST_F(Dialogs, ConfirmBoxButtonsAndTypeAheadDiscarded) {
    // Pushed straight into the keyboard, so it is there before the box opens, whereas Keys
    // delivers only once the box has run the machine dry. If the y counted, the answer would be 1
    // and not 2.
    machine.PushKey(Ch('y'));  // typed before the question: thrown away
    Keys({kRight, kEsc});
    EXPECT_EQ(ConfirmBox(s, "?ןכ", "", " הרהזא "_cp862, false), 2);
    EXPECT_EQ(Bytes(37, 12, 7), std::string(" הרהזא "_cp862));
    EXPECT_EQ(machine.Attr(37, 12), kErrorCaptionAttribute);
    // Right made yes the selected button.
    EXPECT_EQ(Bytes(35, 17, 4), std::string(" ןכ "_cp862));
    EXPECT_EQ(machine.Attr(35, 17), kErrorButtonAttribute);
    EXPECT_EQ(Bytes(42, 17, 4), std::string(" אל "_cp862));
    EXPECT_EQ(machine.Attr(42, 17), kErrorCaptionAttribute);
    // Yes fills columns 35 to 38 and no fills 42 to 45. Each has its shadow in the next column, 39
    // and 46, and in the row below.
    EXPECT_EQ(Cp862ToUtf8(Bytes(39, 17, 1)), "▄");
    EXPECT_EQ(Cp862ToUtf8(Bytes(36, 18, 4)), "▀▀▀▀");
    EXPECT_EQ(machine.Attr(46, 17), kErrorShadowAttribute);
    EXPECT_TRUE(s.redrawAll);
}

TEST_F(Dialogs, ConfirmBoxWithTheMouse) {
    WithMouse();
    // Column 36 is inside yes. The answer is 1 although no was selected, so a click decides by its
    // place.
    Feed({{Press(36, 17)}});
    EXPECT_EQ(ConfirmBox(s, "a", "b", " c ", false), 1);
    // The release comes first because the button is still down from the previous box, and a held
    // button is not reported again. Column 45 is the last cell of no.
    Feed({{Release(36, 17)}, {Press(45, 17)}});
    EXPECT_EQ(ConfirmBox(s, "a", "b", " c ", true), 0);
    // A press beside the buttons does nothing; Esc still answers.
    Feed({{Release(45, 17)}, {Press(40, 17)}, {Release(40, 17), kEsc}});
    EXPECT_EQ(ConfirmBox(s, "a", "b", " c ", true), 2);
    // The pointer over yes, resting or even held down, does not turn a
    // typed N into yes.
    Feed({{Release(36, 17), Ch('n')}});
    EXPECT_EQ(ConfirmBox(s, "a", "b", " c ", true), 0);
    // Press and key arrive together. The key source looks at the keyboard first, so N is read and
    // answers while the button is still down on yes.
    Feed({{Press(36, 17), Ch('n')}});
    EXPECT_EQ(ConfirmBox(s, "a", "b", " c ", true), 0);
}

TEST_F(Dialogs, EditFieldKeys) {
    // vertical lets Up, Down and Tab end the field, tab lets Tab alone do so, and keep stops the
    // first character from replacing the proposal. scan is the code of the key that ended it: 0x1C
    // Enter, 0x01 Esc, 0x0F Tab, 0x48 Up, 0x50 Down.
    struct Case {
        std::string proposal;
        int width;
        bool vertical, keep, tab;
        std::vector<Key> keys;
        std::string text;
        uint8_t scan;
    };
    // The cursor starts behind the proposal. A first key that types, or one with no use in the
    // field such as Tab here, clears the proposal; Backspace and cursor movement keep it for
    // editing. Two Lefts in "abc" reach position 1, so x gives "axbc". In "abcd" at width 5, x
    // fits and y is refused. Keypad Enter is reported as 0x1C like Enter.
    const Case cases[] = {
        {"abc", 10, false, false, false, {Ch('x'), kEnter}, "x", 0x1C},
        {"abc", 10, false, false, false, {kEnd, Ch('x'), kEnter}, "abcx", 0x1C},
        {"abc", 10, false, false, false, {kBackspace, kEnter}, "ab", 0x1C},
        {"abc", 10, false, false, false, {kHome, kDel, kEnter}, "bc", 0x1C},
        {"abc", 10, false, false, false, {kHome, kBackspace, kRight, Ch('x'), kEnter}, "axbc", 0x1C},
        {"abc", 10, false, false, false, {kLeft, kLeft, Ch('x'), kEnter}, "axbc", 0x1C},
        {"abc", 10, false, false, false, {kRight, kDel, Ch('x'), kEnter}, "abcx", 0x1C},
        {"abc", 10, false, false, false, {kEsc}, "abc", 0x01},
        {"abc", 10, false, false, false, {kKeypadEnter}, "abc", 0x1C},
        {"abc", 10, false, true, false, {Ch('x'), kEnter}, "abcx", 0x1C},
        {"abc", 10, false, false, true, {kTab}, "abc", 0x0F},  // an ending key keeps the proposal
        {"abc", 10, false, false, false, {kTab, kEnter}, "", 0x1C},
        {"abc", 10, false, false, false, {NamedKey("Ctrl+Left"), kEnter}, "", 0x1C},
        {"abc", 10, false, false, false, {kEnd, kTab, kUp, kDown, kEnter}, "abc", 0x1C},
        {"abc", 10, true, false, false, {kEnd, kDown}, "abc", 0x50},
        {"abc", 10, true, false, false, {kEnd, kUp}, "abc", 0x48},
        {"abc", 10, true, false, false, {kEnd, kTab}, "abc", 0x0F},
        {"abcd", 5, false, false, false, {kEnd, Ch('x'), Ch('y'), kEnter}, "abcdx", 0x1C},
        // Keypad keys that type with Num Lock type; Ctrl+Backspace types nothing.
        {"abc", 10, true, false, false,
         {kEnd, NamedKey("keypad 4"), NamedKey("keypad 8"), NamedKey("keypad ."), kEnter}, "abc48.", 0x1C},
        {"abc", 10, false, false, false, {kEnd, NamedKey("Ctrl+Backspace"), kEnter}, "abc", 0x1C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Keys(c.keys);
        // The field is drawn where the cursor stands, so the position must be set again before
        // each call.
        machine.SetCursorPosition(8, 13);
        FieldResult r = EditField(s, c.proposal, c.width, c.vertical, c.keep, c.tab);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.scan, c.scan);
        EXPECT_TRUE(machine.ScriptEmpty());
    }
}

TEST_F(Dialogs, EditFieldCells) {
    WithMouse();
    s.textAttribute = 0x0F;
    machine.SetCursorPosition(8, 13);
    Keys({Ch('x'), kEnter});
    EditField(s, "abc", 10, false, false, false);
    // Ten cells from column 8: the x and nine dots for the free places. The blank after them is
    // column 18, outside the field.
    EXPECT_EQ(Cp862ToUtf8(Bytes(8, 13, 11)), "x········· ");
    EXPECT_EQ(machine.Attr(17, 13), 0x0F);
    // One character typed, so the cursor is at 8 + 1.
    EXPECT_EQ(machine.CursorColumn(), 9);
    // After the field returns, the pointer has to be visible both on the machine and in the
    // screen's own record of it.
    EXPECT_TRUE(machine.mouseVisible);
    EXPECT_TRUE(s.mouseShown);

    // Filled to its width, the field shows no dots.
    machine.SetCursorPosition(8, 14);
    // At width 4 the d still fits and the e is refused.
    Keys({kEnd, Ch('d'), Ch('e'), kEnter});
    EXPECT_EQ(EditField(s, "abc", 4, false, false, false).text, "abcd");
    EXPECT_EQ(Bytes(8, 14, 5), "abcd ");
}

TEST_F(Dialogs, EditFieldShowsALongerProposalThroughItsWidth) {
    // A path longer than the field stays inside it; the cursor stays in
    // view and the whole text comes back.
    std::string path(70, 'a');
    // A running alphabet instead of one repeated letter, so that a view shifted by a single
    // character fails the comparison.
    for (size_t i = 0; i < path.size(); ++i) path[i] = char('a' + i % 26);
    // Column 73 is 8 + 65, the first cell behind the field; the bracket shows if anything is drawn
    // past the width.
    PutText(s, "]", 73, 13);
    machine.SetCursorPosition(8, 13);
    Keys({kEnter});
    EXPECT_EQ(EditField(s, path, 65, false, false, false).text, path);
    // With the cursor at the end, one of the 65 cells is kept for it. The last 64 of 70 characters
    // are shown, from index 6, in columns 8 to 71, and the cursor is at 72.
    EXPECT_EQ(Bytes(8, 13, 64), path.substr(6));
    EXPECT_EQ(Bytes(73, 13, 1), "]");
    EXPECT_EQ(machine.CursorColumn(), 72);

    machine.SetCursorPosition(8, 13);
    Keys({kHome, kDel, kEnter});
    EXPECT_EQ(EditField(s, path, 65, false, false, false).text, path.substr(1));
    // Home brings the view back to the start. After Del 69 characters remain and the first 65 fill
    // the field, with the cursor on the first.
    EXPECT_EQ(Bytes(8, 13, 65), path.substr(1, 65));
    EXPECT_EQ(Bytes(73, 13, 1), "]");
    EXPECT_EQ(machine.CursorColumn(), 8);
}

TEST_F(Dialogs, EditHebrewFieldGrowsLeftward) {
    machine.SetCursorPosition(20, 5);
    Keys({Ch('a'), Ch('b'), Ch('c'), kEnter});
    FieldResult r = EditHebrewField(s, "", 10, false, false);
    // The text is kept in screen order from left to right, so the character typed last comes
    // first.
    EXPECT_EQ(r.text, "cba");
    EXPECT_EQ(r.scan, 0x1C);
    EXPECT_EQ(Cp862ToUtf8(Bytes(20, 5, 10)), "·······cba");
    // The field covers columns 20 to 29 and its text ends at the right edge. Three characters take
    // 27 to 29, and the cursor waits at 26.
    EXPECT_EQ(machine.CursorColumn(), 26);

    struct Case { std::string proposal; std::vector<Key> keys; std::string text; uint8_t scan; };
    // The cursor starts in the free cell left of the text, where Left and Del have nothing to do.
    // A typed character goes to the right of the cell under the cursor: after two Rights in "abc"
    // that cell is b, giving "abxc". Right stops at the last character, so the fourth one changes
    // nothing. Unlike EditField, typing adds to the proposal and does not replace it.
    const Case cases[] = {
        {"abc", {kBackspace, kEnter}, "bc", 0x1C},                     // the last typed goes
        {"abc", {kRight, kDel, kEnter}, "bc", 0x1C},                   // the one under the cursor
        {"abc", {kLeft, kDel, Ch('x'), kEnter}, "xabc", 0x1C},
        {"abc", {kRight, kRight, Ch('x'), kEnter}, "abxc", 0x1C},
        {"abc", {kRight, kRight, kRight, kRight, kBackspace, Ch('x'), kEnter}, "abcx", 0x1C},
        {"abc", {kEsc}, "abc", 0x01},
        {"abc", {kTab}, "abc", 0x0F},
        {"abc", {kDown, kKeypadEnter}, "abc", 0x1C},
        {"abcdefghij", {Ch('x'), kEnter}, "abcdefghij", 0x1C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Keys(c.keys);
        machine.SetCursorPosition(20, 5);
        FieldResult f = EditHebrewField(s, c.proposal, 10, false, true);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.scan, c.scan);
    }
}

TEST_F(Dialogs, EditHebrewFieldMapsKeysAndDropsTypeAhead) {
    Keys({Ch('t'), Ch('e'), kUp, Ch('z')});
    machine.SetCursorPosition(20, 5);
    // The function given last turns a typed key into the character to store; here only t is
    // changed, to 0x80, and e passes as it is.
    FieldResult r = EditHebrewField(s, "", 10, true, false, [](Key k) { return k.ch == 't' ? uint8_t(0x80) : k.ch; });
    EXPECT_EQ(r.text, "e\x80");
    EXPECT_EQ(r.scan, 0x48);
    // z was already waiting when Up ended the field, and the field threw it away on leaving.
    EXPECT_TRUE(machine.ScriptEmpty());
}

TEST_F(Dialogs, EditNumberField) {
    struct Case { std::vector<Key> keys; std::string text; uint8_t scan; };
    // Typing adds to the proposal: to "12" come 3 and 4, then the width of 4 refuses the 5, and
    // the a is not a digit. A third Backspace on the empty field does nothing. Tab, Up and Down
    // end this field without being asked for.
    const Case cases[] = {
        {{Ch('a'), Ch('3'), Ch('4'), Ch('5'), kEnter}, "1234", 0x1C},
        {{kBackspace, kBackspace, kBackspace, Ch('7'), kEnter}, "7", 0x1C},
        {{kEsc}, "12", 0x01},
        {{kTab}, "12", 0x0F},
        {{kUp}, "12", 0x48},
        {{kDown}, "12", 0x50},
        {{kKeypadEnter}, "12", 0x1C},
        {{NamedKey("keypad 8"), kEnter}, "128", 0x1C},  // keypad 8 with Num Lock is a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Keys(c.keys);
        machine.SetCursorPosition(39, 13);
        FieldResult r = EditNumberField(s, "12", 4);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.scan, c.scan);
    }
    machine.SetCursorPosition(39, 13);
    Keys({Ch('5'), kEnter, Ch('z')});
    EXPECT_EQ(EditNumberField(s, "", 4).text, "5");
    EXPECT_EQ(Cp862ToUtf8(Bytes(39, 13, 4)), "5···");
    EXPECT_TRUE(machine.ScriptEmpty());
    Keys({kEnter, Ch('z')});
    // The last argument turns off the discarding of type-ahead, so the z stays in the keyboard.
    EditNumberField(s, "", 4, false);
    EXPECT_EQ(machine.ScriptSize(), 1u);
}

// A paste into a field is its first line with text, in the code page, each
// character taken as typing it would be: the first replaces a proposal, the
// width and the field's own rules hold, the keyboard table is not used.
TEST_F(Dialogs, FieldsTakeAPasteAsTypedCharacters) {
    // Kept is the plain field with its keep flag set, so that a paste adds to the proposal.
    enum Field { Plain, Kept, Hebrew, Number };
    struct Case {
        Field field;
        std::string paste;
        std::string text;
    };
    // In the second case the empty first line is skipped and the tab becomes a space. Twelve
    // letters are cut to the width of 10. The number field drops the a and does not go on to the
    // second line.
    const Case cases[] = {
        {Plain, "x.txt\nmore", "x.txt"},
        {Plain, "\r\na\tb", "a b"},
        {Plain, "שלום", "\x99\x8C\x85\x8D"},  // "shalom", its letters in the order pasted
        {Plain, "abcdefghijkl", "abcdefghij"},
        {Kept, "de", "abcde"},
        {Hebrew, "at", "tab"},  // each at the cursor as typed; 't' is not mapped
        {Number, "1a2\n3", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        machine.PushPaste(c.paste);
        // Waits behind the paste and ends the field, so the pasted text itself must not consume it
        // or close the field early.
        machine.PushKey(kEnter);
        machine.SetCursorPosition(8, 13);
        FieldResult r;
        switch (c.field) {
            case Plain: r = EditField(s, "abc", 10, false, false, false); break;
            case Kept: r = EditField(s, "abc", 10, false, true, false); break;
            // The same mapping as for typed keys is passed in. The pasted t staying a t shows that
            // a paste goes round it.
            case Hebrew: r = EditHebrewField(s, "b", 10, false, false, [](Key k) { return k.ch == 't' ? uint8_t(0x80) : k.ch; }); break;
            case Number: r = EditNumberField(s, "", 4); break;
        }
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.scan, 0x1C);
        EXPECT_TRUE(machine.ScriptEmpty());
    }
}

TEST_F(Dialogs, PickList) {
    PickMenu menu;
    menu.count = 3;
    menu.column = 31;
    menu.row = 11;
    menu.normalAttribute = kWindowAttribute;
    menu.selectedAttribute = kSelectedAttribute;
    // Entries sit right-aligned in 6 cells and two rows apart, so they stand on rows 11, 13 and
    // 15. Entry numbers count from 1, and start is the one selected at the beginning.
    menu.width = 6;
    menu.rowStep = 2;
    menu.start = 2;
    menu.entries = {"א"_cp862, "abc", "abcdefgh"};

    struct Case { std::vector<Key> keys; int chosen; };
    // The selection stops at either end and does not wrap: three Ups from 2 give 1, three Downs
    // give 3. Esc returns 0, which is not the number of an entry.
    const Case cases[] = {
        {{kEnter}, 2},
        {{kUp, kUp, kUp, kEnter}, 1},
        {{kDown, kDown, kDown, kEnter}, 3},
        {{kDown, kEsc}, 0},
        {{kKeypadEnter, kUp, kEnter}, 1},  // keypad Enter does not choose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Keys(c.keys);
        EXPECT_EQ(PickList(s, menu), c.chosen);
    }

    Keys({kEnter});
    s.queued = {kEsc};  // the list reads the keyboard itself
    EXPECT_EQ(PickList(s, menu), 2);
    EXPECT_EQ(s.queued.size(), 1u);
    EXPECT_EQ(Bytes(31, 11, 6), "     " + std::string("א"_cp862));
    EXPECT_EQ(machine.Attr(31, 11), kWindowAttribute);
    EXPECT_EQ(Bytes(31, 13, 6), "   abc");
    // Column 36 is the last cell of the selected entry's six.
    EXPECT_EQ(machine.Attr(36, 13), 0x20);
    // An entry wider than the list is written in full and not cut to the width.
    EXPECT_EQ(Bytes(31, 15, 8), "abcdefgh");

    // The configuration program hands in its own key wait.
    std::vector<Key> own = {kEnter, kDown};
    // Read from the back: Down moves from 2 to 3, then Enter chooses it.
    EXPECT_EQ(PickList(s, menu, [&own] { Key k = own.back(); own.pop_back(); return k; }), 3);

    menu.count = 0;
    // An empty list has nothing to choose and must throw at once instead of waiting for a key.
    EXPECT_THROW(PickList(s, menu), RunError);
}

// Save as, with the editor.
struct SaveAs : ::testing::Test {
    test::TestEditor t;
    // Use one batch for each question. The confirmation box discards type-ahead, so an answer sent
    // together with the file name would be lost.
    void Feed(std::vector<std::vector<Key>> batches) {
        auto left = std::make_shared<std::deque<std::vector<Key>>>(batches.begin(), batches.end());
        t.machine.onDry = [left](HeadlessMachine& m) {
            if (left->empty()) return false;
            for (Key k : left->front()) m.PushKey(k);
            left->pop_front();
            return true;
        };
    }
    // The name typed and Enter.
    static std::vector<Key> Typed(const std::string& text) {
        std::vector<Key> keys;
        // One key per byte, so this suits plain ASCII names. The first character typed replaces
        // the proposed name.
        for (char c : text) keys.push_back(Ch(c));
        keys.push_back(kEnter);
        return keys;
    }
};

TEST_F(SaveAs, WritesUnderTheNewName) {
    t.SetLines({"hello"});
    t.ed.messageFileName = "old.msg";
    // Starts out as unsaved, so that the true found later must come from the save.
    t.ed.documentSaved = false;
    Feed({Typed("new.msg")});
    SaveAsDialog(t.ed);
    EXPECT_TRUE(t.dir.Exists("new.msg"));
    EXPECT_EQ(t.ed.messageFileName, "new.msg");
    EXPECT_TRUE(t.ed.documentSaved);
    EXPECT_TRUE(t.ed.redrawAll);
    // "Save as": "write the name of the file to save to:", the field in brackets.
    EXPECT_EQ(test::ScreenRows(t.machine, 10, 15), R"(
    ┌────────────────────────────── םשב הרימש ────────────────────────────┐
    │                                                                     │
    │                                            :הרימשל ץבוקה םש תא בותכ │
    │ [new.msg··························································] │
    │                                                                     │
    └─────────────────────────────────────────────────────────────────────┘)");
    // Column 8 on row 13 is the first cell of the field, just inside the bracket.
    EXPECT_EQ(t.machine.Attr(8, 13), kInputAttribute);
}

TEST_F(SaveAs, ExistingFileAnsweredNoOrEscWritesNothing) {
    t.SetLines({"hello"});
    t.dir.Write("there.msg", "keep");
    t.ed.messageFileName = "old.msg";
    t.ed.documentSaved = false;
    // No and Esc return different answers from the confirmation box; the dialog has to treat both
    // as a refusal and leave the file, the name and the unsaved state alone.
    for (Key answer : {Ch('k'), kEsc}) {
        Feed({Typed("there.msg"), {answer}});
        SaveAsDialog(t.ed);
        EXPECT_EQ(t.dir.Read("there.msg"), "keep");
        EXPECT_EQ(t.ed.messageFileName, "old.msg");
        EXPECT_FALSE(t.ed.documentSaved);
    }
    // Confirmed, it is replaced.
    Feed({Typed("there.msg"), {Ch('f')}});
    SaveAsDialog(t.ed);
    // Only that the content changed is checked; how a message is laid out in its file is not the
    // subject here.
    EXPECT_NE(t.dir.Read("there.msg"), "keep");
    EXPECT_EQ(t.ed.messageFileName, "there.msg");
}

TEST_F(SaveAs, EscOrAnEmptyNameCancels) {
    t.ed.messageFileName = "old.msg";
    // Seven Backspaces remove the seven characters of the proposed "old.msg", so Enter confirms an
    // empty name.
    for (std::vector<Key> keys : {std::vector<Key>{kEsc}, std::vector<Key>{kBackspace, kBackspace, kBackspace,
                                                                           kBackspace, kBackspace, kBackspace,
                                                                           kBackspace, kEnter}}) {
        Feed({keys});
        SaveAsDialog(t.ed);
        // The proposed name must not be written either, neither on Esc nor on an empty name.
        EXPECT_FALSE(t.dir.Exists("old.msg"));
        EXPECT_EQ(t.ed.messageFileName, "old.msg");
        EXPECT_TRUE(t.ed.redrawAll);
    }
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(EditorHebrewField, TypesThroughTheHebrewTableAndRestoresTheMode) {
    test::TestEditor t;
    // With pushMode on, the same keys go in as plain letters; with it off, they pass through the
    // Hebrew table even though the editor is not in Hebrew mode.
    for (bool push : {false, true}) {
        t.ed.hebrewMode = false;
        t.ed.pushMode = push;
        t.machine.PushKey(Ch('t'));
        t.machine.PushKey(Ch('c'));
        t.machine.PushKey(kEnter);
        t.machine.SetCursorPosition(8, 13);
        FieldResult r = EditHebrewField(t.ed, "", 10, false, false);
        // t and c stand for alef and bet. The second character goes to the left of the first, so
        // the text reads bet, alef in screen order, or "ct" without the table.
        EXPECT_EQ(r.text, push ? std::string("ct") : std::string("בא"_cp862));
        // The field may switch the mode for its own use but must put it back, or later typing in
        // the text would come out in Hebrew.
        EXPECT_FALSE(t.ed.hebrewMode);
    }
}

}  // namespace
}  // namespace qm
