/*
 * Runs the configuration menu as a whole on a headless screen, over a record in a temporary
 * directory, and checks what is asked, what is written and what is left on the screen. A Program
 * holds the directory and the screen; its keys are queued before the run, or given in steps that
 * wait until a question or the menu shows. Run tells whether the menu ended or stopped for want of
 * keys. The command line test instead starts the built qmconfig through the shell and looks at its
 * output and exit code.
 */
#include "config/config_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/version.h"
#include "config/config_program.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/as_nobody.h"
#include "tests/support/key_names.h"
#include "tests/support/screen_rows.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using test::NamedKey;
const Key kEnter = NamedKey("Enter"), kEsc = NamedKey("Esc");
const Key kUp = NamedKey("Up"), kDown = NamedKey("Down"), kLeft = NamedKey("Left"), kRight = NamedKey("Right");
Key Ch(char c) { return Key{0x10, uint8_t(c)}; }

std::string Bytes(const ConfigRecord& r) {
    const ConfigBytes b = EncodeConfigRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The program's directory with its record, and a screen to run the menu on.
struct Program {
    explicit Program(int rows = 25) : machine(rows) {}
    std::string Directory() const { return dir.path() + "/"; }
    void Keys(const std::vector<Key>& keys) {
        for (Key k : keys) machine.PushKey(k);
    }
    // Keys typed once the program waits with the screen as `when` says, in
    // turn (keys typed before a question are thrown away by it).
    void When(std::function<bool(const HeadlessMachine&)> when, const std::vector<Key>& keys) {
        // Only the front step is looked at, each time the keys run out. If its screen test fails
        // no key is given, so a program that is in the wrong place stops the run, and a later step
        // cannot jump ahead.
        steps.push_back({std::move(when), keys});
        // The handler keeps a pointer to this Program, which must therefore not be copied or moved
        // once a step is set. A test that sets onDry itself replaces the steps.
        machine.onDry = [this](HeadlessMachine& m) {
            if (steps.empty() || !steps.front().first(m)) return false;
            for (Key k : steps.front().second) m.PushKey(k);
            steps.pop_front();
            return true;
        };
    }
    void OnQuestion(const std::vector<Key>& keys) {
        When([this](const HeadlessMachine&) { return Asking(); }, keys);
    }
    // The menu, with item `item` chosen.
    void OnMenu(int item, const std::vector<Key>& keys) {
        // Item n of the menu stands in row 8 + 2n, and 20h at column 26 marks the chosen one. A
        // question on the screen rules the menu out, whatever this cell holds.
        When([this, item](const HeadlessMachine& m) { return !Asking() && m.Attr(26, 8 + 2 * item) == 0x20; }, keys);
    }
    std::deque<std::pair<std::function<bool(const HeadlessMachine&)>, std::vector<Key>>> steps;
    // true when the program ended; false when it waited for another key.
    bool Run(bool fromEditor = false) {
        try {
            EXPECT_EQ(RunConfigMenu(machine, Directory(), fromEditor), 0);
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }
    ConfigRecord OnDisk() const { return ReadConfigRecord(dir / "QMaster.Cfg"); }
    bool NoTemporary() const { return !dir.Exists(kChangeTestFileName); }
    bool Asking() const {
        // Row 12 has the caption of a confirmation or of an error message. The Hebrew is in screen
        // order, last letter first.
        const std::string row = machine.RowText(12);
        return row.find(" רושיא ") != std::string::npos || row.find(" הלקת ") != std::string::npos;
    }

    test::TempDir dir{false};
    HeadlessMachine machine;
};

TEST(ChangeTest, ComparesTheRecordWithTheFileAndLeavesNoTemporaryFile) {
    test::TempDir dir(false);
    HeadlessMachine m;
    ConfigState s(m);
    s.programDirectory = dir.path() + "/";
    s.config = DefaultConfigRecord();
    WriteConfigRecord(dir / "QMaster.Cfg", s.config);
    // A left-over temporary file must neither disturb the comparison nor stay behind.
    dir.Write(kChangeTestFileName, "left by a run that was killed");

    EXPECT_FALSE(RecordChanged(s));
    EXPECT_FALSE(dir.Exists(kChangeTestFileName));
    s.config.colorQuote = 0x1E;
    EXPECT_TRUE(RecordChanged(s));
    s.config.colorQuote = DefaultConfigRecord().colorQuote;
    EXPECT_FALSE(RecordChanged(s)) << "a change made and undone is no change";
    // The 61 bytes are replaced one for one, so what follows keeps its place and only the unused
    // part of the text differs.
    std::string tails = Bytes(s.config);
    tails.replace(10, 61, 61, 'x');  // behind the empty outside command's length byte
    dir.Write("QMaster.Cfg", tails);
    EXPECT_FALSE(RecordChanged(s)) << "bytes behind a text's length are no part of it";
    // What is left agrees with the record; the missing end alone must count as a change.
    dir.Write("QMaster.Cfg", Bytes(s.config).substr(0, 838));
    EXPECT_TRUE(RecordChanged(s)) << "a file cut short";
    EXPECT_FALSE(dir.Exists(kChangeTestFileName));
}

TEST(MainMenu, LeavingAsksOnlyWhenTheRecordDiffersFromTheFile) {
    // The default Hebrew right margin is 64: Backspace leaves 6 and the 4 makes it 64 again. A
    // case that asks has no key for the answer, so it ends with Run false and the question still
    // up.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool asks;
    } cases[] = {
        {"Esc at once", {kEsc}, false},
        {"a colour changed and changed back", {kDown, kEnter, kRight, kLeft, kEsc, kEsc}, false},
        {"a margin typed again as it was", {kEnter, NamedKey("Backspace"), Ch('4'), kEsc, kEsc}, false},
        {"a colour changed", {kDown, kEnter, kRight, kEsc, kEsc}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        p.Keys(c.keys);
        EXPECT_EQ(p.Run(), !c.asks);
        EXPECT_EQ(p.Asking(), c.asks);
        EXPECT_EQ(p.OnDisk(), DefaultConfigRecord()) << "nothing written before the menu is left";
        EXPECT_TRUE(p.NoTemporary());
    }
}

TEST(MainMenu, TheAnswerDecidesWhetherTheRecordIsSaved) {
    const std::vector<Key> changeColour = {kDown, kEnter, kRight, kEsc, kEsc};
    struct Case {
        // On a Hebrew keyboard f and k are the keys of kaf and lamed, the first letters of the
        // Hebrew yes and no.
        Key answer;
        bool saved;
    } cases[] = {{Ch('y'), true}, {Ch('f'), true}, {kEnter, true}, {Ch('n'), false}, {Ch('k'), false}};
    for (const Case& c : cases) {
        Program p;
        p.Keys(changeColour);
        p.OnQuestion({c.answer});
        ASSERT_TRUE(p.Run());
        ConfigRecord want = DefaultConfigRecord();
        if (c.saved) want.colorText = 0x04;
        EXPECT_EQ(p.OnDisk(), want);
        EXPECT_EQ(p.dir.Read("QMaster.Cfg").size(), kConfigRecordSize);
        EXPECT_TRUE(p.NoTemporary());
    }
}

TEST(MainMenu, EscAtTheQuestionReturnsToItemOneWithTheEditsKept) {
    Program p;
    // The margins dialog (item 1) is left for the colours (item 2).
    p.Keys({kDown, kEnter, kRight, kEsc, kEsc});
    p.OnQuestion({kEsc});
    // This step fits only if the menu comes back on item 1, though item 2 was chosen before;
    // otherwise the keys run out and Run gives false.
    p.OnMenu(1, {kEsc});
    p.OnQuestion({Ch('y')});  // asked again: the edit is still there
    EXPECT_TRUE(p.Run()) << p.machine.ScreenText();
    EXPECT_EQ(p.OnDisk().colorText, 0x04);
}

TEST(MainMenu, ARecordThatCannotBeWrittenIsReportedAndTheMenuComesBack) {
    Program p;
    WriteConfigRecord(p.dir / "QMaster.Cfg", DefaultConfigRecord());
    chmod((p.dir / "QMaster.Cfg").c_str(), 0444);
    // Root may write a file in spite of mode 0444, so the save is tried as an ordinary user.
    test::AsNobody user({p.dir.path(), p.dir / "QMaster.Cfg"});
    ASSERT_TRUE(user.ok());
    p.Keys({kDown, kEnter, kRight, kEsc, kEsc});
    p.OnQuestion({Ch('y')});
    std::string error;
    // The test is true at the first wait after the answer, when the error message is up, and
    // copies its rows before Enter closes it.
    p.When(
        [&error](const HeadlessMachine& m) {
            error = m.RowText(12) + "\n" + m.RowText(14) + "\n" + m.RowText(15);
            return true;
        },
        {kEnter});
    p.OnMenu(1, {kEsc});
    p.OnQuestion({Ch('n')});
    EXPECT_TRUE(p.Run()) << p.machine.ScreenText();
    EXPECT_NE(error.find(" הלקת "), std::string::npos) << error;
    EXPECT_NE(error.find("!היצרוגיפנוקה ץבוק תא רומשל ןתינ אל"), std::string::npos);
    EXPECT_NE(error.find("QMaster.Cfg"), std::string::npos);
    EXPECT_EQ(p.dir.Read("QMaster.Cfg"), Bytes(DefaultConfigRecord())) << "the old file intact";
    EXPECT_TRUE(p.NoTemporary());
}

TEST(MainMenu, BesideAProgramTheUserMayNotWriteTheRecordIsSavedAsTheUsersOwn) {
    Program p;
    test::TempDir home(false);
    ConfigRecord shared = DefaultConfigRecord();
    // Differs from the default 64, which shows that the user's own record starts from the shared
    // one.
    shared.hebrewRightMargin = 70;
    WriteConfigRecord(p.dir / "QMaster.Cfg", shared);
    chmod(p.dir.path().c_str(), 0555);
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied, because the pointer from getenv may no longer hold after setenv. Whether the
    // variable was set at all is told by old itself.
    const std::string oldValue = old ? old : "";
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    {
        test::AsNobody user({p.dir.path(), p.dir / "QMaster.Cfg", home.path()});
        ASSERT_TRUE(user.ok());
        p.Keys({kEnter, NamedKey("Backspace"), Ch('1'), kEsc, kEsc});  // the Hebrew right margin 71
        p.OnQuestion({Ch('y')});
        EXPECT_TRUE(p.Run()) << p.machine.ScreenText();
    }
    if (old) setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(p.OnDisk(), shared) << "the shared record stays as it is";
    ConfigRecord own = shared;
    own.hebrewRightMargin = 71;
    EXPECT_EQ(ReadConfigRecord(home / "quillmaster/QMaster.Cfg"), own);
    EXPECT_FALSE(home.Exists(std::string("quillmaster/") + kChangeTestFileName));
}

// A screen full of one character, as the editor left it.
void FillScreen(HeadlessMachine& m) {
    for (int r = 1; r <= m.Rows(); ++r)
        for (int c = 1; c <= kColumns; ++c) {
            m.CellChar(c, r) = 'Z';
            m.CellAttr(c, r) = 0x1E;
        }
}

TEST(ConfigStart, FromTheEditorItDrawsOverTheScreenAndKeepsTheClockRunning) {
    for (int rows : {25, 50}) {
        SCOPED_TRACE(rows);
        Program p(rows);
        FillScreen(p.machine);
        std::vector<std::string> clocks;
        // Runs at each wait with no key left. Returning true without a key lets the wait go on;
        // from the third sample on, one Esc leaves the dialog and the next one the menu.
        p.machine.onDry = [&](HeadlessMachine& m) {
            // Each wait lasts until the next second.
            clocks.push_back(m.RowBytes(rows).substr(64, 16));
            if (clocks.size() >= 3) m.PushKey(kEsc);
            return true;
        };
        p.Keys({kEnter});  // the margins dialog waits
        ASSERT_TRUE(p.Run(true));
        // A saved screen takes two bytes a cell, 4000 at 25 rows and 8000 at 50, hence the 4 KB
        // less. Hours, minutes and seconds are written as two digits each, and the Z between them
        // are cells of the editor's screen left alone. The seconds are at offset 13, which is
        // column 78.
        ASSERT_GE(clocks.size(), 3u);
        // The free memory of a 600 KB heap, less the record and the saved screen.
        EXPECT_EQ(clocks[0], std::string(rows == 25 ? "595" : "591") + "ZZZZ12Z00Z00Z");
        EXPECT_EQ(clocks[1].substr(13, 2), "01");
        EXPECT_EQ(clocks[2].substr(13, 2), "02");
        EXPECT_EQ(p.machine.Attr(78, rows), 0x4E);
        EXPECT_EQ(p.machine.Char(1, 1), 'Z') << "the screen around the menu is the editor's";
        EXPECT_EQ(p.machine.Char(10, 12), 'Z');
        EXPECT_EQ(p.machine.Char(1, rows - 1), 'Z');
        EXPECT_EQ(p.machine.Char(22, 8), 0xDA) << "and the menu is left on it for the editor to repaint";
        EXPECT_FALSE(p.machine.Blink());
    }
}

TEST(ConfigStart, AloneItClearsTheScreenShowsNoClockAndHandsTheScreenBack) {
    Program p;
    FillScreen(p.machine);
    int waits = 0;
    // The first wait only lets time pass, in which a clock would have shown itself; the second
    // presses Esc, which leaves the menu.
    p.machine.onDry = [&](HeadlessMachine& m) {
        EXPECT_EQ(m.RowBytes(25).substr(64, 16), std::string(16, ' '));
        if (++waits == 2) m.PushKey(kEsc);
        else m.Advance(5);
        return true;
    };
    ASSERT_TRUE(p.Run(false));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.machine.RowBytes(r), std::string(kColumns, ' '));
    EXPECT_EQ(p.machine.Attr(40, 12), kPlainAttribute);
    EXPECT_TRUE(p.machine.Blink());
    EXPECT_FALSE(p.machine.CursorHidden());
    // First run in an empty directory: the record is made with the defaults.
    EXPECT_EQ(p.dir.Read("QMaster.Cfg"), Bytes(DefaultConfigRecord()));
}

TEST(MainMenu, MenuItemsAndTheirPlaces) {
    Program p;
    // Item 2 is left chosen and the keys are used up, so the menu is still on the screen when it
    // is read.
    p.Keys({kDown, kDown, kUp});
    EXPECT_FALSE(p.Run());
    const HeadlessMachine& m = p.machine;
    // "Configuration": margins setup, colour changes, general settings,
    // emphases setup, import strings setup.
    EXPECT_EQ(test::ScreenRows(m, 8, 20), R"(
                     ┌────────────── הרוצת ─────────────┐
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     │␣␣␣              םיילושה ןוויכ ␣␣␣│
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     │␣␣␣               םיעבצה יוניש ␣␣␣│
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     │␣␣␣             םייללכ םינוויכ ␣␣␣│
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     │␣␣␣              תושגדהה ןוויכ ␣␣␣│
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     │␣␣␣ םיצבק אוביל תוזורחמ ינוויכ ␣␣␣│
                     │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                     └──────────────────────────────────┘)");
    EXPECT_EQ(m.Attr(37, 8), kCaptionAttribute);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Attr(26, 10 + 2 * i), i == 1 ? kSelectedAttribute : kWindowAttribute);
    EXPECT_TRUE(m.CursorHidden());
}

// The program's own command line, run as a user runs it.
std::string Output(const std::string& arguments, int& code) {
    // The quotes keep a path with blanks in one piece. The arguments go to the shell as they are,
    // so a redirection can be passed as well, and error output comes through the same pipe.
    const std::string command = std::string("'") + QM_BIN_DIR + "/qmconfig' " + arguments + " 2>&1";
    FILE* f = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const int status = pclose(f);
    // A program ended by a signal has no exit code; -1 keeps that apart from the codes 0 to 255.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(ConfigCommandLine, HelpVersionAndUnknownOptions) {
    int code = 0;
    for (const char* help : {"--help", "-h"}) {
        const std::string out = Output(help, code);
        EXPECT_EQ(code, 1);
        EXPECT_NE(out.find("Usage: qmconfig"), std::string::npos) << out;
        EXPECT_NE(out.find("UPD"), std::string::npos);
    }
    EXPECT_EQ(Output("--version", code), "qmconfig (Quillmaster) " QM_VERSION "\n");
    EXPECT_EQ(code, 0);
    const std::string bad = Output("--colour", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(bad.find("--help"), std::string::npos);
    // The menus without a terminal: one line, and nothing made.
    test::TempDir cwd;
    // Standard input comes from /dev/null and so is no terminal, which must end the program with a
    // message instead of a menu.
    const std::string none = Output("< /dev/null", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(none.find("terminal"), std::string::npos) << none;
}

}  // namespace
}  // namespace qm
