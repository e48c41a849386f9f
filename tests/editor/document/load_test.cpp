// Loading the message at start-up from small files.
#include "editor/document/load.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/cp862.h"
#include "tests/support/editor_fixture.h"

namespace qm {
namespace {

using test::TestEditor;

// The document as lines without trailing blanks, a "↩" after a line that
// the next one continues (flag 0); checks every line is 80 bytes.
std::vector<std::string> Loaded(const TestEditor& t) {
    std::vector<std::string> out;
    // Lines count from 1, in the table as in the document.
    for (int n = 1; n <= t.ed.lineCount; ++n) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(t.ed.lineTable[size_t(n)].size(), 80u) << "line " << n;
        out.push_back(t.Text(n) + (t.ed.lineFlags[size_t(n)] ? "" : "↩"));
    }
    return out;
}

// One file and the document it has to become. `lines` is in the notation of Loaded: 100 x's are
// written as 80 x's with the arrow and then 20 without it. `crlf` is the line-end style the editor
// has to remember; files with LF or CR alone leave it false.
struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no such file
    std::vector<std::string> lines;
    bool crlf = false;
    uint8_t filler = 0xFF;
};

// Here long lines are broken and not cut as in InsertTextFile. With 75 a's, a blank and 100 x's,
// the last blank within 80 is at column 76, so the first piece ends there and the x's split into
// 80 and 20. A blank made from the filler in column 1 is no place to break: "~", 79 b's and "~c"
// break at 80. A document never ends up without lines; an empty or missing file gives one empty
// line.
TEST(LoadMessage, FileShapes) {
    const std::string x100(100, 'x');
    const std::vector<LoadCase> cases = {
        {"our kludge line is dropped", "\x01XID: Quillmaster v1.32\r\nA\r\nB", {"A", "B"}, true},
        {"a second kludge right after it stays", "\x01XID: a\n\x01XID: b\nA\n", {"\x01XID: b", "A"}},
        {"a kludge further down goes too", "A\n\x01XID: x\nB\n", {"A", "B"}},
        {"a kludge as the only line", "\x01XID: x\n", {""}},
        {"other kludges stay", "\x01MSGID: 1:2/3 abc\nA\n", {"\x01MSGID: 1:2/3 abc", "A"}},
        {"0xFF in column 1", "\xFF" + std::string("שלום"_cp862) + "\n", {" " + std::string("שלום"_cp862)}},
        {"the record's filler in column 1", "~abc\nab~\n", {" abc", "ab~"}, false, '~'},
        {"0xFF elsewhere stays", "a\xFF\n", {"a\xFF"}},
        // A line wider than the screen: pieces of one paragraph, nothing lost.
        {"a long word is broken at 80", x100 + "\n", {std::string(80, 'x') + "↩", std::string(20, 'x')}},
        {"a long line is broken after its last blank within 80", std::string(75, 'a') + " " + x100 + "\n",
         {std::string(75, 'a') + "↩", std::string(80, 'x') + "↩", std::string(20, 'x')}},
        {"a blank at column 80 stays with the first piece", std::string(79, 'a') + " bc\n",
         {std::string(79, 'a') + "↩", "bc"}},
        {"exactly 80 is one line", std::string(80, 'y') + "\n", {std::string(80, 'y')}},
        {"the filler rule is for the file's own lines only", "~" + std::string(79, 'b') + "~c\n",
         {" " + std::string(79, 'b') + "↩", "~c"}, false, '~'},
        {"a long Hebrew line keeps every letter", "\xFF" + std::string(84, '\x80') + "\n",
         {" " + std::string(79, '\x80') + "↩", std::string(5, '\x80')}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, true},
        {"no end on the last line", "a\nb", {"a", "b"}},
        {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"^Z as the last byte ends the text", "a\r\nb\r\n\x1A", {"a", "b"}, true},
        {"^Z elsewhere is a character", "a\x1A" "b\n\x1A\nc", {"a\x1A" "b", "\x1A", "c"}},
        {"^Z right before the end", "a\n\x1A\x1A", {"a", "\x1A"}},
        {"empty file", "", {""}},
        {"only a line end", "\n", {""}},
        {"missing file", std::nullopt, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.ed.config.hebrewMarginFiller = c.filler;
        // LoadMessageFile is called without a name below and takes it from here.
        t.ed.messageFileName = "golded.msg";
        // For the missing file nothing is written, so the load meets a name with no file behind
        // it.
        if (c.file) t.dir.Write("golded.msg", *c.file);
        LoadMessageFile(t.ed);
        EXPECT_EQ(Loaded(t), c.lines);
        EXPECT_EQ(t.ed.messageCrLf, c.crlf);
        EXPECT_EQ(t.ed.messageFileName, "golded.msg") << "kept, so that saving creates the file";
        EXPECT_EQ(t.ed.currentLine, 1);
    }
}

TEST(LoadMessage, StartLine) {
    for (int start : {1, 3, 5, 6, 0}) {
        TestEditor t;
        t.dir.Write("m", "1\n2\n3\n4\n5\n");
        t.ed.config.startLine = uint16_t(start);
        LoadMessageFile(t.ed, "m");
        EXPECT_EQ(t.ed.currentLine, start >= 1 && start <= 5 ? start : 1) << start;
        EXPECT_EQ(t.ed.topLine, 1);
        EXPECT_TRUE(t.ed.redrawAll);
    }
}

// The first name differs from the one on disk in letter case only. The second has blanks, quotes,
// a backslash and a Hebrew letter in UTF-8, and must reach the file system unchanged.
TEST(LoadMessage, NameIsFoundWithoutCaseAndAsWritten) {
    TestEditor t;
    t.dir.Write("Golded.MSG", "found\n");
    LoadMessageFile(t.ed, t.dir.path() + "/GOLDED.msg");
    EXPECT_EQ(t.Text(1), "found");
    t.dir.Write("a b \"c\" \\ \xD7\x90.msg", "odd name\n");
    LoadMessageFile(t.ed, "a b \"c\" \\ \xD7\x90.msg");
    EXPECT_EQ(t.Text(1), "odd name");
}

// The pieces of long lines count against the limit: what does not fit is
// not loaded, and the notice says so.
TEST(LoadMessage, PiecesOfLongLinesCountTowardsTheLimit) {
    // The long line needs three places below the limit of 5999. After 5997 short lines two of its
    // pieces fit, after 5998 only one, and both times the count stops at 5999.
    for (int shortLines : {5997, 5998}) {
        SCOPED_TRACE(shortLines);
        TestEditor t;
        std::string text;
        for (int i = 1; i <= shortLines; ++i) text += "s\n";
        // 170 characters without a blank break into 80, 80 and 10.
        text += std::string(170, 'L') + "\n";  // three pieces
        t.dir.Write("big.msg", text);
        bool told = false;
        // Runs only when the editor waits for a key that is not there, which during a load means a
        // box is open. It reads the screen first and then presses Enter to close the box.
        t.machine.onDry = [&told](HeadlessMachine& m) {
            told = m.ScreenText().find("5999") != std::string::npos;
            m.PushKey(0x1C, 0x0D);
            return true;
        };
        LoadMessageFile(t.ed, "big.msg");
        EXPECT_EQ(t.ed.lineCount, std::min(shortLines + 3, 5999));
        EXPECT_EQ(told, shortLines + 3 > 5999);
        // The flag must agree with the notice, so a text loaded in part can still be recognised
        // after the box is gone.
        EXPECT_EQ(t.ed.loadedInPart, told);
    }
}

TEST(LoadMessage, StopsAt5999LinesAndSaysSo) {
    TestEditor t;
    std::string text;
    // Each line holds its own number, so the text of the last line shows that the first 5999 were
    // kept and the rest left out. The limit is one below the 6000 that InsertTextFile allows.
    for (int i = 1; i <= 6005; ++i) text += std::to_string(i) + "\n";
    t.dir.Write("big.msg", text);
    t.machine.PushKey(0x1C, 0x0D);  // confirms the notice
    LoadMessageFile(t.ed, "big.msg");
    EXPECT_EQ(t.ed.lineCount, 5999);
    EXPECT_EQ(t.Text(5999), "5999");
    EXPECT_NE(t.machine.ScreenText().find("5999"), std::string::npos);
    // The key has been used, so the notice really did wait for it.
    EXPECT_TRUE(t.machine.ScriptEmpty());
}

}  // namespace
}  // namespace qm
