#include "editor/control/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/files.h"
#include "editor/control/read_key.h"
#include "editor/message/writer.h"
#include "tests/editor/control/control_helpers.h"

namespace qm::test {
namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    std::string message;
    std::string config = "";  // "" = none given
    std::string flags = "";   // E english, T no slices, M no mouse, ? usage, H help, V version
    int startLine = -1;
    std::string bad = "";
};

TEST(CommandLine, ArgumentsFromATable) {
    const std::string longPath = "/home/fido/" + std::string(120, 'd') + "/golded.msg";
    const CommandLineCase cases[] = {
        {{}, ""},
        {{"msg.txt"}, "msg.txt"},
        // A mail reader's absolute path is a file name, not a switch, wherever it stands.
        {{"/home/fido/golded/golded.msg"}, "/home/fido/golded/golded.msg"},
        {{"/E", "/home/x/golded.msg"}, "/home/x/golded.msg", "", "E"},
        {{"/home/x/golded.msg", "/e"}, "/home/x/golded.msg", "", "E"},
        {{"/E"}, "", "", "E"},
        {{"msg.txt", "/e", "/t", "/m"}, "msg.txt", "", "ETM"},
        // A switch is the whole argument: anything else that begins with "/" is a name.
        {{"/E5", "msg.txt"}, "/E5"},
        {{"msg.txt", "/E5", "/MX"}, "msg.txt"},
        {{longPath}, longPath},
        {{"a.msg", "/c=d:\\cfg\\my.cfg"}, "a.msg", "d:\\cfg\\my.cfg"},
        {{"/C=first.cfg", "x", "/c=Second.Cfg"}, "x", "Second.Cfg"},  // the last /C= wins
        {{"/C=/home/user/.config/quillmaster/" + std::string(60, 'a')}, "",
         "/home/user/.config/quillmaster/" + std::string(60, 'a')},
        {{"m", "/?"}, "m", "", "?"},
        {{"m", "other"}, "m"},  // later names are ignored
        {{"a name with blanks.msg"}, "a name with blanks.msg"},
        // +N anywhere; the last one wins; anything but digits is a name.
        {{"/home/x/golded.msg", "+12"}, "/home/x/golded.msg", "", "", 12},
        {{"+3", "m", "+7"}, "m", "", "", 7},
        {{"+0", "m"}, "m", "", "", 0},
        {{"+99999999999999", "m"}, "m", "", "", 1000000000},
        {{"+", "+1a"}, "+"},
        {{"--help"}, "", "", "H"},
        {{"m", "-h"}, "m", "", "H"},
        {{"--version", "m"}, "m", "", "V"},
        {{"-x", "m", "--frob"}, "m", "", "", -1, "-x"},
        {{"-"}, "", "", "", -1, "-"},
        {{"--HELP"}, "", "", "", -1, "--HELP"},
        // "--" ends the options: switches, +N and dashes after it are names.
        {{"--", "/E"}, "/E"},
        {{"/M", "--", "-x", "+5"}, "-x", "", "M"},
        {{"--", "--"}, "--"},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.messageFileName, c.message);
        EXPECT_EQ(cl.configPath, c.config);
        std::string flags;
        for (auto [on, letter] : {std::pair{cl.english, 'E'}, {cl.noTimeSlices, 'T'}, {cl.noMouse, 'M'},
                                  {cl.usage, '?'}, {cl.help, 'H'}, {cl.version, 'V'}})
            if (on) flags += letter;
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(cl.startLine, c.startLine);
        EXPECT_EQ(cl.badOption, c.bad);
    }
}

TEST(CommandLine, AnswersWithoutEditing) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // expected within the output; "" = nothing written
    } cases[] = {
        {{"m"}, -1, "", ""},
        {{"/?"}, 1, "QMaster.Exe [FileName...]", ""},
        {{"--help"}, 1, "+N             start on line N", ""},
        {{"--version"}, 0, "Quillmaster 1.32\n", ""},
        {{"--bogus", "--help"}, 1, "", "qmaster: unknown option '--bogus'; see 'qmaster --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutEditing(ParseCommandLine(c.args), out, err, true), c.code);
        if (c.out.empty()) EXPECT_EQ(out.str(), "");
        else EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), c.err);
    }
    std::ostringstream out, err;
    AnswerWithoutEditing(ParseCommandLine({"/?"}), out, err, true);
    EXPECT_EQ(out.str().find("start on line N"), std::string::npos) << "/? shows the usage screen alone";
}

TEST(StartUp, StartLineFromTheCommandLineInPlaceOfTheRecords) {
    struct Case {
        std::vector<std::string> args;
        int recordLine, expected;
    } cases[] = {
        {{"m.msg"}, 3, 3},
        {{"m.msg", "+5"}, 3, 5},
        {{"+2", "m.msg"}, 0, 2},
        {{"m.msg", "+6"}, 3, 6},
        {{"m.msg", "+7"}, 3, 6},  // past the end: the last line
        {{"m.msg", "+99999999999"}, 0, 6},
        {{"m.msg", "+0"}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ControlEditor t;
        ConfigRecord r = DefaultConfigRecord();
        r.startLine = uint16_t(c.recordLine);
        t.WriteConfig(r);
        t.dir.Write("m.msg", "1\n2\n3\n4\n5\n6\n");
        t.ed.arguments = c.args;
        ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
        EXPECT_EQ(t.ed.currentLine, c.expected);
        EXPECT_EQ(t.ed.config.startLine, c.recordLine) << "the record keeps its own";
    }
}

TEST(StartUp, WorkingStateFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool hebrew, slices, mouse;
    };
    const Case cases[] = {
        {{"msg.txt"}, true, true, true},
        {{"msg.txt", "/e", "/T"}, false, false, true},
        {{"msg.txt", "/M"}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ControlEditor t;
        t.machine.mouseInstalled = true;
        t.ed.arguments = c.args;
        ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
        EXPECT_EQ(t.ed.hebrewMode, c.hebrew);
        EXPECT_EQ(t.ed.releaseTimeSlices, c.slices);
        EXPECT_EQ(t.ed.mousePresent, c.mouse);
        if (!c.mouse) {
            EXPECT_EQ(t.machine.mouseCalls, 0);  // the mouse stays with the terminal
        }
        EXPECT_EQ(t.ed.configPath, t.dir.path() + "/QMaster.Cfg");
        EXPECT_EQ(t.ed.messageFileName, "msg.txt");  // missing: kept so that saving creates it
        EXPECT_EQ(t.ed.lineCount, 1);
        EXPECT_EQ(t.ed.cursorColumn, c.hebrew ? 64 : 1);
        EXPECT_EQ(t.ed.exitCode, 1);
        EXPECT_TRUE(t.ed.documentSaved);
    }
}

TEST(StartUp, LoadsTheMessageAndShowsTheFrame) {
    ControlEditor t;
    t.dir.Write("golded.msg", " AD> quoted\n\n--- GoldED+\n * Origin: here (2:1/1)\n");
    t.ed.arguments = {"golded.msg"};
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    EXPECT_EQ(t.ed.lineCount, 4);
    EXPECT_EQ(t.Text(1), " AD> quoted");
    EXPECT_NE(t.machine.RowText(1).find("Quillmaster 1.32"), std::string::npos);
    EXPECT_EQ(t.ed.textBottomRow, 24);
}

TEST(StartUp, FiftyRowScreen) {
    ControlEditor t(50);
    t.ed.textBottomRow = 24;
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    EXPECT_EQ(t.ed.textBottomRow, 49);
}

TEST(StartUp, MissingOrWrongSizeConfigRunsTheConfigurationProgram) {
    for (int size : {-1, 100, 840}) {
        SCOPED_TRACE(size);
        ControlEditor t;
        std::filesystem::remove(t.dir / "QMaster.Cfg");
        if (size >= 0) t.dir.Write("QMaster.Cfg", std::string(size_t(size), 'x'));
        ConfigRecord written = DefaultConfigRecord();
        written.hebrewRightMargin = 70;
        t.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
            WriteConfigRecord(t.dir / "QMaster.Cfg", written);
            return 1;  // its exit code is not looked at
        };
        ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
        ASSERT_EQ(t.machine.programCalls.size(), 1u);
        EXPECT_EQ(t.machine.programCalls[0].path, t.dir.path() + "/qmconfig");
        EXPECT_EQ(t.machine.programCalls[0].args, std::vector<std::string>{"UPD"});
        EXPECT_EQ(t.ed.rightMarginHe, 70);
    }
}

TEST(StartUp, ConfigurationProgramThatCannotStartEndsWithCodeOne) {
    ControlEditor t;
    std::filesystem::remove(t.dir / "QMaster.Cfg");
    t.machine.onProgram = [](const HeadlessMachine::ProgramCall&) { return -1; };
    bool boxShown = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        boxShown = m.ScreenText().find("!האצמנ אל היצרוגיפנוקה תנכות") != std::string::npos;
        m.PushKey(kEnterKey);
        return true;
    };
    EXPECT_EQ(t.Run({"msg.txt"}), 1);
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(t.dir.Exists("QMaster.Err"));
}

TEST(StartUp, ConfigFileStillMissingAfterTheProgramGoesToTheErrorTrap) {
    ControlEditor t;
    t.dir.Write("golded.msg", "original text\n");
    std::filesystem::remove(t.dir / "QMaster.Cfg");
    t.Keys({kEnterKey});  // closes the error window
    EXPECT_EQ(t.Run({"golded.msg"}), 1);
    // Nothing was loaded yet: the rescue goes to QMaster.Err and the message
    // file keeps what the mail reader gave.
    EXPECT_TRUE(t.dir.Exists("QMaster.Err"));
    EXPECT_EQ(t.dir.Read("golded.msg"), "original text\n");
}

TEST(StartUp, ConfigPathFromTheCommandLine) {
    ControlEditor t;
    ConfigRecord r = DefaultConfigRecord();
    r.englishLeftMargin = 5;
    WriteConfigRecord(t.dir / "Other.cfg", r);
    t.ed.arguments = {"/E", "/C=" + (t.dir / "Other.cfg")};
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    EXPECT_EQ(t.ed.configPath, t.dir / "Other.cfg");
    EXPECT_EQ(t.ed.leftMarginEn, 5);
    EXPECT_EQ(t.ed.cursorColumn, 5);
}

TEST(StartUp, StartMacroComesFirst) {
    ControlEditor t;
    // Newest key first in the file: "b" then "a" means a was typed first.
    t.dir.Write("QMaster.Bgn", std::string("\x30" "b" "\x1e" "a", 4));
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    t.machine.PushKey(Letter('z'));
    EXPECT_EQ(t.ed.ReadKey().ch, 'a');
    EXPECT_EQ(t.ed.ReadKey().ch, 'b');
    EXPECT_EQ(t.ed.ReadKey().ch, 'z');
}

TEST(ConfigCopy, TemporaryMarginsSurviveARereadOfAnUnchangedRecord) {
    ControlEditor t;
    t.ed.config = DefaultConfigRecord();
    ApplyConfigRecord(t.ed);
    EXPECT_EQ(t.ed.rightMarginHe, 64);
    EXPECT_EQ(t.ed.leftMarginEn, 1);
    t.ed.rightMarginHe = 50;  // Ctrl+] in the editor
    t.ed.leftMarginEn = 10;   // Ctrl+[
    t.ed.config.englishLeftMargin = 3;  // changed by the configuration program
    ApplyConfigRecord(t.ed);
    EXPECT_EQ(t.ed.rightMarginHe, 50);
    EXPECT_EQ(t.ed.leftMarginEn, 3);
}

TEST(ConfigCopy, IndentsThatLeaveTheGridBecomeZero) {
    struct Case {
        int leftEn, indentEn, rightHe, indentHe, wantEn, wantHe;
    };
    const Case cases[] = {
        {3, -5, 64, 0, 0, 0},
        {3, -2, 64, 3, -2, 3},
        {1, -1, 78, -2, 0, 0},
        {1, 4, 78, -1, 4, -1},
    };
    for (const Case& c : cases) {
        ControlEditor t;
        t.ed.config = DefaultConfigRecord();
        t.ed.config.englishLeftMargin = uint8_t(c.leftEn);
        t.ed.config.englishIndent = int8_t(c.indentEn);
        t.ed.config.hebrewRightMargin = uint8_t(c.rightHe);
        t.ed.config.hebrewIndent = int8_t(c.indentHe);
        ApplyConfigRecord(t.ed);
        EXPECT_EQ(t.ed.indentEn, c.wantEn);
        EXPECT_EQ(t.ed.indentHe, c.wantHe);
    }
}

TEST(Usage, EndsWithCodeOneWithoutTheEditorScreen) {
    ControlEditor t;
    ::testing::internal::CaptureStdout();
    const int code = t.Run({"/?"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(t.machine.programCalls.empty());
    EXPECT_EQ(t.machine.RowText(1), std::string(80, ' '));
    EXPECT_NE(out.find("QMaster.Exe [FileName...] [/E] [/T] [/M] [/C=<FileName...>] [/?]"), std::string::npos);
}

TEST(Usage, HebrewLinesEndInColumnSeventyInBothCharacterSets) {
    const std::vector<std::string> lines = UsageLines();
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[1], "    Quillmaster v1.32, by the QM team, 1997");
    EXPECT_EQ(Cp862ToUtf8(lines[2]), "    ∙ - ─ " + [] {
        std::string s;
        for (int i = 0; i < 33; ++i) s += "─";
        return s;
    }());
    int hebrew = 0;
    for (const std::string& l : lines) {
        if (std::none_of(l.begin(), l.end(), [](char c) { return uint8_t(c) >= 0x80 && uint8_t(c) <= 0x9A; }))
            continue;
        ++hebrew;
        EXPECT_EQ(l.size(), 70u) << Cp862ToUtf8(l);
    }
    EXPECT_EQ(hebrew, 7);

    std::ostringstream utf8, cp862;
    WriteUsage(utf8, true);
    WriteUsage(cp862, false);
    EXPECT_NE(utf8.str().find(".הזה הרזעה ךסמ תא הארמ - /?\n"), std::string::npos);
    EXPECT_NE(cp862.str().find(std::string(".הזה הרזעה ךסמ תא הארמ - /?"_cp862) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace qm::test
