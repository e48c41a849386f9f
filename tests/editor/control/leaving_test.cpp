#include "editor/control/leaving.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "editor/control/main_loop.h"
#include "editor/control/startup.h"
#include "tests/editor/control/control_helpers.h"

namespace qm::test {
namespace {

// An editor in the main loop on a changed two-line message.
struct Leaving : ControlEditor {
    Leaving() {
        dir.Write("msg.txt", "old\n");
        SetLines({"first line", "second line"});
        ed.messageFileName = "msg.txt";
        ed.documentSaved = false;
        ed.config.autosaveMinutes = 0;
    }
    // Runs the loop; true when it ended (false: it wanted another key).
    bool Loop() {
        try {
            MainLoop(ed);
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }
    // Questions throw away type-ahead: the answer is typed once asked.
    void AnswerWith(Key k) {
        machine.onDry = [this, k, typed = false](HeadlessMachine& m) mutable {
            if (typed) return false;
            asked = ScreenShows("הרהזא");
            m.PushKey(k);
            typed = true;
            return true;
        };
    }
    bool asked = false;
    bool ScreenShows(std::string_view utf8) const { return machine.ScreenText().find(utf8) != std::string::npos; }
};

TEST(Leaving, EscOnAnUnchangedTextLeavesAtOnceWithCodeOne) {
    ControlEditor t;
    t.dir.Write("msg.txt", " AD> quote\n--- GoldED+\n * Origin: x (2:1/1)\n");
    t.Keys({kEsc});
    EXPECT_EQ(t.Run({"msg.txt"}), 1);
    EXPECT_EQ(t.dir.Read("msg.txt"), " AD> quote\n--- GoldED+\n * Origin: x (2:1/1)\n");
}

TEST(Leaving, EscAsksOnAChangedText) {
    struct Case {
        Key answer;
        bool ends;
        bool written;
    };
    const Case cases[] = {
        {Letter('n'), true, false},  // leave without saving
        {Letter('y'), true, true},   // F10 is queued: end macro, then the save
        {kEsc, false, false},        // stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.answer.ch));
        Leaving t;
        t.Keys({kEsc});
        t.AnswerWith(c.answer);
        EXPECT_EQ(t.Loop(), c.ends);
        EXPECT_EQ(t.dir.Read("msg.txt") != "old\n", c.written);
        EXPECT_EQ(t.ed.exitCode, c.written ? 0 : 1);
    }
}

TEST(Leaving, EscInLineDrawingModeOnlyLeavesTheMode) {
    Leaving t;
    t.ed.drawingMode = true;
    t.ed.drawAnchorLine = 2;
    t.Keys({kEsc});
    EXPECT_FALSE(t.Loop());
    EXPECT_FALSE(t.ed.drawingMode);
    EXPECT_EQ(t.ed.drawAnchorLine, 0);
}

TEST(Leaving, F12AsksOnAChangedTextAndKKeepsTheEditorOpen) {
    Leaving t;
    t.Keys({kF12});
    t.AnswerWith(Letter('k'));
    EXPECT_FALSE(t.Loop());  // still running, waiting for the next key
    EXPECT_TRUE(t.asked);
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");

    Leaving u;
    u.Keys({kF12});
    u.AnswerWith(Letter('f'));
    EXPECT_TRUE(u.Loop());
    EXPECT_EQ(u.ed.exitCode, 1);
    EXPECT_EQ(u.dir.Read("msg.txt"), "old\n");
}

TEST(Leaving, F12OnAnUnchangedTextLeavesWithoutAsking) {
    Leaving t;
    t.ed.documentSaved = true;
    t.Keys({kF12});
    EXPECT_TRUE(t.Loop());
}

TEST(Leaving, F10WritesAndLeavesWithCodeZero) {
    Leaving t;
    t.Keys({kF10});
    EXPECT_TRUE(t.Loop());
    EXPECT_EQ(t.dir.Read("msg.txt"), "first line\nsecond line");
    EXPECT_EQ(t.ed.exitCode, 0);
}

TEST(Leaving, F10PlaysTheEndMacroFirstAndDropsPendingKeys) {
    Leaving t;
    t.ed.hebrewMode = false;
    t.ed.currentLine = 1;
    // The end macro: Ctrl+Y (delete the line), stored newest first.
    t.dir.Write("QMaster.End", std::string("\x15\x19", 2));
    PushKey(t.ed, 0x15, 0x19);  // pending under F10: would delete another line
    PushKey(t.ed, kF10.scan, kF10.ch);
    EXPECT_TRUE(t.Loop());
    EXPECT_TRUE(t.ed.endMacroPlayed);
    EXPECT_EQ(t.ed.exitCode, 0);
    // One Ctrl+Y ran before the save, the pending one was dropped.
    EXPECT_EQ(t.dir.Read("msg.txt"), "second line");
}

TEST(Leaving, F10WithoutANameAsksForOne) {
    Leaving t;
    t.ed.messageFileName.clear();
    t.Keys({kF10});
    t.machine.TypeText("new.msg");
    t.Keys({kEnterKey});
    EXPECT_TRUE(t.Loop());
    EXPECT_EQ(t.ed.messageFileName, "new.msg");
    EXPECT_EQ(t.dir.Read("new.msg"), "first line\nsecond line");
    EXPECT_EQ(t.ed.exitCode, 0);
}

TEST(Leaving, F10DoesNotLeaveWhileTheTextIsUnsaved) {
    // The write fails and the save-as dialog that follows is cancelled: the
    // editor stays, and the next F10 tries again.
    Leaving t;
    int failures = 1;
    t.ed.writeFileHook = [&](const std::string& path, std::string_view contents) {
        if (failures-- > 0) return EACCES;
        return WriteFileAtomic(path, contents);
    };
    // F10 queues itself behind the (absent) end macro; the queued F10 writes,
    // fails, and Enter closes the error box, Esc the save-as dialog.
    t.Keys({kF10, kEnterKey, kEsc});
    EXPECT_FALSE(t.Loop());
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
    t.Keys({kF10});
    EXPECT_TRUE(t.Loop());
    EXPECT_EQ(t.dir.Read("msg.txt"), "first line\nsecond line");
    EXPECT_EQ(t.ed.exitCode, 0);
}

TEST(Leaving, F11SavesAndStays) {
    Leaving t;
    t.Keys({kF11});
    EXPECT_FALSE(t.Loop());
    EXPECT_EQ(t.dir.Read("msg.txt"), "first line\nsecond line");
    EXPECT_TRUE(t.ed.documentSaved);
    EXPECT_EQ(t.ed.exitCode, 0);
}

// F11 on a message file the editor has not wholly seen: changed on disk
// since it was loaded, or longer than the document could take. Yes writes;
// no offers the save-as dialog; Esc writes nothing.
TEST(Leaving, F11AsksBeforeOverwritingWhatTheEditorHasNotSeen) {
    std::string big;
    for (int i = 1; i <= 6001; ++i) big += std::to_string(i) + "\n";
    struct Case {
        const char* what;
        bool partial;  // else: changed on disk after the start
        Key answer;
        bool written, saveAs;
    } cases[] = {
        {"changed on disk, yes", false, Letter('y'), true, false},
        {"changed on disk, no", false, Letter('n'), false, true},
        {"changed on disk, Esc", false, kEsc, false, false},
        {"not loaded whole, yes", true, Letter('y'), true, false},
        {"not loaded whole, no", true, Letter('n'), false, true},
        {"not loaded whole, Enter answers no", true, kEnterKey, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlEditor t;
        const std::string original = c.partial ? big : "from the mail reader\n";
        t.dir.Write("golded.msg", original);
        t.Keys({kEnterKey});  // the notice of a file not loaded whole
        t.ed.arguments = {t.dir / "golded.msg", "/E"};
        ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
        while (!t.machine.ScriptEmpty()) t.machine.ReadKey();
        const std::string changed = "changed by someone else\n";
        if (!c.partial) t.dir.Write("golded.msg", changed);
        const std::string before = t.dir.Read("golded.msg");

        std::vector<std::string> screens;
        t.machine.onDry = [&](HeadlessMachine& m) {
            screens.push_back(m.ScreenText());
            if (screens.size() == 1) m.PushKey(c.answer);
            else if (screens.size() == 2) m.PushKey(kEsc);  // leaves the save-as dialog
            else return false;
            return true;
        };
        t.Keys({kF11});
        try {
            MainLoopTurn(t.ed);
        } catch (const ScriptExhausted&) {
        }
        ASSERT_GE(screens.size(), 1u);
        EXPECT_NE(screens[0].find(c.partial ? "ואולמב ןעטנ אל ץבוקה" : "קסידב הנתשה ץבוקה"), std::string::npos)
            << screens[0];
        EXPECT_EQ(t.dir.Read("golded.msg") != before, c.written);
        EXPECT_EQ(t.ed.exitCode, c.written ? 0 : 1);
        EXPECT_EQ(screens.size() == 2 && screens[1].find("םשב הרימש") != std::string::npos, c.saveAs);
        if (c.written) {
            // Once written, the next F11 writes without asking.
            screens.clear();
            t.Keys({kF11});
            MainLoopTurn(t.ed);
            EXPECT_TRUE(screens.empty());
        }
    }
}

TEST(FinalCleanUp, HandsTheScreenBack) {
    Leaving t;
    t.ed.mousePresent = true;
    t.machine.mouseVisible = true;
    t.machine.SetBlink(false);
    t.machine.SetCursorShape(0x20, 0);
    FinalCleanUp(t.ed, true);
    EXPECT_EQ(t.ed.lineCount, 1);
    EXPECT_TRUE(t.machine.Blink());
    EXPECT_FALSE(t.machine.CursorHidden());
    EXPECT_FALSE(t.machine.mouseVisible);
    EXPECT_EQ(t.machine.Attr(40, 12), kPlainAttribute);
    EXPECT_EQ(t.machine.RowText(1), std::string(kColumns, ' '));
}

}  // namespace
}  // namespace qm::test
