// The message writer byte for byte, its effects on the editor, failed
// writes, and the reload of what it wrote.
#include "editor/message/writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/run_error.h"
#include "common/version.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/read_file.h"
#include "tests/support/small_tmpfs.h"

namespace qm {
namespace {

using test::TestEditor;

const std::string kXid = "\x01XID: Quillmaster v" QM_VERSION;

struct WriteCase {
    const char* name;
    std::vector<std::string> doc;
    std::string file;                         // expected bytes
    std::string tearline = "Quillmaster v@V";
    std::string tearlineAfter = "Quillmaster v" QM_VERSION;  // in the record afterwards
    bool crlf = false;
    uint8_t filler = 0xFF;
    bool lineEndAtEnd = false;  // the loaded file ended its last line
};

TEST(WriteMessageFile, Output) {
    const std::string heb = "םולש"_cp862;
    const std::vector<WriteCase> cases = {
        {"two lines, none after the last", {"A", "B"}, "A\nB"},
        {"an empty last line ends in a bare line end", {"A", ""}, "A\n\n"},
        {"one line", {"X"}, "X"},
        {"one blank line", {""}, "\n"},
        {"trailing blanks trimmed, blank lines empty", {"a   ", std::string(kLineWidth, ' '), "b"}, "a\n\nb"},
        {"origin on the last line", {"Hi", "--- GoldED+", " * Origin: Lab (2:403/1)"},
         kXid + "\nHi\n--- Quillmaster v" QM_VERSION "\n * Origin: Lab (2:403/1)"},
        {"origin on the last but one line", {"--- x", " * Origin: Lab (2:403/1)", ""},
         kXid + "\n--- x\n * Origin: Lab (2:403/1)\n\n"},
        {"origin third from the end", {" * Origin: o", "a", "b"}, " * Origin: o\na\nb"},
        {"origin in a one-line document", {" * Origin: o"}, kXid + "\n * Origin: o"},
        {"tearline on the last line", {"a", "--- old"}, "a\n--- Quillmaster v" QM_VERSION},
        {"tearline third from the end stays", {"--- old", "a", "b"}, "--- old\na\nb", "Quillmaster v@V",
         "Quillmaster v" QM_VERSION},
        {"four hyphens are no tearline", {"a", "----", "b"}, "a\n----\nb"},
        {"@v and @V both replaced", {"a", "--- old", "b"}, "a\n--- x " QM_VERSION " y " QM_VERSION "\nb", "x @v y @V",
         "x " QM_VERSION " y " QM_VERSION},
        {"vorta in any case becomes the product name", {"--- old", "o"}, "--- Quillmaster v" QM_VERSION "\no",
         "VoRtA 2.1", "Quillmaster v" QM_VERSION},
        {"the product's Hebrew name too", {"--- old", "o"}, "--- Quillmaster v" QM_VERSION "\no",
         "הטרוו 2.1"_cp862, "Quillmaster v" QM_VERSION},
        {"an empty tearline keeps the message's", {"a", "--- old"}, "a\n--- old", "", ""},
        {"filler before Hebrew", {" " + heb + "   "}, "\xFF" + heb},
        {"the record's filler", {"     " + heb}, "~    " + heb, "Quillmaster v@V", "Quillmaster v" QM_VERSION, false,
         '~'},
        {"no filler without Hebrew", {"  abc"}, "  abc"},
        {"no filler when column 1 is not blank", {"x " + heb}, "x " + heb},
        {"a quote in column 5 keeps the blank", {" ab> " + heb}, " ab> " + heb},
        {"a quote in column 8 gets the filler", {" abcdef> " + heb}, "\xFF" "abcdef> " + heb},
        {"the origin line keeps its blank", {"a", " * Origin: " + heb}, kXid + "\na\n * Origin: " + heb},
        {"CR LF kept for a CR LF message", {"A", "--- t", " * Origin: o", ""},
         kXid + "\r\nA\r\n--- t\r\n * Origin: o\r\n\r\n", "Quillmaster v@V", "Quillmaster v" QM_VERSION, true},
        {"CR LF, non-empty last line", {"A", "B"}, "A\r\nB", "Quillmaster v@V", "Quillmaster v" QM_VERSION, true},
        {"a last line that had its line end keeps it", {"A", "B"}, "A\nB\n", "Quillmaster v@V",
         "Quillmaster v" QM_VERSION, false, 0xFF, true},
        {"with it an empty last line is one line end", {"A", ""}, "A\n\n", "Quillmaster v@V", "Quillmaster v" QM_VERSION,
         false, 0xFF, true},
        {"and the origin line ends too", {"--- t", " * Origin: o"}, kXid + "\n--- Quillmaster v" QM_VERSION "\n * Origin: o\n",
         "Quillmaster v@V", "Quillmaster v" QM_VERSION, false, 0xFF, true},
        {"in CR LF", {"A", "B"}, "A\r\nB\r\n", "Quillmaster v@V", "Quillmaster v" QM_VERSION, true, 0xFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.SetLines(c.doc);
        t.ed.config.tearline = c.tearline;
        t.ed.config.hebrewMarginFiller = c.filler;
        t.ed.messageCrLf = c.crlf;
        t.ed.messageFinalLineEnd = c.lineEndAtEnd;
        ASSERT_TRUE(WriteMessageFile(t.ed, "out.msg", false));
        EXPECT_EQ(t.dir.Read("out.msg"), c.file);
        EXPECT_EQ(t.ed.config.tearline, c.tearlineAfter);
    }
}

TEST(WriteMessageFile, TearlineLineChangesOnScreenToo) {
    TestEditor t;
    t.SetLines({"a", "--- GoldED+/LNX 1.1.5", " * Origin: x"});
    ASSERT_TRUE(WriteMessageFile(t.ed, "m", false));
    EXPECT_EQ(t.ed.lineTable[2], PadLine("--- Quillmaster v" QM_VERSION));
    // Later writes find the substituted text.
    LineAt(t.ed, 2) = PadLine("--- other");
    ASSERT_TRUE(WriteMessageFile(t.ed, "m", false));
    EXPECT_EQ(t.ed.lineTable[2], PadLine("--- Quillmaster v" QM_VERSION));
}

// Two writes, first to another file and then to the message file. Both are real saves, but just
// the second may mark the document as saved and set the exit code to 0.
TEST(WriteMessageFile, StateAfterASave) {
    TestEditor t;
    t.SetLines({"a"});
    t.ed.messageFileName = "golded.msg";
    t.machine.SetTime(3600 + 2);
    // Both flags start at the opposite of what a write could set, so a value left over from the
    // fixture cannot pass the checks.
    t.ed.documentSaved = false;
    t.ed.redrawAll = false;
    ASSERT_TRUE(WriteMessageFile(t.ed, "QMaster.Tmp", false));
    EXPECT_EQ(t.ed.exitCode, 1) << "only the message file tells the caller it was written";
    EXPECT_EQ(t.ed.lastSaveTime, 3602);
    EXPECT_FALSE(t.ed.documentSaved) << "only the message file counts";
    EXPECT_TRUE(t.ed.redrawAll);
    // messageFileName holds the bare name and the argument here is the path through the directory.
    // Comparing the two as text would miss that they are one file.
    ASSERT_TRUE(WriteMessageFile(t.ed, t.dir / "golded.msg", false)) << "the same file by another name";
    EXPECT_TRUE(t.ed.documentSaved);
    EXPECT_EQ(t.ed.exitCode, 0);
}

TEST(WriteMessageFile, ProgressBarFillsTheWindow) {
    TestEditor t;
    t.SetLines(std::vector<std::string>(7, "x"));
    ASSERT_TRUE(WriteMessageFile(t.ed, "m", true));
    EXPECT_NE(t.machine.RowText(5).find(Cp862ToUtf8(" הרימש עצבמ "_cp862)), std::string::npos);
    for (int c = 15; c <= 64; ++c) {
        EXPECT_EQ(t.machine.Char(c, 6), 0xFE) << c;
        EXPECT_EQ(t.machine.Attr(c, 6), kWindowAttribute) << c;
    }
}

TEST(WriteMessageFile, AnyFileName) {
    TestEditor t;
    t.SetLines({"a"});
    // The third name starts with a two-byte UTF-8 letter, followed by 0xFE, a byte that cannot
    // occur in UTF-8. It comes through only if the name is passed on as plain bytes, with no
    // conversion on the way.
    for (const std::string name : {"with blanks.msg", "q'uo\"te.msg", "\xD7\x90\xFE.msg", "back\\slash"}) {
        ASSERT_TRUE(WriteMessageFile(t.ed, t.dir.path() + "/" + name, false)) << name;
    }
    EXPECT_EQ(t.dir.Read("with blanks.msg"), "a");
    EXPECT_EQ(t.dir.Read("q'uo\"te.msg"), "a");
    EXPECT_EQ(t.dir.Read("\xD7\x90\xFE.msg"), "a");
    EXPECT_EQ(t.dir.Read("back\\slash"), "a") << "a new name whose \\ leads nowhere is taken as written";
    // A link to the message stays a link.
    t.dir.Write("real.msg", "old");
    std::filesystem::create_symlink(t.dir / "real.msg", t.dir / "link.msg");
    // Renaming a new file over the name would put a regular file where the link was, so the writer
    // has to follow the link and write to its target.
    ASSERT_TRUE(WriteMessageFile(t.ed, "link.msg", false));
    EXPECT_TRUE(std::filesystem::is_symlink(t.dir / "link.msg"));
    EXPECT_EQ(t.dir.Read("real.msg"), "a");
}

// A message file that is a link whose target does not exist yet: saving
// creates the target where the link points and keeps the link; with the
// target's directory missing, the write fails and the link stays.
TEST(WriteMessageFile, ADanglingLinkCreatesItsTarget) {
    struct Case {
        const char* what;
        std::string points, target;  // target "": cannot be written
    } cases[] = {
        {"beside the link", "new.msg", "new.msg"},
        {"in another directory", "sub/new.msg", "sub/new.msg"},
        {"by an absolute path", "@/sub/new.msg", "sub/new.msg"},
        {"through a second link", "hop", "sub/new.msg"},
        {"into a missing directory", "none/new.msg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        t.SetLines({"a"});
        std::filesystem::create_directory(t.dir / "sub");
        std::filesystem::create_symlink("sub/new.msg", t.dir / "hop");
        const std::string to = c.points[0] == '@' ? t.dir.path() + c.points.substr(1) : c.points;
        std::filesystem::create_symlink(to, t.dir / "link.msg");
        t.ed.messageFileName = "link.msg";
        // Enter closes the error box, Esc leaves the save-as dialog.
        t.machine.onDry = [answered = 0](HeadlessMachine& m) mutable {
            m.PushKey(++answered == 1 ? test::NamedKey("Enter") : test::NamedKey("Esc"));
            return answered <= 2;
        };
        EXPECT_EQ(WriteMessageFile(t.ed, "link.msg", false), !c.target.empty());
        EXPECT_TRUE(std::filesystem::is_symlink(t.dir / "link.msg"));
        if (!c.target.empty()) {
            EXPECT_EQ(t.dir.Read(c.target), "a");
            EXPECT_EQ(t.ed.exitCode, 0);
        }
    }
}

// A failed write: the old file stays, the user is told (the error box with
// the name) and offered save-as, nothing counts as saved.
void ExpectFailedWrite(TestEditor& t, const std::string& name, const std::string& oldContents) {
    t.ed.messageFileName = name;
    t.ed.documentSaved = false;
    std::vector<std::string> screens;  // at each wait for a key
    t.machine.onDry = [&](HeadlessMachine& m) {
        screens.push_back(m.ScreenText());
        if (screens.size() == 1) m.PushKey(test::NamedKey("Enter"));  // confirms the error box
        else if (screens.size() == 2) m.PushKey(test::NamedKey("Esc"));  // leaves the save-as dialog
        return screens.size() <= 2;
    };
    EXPECT_FALSE(WriteMessageFile(t.ed, name, false));
    ASSERT_EQ(screens.size(), 2u) << "the error box, then the save-as dialog";
    EXPECT_NE(screens[0].find(Cp862ToUtf8(":םשב ץבוק רומשל ןתינ אל"_cp862)), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find(name), std::string::npos) << screens[0];
    EXPECT_NE(screens[1].find(Cp862ToUtf8(" םשב הרימש "_cp862)), std::string::npos) << screens[1];
    if (FileSize(name) >= 0) {
        EXPECT_EQ(t.dir.Read(name), oldContents);
    }
    EXPECT_EQ(t.ed.exitCode, 1);
    EXPECT_FALSE(t.ed.documentSaved);
    EXPECT_EQ(t.ed.lineTable[2], PadLine("--- GoldED+")) << "the document is untouched";
}

TEST(WriteMessageFile, FailedWriteLeavesTheOldFile) {
    TestEditor t;
    t.SetLines({"new text", "--- GoldED+", " * Origin: x"});
    t.dir.Write("m.msg", "old message");
    // The hook stands in for the real write and reports failure by returning an errno value, so
    // nothing reaches the disk.
    t.ed.writeFileHook = [](const std::string&, std::string_view) { return ENOSPC; };
    ExpectFailedWrite(t, "m.msg", "old message");
}

// A FIFO or a device under the name (a save-as onto one, or one put there
// since the start) is never replaced by a regular file.
TEST(WriteMessageFile, AFifoIsNotReplaced) {
    TestEditor t;
    t.SetLines({"a", "--- GoldED+"});
    ASSERT_EQ(mkfifo((t.dir / "m.msg").c_str(), 0600), 0);
    ExpectFailedWrite(t, "m.msg", "");
    struct stat st {};
    ASSERT_EQ(lstat((t.dir / "m.msg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(WriteMessageFile, DiskFullPartWayLeavesTheOldFile) {
    // A file-size limit makes the real write fail after a few bytes.
    TestEditor t;
    t.SetLines({std::string(70, 'n'), "--- GoldED+", " * Origin: x"});
    t.dir.Write("m.msg", "old message");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with
    // an error that the writer can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The XID line alone has 23 bytes, so a limit of 20 stops the write inside the first line.
    // Lowering just the soft limit lets the process raise it again afterwards.
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExpectFailedWrite(t, "m.msg", "old message");
    // The limit holds for the whole process and would also stop later tests from writing, so it is
    // put back before anything else is done.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    int leftovers = 0;
    for (auto& e : std::filesystem::directory_iterator(t.dir.path())) leftovers += e.path().filename() != "m.msg";
    EXPECT_EQ(leftovers, 0) << "no temporary file left behind";
}

// A message that must be written in place (another name links to it) on a
// full disk: the box and the save-as offer, and the old message whole under
// both names.
TEST(WriteMessageFile, AFullDiskInPlaceLeavesTheOldMessage) {
    TestEditor t;
    test::SmallTmpfs disk(t.dir / "mail", "64k");
    if (!disk.mounted()) GTEST_SKIP() << test::SmallTmpfs::kSkip;
    std::vector<std::string> lines(200, std::string(70, 'n'));
    lines.push_back("--- GoldED+");
    lines.push_back(" * Origin: x");
    lines[1] = "--- GoldED+";  // line 2, where ExpectFailedWrite looks for the untouched document
    t.SetLines(lines);
    const std::string old = "old message\n--- GoldED+\n * Origin: x\n";
    t.dir.Write("mail/m.msg", old);
    ASSERT_EQ(link((t.dir / "mail/m.msg").c_str(), (t.dir / "mail/other.msg").c_str()), 0);
    disk.Fill();
    ExpectFailedWrite(t, "mail/m.msg", old);
    EXPECT_EQ(t.dir.Read("mail/other.msg"), old);
}

TEST(WriteMessageFile, ReadOnlyFileIsNotReplaced) {
    // Root is not bound by the mode, so the write is made as another user.
    TestEditor t;
    t.SetLines({"new text", "--- GoldED+", " * Origin: x"});
    t.dir.Write("m.msg", "old message");
    // Replacing a file by a rename needs permission on the directory, not on the file. The writer
    // therefore has to respect the file's own mode separately.
    ASSERT_EQ(chmod((t.dir.path() + "/m.msg").c_str(), 0444), 0);
    // Declared after t and so destroyed before it, which means the editor fixture is torn down
    // once this object is gone.
    test::AsNobody user({t.dir.path(), t.dir.path() + "/m.msg"});
    ASSERT_TRUE(user.ok());
    ExpectFailedWrite(t, "m.msg", "old message");
}

TEST(WriteMessageFile, MissingDirectoryIsReported) {
    TestEditor t;
    t.SetLines({"a", "--- GoldED+"});
    ExpectFailedWrite(t, "no/such/dir/m.msg", "");
}

TEST(ReloadDocument, RestoresWhatWasWritten) {
    TestEditor t;
    const std::vector<std::string> doc = {"a", " " + std::string("םולש"_cp862), "", "--- Quillmaster v" QM_VERSION, " * Origin: o"};
    t.SetLines(doc);
    FlagAt(t.ed, 1) = 0;  // flags stay with their lines
    ASSERT_TRUE(WriteMessageFile(t.ed, "QMaster.Tmp", false));
    ASSERT_EQ(t.dir.Read("QMaster.Tmp").substr(0, kXid.size()), kXid);
    t.SetLines({"something else"});
    FlagAt(t.ed, 1) = 0;
    ReloadDocument(t.ed, "QMaster.Tmp");
    ASSERT_EQ(t.ed.lineCount, 5);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(t.ed.lineTable[size_t(n)], PadLine(doc[size_t(n - 1)])) << n;
    EXPECT_EQ(t.ed.lineFlags[1], 0);
    EXPECT_EQ(t.ed.lineFlags[5], 1);
}

TEST(ReloadDocument, CursorAndViewStayInside) {
    struct Case {
        int fileLines, current, top, wantCurrent, wantTop;
    };
    const Case cases[] = {
        {10, 40, 30, 10, 1},   // shorter than the view
        {50, 45, 40, 45, 29},  // the window would run past the end
        {100, 45, 40, 45, 40},
        {0, 3, 1, 1, 1},       // an empty file: one blank line
    };
    for (const auto& c : cases) {
        TestEditor t;
        std::string text;
        // The last line ends in "\n" too, yet ten such lines must load as ten: a final line end
        // does not open another line.
        for (int i = 1; i <= c.fileLines; ++i) text += "l" + std::to_string(i) + "\n";
        t.dir.Write("f", text);
        t.SetLines(std::vector<std::string>(100, "x"));
        t.ed.currentLine = c.current;
        t.ed.topLine = c.top;
        ReloadDocument(t.ed, "f");
        EXPECT_EQ(t.ed.lineCount, std::max(c.fileLines, 1));
        EXPECT_EQ(t.ed.currentLine, c.wantCurrent) << c.fileLines;
        EXPECT_EQ(t.ed.topLine, c.wantTop) << c.fileLines;
    }
}

// A missing file throws, unlike an empty one, which loads as a single blank line.
TEST(ReloadDocument, MissingFileIsARunError) {
    TestEditor t;
    EXPECT_THROW(ReloadDocument(t.ed, "gone.tmp"), RunError);
}

TEST(WriteMessageFile, GoldedReplyRoundTrip) {
    const std::string original = test::ReadGoldedFixture("reply-hardlines-no.msg");
    ASSERT_FALSE(original.empty());
    TestEditor t;
    t.dir.Write("golded.msg", original);
    t.ed.messageFileName = t.dir / "golded.msg";
    LoadMessageFile(t.ed);
    RememberCallerFile(t.ed);
    EXPECT_FALSE(t.ed.messageCrLf);
    ASSERT_TRUE(WriteMessageFile(t.ed, t.ed.messageFileName, false));

    // What GoldED+ must get back: LF line ends, our kludge first, our
    // tearline in place of its own, the origin line ended as GoldED+ ended it.
    std::string expected = kXid + "\n" + original;
    const std::string theirs = "--- GoldED+/LNX 1.1.5-b20250401\n";
    ASSERT_NE(expected.find(theirs), std::string::npos);
    expected.replace(expected.find(theirs), theirs.size(), "--- Quillmaster v" QM_VERSION "\n");
    ASSERT_EQ(expected.back(), '\n');
    EXPECT_EQ(t.dir.Read("golded.msg"), expected);
    EXPECT_EQ(t.ed.exitCode, 0);
    EXPECT_TRUE(t.ed.documentSaved);
}

// How the caller's file ended its last line decides how the written one ends.
TEST(WriteMessageFile, LastLineEndsAsTheCallersFileEnded) {
    struct Case {
        const char* what;
        const char* given;  // nullptr: no such file
        std::string written;
    } cases[] = {
        {"a line end after the last line", "A\nB\n", "A\nB\n"},
        {"none after the last line", "A\nB", "A\nB"},
        {"CR LF", "A\r\nB\r\n", "A\r\nB\r\n"},
        {"a line end before a final ^Z", "A\nB\n\x1A", "A\nB\n"},
        {"none before a final ^Z", "A\nB\x1A", "A\nB"},
        {"an empty file", "", "\n"},
        {"a file the editor creates", nullptr, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        if (c.given) t.dir.Write("golded.msg", c.given);
        t.ed.messageFileName = t.dir / "golded.msg";
        LoadMessageFile(t.ed);
        RememberCallerFile(t.ed);
        ASSERT_TRUE(WriteMessageFile(t.ed, t.ed.messageFileName, false));
        EXPECT_EQ(t.dir.Read("golded.msg"), c.written);
    }
}

// Only a write of the file the caller named makes the exit code 0, however
// that file is named and whatever the document is called by then.
TEST(WriteMessageFile, ExitCodeTellsWhetherTheCallersFileWasWritten) {
    struct Case {
        const char* what;
        std::vector<std::string> writes;  // each becomes the document's name, as F2 makes it
        int exitCode;
    } cases[] = {
        {"the caller's file", {"golded.msg"}, 0},
        {"another file, then that file again (F2, then F10)", {"copy.msg", "copy.msg"}, 1},
        {"the caller's file by a relative name", {"work/../golded.msg"}, 0},
        {"the caller's file through a second hard link", {"hard.msg"}, 0},
        {"the caller's file, then another", {"golded.msg", "copy.msg"}, 0},
        {"a link to another file", {"link.msg"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        t.dir.Write("golded.msg", "old\n");
        t.dir.Write("other.msg", "other\n");
        std::filesystem::create_directory(t.dir / "work");
        std::filesystem::create_hard_link(t.dir / "golded.msg", t.dir / "hard.msg");
        std::filesystem::create_symlink(t.dir / "other.msg", t.dir / "link.msg");
        t.ed.messageFileName = t.dir / "golded.msg";
        LoadMessageFile(t.ed);
        RememberCallerFile(t.ed);
        t.SetLines({"new"});
        for (const std::string& name : c.writes) {
            ASSERT_TRUE(WriteMessageFile(t.ed, name, false)) << name;
            t.ed.messageFileName = name;
        }
        EXPECT_EQ(t.ed.exitCode, c.exitCode);
    }
}

// A mail reader comparing times in 2-second steps must see the message as
// written: a write within the step of the load moves on to the next step.
TEST(WriteMessageFile, CallersFileTimeLeavesTheStepItWasLoadedIn) {
    struct Case {
        long long loaded, written, after;
    } cases[] = {
        {1000, 1000, 1002}, {1000, 1001, 1002}, {1001, 1001, 1002},
        {1000, 1002, 1002}, {1001, 1003, 1003}, {1001, 999, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loaded) + " " + std::to_string(c.written));
        TestEditor t;
        const std::string path = t.dir / "golded.msg";
        auto setTime = [](const std::string& p, long long s) {
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(s), 500000000}};
            ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
        };
        t.dir.Write("golded.msg", "old\n");
        setTime(path, c.loaded);
        t.ed.messageFileName = path;
        LoadMessageFile(t.ed);
        RememberCallerFile(t.ed);
        t.ed.writeFileHook = [&](const std::string& p, std::string_view contents) {
            std::ofstream(p, std::ios::binary | std::ios::trunc) << contents;
            setTime(p, c.written);  // the clock when the write happened
            return 0;
        };
        ASSERT_TRUE(WriteMessageFile(t.ed, path, false));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.after);
        // The editor knows the time it set: the next save asks nothing.
        ASSERT_TRUE(WriteMessageFile(t.ed, path, false));
    }
}

}  // namespace
}  // namespace qm
