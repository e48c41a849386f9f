// Alt+D and Alt+R: the side files written for the child, read back and
// removed, the document, flags and ring as before, and "@F" quoted so that
// no file name runs a command of its own.
#include "editor/control/outside_programs.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <random>
#include <string>
#include <vector>

#include "editor/control/control_keys.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/read_file.h"

// Checks how the editor lends its document to a shell or an outside command and takes it back, and
// how a file name is put into that command. The expansion tests run the expanded text in real
// shells, where a name that ran as code would leave a file called pwned. The key tests build an
// Outside editor with known lines, flags and ring, set machine.onProgram to act as the child, then
// press the key. That callback sees the side files while they exist; checks after the call cover
// memory and what is left on disk.
extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::ReadWholeFile;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// `command` through `shell -c`, with `environment` added to the test's.
int RunSh(const std::string& shell, const std::string& command, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.push_back(*e);
    envStore.insert(envStore.end(), environment.begin(), environment.end());
    // The pointers lead into the strings of envStore, so they are taken after its last insert; a
    // later insert could move the strings and leave them dangling.
    std::vector<char*> env;
    for (std::string& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    const char* argv[] = {shell.c_str(), "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    // A failed start gives -1, as does a child ended by a signal below, so a result of 0 means the
    // shell itself ran to its end and reported success.
    if (posix_spawn(&pid, shell.c_str(), nullptr, nullptr, const_cast<char**>(argv), env.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program that writes how many arguments it got and its first one to `out`.
void WriteArgumentRecorder(const std::string& dir) {
    const std::string p = dir + "/p";
    // Nothing follows the first argument, so the file holds the count, a newline and the exact
    // bytes: one argument m gives "1\nm". The name out is relative, so the script has to run with
    // the test's directory as its working directory.
    WriteFile(p, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > out\n");
    fs::permissions(p, fs::perms::owner_all);
}

// Sorted because directory_iterator promises no order. Directories and hidden files are listed
// too, so comparing the whole list also catches a file nobody expected.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutsideCommand, EveryFileNameReachesTheProgramAsOneArgument) {
    // Each name breaks a different careless way of quoting: blanks split words, a quote ends a
    // quoted string, a newline ends a command or a comment, and x@Fy would grow if an inserted
    // name were searched for "@F" again. None ends in a newline, since $(...) strips those and the
    // comparison below would fail.
    const std::vector<std::string> names = {
        "plain.msg",        "with blank.msg",   "two  blanks",       "semi;touch pwned", "$(touch pwned)",
        "`touch pwned`",    "it's mine",        "a \"quoted\" one",  "dollar$HOME",      "star*",
        "amp&touch pwned|x", "back\\slash",     "new\nline",         "-dash",            "x@Fy",
        "'",                "${X:-$(touch pwned)}", "\"'$(touch pwned)'\"", "}) ; touch pwned #",
    };
    // The name reaches ./p with the characters around "@F" inside its quotes.
    struct Command {
        std::string command, before, after;
    };
    // For the name plain.msg the command p "<@F>" must record "1\n<plain.msg>". The ${X:-...} rows
    // need X to be unset or empty in the test's environment, as the shell otherwise ignores the
    // part with the name. In the last row the second "@F" stands in a comment, which a newline in
    // the name must not end.
    const std::vector<Command> commands = {
        {"p @F", "", ""},
        {"p @f", "", ""},
        {"p \"@F\"", "", ""},
        {"p '@F'", "", ""},
        {"p \"<@F>\"", "<", ">"},
        {"p '<@F>'", "<", ">"},
        {"p \"\\\"@F\"", "\"", ""},
        {"p \\'@F", "'", ""},
        {"p \"$(printf %s @F)\"", "", ""},
        {"p \"$(printf %s \"<@F>\")\"", "<", ">"},
        {"p \"$(printf %s '<@F>')\"", "<", ">"},
        {"p \"$(case x in x) printf %s @F;; esac)\"", "", ""},
        {"p \"$( (printf %s @F) )\"", "", ""},
        {"p \"`printf %s @F`\"", "", ""},
        {"p \"`printf %s \"@F\"`\"", "", ""},
        {"p \"$(printf %s \"`printf %s @F`\")\"", "", ""},
        {"p \"`printf %s '@F'`\"", "", ""},
        {"p \"${X:-@F}\"", "", ""},
        {"p \"${X:-<@F>}\"", "<", ">"},
        {"p \"${X:-'@F'}\"", "'", "'"},  // single quotes are plain characters there
        {"p ${X:-\"@F\"}", "", ""},
        {"p ${X:-'@F'}", "", ""},
        {"p \"${X:-$(printf %s @F)}\"", "", ""},
        {"p @F # @F", "", ""},
    };
    // p, a shell function here, writes how many arguments it got and its first.
    const std::string recorder = "p() { { printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > out; }; ";
    std::vector<std::string> shells = {"/bin/sh"};
    if (fs::exists("/bin/bash")) shells.push_back("/bin/bash");  // the quoting is not the one shell's
    test::TempDir dir;
    for (const std::string& shell : shells) {
        for (const auto& [command, before, after] : commands) {
            for (const std::string& name : names) {
                SCOPED_TRACE(shell + ": " + command + " / " + name);
                // Without this a run that never reached p could pass on the output of the run
                // before.
                fs::remove(dir.path() + "/out");
                const std::string expanded = ExpandOutsideCommand(command, name);
                // The variable has to be set as well, because in some places the expansion refers
                // to it instead of spelling the name out.
                ASSERT_EQ(RunSh(shell, recorder + expanded, {std::string(kOutsideFileVariable) + "=" + name}), 0)
                    << expanded;
                EXPECT_EQ(ReadWholeFile(dir.path() + "/out"), "1\n" + before + name + after) << expanded;
                // A touch that ran would add a second entry here, even where p got the right
                // argument.
                EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out"}) << expanded;
            }
        }
    }
}

// Commands that shells read in different ways, or where the name is no
// argument: whatever the program then gets, nothing the name holds runs.
TEST(OutsideCommand, NoNameRunsWhereShellsReadTheCommandDifferently) {
    const std::vector<std::string> names = {"$(touch pwned)", "`touch pwned`", "x;touch pwned", "a'$(touch pwned)'",
                                            "a[$(touch pwned)]", "\n touch pwned \n"};
    const std::vector<std::string> commands = {
        "p $'a\\'b' @F",          // bash reads one string, dash a $ and a quoted one
        "p $'a\\'b' \"@F\" '@F'",
        "p <<E\n@F\nE",           // the name in a here-document's text
        "p <<'E'\n$(@F)\nE",
        "p $((@F))",              // arithmetic: bash would evaluate a[...] in a name
        "p $[@F]",
        "(( @F )); p x",
        "p x # @F",
        "p \"${X:- x'}@F'\"",          // bash pairs the ' inside ${ } with the next one
        "p \"${X:-'}\" @F \"'\"",
    };
    // This p only drains its input and writes no file, so whatever turns up in the directory came
    // from the name.
    const std::string recorder = "exec 2>/dev/null; p() { cat > /dev/null; }; ";  // the shells complain, rightly
    std::vector<std::string> shells = {"/bin/sh"};
    if (fs::exists("/bin/bash")) shells.push_back("/bin/bash");
    test::TempDir dir;
    for (const std::string& shell : shells) {
        for (const std::string& command : commands) {
            for (const std::string& name : names) {
                SCOPED_TRACE(shell + ": " + command + " / " + name);
                // The exit status is ignored on purpose: some of these commands are syntax errors
                // in one shell or the other, and the only question is whether a file appeared.
                RunSh(shell, recorder + ExpandOutsideCommand(command, name) + " < /dev/null",
                      {std::string(kOutsideFileVariable) + "=" + name});
                EXPECT_TRUE(Entries(dir.path()).empty());
            }
        }
    }
}

// Commands made at random (a fixed seed) of words, quotes, substitutions,
// backquotes and parameter expansions nested in each other: each reaches p
// as the shell reads it, and a name that would run a command in any place
// where the shell expands runs nothing.
class RandomCommand {
public:
    // The standard fixes the output of mt19937 for a given seed, so a command that fails comes up
    // again on the next run.
    explicit RandomCommand(uint32_t seed) : random_(seed) {}
    // Joins p with one to three words. depth counts the nesting so far and ends the recursion;
    // inBackquote is handed down through every level, since a quote or $(...) inside backquotes is
    // still inside them.
    std::string Command(int depth, bool inBackquote) {
        std::string c = "p";
        for (int k = Pick(3) + 1; k > 0; --k) c += " " + Word(depth, inBackquote);
        return c;
    }

private:
    // Gives 0 to n - 1, so n must be above zero. A plain remainder is used, where a standard
    // distribution could give other numbers with another library.
    int Pick(int n) { return int(random_() % uint32_t(n)); }
    std::string Word(int depth, bool inBackquote) {
        std::string w;
        for (int k = Pick(3) + 1; k > 0; --k) {
            // Above depth 2 the choice is limited to the first four cases, which nest nothing, so
            // each chain of calls ends. At lower depths 0 to 8 can come up, 8 being the default.
            switch (depth > 2 ? Pick(4) : Pick(9)) {
                case 0: w += "@F"; break;
                case 1: w += "x"; break;
                case 2: w += "'" + Single() + "'"; break;
                case 3: w += "\\@F"; break;
                case 4: w += "\"" + Double(depth + 1, inBackquote) + "\""; break;
                case 5: w += "$(" + Command(depth + 1, inBackquote) + ")"; break;
                // A second backquote would close the outer pair instead of opening an inner one,
                // so a plain x takes its place.
                case 6: w += inBackquote ? "x" : "`" + Command(depth + 1, true) + "`"; break;
                case 7: w += "${X:-" + Word(depth + 1, inBackquote) + "}"; break;
                default: w += "@f"; break;
            }
        }
        return w;
    }
    // Builds zero to two pieces, so '' occurs too. No piece holds a single quote, which would end
    // the string early, as there is no escape inside single quotes.
    std::string Single() {
        std::string s;
        for (int k = Pick(3); k > 0; --k) s += Pick(2) ? "@F" : " x";
        return s;
    }
    // Builds the inside of a double-quoted string. A lone ' is an ordinary character there, and a
    // double quote appears only escaped or inside a nested $(...) or backquotes, which have
    // quoting of their own. Above depth 2 just the three plain pieces are left.
    std::string Double(int depth, bool inBackquote) {
        std::string d;
        for (int k = Pick(3) + 1; k > 0; --k) {
            switch (depth > 2 ? Pick(3) : Pick(7)) {
                case 0: d += "@F"; break;
                case 1: d += " x'"; break;
                case 2: d += "\\\""; break;
                case 3: d += "$(" + Command(depth + 1, inBackquote) + ")"; break;
                case 4: d += inBackquote ? "x" : "`" + Command(depth + 1, true) + "`"; break;
                case 5: d += "${X:-" + Double(depth + 1, inBackquote) + "}"; break;
                default: d += "${X:-'@F'}"; break;
            }
        }
        return d;
    }
    // Each Pick moves this on, so an added case or a changed order of picks alters all the
    // commands that follow, not just one.
    std::mt19937 random_;
};

TEST(OutsideCommand, NoNameRunsInRandomNestedCommands) {
    // One name for all places: it holds both quotes to break out of either kind of string, both
    // forms of substitution, a semicolon and a newline to start a command, and a final # to hide
    // whatever text comes after it.
    const std::string name = "a'\"$(touch pwned)`touch pwned`;touch pwned\ntouch pwned #";
    // Here p does nothing, so a command's status tells whether the shell could read it, and pwned
    // can come only from the name.
    const std::string prefix = "p() { :; }; ";
    std::vector<std::string> shells = {"/bin/sh"};
    if (fs::exists("/bin/bash")) shells.push_back("/bin/bash");
    RandomCommand make(20270101);
    test::TempDir dir;
    // Two that random runs found: a ' inside "${...}", quotes put inside "`...`".
    std::vector<std::string> found = {
        "p $(p @F${X:-'@F'} ${X:-@Fx@F}\\@F \"${X:-\\\" x'}$(p ' x'xx x@F)\")\\@F@f",
        "p @F$(p @f@F\"`p \\@Fx @F''`${X:- x'}\" x)",
    };
    // Rounds 0 and 1 take the two fixed commands and rounds 2 to 101 the hundred random ones, so
    // adding to found leaves the random sequence as it was.
    for (int k = 0; k < 100 + int(found.size()); ++k) {
        const std::string command = k < int(found.size()) ? found[size_t(k)] : make.Command(0, false);
        const std::string expanded = ExpandOutsideCommand(command, name);
        for (const std::string& shell : shells) {
            SCOPED_TRACE(shell + ": " + command + "\n" + expanded);
            // A command the shell takes with "@F" as a plain word it takes with the name too.
            const bool valid = RunSh(shell, prefix + command) == 0;
            const int status = RunSh(shell, prefix + expanded, {std::string(kOutsideFileVariable) + "=" + name});
            if (valid) {
                EXPECT_EQ(status, 0);
            }
            // Checked for commands the shell rejects too, since a shell may run part of a text
            // before it meets the error. It stops the test because a pwned left behind would make
            // each later round fail as well.
            ASSERT_FALSE(fs::exists(dir.path() + "/pwned"));
        }
    }
}

TEST(OutsideCommand, EachAtFIsReplacedOnce) {
    // In a plain place the name itself goes in, in single quotes, and text that touches "@f" stays
    // outside them: .bak is joined on by the shell.
    EXPECT_EQ(ExpandOutsideCommand("diff @F @f.bak", "m"), "diff 'm' 'm'.bak");
    EXPECT_EQ(ExpandOutsideCommand("edit", "m"), "edit");
    EXPECT_EQ(ExpandOutsideCommand("x @", "m"), "x @");
    EXPECT_EQ(ExpandOutsideCommand("x @F", "a@Fb"), "x 'a@Fb'");
    // Inside a substitution the name is not spelled out; a quoted reference to the variable stands
    // for it, so the shell does not read its characters as code.
    EXPECT_EQ(ExpandOutsideCommand("x $(y @F)", "m"), "x $(y \"${QM_FILE}\")");
    // No name is a number: the shell refuses the arithmetic rather than read a name there.
    EXPECT_EQ(ExpandOutsideCommand("x $((@F + 1))", "m"), "x $((@F + 1))");
    // After $'...', read by one shell as a string and by another as $ and a quoted word.
    EXPECT_EQ(ExpandOutsideCommand("x $'a' @F", "m"), "x $'a' \"${QM_FILE}\"");
}

// The common starting point: three lines with flags 1, 0, 1, three lines in the ring with "gone 3"
// the newest, and the current line on 2. The differing flags show whether they came back in the
// right order.
struct Outside : test::TestEditor {
    Outside() {
        SetLines({"first line", "second", "third of them"});
        FlagAt(ed, 2) = 0;
        for (const char* l : {"gone 1", "gone 2", "gone 3"}) PushToRing(ed, l);
        ed.currentLine = 2;
    }
    std::vector<std::string> Ring() const {
        std::vector<std::string> r;
        // Walks from the newest entry to the oldest. Slots run from 1 to kRingSize, so after slot
        // 1 comes kRingSize and slot 0 is not visited.
        for (int k = 0, slot = ed.undeleteTop; k < ed.undeleteCount; ++k, slot = slot > 1 ? slot - 1 : kRingSize) {
            std::string s = ed.undeleteRing[size_t(slot)];
            // Drops the blanks that pad an entry. For an entry of blanks alone the search gives
            // npos, which plus one is 0, so the whole string goes.
            r.push_back(s.erase(s.find_last_not_of(' ') + 1));
        }
        return r;
    }
    // Lines count from 1, so the element at index 0 is left out.
    std::vector<int> Flags() const { return {ed.lineFlags.begin() + 1, ed.lineFlags.begin() + 1 + ed.lineCount}; }
    std::string Path(const char* name) const { return dir.path() + "/" + name; }
};

TEST(DosShell, SideFilesCarryTheDocumentFlagsAndRingAcrossAndAreRemoved) {
    Outside o;
    std::string tmp, del, par;
    // Runs where the child would, the one moment at which the side files can be seen; their
    // contents are kept for the checks after the key returns.
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        EXPECT_EQ(call.path, "<shell>");
        EXPECT_TRUE(call.args.empty());
        tmp = ReadWholeFile(o.Path("QMaster.Tmp"));
        del = ReadWholeFile(o.Path("QMaster.Del"));
        par = ReadWholeFile(o.Path("QMaster.Par"));
        return 0;
    };
    KeyDosShell(o.ed, {});
    EXPECT_EQ(tmp, "first line\nsecond\nthird of them");
    // The ring file runs from oldest to newest, the reverse of what Ring() gives. Each entry is
    // filled up to 80 characters, here 6 plus 74 blanks, and ends in a newline.
    EXPECT_EQ(del, std::string("gone 1") + std::string(74, ' ') + "\ngone 2" + std::string(74, ' ') + "\ngone 3" +
                       std::string(74, ' ') + "\n");
    // One byte for each line, 1 or 0. The length must be given, as the literal would otherwise end
    // at its zero byte after one character.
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
        // Does to the side files what a user might do in the shell, before control returns to the
        // editor.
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
        {"flags and ring removed: the flags stay, the ring is empty",
         [](Outside& o) {
             fs::remove(o.Path("QMaster.Par"));
             fs::remove(o.Path("QMaster.Del"));
         },
         {"first line", "second", "third of them"}, {1, 0, 1}, {}, true},
        {"flags removed and lines added: the new lines end their paragraphs",
         [](Outside& o) {
             fs::remove(o.Path("QMaster.Par"));
             WriteFile(o.Path("QMaster.Tmp"), "first line\nsecond\nthird of them\nfourth\n");
         },
         {"first line", "second", "third of them", "fourth"}, {1, 0, 1, 1}, {"gone 3", "gone 2", "gone 1"}, false},
        {"flags other than 1 clear",
         [](Outside& o) { WriteFile(o.Path("QMaster.Par"), std::string("\2\1\0", 3)); },
         {"first line", "second", "third of them"}, {0, 1, 0}, {"gone 3", "gone 2", "gone 1"}, true},
        {"scratch file removed: the document in memory stays",
         [](Outside& o) { fs::remove(o.Path("QMaster.Tmp")); },
         {"first line", "second", "third of them"}, {1, 0, 1}, {"gone 3", "gone 2", "gone 1"}, true},
        {"scratch file unreadable: the document in memory stays",
         [](Outside& o) {
             fs::remove(o.Path("QMaster.Tmp"));
             // A directory by that name cannot be read as a file even by root, whom permission
             // bits would not stop.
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
        KeyDosShell(o.ed, {});
        std::vector<std::string> lines;
        for (int n = 1; n <= o.ed.lineCount; ++n) lines.push_back(o.Text(n));
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(o.Flags(), c.flags) << c.what;
        EXPECT_EQ(o.Ring(), c.ring) << c.what;
        EXPECT_EQ(o.ed.documentSaved, c.saved) << c.what;
        // QMaster.Tmp is not in this list because the last case puts a directory in its place.
        for (const char* f : {"QMaster.Del", "QMaster.Par"}) EXPECT_FALSE(fs::exists(o.Path(f))) << c.what << " " << f;
    }
}

TEST(DosShell, AnUnreadableFlagsFileKeepsTheFlags) {
    Outside o;
    // Root reads a file whatever its mode, so as root the test would see the flags come back and
    // prove nothing.
    test::AsNobody nobody({o.dir.path()});
    ASSERT_TRUE(nobody.ok());
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
        // Taking away the file's own permissions does not prevent its removal, which depends on
        // the directory; hence the file can still be expected gone below.
        fs::permissions(o.Path("QMaster.Par"), fs::perms::none);
        return 0;
    };
    KeyDosShell(o.ed, {});
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(o.Text(3), "third of them");
    EXPECT_FALSE(fs::exists(o.Path("QMaster.Par")));
}

TEST(DosShell, FilesOfOtherNamesAreNeverTouched) {
    Outside o;
    // These names differ from the side files' in case alone, so the test relies on a file system
    // that tells upper from lower case.
    WriteFile(o.Path("qmaster.tmp"), "user's tmp");
    WriteFile(o.Path("QMASTER.DEL"), "user's del");
    WriteFile(o.Path("notes.txt"), "user's notes");
    fs::create_symlink("notes.txt", o.Path("QMaster.Par"));
    KeyDosShell(o.ed, {});
    EXPECT_EQ(ReadWholeFile(o.Path("qmaster.tmp")), "user's tmp");
    EXPECT_EQ(ReadWholeFile(o.Path("QMASTER.DEL")), "user's del");
    EXPECT_EQ(ReadWholeFile(o.Path("notes.txt")), "user's notes");
    // A link by a side file's name is neither written through nor replaced.
    EXPECT_EQ(fs::read_symlink(o.Path("QMaster.Par")), "notes.txt");
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
}

TEST(OutsideProgram, RunsTheCommandOnTheMessageFileAndShowsWhatItLeft) {
    Outside o;
    // The blank and the semicolon would split the command if the name went in unquoted.
    o.ed.messageFileName = o.Path("my msg;x.txt");
    o.ed.config.externalCommand = "fix @f";
    HeadlessMachine::ProgramCall run;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        // Copied, because the checks on it come after the callback has returned.
        run = call;
        // The message has to be on disk before the program starts, or it would work on old text.
        EXPECT_EQ(ReadWholeFile(o.ed.messageFileName), "first line\nsecond\nthird of them");
        EXPECT_TRUE(fs::exists(o.Path("QMaster.Del")));
        // The program changes one line and adds one, so the reload must both replace text and give
        // the new fourth line a flag.
        WriteFile(o.ed.messageFileName, "first line\nchanged\nthird of them\nadded\n");
        return 0;
    };
    KeyRunProgram(o.ed, {});
    EXPECT_EQ(run.path, "/bin/sh");  // not $SHELL, whose quoting may differ
    EXPECT_EQ(run.args, (std::vector<std::string>{"-c", "fix '" + o.ed.messageFileName + "'"}));
    EXPECT_EQ(run.environment, std::vector<std::string>{"QM_FILE=" + o.ed.messageFileName});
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
    KeyRunProgram(o.ed, {});
    EXPECT_NE(notice.find("5999"), std::string::npos);
    EXPECT_EQ(o.ed.lineCount, 5999);
    EXPECT_EQ(o.Text(5999), "5999");

    std::string question;
    o.machine.onDry = [&question](HeadlessMachine& m) {
        // Answers one question and then declines, so a second prompt does not get a key from here.
        if (!question.empty()) return false;
        question = m.ScreenText();
        m.PushKey(test::NamedKey("Esc"));  // Esc: not saved
        return true;
    };
    EXPECT_FALSE(WriteMessageFile(o.ed, o.ed.messageFileName, false));
    // The Hebrew is spelled in screen order, last letter first, to match the text read off the
    // screen.
    EXPECT_NE(question.find(Cp862ToUtf8(":ואולמב ןעטנ אל ץבוקה"_cp862)), std::string::npos);
    EXPECT_EQ(ReadWholeFile(o.ed.messageFileName), grown);
}

TEST(OutsideProgram, WithoutAMessageNameTheScratchFileIsUsedAndRemoved) {
    Outside o;
    o.ed.config.externalCommand = "fix @F";
    WriteFile(o.Path("qmaster.tmp"), "user's");
    std::string command;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        command = call.args.at(1);
        WriteFile(o.Path("QMaster.Tmp"), "new text\n");
        return 0;
    };
    KeyRunProgram(o.ed, {});
    // The scratch copy is named relative to the working directory, with no path in front.
    EXPECT_EQ(command, "fix 'QMaster.Tmp'");
    EXPECT_EQ(o.ed.lineCount, 1);
    EXPECT_EQ(o.Text(1), "new text");
    EXPECT_FALSE(o.ed.documentSaved);  // the text changed and has no file yet
    EXPECT_FALSE(fs::exists(o.Path("QMaster.Tmp")));
    EXPECT_EQ(ReadWholeFile(o.Path("qmaster.tmp")), "user's");
}

TEST(OutsideProgram, TheProgramGetsTheMessageNameAndNothingElseRuns) {
    struct Case {
        std::string name, given;  // the message file, what the program gets
    };
    const std::vector<Case> cases = {
        {"-o.msg", "./-o.msg"},  // not an option
        {"$(touch pwned).msg", "$(touch pwned).msg"},
        {"a b;touch pwned", "a b;touch pwned"},
        {"it's \"q\"\n`touch pwned`", "it's \"q\"\n`touch pwned`"},
        {"-$(touch pwned)", "./-$(touch pwned)"},
        {"", ""},  // an absolute name: the directory's, with a "-" inside
    };
    for (const std::string command : {"./p @F", "./p \"@F\"", "./p '@F'", "./p \"$(printf %s @F)\"",
                                      "./p \"`printf %s @F`\"", "./p \"${X:-@F}\""}) {
        // A copy, since the empty case is filled in anew for each command with that round's
        // directory.
        for (Case c : cases) {
            Outside o;
            if (c.name.empty()) {
                fs::create_directory(o.Path("-d"));
                c.name = c.given = o.Path("-d/m.msg");
            }
            SCOPED_TRACE(command + " / " + c.name);
            WriteArgumentRecorder(o.dir.path());
            o.ed.messageFileName = c.name;
            o.ed.config.externalCommand = command;
            o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
                // Runs the command in a real shell with the environment the editor prepared,
                // without which the forms that refer to the variable would hand over an empty
                // argument.
                return RunSh(call.path, call.args.at(1), call.environment);
            };
            KeyRunProgram(o.ed, {});
            // For -o.msg this is "1\n./-o.msg": one argument, with "./" in front so that a program
            // does not take it for an option.
            EXPECT_EQ(ReadWholeFile(o.Path("out")), "1\n" + c.given);
            EXPECT_FALSE(fs::exists(o.Path("pwned")));
            EXPECT_EQ(o.ed.exitCode, 0);
        }
    }
}

TEST(OutsideProgram, AMessageFileTheProgramRemovedLeavesTheTextUnsaved) {
    Outside o;
    o.ed.messageFileName = o.Path("m.txt");
    o.ed.config.externalCommand = "rm @F";
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
        fs::remove(o.ed.messageFileName);
        return 0;
    };
    KeyRunProgram(o.ed, {});
    EXPECT_EQ(o.Text(3), "third of them");
    // The text now lives in memory alone, so it must count as unsaved or closing could lose it.
    EXPECT_FALSE(o.ed.documentSaved);
}

TEST(OutsideProgram, AnEmptyCommandStartsNothing) {
    Outside o;
    o.ed.messageFileName = o.Path("m.txt");
    // externalCommand is left as the editor sets it up, which is empty. The message is still
    // written, as the last check shows.
    KeyRunProgram(o.ed, {});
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
    // The callback owns its copy of the keys and its position, so it outlives this call. Once the
    // keys run out it returns false, and an unexpected further prompt gets no answer. It replaces
    // an onDry set earlier.
    o.machine.onDry = [keys, i = size_t(0)](HeadlessMachine& m) mutable {
        if (i >= keys.size()) return false;
        m.PushKey(keys[i++]);
        return true;
    };
}

TEST(DosShell, AScratchFileThatCannotBeWrittenKeepsEverythingInMemory) {
    Outside o;
    // A directory in the way makes the write fail for root as well, so the test does not depend on
    // who runs it.
    fs::create_directory(o.Path("QMaster.Tmp"));
    Answer(o, {test::NamedKey("Enter")});  // the error box; no save-as dialog follows
    KeyDosShell(o.ed, {});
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
    // Enter closes the error box and Esc leaves the save-as dialog. Unlike the shell, the command
    // is then not started, as the file it would be given does not hold the text.
    Answer(o, {test::NamedKey("Enter"), test::NamedKey("Esc")});
    KeyRunProgram(o.ed, {});
    EXPECT_TRUE(o.machine.programCalls.empty());
    EXPECT_EQ(o.Text(2), "second");
}

// Gives the permission bits with set-id and sticky bits, following links. A missing file gives 0,
// which differs from each mode expected below, so absence fails the comparison.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// In a directory the user cannot create files in, links another user
// planted under the side files' names lead nowhere: nothing is written
// through them, and the text stays in memory.
TEST(DosShell, LinksPlantedInADirectoryTheUserCannotWriteAreNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    Outside o;
    test::TempDir victim(false);  // the user's own files elsewhere
    std::vector<std::string> owned = {victim.path()};
    for (const char* f : {"QMaster.Tmp", "QMaster.Del", "QMaster.Par"}) {
        const std::string target = victim / (std::string("own") + f);
        WriteFile(target, "mine");
        owned.push_back(target);
        fs::create_symlink(target, o.Path(f));
    }
    ASSERT_EQ(chmod(o.dir.path().c_str(), 0755), 0);  // readable, not writable, by the user
    // Comes after all the setup, because from here on the test could no longer create the links in
    // that directory.
    test::AsNobody user(owned);
    ASSERT_TRUE(user.ok());
    Answer(o, {test::NamedKey("Enter")});  // the box: the scratch copy cannot be saved
    KeyDosShell(o.ed, {});
    // Starts at 1, as entry 0 is the directory and not a file.
    for (size_t i = 1; i < owned.size(); ++i) EXPECT_EQ(ReadWholeFile(owned[i]), "mine") << owned[i];
    EXPECT_EQ(o.Text(3), "third of them");
    EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
}

// Side files are the user's alone (0600, or the message file's mode where
// it is stricter); a name another user holds is left to them and the next
// free name taken.
TEST(DosShell, SideFilesAreTheUsersAloneAndOtherUsersNamesAreLeftToThem) {
    struct Case {
        const char* what;
        mode_t messageMode;  // 0: no message file
        mode_t sideMode;
    };
    // The expected mode is 0600 with the bits the message lacks taken away: 0644 leaves 0600, and
    // 0400 leaves 0400.
    const Case cases[] = {
        {"no message file", 0, 0600},
        {"a message others may read", 0644, 0600},
        {"a read-only message", 0400, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outside o;
        if (c.messageMode) {
            o.ed.messageFileName = o.Path("m.msg");
            WriteFile(o.ed.messageFileName, "x");
            ASSERT_EQ(chmod(o.ed.messageFileName.c_str(), c.messageMode), 0);
        }
        WriteFile(o.Path("QMaster.Tmp"), "theirs");
        // Giving a file to another user normally needs root. Without it the file stays the test's
        // own, and the checks on what is left to its owner are passed over.
        const bool otherUser = chown(o.Path("QMaster.Tmp").c_str(), 65534, 65534) == 0;
        std::vector<mode_t> modes;
        std::string scratch;
        o.machine.onProgram = [&](const HeadlessMachine::ProgramCall&) {
            // Read while the program runs, as the files are gone afterwards. Only the scratch copy
            // has a number in its name, since the other two names were free.
            for (const char* f : {"QMaster-1.Tmp", "QMaster.Del", "QMaster.Par"}) modes.push_back(ModeOf(o.Path(f)));
            scratch = ReadWholeFile(o.Path("QMaster-1.Tmp"));
            return 0;
        };
        KeyDosShell(o.ed, {});
        EXPECT_EQ(modes, (std::vector<mode_t>{c.sideMode, c.sideMode, c.sideMode}));
        if (!otherUser) continue;
        EXPECT_EQ(scratch, "first line\nsecond\nthird of them");
        EXPECT_EQ(ReadWholeFile(o.Path("QMaster.Tmp")), "theirs");
        EXPECT_FALSE(fs::exists(o.Path("QMaster-1.Tmp")));
        EXPECT_EQ(o.Flags(), (std::vector<int>{1, 0, 1}));
    }
}

// Alt+R without a message name hands the program the scratch copy it
// really wrote.
TEST(OutsideProgram, TheProgramGetsTheScratchNameThatWasWritten) {
    Outside o;
    // The target does not exist, so a write through the link would create elsewhere, which the
    // check at the end would find.
    fs::create_symlink("elsewhere", o.Path("QMaster.Tmp"));
    o.ed.config.externalCommand = "fix @F";
    std::string command;
    o.machine.onProgram = [&](const HeadlessMachine::ProgramCall& call) {
        command = call.args.empty() ? "" : call.args.back();
        return 0;
    };
    KeyRunProgram(o.ed, {});
    // Had the command been built from the usual name and not the one written, the program would be
    // sent to the link.
    EXPECT_NE(command.find("fix 'QMaster-1.Tmp'"), std::string::npos) << command;
    EXPECT_TRUE(fs::is_symlink(o.Path("QMaster.Tmp")));
    EXPECT_FALSE(fs::exists(o.Path("elsewhere")));
    EXPECT_FALSE(fs::exists(o.Path("QMaster-1.Tmp")));
}

}  // namespace
}  // namespace qm
