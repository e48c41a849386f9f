/*
 * Checks how KeyRunConfig runs the configuration program from inside a started editor. A handler
 * on the headless machine plays the program: one test runs the real menu over the editor's screen
 * with scripted keys, the other returns -1, as for a program that did not start. Between them they
 * look at which settings the editor takes over, which it keeps, and whether its screen comes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_program.h"
#include "editor/control/control_keys.h"
#include "editor/control/startup.h"
#include "editor/view/view.h"
#include "tests/editor/control/control_helpers.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

const Key kRight = NamedKey("Right"), kDown = NamedKey("Down"), kBackspace = NamedKey("Backspace");

// The screen holds Hebrew in display order, so the word searched for on row 12 is spelled from its
// last letter to its first.
bool Asking(const HeadlessMachine& m) { return m.RowText(12).find(" רושיא ") != std::string::npos; }

TEST(RunConfig, TheProgramDrawsOverTheEditorAndItsNewSettingsShowAtOnce) {
    ControlEditor t;
    t.dir.Write("msg.txt", "Hello\n");
    t.ed.arguments = {"msg.txt"};
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    RefreshView(t.ed);
    t.ed.leftMarginHe = 12;  // set for the moment with Ctrl+[

    std::string under;
    t.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        EXPECT_EQ(call.path, t.dir / "qmconfig");
        EXPECT_EQ(call.args, std::vector<std::string>{"\xDB"});
        EXPECT_TRUE(call.overScreen);
        // The Hebrew right margin to 60, the text colour one step up, saved.
        for (Key k : {kEnterKey, kBackspace, kBackspace, Letter('6'), Letter('0'), kEsc, kDown, kEnterKey, kRight,
                      kEsc, kEsc})
            t.machine.PushKey(k);
        // Returning false until the question is up leaves the wait unanswered. Row 3 has to be
        // read here, while the menu still lies over the editor; later the redraw would hide what
        // was under it.
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (!Asking(m)) return false;
            under = m.RowText(3);
            m.PushKey(Letter('y'));
            m.onDry = nullptr;
            return true;
        };
        return RunConfigMenu(t.machine, t.ed.programDirectory, call.args[0] == "\xDB");
    };
    KeyRunConfig(t.ed, {});
    EXPECT_EQ(under.substr(0, 5), "Hello") << "the menu over the editor's screen";

    EXPECT_EQ(t.ed.rightMarginHe, 60) << "changed in the program: taken";
    EXPECT_EQ(t.ed.leftMarginHe, 12) << "unchanged in the program: the temporary margin stays";
    EXPECT_EQ(t.ed.config.colorText, 0x04);
    RefreshView(t.ed);
    EXPECT_EQ(t.machine.RowText(3).substr(0, 5), "Hello");
    EXPECT_EQ(t.machine.Attr(1, 3), 0x04);
    EXPECT_EQ(t.machine.RowText(10).find("הרוצת"), std::string::npos) << "the menu is gone";
}

TEST(RunConfig, AProgramThatCannotStartIsReportedAndTheEditorGoesOn) {
    ControlEditor t;
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    t.ed.rightMarginHe = 50;
    t.machine.onProgram = [](const HeadlessMachine::ProgramCall&) { return -1; };
    bool reported = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        reported = m.ScreenText().find("!האצמנ אל היצרוגיפנוקה תנכות") != std::string::npos;
        m.PushKey(kEnterKey);
        m.onDry = nullptr;
        return true;
    };
    KeyRunConfig(t.ed, {});
    EXPECT_TRUE(reported);
    EXPECT_EQ(t.ed.rightMarginHe, 50);
    // The message box has covered part of the editor's screen, so a full redraw must be pending.
    EXPECT_TRUE(t.ed.redrawAll);
}

}  // namespace
}  // namespace qm::test
