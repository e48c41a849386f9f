// Alt+D and Alt+R: the side files written for the child, read back and
// removed, the document, flags and ring as before, and "@F" quoted so that
// no file name runs a command of its own.
#include "editor/control/outside_programs.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/control/control_keys.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/read_file.h"

extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::ReadWholeFile;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int RunSh(const std::string& command) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutsideCommand, EveryFileNameReachesTheProgramAsOneArgument) {
    const std::vector<std::string> names = {
        "plain.msg",        "with blank.msg", "semi;touch pwned", "$(touch pwned)", "`touch pwned`",
        "it's mine",        "a \"quoted\" one", "dollar$HOME",    "star*",          "amp&touch pwned|x",
        "back\\slash",      "new\nline",        "-dash",          "x@Fy",           "'",
    };
    // Each command prints what the shell made of the name, between the
    // characters around "@F" inside the quotes.
    struct Command {
        std::string command, before, after;
    };
    const std::vector<Command> commands = {
        {"printf %s @F > out", "", ""},          {"printf %s @f > out", "", ""},
        {"printf %s \"@F\" > out", "", ""},      {"printf %s '@F' > out", "", ""},
        {"printf %s \"<@F>\" > out", "<", ">"},  {"printf %s '<@F>' > out", "<", ">"},
        {"printf %s \"\\\"@F\" > out", "\"", ""}, {"printf %s \\'@F > out", "'", ""},
    };
    for (const auto& [command, before, after] : commands) {
        for (const std::string& name : names) {
            test::TempDir dir;
            ASSERT_EQ(RunSh(ExpandOutsideCommand(command, name)), 0) << command << " / " << name;
            EXPECT_EQ(ReadWholeFile(dir.path() + "/out"), before + name + after) << command;
            EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out"}) << command << " / " << name;
        }
    }
}

TEST(OutsideCommand, EachAtFIsReplacedOnce) {
    EXPECT_EQ(ExpandOutsideCommand("diff @F @f.bak", "m"), "diff 'm' 'm'.bak");
    EXPECT_EQ(ExpandOutsideCommand("edit", "m"), "edit");
    EXPECT_EQ(ExpandOutsideCommand("x @", "m"), "x @");
    EXPECT_EQ(ExpandOutsideCommand("x @F", "a@Fb"), "x 'a@Fb'");
}

struct Outside : test::TestEditor {
    Outside() {
        SetLines({"first line", "second", "third of them"});
        ed.lineFlags = {1, 1, 0, 1};  // entry 0 unused
        for (const char* l : {"gone 1", "gone 2", "gone 3"}) PushToRing(ed, l);
        ed.currentLine = 2;
    }
    std::vector<std::string> Ring() const {
        std::vector<std::string> r;
        for (int k = 0, slot = ed.undeleteTop; k < ed.undeleteCount; ++k, slot = slot > 1 ? slot - 1 : kRingSize) {
            std::string s = ed.undeleteRing[size_t(slot)];
            r.push_back(s.erase(s.find_last_not_of(' ') + 1));
        }
        return r;
    }
    std::vector<int> Flags() const { return {ed.lineFlags.begin() + 1, ed.lineFlags.begin() + 1 + ed.lineCount}; }
    std::string Path(const char* name) const { return dir.path() + "/" + name; }
};

TEST(DosShell, SideFilesCarryTheDocumentFlagsAndRingAcrossAndAreRemoved) {
    Outside o;
    std::string tmp, del, par;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        EXPECT_EQ(call.path, "<shell>");
        EXPECT_TRUE(call.args.empty());
        tmp = ReadWholeFile(o.Path("QMaster.Tmp"));
        del = ReadWholeFile(o.Path("QMaster.Del"));
        par = ReadWholeFile(o.Path("QMaster.Par"));
        return 0;
    };
    KeyDosShell(o.ed);
    EXPECT_EQ(tmp, "first line\nsecond\nthird of them");
    EXPECT_EQ(del, std::string("gone 1") + std::string(74, ' ') + "\ngone 2" + std::string(74, ' ') + "\ngone 3" +
                       std::string(74, ' ') + "\n");
    EXPECT_EQ(par, std::string("\1\0\1", 3));
    EXPECT_EQ(o.Text(1), "first line");
    EXPECT_EQ(o.Text(3), "third of them");
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(o.Ring(), (std::vector<std::string>{"gone 3", "gone 2", "gone 1"}));
    EXPECT_EQ(o.ed.currentLine, 2);
    EXPECT_EQ(o.ed.exitCode, 1);  // a scratch copy is not the message
    EXPECT_TRUE(o.ed.documentSaved);
    EXPECT_TRUE(Entries(o.dir.path()).empty());
}

TEST(DosShell, ChangesMadeInTheShellComeBack) {
    struct Case {
        const char* what;
        std::function<void(Outside&)> shell;
        std::vector<std::string> lines;
        std::vector<int> flags;
        std::vector<std::string> ring;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"lines added past the flags end their paragraphs",
         [](Outside& o) { WriteFile(o.Path("QMaster.Tmp"), "first line\nsecond\nthird of them\nfourth\nfifth\n"); },
         {"first line", "second", "third of them", "fourth", "fifth"}, {1, 0, 1, 1, 1}, {"gone 3", "gone 2", "gone 1"},
         false},
        {"flags and ring removed: flags clear, ring empty",
         [](Outside& o) {
             fs::remove(o.Path("QMaster.Par"));
             fs::remove(o.Path("QMaster.Del"));
         },
         {"first line", "second", "third of them"}, {0, 0, 0}, {}, true},
        {"flags other than 1 clear",
         [](Outside& o) { WriteFile(o.Path("QMaster.Par"), std::string("\2\1\0", 3)); },
         {"first line", "second", "third of them"}, {0, 1, 0}, {"gone 3", "gone 2", "gone 1"}, true},
        {"scratch file removed: the document in memory stays",
         [](Outside& o) { fs::remove(o.Path("QMaster.Tmp")); },
         {"first line", "second", "third of them"}, {1, 0, 1}, {"gone 3", "gone 2", "gone 1"}, true},
        {"scratch file unreadable: the document in memory stays",
         [](Outside& o) {
             fs::remove(o.Path("QMaster.Tmp"));
             fs::create_directory(o.Path("QMaster.Tmp"));
         },
         {"first line", "second", "third of them"}, {1, 0, 1}, {"gone 3", "gone 2", "gone 1"}, true},
    };
    for (const Case& c : cases) {
        Outside o;
        o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
            c.shell(o);
            return 0;
        };
        KeyDosShell(o.ed);
        std::vector<std::string> lines;
        for (int n = 1; n <= o.ed.lineCount; ++n) lines.push_back(o.Text(n));
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(o.Flags(), c.flags) << c.what;
        EXPECT_EQ(o.Ring(), c.ring) << c.what;
        EXPECT_EQ(o.ed.documentSaved, c.saved) << c.what;
        for (const char* f : {"QMaster.Del", "QMaster.Par"}) EXPECT_FALSE(fs::exists(o.Path(f))) << c.what << " " << f;
    }
}

TEST(DosShell, FilesOfOtherNamesAreNeverTouched) {
    Outside o;
    WriteFile(o.Path("qmaster.tmp"), "user's tmp");
    WriteFile(o.Path("QMASTER.DEL"), "user's del");
    WriteFile(o.Path("notes.txt"), "user's notes");
    fs::create_symlink("notes.txt", o.Path("QMaster.Par"));
    KeyDosShell(o.ed);
    EXPECT_EQ(ReadWholeFile(o.Path("qmaster.tmp")), "user's tmp");
    EXPECT_EQ(ReadWholeFile(o.Path("QMASTER.DEL")), "user's del");
    EXPECT_EQ(ReadWholeFile(o.Path("notes.txt")), "user's notes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(o.Path("QMaster.Par"))));
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
}

TEST(OutsideProgram, RunsTheCommandOnTheMessageFileAndShowsWhatItLeft) {
    Outside o;
    o.ed.messageFileName = o.Path("my msg;x.txt");
    o.ed.config.externalCommand = "fix @f";
    std::string command;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        command = call.args.at(0);
        EXPECT_EQ(ReadWholeFile(o.ed.messageFileName), "first line\nsecond\nthird of them");
        EXPECT_TRUE(fs::exists(o.Path("QMaster.Del")));
        WriteFile(o.ed.messageFileName, "first line\nchanged\nthird of them\nadded\n");
        return 0;
    };
    KeyRunProgram(o.ed);
    EXPECT_EQ(command, " /C fix '" + o.ed.messageFileName + "'");
    EXPECT_EQ(o.Text(2), "changed");
    EXPECT_EQ(o.Text(4), "added");
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1, 1}));  // the flags stayed in memory
    EXPECT_EQ(o.Ring(), (std::vector<std::string>{"gone 3", "gone 2", "gone 1"}));
    EXPECT_EQ(o.ed.exitCode, 0);
    EXPECT_TRUE(o.ed.documentSaved);
    EXPECT_FALSE(fs::exists(o.Path("QMaster.Del")));
}

// A program that leaves the message longer than the document takes: the
// reload says so, and the next save over the file asks before its end goes.
TEST(OutsideProgram, AMessageLeftTooLongIsMarkedNotLoadedWhole) {
    Outside o;
    o.ed.messageFileName = o.Path("msg.txt");
    o.ed.config.externalCommand = "grow @f";
    std::string grown;
    for (int i = 1; i <= 6001; ++i) grown += std::to_string(i) + "\n";
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
        WriteFile(o.ed.messageFileName, grown);
        return 0;
    };
    std::string notice;
    o.EnterOnFirstBox(notice);
    KeyRunProgram(o.ed);
    EXPECT_NE(notice.find("5999"), std::string::npos);
    EXPECT_EQ(o.ed.lineCount, 5999);
    EXPECT_EQ(o.Text(5999), "5999");

    std::string question;
    o.machine.onDry = [&question](HeadlessMachine& m) {
        if (!question.empty()) return false;
        question = m.ScreenText();
        m.PushKey(0x01, 0x1B);  // Esc: not saved
        return true;
    };
    EXPECT_FALSE(WriteMessageFile(o.ed, o.ed.messageFileName, false));
    EXPECT_NE(question.find(Cp862ToUtf8(":ואולמב ןעטנ אל ץבוקה"_cp862)), std::string::npos);
    EXPECT_EQ(ReadWholeFile(o.ed.messageFileName), grown);
}

TEST(OutsideProgram, WithoutAMessageNameTheScratchFileIsUsedAndRemoved) {
    Outside o;
    o.ed.config.externalCommand = "fix @F";
    WriteFile(o.Path("qmaster.tmp"), "user's");
    std::string command;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        command = call.args.at(0);
        WriteFile(o.Path("QMaster.Tmp"), "new text\n");
        return 0;
    };
    KeyRunProgram(o.ed);
    EXPECT_EQ(command, " /C fix 'QMaster.Tmp'");
    EXPECT_EQ(o.ed.lineCount, 1);
    EXPECT_EQ(o.Text(1), "new text");
    EXPECT_FALSE(o.ed.documentSaved);  // the text changed and has no file yet
    EXPECT_FALSE(fs::exists(o.Path("QMaster.Tmp")));
    EXPECT_EQ(ReadWholeFile(o.Path("qmaster.tmp")), "user's");
}

TEST(OutsideProgram, AMessageFileTheProgramRemovedLeavesTheTextUnsaved) {
    Outside o;
    o.ed.messageFileName = o.Path("m.txt");
    o.ed.config.externalCommand = "rm @F";
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
        fs::remove(o.ed.messageFileName);
        return 0;
    };
    KeyRunProgram(o.ed);
    EXPECT_EQ(o.Text(3), "third of them");
    EXPECT_FALSE(o.ed.documentSaved);
}

TEST(OutsideProgram, AnEmptyCommandStartsNothing) {
    Outside o;
    o.ed.messageFileName = o.Path("m.txt");
    KeyRunProgram(o.ed);
    EXPECT_TRUE(o.machine.programCalls.empty());
    EXPECT_EQ(ReadWholeFile(o.ed.messageFileName), "first line\nsecond\nthird of them");
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Answers each wait for a key with the next of `keys` (Enter on the error
// box, Esc on the save-as dialog).
void Answer(Outside& o, std::vector<Key> keys) {
    o.machine.onDry = [keys, i = size_t(0)](HeadlessMachine& m) mutable {
        if (i >= keys.size()) return false;
        m.PushKey(keys[i++]);
        return true;
    };
}

TEST(DosShell, AScratchFileThatCannotBeWrittenKeepsEverythingInMemory) {
    Outside o;
    fs::create_directory(o.Path("QMaster.Tmp"));
    Answer(o, {{0x1C, 0x0D}});  // the error box; no save-as dialog follows
    KeyDosShell(o.ed);
    EXPECT_EQ(o.machine.programCalls.size(), 1u);  // the shell still runs
    EXPECT_EQ(o.Text(3), "third of them");
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(o.Ring(), (std::vector<std::string>{"gone 3", "gone 2", "gone 1"}));
    EXPECT_TRUE(fs::is_directory(o.Path("QMaster.Tmp")));
    EXPECT_FALSE(fs::exists(o.Path("QMaster.Del")));
}

TEST(OutsideProgram, AMessageFileThatCannotBeWrittenRunsNothing) {
    Outside o;
    o.ed.messageFileName = o.Path("m.txt");
    fs::create_directory(o.ed.messageFileName);
    o.ed.config.externalCommand = "fix @F";
    Answer(o, {{0x1C, 0x0D}, {0x01, 0x1B}});
    KeyRunProgram(o.ed);
    EXPECT_TRUE(o.machine.programCalls.empty());
    EXPECT_EQ(o.Text(2), "second");
}

}  // namespace
}  // namespace qm
