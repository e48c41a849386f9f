// Loading the message at start-up from small files.
#include "editor/document/load.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/version.h"
#include "editor/state/editor_state.h"
#include "editor/message/templates.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/editor/document/document_helpers.h"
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

TEST(LoadMessage, FileShapes) {
    const std::string x100(100, 'x');
    const std::vector<LoadCase> cases = {
        {"our kludge line is dropped", "\x01XID: Quillmaster v" QM_VERSION "\r\nA\r\nB", {"A", "B"}, true},
        {"a second kludge right after it stays", "\x01XID: a\n\x01XID: b\nA\n", {"\x01XID: b", "A"}},
        {"a kludge further down goes too", "A\n\x01XID: x\nB\n", {"A", "B"}},
        {"a kludge as the only line", "\x01XID: x\n", {""}},
        {"other kludges stay", "\x01MSGID: 1:2/3 abc\nA\n", {"\x01MSGID: 1:2/3 abc", "A"}},
        {"0xFF in column 1", "\xFF" + std::string("שלום"_cp862) + "\n", {" " + std::string("שלום"_cp862)}},
        {"the record's filler in column 1", "~abc\nab~\n", {" abc", "ab~"}, false, '~'},
        {"0xFF elsewhere stays", "a\xFF\n", {"a\xFF"}},
        // A line wider than the screen: pieces of one paragraph, nothing lost.
        {"a long word is broken at 80", x100 + "\n", {std::string(kLineWidth, 'x') + "↩", std::string(20, 'x')}},
        {"a long line is broken after its last blank within 80", std::string(75, 'a') + " " + x100 + "\n",
         {std::string(75, 'a') + "↩", std::string(kLineWidth, 'x') + "↩", std::string(20, 'x')}},
        {"a blank at column 80 stays with the first piece", std::string(kLineWidth - 1, 'a') + " bc\n",
         {std::string(kLineWidth - 1, 'a') + "↩", "bc"}},
        {"exactly 80 is one line", std::string(kLineWidth, 'y') + "\n", {std::string(kLineWidth, 'y')}},
        {"the filler rule is for the file's own lines only", "~" + std::string(kLineWidth - 1, 'b') + "~c\n",
         {" " + std::string(kLineWidth - 1, 'b') + "↩", "~c"}, false, '~'},
        {"a long Hebrew line keeps every letter, its right end first", "\xFF" + std::string(84, '\x80') + "\n",
         {std::string(kLineWidth, '\x80') + "↩", std::string(76, ' ') + std::string(4, '\x80')}},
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
        t.ed.messageFileName = "golded.msg";
        if (c.file) t.dir.Write("golded.msg", *c.file);
        LoadMessageFile(t.ed);
        EXPECT_EQ(Loaded(t), c.lines);
        EXPECT_EQ(t.ed.messageCrLf, c.crlf);
        EXPECT_EQ(t.ed.messageFileName, "golded.msg") << "kept, so that saving creates the file";
        EXPECT_EQ(t.ed.currentLine, 1);
    }
}

// The message read whole and a file read in pieces of 64 KB go by the same
// rules: line ends, ^Z and the length limit falling on a piece's edge.
TEST(LoadMessage, ReadWholeAndReadInPiecesAgree) {
    const size_t piece = 65536;
    auto filled = [](size_t n, const std::string& tail) { return std::string(n, 'a') + tail; };
    struct Case {
        const char* name;
        std::string text;
        size_t maxLines = kMaxLoadedLines;
    };
    const std::vector<Case> cases = {
        {"CR LF across the edge", filled(piece - 1, "\r\nb\r\n")},
        {"a lone CR at the edge", filled(piece - 1, "\rb")},
        {"LF right after the edge", filled(piece, "\nb")},
        {"^Z as the edge's last byte, more after it", filled(piece - 1, "\x1A" "b\n")},
        {"^Z at the edge ending the text", filled(piece - 1, "\x1A")},
        {"^Z at the edge before a line end", "x\n" + filled(piece - 3, "\x1A\r\n")},
        {"^Z after the edge's line end", filled(piece - 2, "\n\x1A")},
        {"a line spanning three pieces", std::string(10, '\n') + filled(2 * piece + 7, "\nend")},
        {"a line stopped by the limit inside it", filled(200, "\nb\n"), 2},
        {"the limit reached at a ^Z", filled(160, "\x1A" "cd\n"), 2},
        {"the limit reached on a line end", filled(161, "\nb"), 2},
        {"the limit across the edge", filled(piece + 5, "\n"), 800},
        {"control bytes are characters", "a\x01" "b\x19\x1B\tc\n\x1A\x1A\n"},
        {"our kludge across the edge", filled(piece - 3, "\n\x01XID: x\r\nB\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.dir.Write("m", c.text);
        const std::optional<DocumentText> pieces = ReadDocumentText(t.dir / "m", c.maxLines, 0xFF, true);
        ASSERT_TRUE(pieces);
        const DocumentText whole = DocumentTextOf(c.text, c.maxLines, 0xFF, true);
        EXPECT_EQ(whole.lines, pieces->lines);
        EXPECT_EQ(whole.flags, pieces->flags);
        EXPECT_EQ(whole.more, pieces->more);
        EXPECT_EQ(whole.crlf, pieces->crlf);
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
    for (int shortLines : {5997, 5998}) {
        SCOPED_TRACE(shortLines);
        TestEditor t;
        std::string text;
        for (int i = 1; i <= shortLines; ++i) text += "s\n";
        text += std::string(170, 'L') + "\n";  // three pieces
        t.dir.Write("big.msg", text);
        bool told = false;
        t.machine.onDry = [&told](HeadlessMachine& m) {
            told = m.ScreenText().find("5999") != std::string::npos;
            m.PushKey(test::NamedKey("Enter"));
            return true;
        };
        LoadMessageFile(t.ed, "big.msg");
        EXPECT_EQ(t.ed.lineCount, std::min(shortLines + 3, 5999));
        EXPECT_EQ(told, shortLines + 3 > 5999);
        EXPECT_EQ(t.ed.loadedInPart, told);
    }
}

TEST(LoadMessage, StopsAt5999LinesAndSaysSo) {
    TestEditor t;
    std::string text;
    for (int i = 1; i <= 6005; ++i) text += std::to_string(i) + "\n";
    t.dir.Write("big.msg", text);
    t.machine.PushKey(test::NamedKey("Enter"));  // confirms the notice
    LoadMessageFile(t.ed, "big.msg");
    EXPECT_EQ(t.ed.lineCount, 5999);
    EXPECT_EQ(t.Text(5999), "5999");
    EXPECT_NE(t.machine.ScreenText().find("5999"), std::string::npos);
    EXPECT_TRUE(t.machine.ScriptEmpty());
}

#if defined(__SANITIZE_ADDRESS__)
#define QM_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_NO_ADDRESS_LIMIT 1
#endif
#endif

// The message loaded in a child process that may take only `room` bytes of
// memory beyond what it has: its exit code, 0 when it held the first 5999
// lines and knew more followed.
[[maybe_unused]] int LoadWithLittleMemory(const std::string& path, size_t room, bool withTemplate = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + room;
        struct rlimit rl {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        int code = 3;
        try {
            TestEditor t;
            t.machine.onDry = [](HeadlessMachine& m) {
                m.PushKey(test::NamedKey("Enter"));  // the notice
                return true;
            };
            if (withTemplate) {
                t.dir.Write("QMaster.Tpl", "Hello!\n@MESSAGE\n");
                t.ed.messageFileName = path;
                LoadMessageWithTemplate(t.ed);
            } else {
                LoadMessageFile(t.ed, path);
            }
            code = t.ed.lineCount == 5999 && t.ed.loadedInPart ? 0 : 1;
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file far larger than the document is read only as far as the document
// goes: neither its size nor its count of lines decides the memory taken.
TEST(LoadMessage, AHugeFileIsReadOnlyAsFarAsItIsKept) {
#ifdef QM_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "the address sanitizer reserves more than the limit allows";
#else
    TestEditor t;
    const std::string sparse = t.dir / "huge.msg";
    {
        std::ofstream(sparse, std::ios::binary) << "first line\n";
    }
    ASSERT_EQ(truncate(sparse.c_str(), off_t(1) << 30), 0);  // 1 GB, mostly one long line of zero bytes
    EXPECT_EQ(LoadWithLittleMemory(sparse, 64u << 20), 0);
    EXPECT_EQ(LoadWithLittleMemory(sparse, 64u << 20, true), 0) << "merged with a template";

    const std::string empty = t.dir / "empty-lines.msg";
    std::ofstream(empty, std::ios::binary) << std::string(20u << 20, '\n');  // 20 million empty lines
    EXPECT_EQ(LoadWithLittleMemory(empty, 64u << 20), 0);
    EXPECT_EQ(LoadWithLittleMemory(empty, 64u << 20, true), 0) << "merged with a template";
#endif
}

// A real Hebrew sentence, in the order it is read.
const std::string kSentence = Utf8ToCp862(
    "שלום לכולם, אני כותב את ההודעה הזאת כדי לבדוק שהעורך שומר על סדר הקריאה של שורה עברית ארוכה מאוד");

std::string Reversed(std::string s) { return {s.rbegin(), s.rend()}; }

// The words of a text joined by single blanks.
std::string Words(std::string_view text) {
    std::string out;
    size_t i = 0;
    while ((i = text.find_first_not_of(' ', i)) != std::string_view::npos) {
        size_t j = std::min(text.find(' ', i), text.size());
        out += (out.empty() ? "" : " ") + std::string(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// A line wider than the screen, however it comes in, becomes lines of one
// paragraph that keep every character and the reading order: a line whose
// first strong letter from the right is Hebrew starts (its right end)
// on the first line, each line ending at column 80.
TEST(LongLines, KeepReadingOrderAndEveryCharacterForEveryWayIn) {
    struct Case {
        const char* name;
        std::string line;  // as the file holds it, in visual order
        bool rightToLeft;
        int pieces;
        bool wideWord = false;  // a word wider than the screen
    };
    std::string english;
    for (int i = 1; i <= 25; ++i) english += (i > 1 ? " word" : "word") + std::to_string(i % 10);
    english += std::string(174 - english.size(), 'z');
    const std::vector<Case> cases = {
        {"a Hebrew sentence", Reversed(kSentence), true, 2},
        {"a Hebrew sentence opening with a year", Reversed("2027 " + kSentence), true, 2},
        {"a Hebrew sentence ending in an English name", "GoldED " + Reversed(kSentence), true, 2},
        {"a Hebrew sentence right-aligned past column 80", std::string(30, ' ') + Reversed(kSentence), true, 2},
        {"an English line of 174 characters", english, false, 3},
        {"digits and signs only", std::string(90, '7') + " -- " + std::string(20, '1'), false, 2, true},
        {"one Hebrew word wider than the screen", std::string(100, '\x80'), true, 2, true},
    };
    enum Way { StartUp, LoadKey, ImportKey, PassageKey, Reload };
    const char* wayNames[] = {"start-up", "Ctrl+L", "F3", "Alt+V", "reload"};
    for (const Case& c : cases) {
        ASSERT_GT(c.line.size(), 80u) << c.name;
        for (Way way : {StartUp, LoadKey, ImportKey, PassageKey, Reload}) {
            SCOPED_TRACE(std::string(c.name) + ", " + wayNames[way]);
            test::DocEditor t;
            t.Numbered(1);
            t.ed.documentSaved = true;
            t.dir.Write("in.txt", "before\n" + c.line + "\nafter\n");
            t.ed.lastImportName = "in.txt";
            switch (way) {
                case StartUp: LoadMessageFile(t.ed, "in.txt"); break;
                case LoadKey: t.Press("{Ctrl+L}{Enter}"); break;
                case ImportKey: t.Press("{F3}{Enter}"); break;
                case PassageKey: t.Press("{Alt+V}{Enter}{End}{Enter}{Home}{Enter}{F3}"); break;
                case Reload: ReloadDocument(t.ed, "in.txt"); break;
            }
            int first = 0, last = 0;
            for (int n = 1; n <= t.ed.lineCount; ++n) {
                if (t.Text(n) == "before") first = n + 1;
                if (t.Text(n) == "after") last = n - 1;
            }
            ASSERT_GT(first, 0);
            ASSERT_EQ(last - first + 1, c.pieces);
            std::string read;
            for (int n = first; n <= last; ++n) {
                const Line& l = t.ed.lineTable[size_t(n)];
                EXPECT_EQ(c.rightToLeft ? TrailingSpaces(l) : LeadingSpaces(l), 0) << "line " << n;
                read += " " + (c.rightToLeft ? Reversed(l) : l);
                // The imported passage takes lines by the block's rules, each a paragraph.
                if (way != Reload && way != PassageKey) {
                    EXPECT_EQ(t.ed.lineFlags[size_t(n)], n == last ? 1 : 0) << "line " << n;
                }
            }
            std::string expected = c.rightToLeft ? Reversed(c.line) : c.line;
            // Text from another file takes the record's final mem.
            if (way == LoadKey || way == ImportKey || way == PassageKey)
                std::replace(expected.begin(), expected.end(), '\x8D', char(t.ed.config.finalMemCharacter));
            // Every character in order; words apart where a word is wider
            // than the screen and so cannot stay whole.
            auto noBlanks = [](std::string x) { std::erase(x, ' '); return x; };
            EXPECT_EQ(noBlanks(read), noBlanks(expected));
            if (!c.wideWord) {
                EXPECT_EQ(Words(read), Words(expected));
            }
        }
    }
}

// The sentence loaded and saved reads back in its own order: its start on
// the first line.
TEST(LongLines, AHebrewSentenceIsSavedInReadingOrder) {
    TestEditor t;
    t.dir.Write("msg.txt", Reversed(kSentence) + "\n");
    LoadMessageFile(t.ed, "msg.txt");
    ASSERT_TRUE(WriteMessageFile(t.ed, "msg.txt", false));
    std::string read;
    for (std::string line : SplitTextLines(t.dir.Read("msg.txt"))) {
        if (line.rfind("\x01", 0) == 0) continue;  // the kludge line
        if (!line.empty() && uint8_t(line[0]) == t.ed.config.hebrewMarginFiller) line[0] = ' ';
        read += " " + Reversed(line);
    }
    EXPECT_EQ(Words(read), Words(kSentence));
    EXPECT_EQ(Words(Reversed(t.ed.lineTable[1])).substr(0, 11), Utf8ToCp862("שלום לכולם,"));
}

}  // namespace
}  // namespace qm
