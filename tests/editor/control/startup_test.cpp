/*
 * Checks the way from the argument list to an editor ready for its first key. ParseCommandLine
 * sorts the arguments, AnswerWithoutEditing either gives an exit code or returns -1 to let the
 * editor start, and StartUp brings the configuration record, the message and the start macro into
 * the editor. The copying of the record's margins and the usage text are also tested directly.
 * StartUp finds its input in the test's temporary directory and in ed.arguments, so files,
 * arguments and machine handlers must be in place before StartUp or Run is called.
 */
#include "editor/control/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "common/files.h"
#include "common/version.h"
#include "editor/control/read_key.h"
#include "editor/message/writer.h"
#include "editor/text/line_ops.h"
#include "tests/editor/control/control_helpers.h"
#include "tests/support/as_nobody.h"

namespace qm::test {
namespace {

// One row of the argument table. The defaults stand for what was not given, so a row names only
// what differs from them. A startLine of -1 means that there was no +N, which keeps it apart from
// an explicit +0.
struct CommandLineCase {
    std::vector<std::string> args;
    std::string message;
    std::string config = "";  // "" = none given
    std::string flags = "";   // E english, T no slices, M no mouse, ? usage, H help, V version
    int startLine = -1;
    std::string bad = "";
};

// An unknown option does not stop the parsing: -x, m, --frob still gives the name m, and the first
// bad option, -x, is the one remembered. A line number too large is capped and not refused:
// +99999999999999 becomes 1000000000.
TEST(CommandLine, ArgumentsFromATable) {
    // 142 characters (11 + 120 + 11), to show that a long name comes through whole.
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
        // The letters are collected in the fixed order E, T, M, ?, H, V, whatever the order of the
        // arguments, so a row's flags must be written in that order too.
        for (auto [on, letter] : {std::pair{cl.english, 'E'}, {cl.noTimeSlices, 'T'}, {cl.noMouse, 'M'},
                                  {cl.usage, '?'}, {cl.help, 'H'}, {cl.version, 'V'}})
            if (on) flags += letter;
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(cl.startLine, c.startLine);
        EXPECT_EQ(cl.badOption, c.bad);
    }
}

// A result of -1 lets the editor start; the other values are exit codes. An unknown option wins
// over a --help beside it: its one line goes to the error stream and the normal output stays
// empty.
TEST(CommandLine, AnswersWithoutEditing) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // expected within the output; "" = nothing written
    } cases[] = {
        {{"m"}, -1, "", ""},
        {{"/?"}, 1, "QMaster.Exe [FileName...]", ""},
        {{"--help"}, 1, "+N             start on line N", ""},
        {{"--version"}, 0, "Quillmaster " QM_VERSION "\n", ""},
        {{"--bogus", "--help"}, 1, "", "qmaster: unknown option '--bogus'; see 'qmaster --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutEditing(ParseCommandLine(c.args), out, err, true), c.code);
        // An empty string is found in any text, so a row that expects silence needs the exact
        // comparison.
        if (c.out.empty()) EXPECT_EQ(out.str(), "");
        else EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), c.err);
    }
    std::ostringstream out, err;
    AnswerWithoutEditing(ParseCommandLine({"/?"}), out, err, true);
    EXPECT_EQ(out.str().find("start on line N"), std::string::npos) << "/? shows the usage screen alone";
}

// Every line fits an 80-column terminal without wrapping (the last column
// left free: some terminals scroll on writing it).
TEST(CommandLine, HelpAndUsageLinesFitEightyColumns) {
    for (const char* option : {"--help", "/?"}) {
        std::ostringstream out, err;
        AnswerWithoutEditing(ParseCommandLine({option}), out, err, true);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            size_t columns = 0;
            // UTF-8 continuation bytes have the bits 10xxxxxx, so the mask leaves 0x80 for them
            // and they add nothing. A two-byte Hebrew letter counts as one column this way.
            for (unsigned char c : line) columns += (c & 0xC0) != 0x80;  // one per UTF-8 character
            EXPECT_LE(columns, 79u) << option << ": " << line;
        }
    }
}

// Only a regular file is a message: a directory, FIFO, device or socket
// named as the message file is refused with one line and code 1 before the
// editor starts, and stays what it was. A name that does not exist yet, or a
// link whose target does not, is a new message.
TEST(CommandLine, AMessageFileThatIsNoRegularFileIsRefused) {
    TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("folder");
    std::filesystem::create_symlink("fifo", "to-fifo");
    std::filesystem::create_symlink("absent.msg", "dangling");
    dir.Write("plain.msg", "text");
    // Binding a Unix socket to a name creates its entry in the file system. Nothing has to listen
    // on it, because the case needs only a file of that type.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The relative name keeps within sun_path, which has room for only about a hundred bytes; a
    // full temporary path could be longer.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "sock");
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        std::string name, kind;  // kind "": the editor starts
    } cases[] = {
        {"fifo", "a FIFO"},
        {"to-fifo", "a FIFO"},
        {"folder", "a directory"},
        {"sock", "a socket"},
        {"/dev/null", "a character device"},
        {"plain.msg", ""},
        {"new.msg", ""},
        {"dangling", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        const int code = AnswerWithoutEditing(ParseCommandLine({c.name, "/E"}), out, err, true);
        if (c.kind.empty()) {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(err.str(), "qmaster: " + c.name + " is " + c.kind + ", not a message file; nothing was changed.\n");
        }
    }
    close(sock);
    struct stat st {};
    // lstat does not follow links, so this shows that the name still belongs to the FIFO itself
    // and that no regular file or link has taken its place.
    ASSERT_EQ(lstat("fifo", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Started on one, the editor ends with code 1 without its screen.
TEST(StartUp, AFifoAsTheMessageEndsWithCodeOne) {
    ControlEditor t;
    ASSERT_EQ(mkfifo((t.dir / "m.msg").c_str(), 0600), 0);
    t.ed.arguments = {t.dir / "m.msg"};
    // The refusal has to come before the message is opened for reading: an ordinary open of a FIFO
    // waits for a writer, and there is none here, so the test would hang instead of failing.
    EXPECT_EQ(RunEditor(t.ed), 1);
    EXPECT_EQ(t.machine.ScreenText().find("Quillmaster"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(lstat((t.dir / "m.msg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The message has six lines, and a start line from the command line is brought into the range 1 to
// 6: +0 gives 1 and +7 gives 6. The record's line counts only when there is no +N.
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
        // The mouse driver is there in each case, so a false mousePresent can come only from /M.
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
        // Hebrew text starts at the right margin and English at the left one; with the default
        // record these are columns 64 and 1.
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
    // The blank second line counts, but the newline after the origin line opens no fifth line.
    EXPECT_EQ(t.ed.lineCount, 4);
    EXPECT_EQ(t.Text(1), " AD> quoted");
    EXPECT_NE(t.machine.RowText(1).find("Quillmaster " QM_VERSION), std::string::npos);
    EXPECT_EQ(t.ed.textBottomRow, 24);
}

TEST(StartUp, FiftyRowScreen) {
    ControlEditor t(50);
    // Preset to the value of a 25-row screen, so that 49 can come only from StartUp. The text ends
    // one row above the bottom of the screen: 50 - 1 = 49.
    t.ed.textBottomRow = 24;
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    EXPECT_EQ(t.ed.textBottomRow, 49);
}

// The size decides whether a record file is usable: -1 leaves the file missing, while 100 and 840
// bytes are wrong lengths. In each case the program must run exactly once, and StartUp must then
// read what it wrote.
TEST(StartUp, MissingOrWrongSizeConfigRunsTheConfigurationProgram) {
    for (int size : {-1, 100, 840}) {
        SCOPED_TRACE(size);
        ControlEditor t;
        std::filesystem::remove(t.dir / "QMaster.Cfg");
        if (size >= 0) t.dir.Write("QMaster.Cfg", std::string(size_t(size), 'x'));
        ConfigRecord written = DefaultConfigRecord();
        // Differs from the default of 64, so a margin of 70 at the end proves that the file was
        // read again after the program had run.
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
    // A program that cannot start is told in a box and ends the run in the ordinary way. It does
    // not go through the error trap, so no rescue file is written.
    EXPECT_FALSE(t.dir.Exists("QMaster.Err"));
}

TEST(StartUp, ConfigFileStillMissingAfterTheProgramGoesToTheErrorTrap) {
    ControlEditor t;
    t.dir.Write("golded.msg", "original text\n");
    // No handler writes a new record in this test, so the file is still missing when the program
    // has returned. That is a different ending from a program that could not start: this one goes
    // through the error trap and leaves QMaster.Err.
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
    // With /E the cursor starts at the English left margin, so column 5 instead of the default 1
    // shows that the named record was already in use when the cursor was placed.
    EXPECT_EQ(t.ed.cursorColumn, 5);
}

// A /C= record the editor cannot use is told in a box naming the file and
// what is wrong; the editor goes on with the defaults and never writes over
// the file (a missing one is created by the next saved switch).
TEST(StartUp, ACommandLineRecordThatCannotBeUsedGivesTheDefaults) {
    struct Case {
        const char* what;
        int size;  // bytes of the record; -1 missing, -2 a directory, -3 a whole record no one may read
        const char* says;
    } cases[] = {
        {"unreadable", -3, ":לדחמה תורירבב שומיש השענ ,היצרוגיפנוקה ץבוק תא אורקל ןתינ אל"},
        {"truncated", 400, ":לדחמה תורירבב שומיש השענ ,םוגפ היצרוגיפנוקה ץבוק"},
        {"empty", 0, ":לדחמה תורירבב שומיש השענ ,םוגפ היצרוגיפנוקה ץבוק"},
        {"too long", 900, ":לדחמה תורירבב שומיש השענ ,םוגפ היצרוגיפנוקה ץבוק"},
        {"a directory", -2, ":לדחמה תורירבב שומיש השענ ,היצרוגיפנוקה ץבוק תא אורקל ןתינ אל"},
        {"missing", -1, ":לדחמה תורירבב שומיש השענ ,אצמנ אל היצרוגיפנוקה ץבוק"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlEditor t;
        ConfigRecord own = DefaultConfigRecord();
        own.englishLeftMargin = 5;  // the program's record is not the one asked for
        t.WriteConfig(own);
        const std::string path = t.dir / "Other.cfg";
        if (c.size == -2) std::filesystem::create_directory(path);
        else if (c.size >= 0) t.dir.Write("Other.cfg", std::string(size_t(c.size), '\x07'));
        else if (c.size == -3) WriteConfigRecord(path, own);
        // Taken before the mode is set to 0 below, while the file can still be read, so that the
        // comparison at the end has the true bytes.
        const std::string before = t.dir.Read("Other.cfg");
        std::string box;
        // The box waits for its key inside StartUp, so the answer must be arranged beforehand. The
        // text that was shown is left in box for the checks below.
        t.EnterOnFirstBox(box);
        t.ed.arguments = {"/E", "/C=" + path};
        {
            // Root is not held back by permission bits, so mode 0 alone would not make the record
            // unreadable for it. The guard is created only for that case and ends with this block,
            // before the save and the last reads of the file.
            std::optional<AsNobody> nobody;
            if (c.size == -3) {
                chmod(path.c_str(), 0);
                nobody.emplace(std::vector<std::string>{t.dir.path(), path});
                ASSERT_TRUE(nobody->ok());
            }
            ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
        }
        EXPECT_NE(box.find(c.says), std::string::npos) << box;
        EXPECT_NE(box.find("Other.cfg"), std::string::npos);
        // The default margin is 1. A 5 would mean that the program's own record, or the one made
        // unreadable, had been used after all.
        EXPECT_EQ(t.ed.leftMarginEn, 1);
        EXPECT_EQ(t.ed.config.tearline, DefaultConfigRecord().tearline);
        EXPECT_TRUE(t.machine.programCalls.empty()) << "the configuration program cannot mend it";
        SaveConfigNow(t.ed);
        // Gives the unreadable record its permissions back so that its bytes can be compared.
        chmod(path.c_str(), 0644);
        if (c.size >= 0 || c.size == -3) EXPECT_EQ(t.dir.Read("Other.cfg"), before);
        else if (c.size == -2) EXPECT_TRUE(std::filesystem::is_directory(path));
        else EXPECT_EQ(FileSize(path), (long long)kConfigRecordSize);
    }
}

TEST(StartUp, StartMacroComesFirst) {
    ControlEditor t;
    // Newest key first in the file: "b" then "a" means a was typed first.
    t.dir.Write("QMaster.Bgn", std::string("\x30" "b" "\x1e" "a", 4));
    ASSERT_EQ(StartUp(t.ed), StartResult::Edit);
    // The macro's keys are already pending after StartUp, and pending keys are read before the
    // keyboard, so z comes last although nothing has been read yet.
    t.machine.PushKey(Letter('z'));
    EXPECT_EQ(t.ed.ReadKey().ch, 'a');
    EXPECT_EQ(t.ed.ReadKey().ch, 'b');
    EXPECT_EQ(t.ed.ReadKey().ch, 'z');
}

// The second ApplyConfigRecord takes over only what has changed in the record since the first. The
// Hebrew right margin is 64 both times, so the temporary 50 stays; the English left margin goes
// from 1 to 3, so the temporary 10 gives way to 3.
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

// An English indent is added to the left margin and a Hebrew one is taken from the right margin;
// the resulting column must lie on the text grid. For English, 3 - 5 = -2 and 1 - 1 = 0 fall off
// the left side and the indent becomes 0, while 3 - 2 = 1 is kept. For Hebrew, 78 + 2 = 80 is too
// far right, while 78 + 1 = 79 still fits.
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

// The usage text goes to the process's standard output and not to the machine's screen, so it has
// to be captured, and row 1 of the screen must still be blank.
TEST(Usage, EndsWithCodeOneWithoutTheEditorScreen) {
    ControlEditor t;
    ::testing::internal::CaptureStdout();
    const int code = t.Run({"/?"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(t.machine.programCalls.empty());
    EXPECT_EQ(t.machine.RowText(1), std::string(kColumns, ' '));
    EXPECT_NE(out.find("QMaster.Exe [FileName...] [/E] [/T] [/M] [/C=<FileName...>] [/?]"), std::string::npos);
}

TEST(Usage, HebrewLinesEndInColumnSeventyInBothCharacterSets) {
    const std::vector<std::string> lines = UsageLines();
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[1], "    Quillmaster v" QM_VERSION ", by the QM team, 1997");
    EXPECT_EQ(Cp862ToUtf8(lines[2]), "    ∙ - ─ " + [] {
        std::string s;
        for (int i = 0; i < 33; ++i) s += "─";
        return s;
    }());
    int hebrew = 0;
    for (const std::string& l : lines) {
        // In code page 862 the Hebrew letters are the bytes 0x80 to 0x9A. The line-drawing
        // characters lie outside that range, so rules and English lines are skipped. One byte is
        // one column in this set, so a size of 70 means that the line ends in column 70.
        if (std::none_of(l.begin(), l.end(), [](char c) { return uint8_t(c) >= 0x80 && uint8_t(c) <= 0x9A; }))
            continue;
        ++hebrew;
        EXPECT_EQ(l.size(), 70u) << Cp862ToUtf8(l);
    }
    // Without this count the loop would also pass if no line were recognised as Hebrew.
    EXPECT_EQ(hebrew, 7);

    // The same text is written once as UTF-8 and once as raw code page 862 bytes, so the second
    // search needs its pattern converted to that code page.
    std::ostringstream utf8, cp862;
    WriteUsage(utf8, true);
    WriteUsage(cp862, false);
    EXPECT_NE(utf8.str().find(".הזה הרזעה ךסמ תא הארמ - /?\n"), std::string::npos);
    EXPECT_NE(cp862.str().find(std::string(".הזה הרזעה ךסמ תא הארמ - /?"_cp862) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace qm::test
