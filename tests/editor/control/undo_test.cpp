// Undo and redo through the main loop: each action undone puts back the
// text, the flags and the cursor, and redone gives the text after it again.
#include "editor/control/undo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/text/line_store.h"
#include "tests/editor/control/control_helpers.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

struct Undo : ControlEditor {
    explicit Undo(bool hebrew = false) {
        ed.hebrewMode = hebrew;
        DefaultMargins();
        ed.loadedMargins = {64, 7, 75, 1};
        ed.config.autosaveMinutes = 0;
        ed.messageFileName = "msg.txt";
    }
    // Keys through the main loop, with every key they queue, then the
    // checkpoint the next turn would make.
    void Press(std::string_view keys) {
        TestEditor::Press(keys);
        UndoCheckpoint(ed);
    }
    struct Snapshot {
        std::string doc;
        int line, column;
        bool blockMarked;
        int blockStart, blockEnd;
        bool saved;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Now() const {
        return {ShowDoc(ed), ed.currentLine, ed.cursorColumn, ed.blockMarked, ed.blockStart, ed.blockEnd,
                ed.documentSaved};
    }
};

// The text and its paragraph ends, without the cursor (nor the blanks the
// notation keeps up to a cursor past the text).
std::string TextOf(const EditorState& ed) {
    std::string s = ShowDoc(ed), out;
    std::erase(s, '|');
    for (size_t at = 0; at < s.size();) {
        const size_t lf = std::min(s.find('\n', at), s.size());
        std::string row = s.substr(at, lf - at);
        const bool continues = row.ends_with(kContinues);
        if (continues) row.resize(row.size() - kContinues.size());
        row.erase(row.find_last_not_of(' ') + 1);
        out += row + (continues ? std::string(kContinues) : "") + "\n";
        at = lf + 1;
    }
    return out;
}

void PrintTo(const Undo::Snapshot& s, std::ostream* os) {
    *os << s.doc << "line " << s.line << " column " << s.column << " block " << s.blockMarked << " "
        << s.blockStart << ".." << s.blockEnd << (s.saved ? " saved" : " changed");
}

TEST(Undo, EachActionIsUndoneAndRedone) {
    struct Case {
        const char* name;
        bool hebrew;
        std::vector<std::string> doc;
        const char* keys;
        const char* setup = "";
    };
    const Case cases[] = {
        {"typing a run", false, {"one |two"}, "abc"},
        {"Hebrew typing", true, {EndAt(64, "|אב")}, "tcd"},
        {"push mode", true, {EndAt(64, "|אב")}, "12", "{Shift+Tab}"},
        {"Backspace", false, {"one two|"}, "{Backspace}"},
        {"Del", false, {"one |two"}, "{Del}"},
        {"Enter splits a line", false, {"one |two", "three"}, "{Enter}"},
        {"Enter at the end", false, {"one two|"}, "{Enter}"},
        {"Backspace joins lines", false, {"one", "|two"}, "{Backspace}"},
        {"word wrap", false, {At(70, "word|")}, " longword"},
        {"Ctrl+Backspace deletes a word in one step", false, {"one two|"}, "{Ctrl+Backspace}"},
        {"Ctrl+Y", false, {"one", "|two", "three"}, "{Ctrl+Y}"},
        {"Ctrl+U", false, {"one", "|two", "three"}, "{Ctrl+U}", "{Ctrl+Y}{Down}"},
        {"Ctrl+Enter", false, {"one |two"}, "{Ctrl+Enter}"},
        {"F9 justifies", false, {"|a few words that run↩", "on"}, "{F9}"},
        {"Shift+F9", false, {"a   few    |words"}, "{Shift+F9}"},
        {"Ctrl+F replaces through the pending keys", false, {"|one", "a cat sat"}, "{Ctrl+F}cat{Enter}tiger{Enter}"},
        {"F8 moves a block", false, {"|L1", "L2", "L3", "L4", "L5"}, "{F8}", "{F6}{Down}{F6}{Down}{Down}{Down}"},
        {"F7 copies a block", false, {"|L1", "L2", "L3", "L4", "L5"}, "{F7}", "{F6}{Down}{F6}{Down}{Down}{Down}"},
        {"Ctrl+F6 deletes a block", false, {"|L1", "L2", "L3", "L4", "L5"}, "{Ctrl+F6}", "{Down}{F6}{Down}{F6}"},
        {"Alt+P joins the next line (flags only)", false, {"|one", "two"}, "{Alt+P}"},
        {"F5 draws a stroke", false, {"|", "", ""}, "{F5}", "{F5}{Right}{Right}{Right}"},
        {"F5 draws a stroke down", false, {"|", "", ""}, "{F5}", "{F5}{Down}{Down}"},
        {"F3 imports a file", false, {"one", "|two"}, "{F3}in.txt{Enter}"},
        {"Ctrl+L loads a file", false, {"one", "|two"}, "{Ctrl+L}in.txt{Enter}"},
        {"F4 starts a new document", false, {"one", "|two"}, "{F4}"},
        {"Ctrl+O codes a block", false, {"|one", "two"}, "{Ctrl+O}", "{F6}{F6}"},
        {"Shift+F3 encodes a file", false, {"one", "|two"}, "{Shift+F3}in.txt{Enter}"},
        {"Alt+X centres a line", false, {"|one", "two"}, "{Alt+X}{Down}{Enter}"},
        {"Alt+T types a character", false, {"one|", "two"}, "{Alt+T}{Right}{Enter}"},
        {"Alt+X moves a block right", false, {"|L1", "L2", "L3"}, "{Alt+X}{Down}{Down}{Down}{Enter}",
         "{F6}{Down}{F6}"},
        {"a character from the table", true, {EndAt(64, "|אב")}, "{Alt+T}A{Enter}"},
        {"Ctrl+T", false, {"one |two"}, "{Ctrl+T}", "{Alt+T}A{Enter}{Left}"},
        {"a played macro is one step", false, {"|", "", ""}, "{Alt+1}", "{Alt+=}a{Enter}b{Alt+=}{Alt+1}{Down}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Undo u(c.hebrew);
        u.dir.Write("in.txt", "imported one\nimported two\n");
        u.machine.onDry = [](HeadlessMachine& m) {
            m.PushKey(NamedKey("y"));  // a question (which drops the keys typed ahead) is answered yes
            return true;
        };
        SetDoc(u.ed, c.doc);
        u.Press(c.setup);
        const auto before = u.Now();
        u.Press(c.keys);
        auto after = u.Now();
        ASSERT_NE(before.doc, after.doc);
        u.Press("{Ctrl+Z}");
        EXPECT_EQ(u.Now(), before);
        u.Press("{Alt+Z}");
        after.saved = false;  // redone, the text differs from the saved one again
        EXPECT_EQ(u.Now(), after);
        u.Press("{Ctrl+Z}");
        EXPECT_EQ(u.Now(), before);
    }
}

TEST(Undo, TypedRunIsOneStepUntilAnotherKey) {
    Undo u;
    SetDoc(u.ed, {"|"});
    u.Press("ab{Left}{Right}cd");
    EXPECT_EQ(u.ed.undoSteps.size(), 2u);  // the arrows alone record nothing
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"ab|"}));
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"|"}));
    u.Press("{Ctrl+Z}");  // nothing left: nothing happens
    EXPECT_EQ(ShowDoc(u.ed), Doc({"|"}));
}

// Keys that read the line they stand on, on a line that is not the last:
// no step, and the step that can be redone stays.
TEST(Undo, CursorMovesRecordNothingAndKeepTheRedo) {
    for (const char* keys : {"{Home}", "{End}", "{Home}{Home}", "{Ctrl+Left}", "{Ctrl+Right}", "{F5}{Esc}"}) {
        SCOPED_TRACE(keys);
        Undo u;
        SetDoc(u.ed, {"one two three", "four |five", "six"});
        u.Press("x{Ctrl+Z}");
        const size_t steps = u.ed.undoSteps.size();
        u.Press(keys);
        EXPECT_EQ(u.ed.undoSteps.size(), steps);
        u.Press("{Alt+Z}");
        EXPECT_EQ(ShowDoc(u.ed), Doc({"one two three", "four x|five", "six"}));
    }
}

TEST(Undo, ANewChangeDropsTheRedoSteps) {
    Undo u;
    SetDoc(u.ed, {"|"});
    u.Press("ab{Enter}cd{Ctrl+Z}x");
    u.Press("{Alt+Z}");  // nothing to redo
    EXPECT_EQ(ShowDoc(u.ed), Doc({"ab", "x|"}));
    u.Press("{Ctrl+Z}{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"ab|"}));
}

TEST(Undo, BackToTheSavedTextCountsAsSaved) {
    Undo u;
    u.dir.Write("msg.txt", "");
    SetDoc(u.ed, {"|"});
    u.Press("ab");
    EXPECT_FALSE(u.ed.documentSaved);
    u.Press("{F11}");
    ASSERT_TRUE(u.ed.documentSaved);
    u.Press("cd");
    u.Press("{Ctrl+Z}");
    EXPECT_TRUE(u.ed.documentSaved);
    u.Press("{Ctrl+Z}");
    EXPECT_FALSE(u.ed.documentSaved);
    u.Press("{Alt+Z}");
    EXPECT_TRUE(u.ed.documentSaved);
    u.Press("{Alt+Z}");
    EXPECT_FALSE(u.ed.documentSaved);
    EXPECT_EQ(ShowDoc(u.ed), Doc({"abcd|"}));
}

// Saving puts the configured tearline into the text: that is no step of
// its own, so the first Ctrl+Z after a save takes back what was typed.
TEST(Undo, TheTearlineASaveWritesIsNoStep) {
    Undo u;
    u.dir.Write("msg.txt", "");
    SetDoc(u.ed, {"|one", "--- GoldED+/LNX 1.1.5", " * Origin: lab (2:403/1)"});
    u.Press("ab{F11}");
    ASSERT_TRUE(u.ed.documentSaved);
    const std::string tearline = "--- " + u.ed.config.tearline;
    ASSERT_NE(tearline, "--- GoldED+/LNX 1.1.5");
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(TextOf(u.ed), "one\n" + tearline + "\n * Origin: lab (2:403/1)\n");
    EXPECT_FALSE(u.ed.documentSaved);
    u.Press("{Alt+Z}");
    EXPECT_EQ(TextOf(u.ed), "abone\n" + tearline + "\n * Origin: lab (2:403/1)\n");
    EXPECT_TRUE(u.ed.documentSaved);
}

// A user's edit that leaves a line reading as the tearline the writer puts
// in is a step like any other; only the writer's own change is not.
TEST(Undo, AnEditThatMakesTheTearlineIsAStep) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"--- Quillmasterx|", "{Backspace}"},
        {"--- Quillmaster|x", "{Del}"},
    };
    for (const auto& [row, keys] : cases) {
        SCOPED_TRACE(keys);
        Undo u;
        u.ed.config.tearline = "Quillmaster";
        SetDoc(u.ed, {"one", row, " * Origin: lab (2:403/1)"});
        u.Press("");
        u.Press(keys);
        ASSERT_EQ(u.Text(2), "--- Quillmaster");
        u.Press("{Ctrl+Z}");
        EXPECT_EQ(u.Text(2), "--- Quillmasterx");
        EXPECT_EQ(u.Text(1), "one");
    }
}

// A macro that saves among its keys: the saved mark is the text as the
// save wrote it, so undoing past that point counts as unsaved (F12 asks)
// and undoing back to it as saved.
TEST(Undo, ASaveInsideAMacroIsSeen) {
    Undo u;
    u.dir.Write("msg.txt", "");
    SetDoc(u.ed, {"|", "", ""});
    u.Press("");
    u.Press("{Alt+=}ab{F11}cd{Alt+=}{Alt+1}");  // recorded and kept under Alt+1
    ASSERT_EQ(u.Text(1), "abcd");
    u.Press("{Down}{Home}{F11}");
    ASSERT_TRUE(u.ed.documentSaved);
    u.Press("{Alt+1}");
    ASSERT_EQ(u.Text(2), "abcd");
    ASSERT_FALSE(u.ed.documentSaved);
    ASSERT_EQ(u.dir.Read("msg.txt").substr(0, 8), "abcd\nab\n");
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(u.Text(2), "ab");
    EXPECT_TRUE(u.ed.documentSaved) << "the file holds this text";
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(u.Text(2), "");
    EXPECT_FALSE(u.ed.documentSaved) << "the file holds line 2 as the macro saved it";
    u.Press("{Alt+Z}");
    EXPECT_TRUE(u.ed.documentSaved);
}

// The outside program changed the message file the editor had just
// written: undoing its change leaves text that the file no longer holds.
TEST(Undo, UndoingTheOutsideProgramsChangeIsUnsaved) {
    Undo u;
    u.dir.Write("msg.txt", "one\ntwo");
    SetDoc(u.ed, {"|one", "two"});
    u.ed.config.externalCommand = "fix @F";
    u.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
        u.dir.Write("msg.txt", "one\nchanged");
        return 0;
    };
    u.Press("");
    ASSERT_TRUE(u.ed.documentSaved);
    u.Press("{Alt+R}");
    ASSERT_EQ(TextOf(u.ed), "one\nchanged\n");
    EXPECT_TRUE(u.ed.documentSaved);
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(TextOf(u.ed), "one\ntwo\n");
    EXPECT_FALSE(u.ed.documentSaved);
    u.Press("{Alt+Z}");
    EXPECT_TRUE(u.ed.documentSaved);
}

// Ctrl+Z among the keys a macro plays takes back what the macro typed
// before it, and the history stays whole.
TEST(Undo, CtrlZInAMacroTakesBackTheMacrosOwnTyping) {
    Undo u;
    SetDoc(u.ed, {"|", "", ""});
    u.Press("");
    const std::string start = TextOf(u.ed);
    u.Press("{Alt+=}abc{Ctrl+Z}xy{Alt+=}{Alt+1}");  // recorded and kept under Alt+1
    ASSERT_EQ(ShowDoc(u.ed), Doc({"xy|", "", ""}));
    u.Press("{Down}{Home}{Alt+1}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"xy", "xy|", ""}));
    u.Press("{Down}{Home}{Alt+1}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"xy", "xy", "xy|"}));
    while (u.ed.undoDone > 0) u.Press("{Ctrl+Z}");
    EXPECT_EQ(TextOf(u.ed), start);
}

TEST(Undo, TheUndeleteRingIsLeftAlone) {
    Undo u;
    SetDoc(u.ed, {"one", "|two"});
    u.Press("{Ctrl+Y}");
    const int ring = u.ed.undeleteCount;
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(u.ed.undeleteCount, ring);
    EXPECT_EQ(ShowDoc(u.ed), Doc({"one", "|two"}));
}

TEST(Undo, HistoryStaysWithinItsMemoryAndKeepsTheNewestSteps) {
    Undo u;
    std::vector<std::string> rows;
    for (int i = 1; i <= 5999; ++i) rows.push_back("line " + std::to_string(i));
    rows[0] = "|" + rows[0];
    SetDoc(u.ed, rows);
    u.Press("");
    // Every step rewrites a third of the document.
    for (int step = 0; step < 40; ++step) {
        for (int n = 1; n <= 2000; ++n) LineAt(u.ed, n)[70] = char('a' + step % 26);
        UndoCheckpoint(u.ed);
    }
    EXPECT_LE(u.ed.undoBytes, kUndoMemory);
    EXPECT_LT(u.ed.undoSteps.size(), 40u);
    u.Press("{Ctrl+Z}");
    EXPECT_EQ(u.ed.lineTable[1][70], char('a' + 38 % 26));
    // Many small steps on the long document stay small.
    Undo small;
    SetDoc(small.ed, rows);
    small.Press("");
    for (int step = 0; step < 5000; ++step) {
        LineAt(small.ed, 1 + step % 5999)[75] = 'x';
        UndoCheckpoint(small.ed);
    }
    EXPECT_EQ(small.ed.undoSteps.size(), 5000u);
    EXPECT_LT(small.ed.undoBytes, 2u << 20);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST(Undo, TheViewMarkingEmphasisBlanksIsNoStep) {
    Undo u;
    u.ed.emphasisSpacesOn = true;
    std::vector<std::string> rows(60, "plain");
    rows[0] = "|plain";
    rows[40] = "an *emphasised stretch* here";
    SetDoc(u.ed, rows);
    u.Press("{PgDn}{PgDn}");
    ASSERT_NE(u.ed.lineTable[41], PadLine("an *emphasised stretch* here"));  // the view marked its blank
    EXPECT_TRUE(u.ed.undoSteps.empty());
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {


// Random editing with undos and redos mixed in; then every step undone
// gives the text the run started from, and redone the text it ended with.
TEST(Undo, RandomEditingUndoesToTheStartAndRedoesToTheEnd) {
    const std::vector<const char*> keys = {
        "a", "b", "x", " ", " ", "1", "{Enter}", "{Backspace}", "{Del}", "{Tab}", "{Shift+Tab}", "{Up}", "{Down}",
        "{Left}", "{Right}", "{Home}", "{End}", "{F9}", "{Shift+F9}", "{Alt+P}", "{Ctrl+Y}", "{Ctrl+U}",
        "{Ctrl+Backspace}", "{Ctrl+Del}", "{Ctrl+Enter}", "{Ctrl+Z}", "{Ctrl+Z}", "{Alt+Z}", "{F5}", "{F6}", "{F7}",
        "{F8}", "{Ctrl+F6}", "{Ctrl+O}", "{Shift+F6}", "t", "{Ctrl+T}"};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Undo u((seed & 1) != 0);
        u.ed.autoAlignOn = (seed & 2) != 0;
        std::vector<std::string> rows;
        for (int i = 0; i < 30; ++i) rows.push_back(i % 4 == 3 ? "" : "some words in a line " + std::to_string(i) + "↩");
        SetDoc(u.ed, rows);
        u.machine.onDry = [](HeadlessMachine& m) {
            m.PushKey(NamedKey("Esc"));  // an error box is closed
            return true;
        };
        u.Press("{Up}");  // the first turn: the history takes the text as it starts
        const std::string start = TextOf(u.ed);
        std::mt19937 rng(seed);
        for (int i = 0; i < 600; ++i) u.Press(keys[rng() % keys.size()]);
        const std::string end = TextOf(u.ed);
        int undone = 0;
        while (u.ed.undoDone > 0) {
            u.Press("{Ctrl+Z}");
            ++undone;
        }
        EXPECT_EQ(TextOf(u.ed), start);
        for (int i = 0; i < undone; ++i) u.Press("{Alt+Z}");
        EXPECT_EQ(TextOf(u.ed), end);
    }
}

}  // namespace
}  // namespace qm::test
