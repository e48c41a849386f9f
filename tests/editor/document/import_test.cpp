// InsertTextFile and its line rules, the "@F" rule, F3, Ctrl+L, F4 and the
// file-name dialog.
#include "editor/document/import.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/screen.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/as_nobody.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::DocEditor;

TEST(InsertTextFile, LineRules) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;  // CP862, trailing blanks trimmed
        uint8_t finalMem = 'O';
        uint8_t filler = 0xFF;
    };
    // A byte escape followed by "b" is split into two literals, because b is a hex digit and would
    // be read as part of the escape. The binary case gives its lengths, 5 and 4, since a plain
    // literal would end at the leading zero byte.
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF, no end on the last line", "a\nb", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"blank lines stay", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"^Z as the last byte ends the text", "a\r\n\x1A", {"a"}},
        {"^Z elsewhere is a character", "a\r\n\x1A" "b\r\n", {"a", "\x1A" "b"}},
        {"final mem becomes the record's character", "\x8D\x80\x8D\n", {"O\x80O"}},
        {"final mem stays when the record says 0x8D", "\x8D\x80\n", {"\x8D\x80"}, 0x8D},
        {"column-1 filler and 0xFF become blanks", "~a~\n\xFF" "b\xFF\n", {" a~", " b\xFF"}, 'O', '~'},
        {"binary bytes are kept", std::string("\0\x01\x02z\n", 5), {std::string("\0\x01\x02z", 4)}},
        {"an empty file inserts nothing", "", {}},
        {"the kludge line is not dropped here", "\x01XID: x\n", {"\x01XID: x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        t.Numbered(2);
        t.ed.config.finalMemCharacter = c.finalMem;
        t.ed.config.hebrewMarginFiller = c.filler;
        // Starting from true shows both outcomes: an insert that adds lines must clear the mark,
        // and the empty file must leave it set.
        t.ed.documentSaved = true;
        t.dir.Write("in.txt", c.file);
        ASSERT_TRUE(InsertTextFile(t.ed, "in.txt", 2));
        // Stops here on a wrong count, since the loop below indexes the tables by the expected
        // number of lines.
        ASSERT_EQ(t.ed.lineCount, 2 + int(c.lines.size()));
        for (size_t k = 0; k < c.lines.size(); ++k) {
            EXPECT_EQ(t.Text(2 + int(k)), c.lines[k]) << "line " << k;
            // Text() trims the trailing blanks, so the stored width has to be tested apart: a line
            // is padded to 80 bytes whatever the file held.
            EXPECT_EQ(t.ed.lineTable[2 + k].size(), 80u);
            // Flag 1 ends a paragraph, 0 would mean that the next line continues it. These short
            // lines each stand alone.
            EXPECT_EQ(t.ed.lineFlags[2 + k], 1);
        }
        EXPECT_EQ(t.Text(1), "L1");
        EXPECT_EQ(t.Text(t.ed.lineCount), "L2");
        EXPECT_EQ(t.ed.documentSaved, c.lines.empty());
    }
}

// The document holds at most 6000 lines: 5990 + 11 = 6001 is refused as a whole, not cut to what
// fits, while 5990 + 10 = 6000 is accepted.
TEST(InsertTextFile, PastTheLineLimitNothingIsInserted) {
    DocEditor t;
    t.Numbered(5990);
    std::string file;
    for (int i = 0; i < 11; ++i) file += "x\n";
    t.dir.Write("in.txt", file);
    t.machine.PushKey(test::NamedKey("Enter"));  // closes the error box
    EXPECT_FALSE(InsertTextFile(t.ed, "in.txt", 3));
    EXPECT_EQ(t.ed.lineCount, 5990);
    EXPECT_EQ(t.Text(3), "L3");
    // Ten lines still fit.
    t.dir.Write("in.txt", file.substr(2));
    EXPECT_TRUE(InsertTextFile(t.ed, "in.txt", 3));
    EXPECT_EQ(t.ed.lineCount, 6000);
}

TEST(InsertTextFile, AFileThatCannotBeOpenedSaysSo) {
    DocEditor t;
    t.Numbered(2);
    t.dir.Write("locked.txt", "secret\n");
    ::chmod((t.dir / "locked.txt").c_str(), 0);
    // Root may open a file whatever its mode, so taking the permissions away would not by itself
    // make the open fail when the tests run as root.
    test::AsNobody nobody({t.dir.path(), t.dir / "locked.txt"});
    ASSERT_TRUE(nobody.ok());
    std::string box;
    t.EnterOnFirstBox(box);
    EXPECT_FALSE(InsertTextFile(t.ed, "locked.txt", 2));
    EXPECT_EQ(t.ed.lineCount, 2);
    // The Hebrew is spelled from its last letter to its first, because the screen holds text in
    // visual order. Read from the right it says that the file cannot be read, with the colon at
    // the end.
    EXPECT_NE(box.find(Cp862ToUtf8(":ץבוקה תא אורקל ןתינ אל"_cp862)), std::string::npos);
}

TEST(FileMarker, ReplacesEveryAtF) {
    struct Case {
        const char* text;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"-- @f --", "NOTE.TXT", "-- NOTE.TXT --"},
        {"@F and @f", "A.B", "A.B and A.B"},
        {"no marker", "A.B", "no marker"},
        {"@", "A.B", "@"},
        {"@@F", "A.B", "@A.B"},
        {"<@F>", "A@F.TXT", "<A@F.TXT>"},  // a name holding "@F" is put in once
        {"@F@F", "X@", "X@X@"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceFileMarker(c.text, c.name), c.result) << c.text;
    // The directory is dropped, the name goes to upper case and the dot stays even without an
    // extension. "[NOTE.]" takes 7 bytes, and the 2 blanks after it are the padding of the line.
    EXPECT_EQ(MarkerLine("[@F]", "/home/u/note").substr(0, 9), "[NOTE.]  ") << "the short name";
    // A marker becomes a document line, so 90 characters are cut to the 80 of a line.
    EXPECT_EQ(MarkerLine(std::string(90, '@'), "x").size(), 80u);
    // A name on disk in UTF-8 goes into the text in the code page of the
    // text, as the chooser shows it; bytes that are no UTF-8 stay as they are.
    EXPECT_EQ(Cp862ToUtf8(MarkerLine("[@F]", "/home/u/שלום.txt").substr(0, 10)), "[שלום.TXT]");
    EXPECT_EQ(MarkerLine("[@F]", "/home/u/\x80\x81.txt").substr(0, 8), "[\x80\x81.TXT]");
}

// F3 on line 5 with a three-line file.
TEST(ImportFile, FileBetweenTheMarkers) {
    DocEditor t;
    t.Numbered(6, 5);
    t.dir.Write("NOTE.TXT", "one\r\ntwo\r\nthree\r\n");
    // The name is typed in lower case while the file is NOTE.TXT, so the lookup ignores case. The
    // field's text is remembered as typed, as lastImportName shows below.
    t.Press("{F3}note.txt{Enter}");
    const std::string b = Cp862ToUtf8(ReplaceFileMarker(t.ed.config.importFileBegin, "NOTE.TXT"));
    const std::string e = Cp862ToUtf8(ReplaceFileMarker(t.ed.config.importFileEnd, "NOTE.TXT"));
    // The passage goes in before the cursor line: 6 lines + 3 from the file + 2 markers = 11. The
    // cursor keeps its number, 5, and so ends on the opening marker.
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"L1", "L2", "L3", "L4", b, "one", "two", "three", e, "L5", "L6"}));
    EXPECT_EQ(t.ed.currentLine, 5);
    EXPECT_EQ(t.ed.lastImportName, "note.txt");
    EXPECT_FALSE(t.ed.documentSaved);
}

TEST(ImportFile, AboveAndInsideABlockTheBoundsKeepToTheirLines) {
    struct Case {
        int line;
        const char* block;
    };
    for (const Case c : {Case{2, "L4 L5 L6"}, Case{4, "L4 L5 L6"}, Case{5, "L4 M1 x M2 L5 L6"}, Case{8, "L4 L5 L6"}}) {
        SCOPED_TRACE(c.line);
        DocEditor t;
        t.Numbered(9, c.line);
        t.ed.config.importFileBegin = "M1";
        t.ed.config.importFileEnd = "M2";
        SetBlockBounds(t.ed, 4, 6);
        t.dir.Write("a.txt", "x\n");
        t.Press("{F3}a.txt{Enter}");
        EXPECT_EQ(t.Range(t.ed.blockStart, t.ed.blockEnd), c.block);
    }
}

// The markers count towards the limit of 6000: b.txt needs 2 + 2 lines, and 5997 + 4 = 6001 is one
// too many.
TEST(ImportFile, TooLongForTheDocumentIsRefusedWhole) {
    DocEditor t;
    t.Numbered(5997, 2);
    t.dir.Write("a.txt", "x\n");  // 1 line + 2 markers = 6000: fits
    t.dir.Write("b.txt", "x\ny\n");
    // The first Enter accepts the name, the second closes the error box. Without it the box would
    // wait with no key left.
    t.Press("{F3}b.txt{Enter}{Enter}");
    EXPECT_EQ(t.ed.lineCount, 5997);
    EXPECT_EQ(t.TextUtf8(2), "L2");
    t.Press("{F3}a.txt{Enter}");
    EXPECT_EQ(t.ed.lineCount, 6000);
}

TEST(ImportFile, EscKeepsTheFieldText) {
    DocEditor t;
    t.Numbered(3, 2);
    t.ed.lastImportName = "old.txt";
    // The first typed character replaces the proposed "old.txt" instead of being added to it;
    // otherwise the field would hold both names.
    t.Press("{F3}new.txt{Esc}");
    EXPECT_EQ(t.ed.lineCount, 3);
    EXPECT_EQ(t.ed.lastImportName, "new.txt") << "the field's text is proposed next time";
}

TEST(ImportFile, ALongChosenPathIsProposedWhole) {
    DocEditor t;
    t.Numbered(2, 2);
    const std::string deep = "a_directory_with_a_rather_long_name/and_another_one_below_it";
    std::filesystem::create_directories(t.dir / deep);
    t.dir.Write(deep + "/notes.txt", "x\n");
    // The mask names the directory; ".." comes first, then notes.txt.
    t.Press({"{F3}" + deep + "{Enter}", "{Down}{Enter}"});
    const std::string path = t.dir / (deep + "/notes.txt");
    // Checks the premise of the test: with a short path, a proposal cut to some width could pass
    // unnoticed.
    ASSERT_GT(path.size(), 75u);
    EXPECT_EQ(t.ed.lastImportName, path);
    EXPECT_EQ(t.ed.lineCount, 5);
    EXPECT_EQ(t.Text(3), "x");
}

TEST(LoadFile, ReplacesTheDocument) {
    struct Case {
        const char* name;
        bool saved;
        const char* answer;  // keys for the confirm box
        bool loads;
    };
    // The confirm box opens on "no": Enter alone refuses, and Left moves to "yes" first. The
    // answer is a key group of its own, given once the box waits, because the box drops keys typed
    // ahead.
    const Case cases[] = {
        {"unchanged: no question", true, "", true},
        {"changed, answered yes", false, "{Left}{Enter}", true},
        {"changed, answered no", false, "{Enter}", false},
        {"changed, Esc", false, "{Esc}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t(true);
        t.Numbered(8, 6);
        // This and the state set below differ from what a load leaves behind, so that each reset
        // checked at the end is seen to happen.
        t.ed.topLine = 3;
        t.ed.pushMode = true;
        SetBlockBounds(t.ed, 7, 8);
        t.ed.messageFileName = "/tmp/golded.msg";
        t.ed.documentSaved = c.saved;
        t.dir.Write("other.txt", "a\nb\n");
        t.Press({"{Ctrl+L}other.txt{Enter}", c.answer});
        if (!c.loads) {
            EXPECT_EQ(t.ed.lineCount, 8);
            EXPECT_EQ(t.ed.messageFileName, "/tmp/golded.msg");
            continue;
        }
        // A load adds a blank line after the file's text, so two lines become three.
        EXPECT_EQ(t.Lines(), (std::vector<std::string>{"a", "b", ""}));
        EXPECT_EQ(t.ed.currentLine, 1);
        EXPECT_EQ(t.ed.topLine, 1);
        // The editor is in Hebrew mode here, where the cursor starts at the right, at column 64;
        // the F4 test, without that mode, expects column 1.
        EXPECT_EQ(t.ed.cursorColumn, 64);
        EXPECT_FALSE(t.ed.pushMode);
        // The loaded text is no longer tied to the message file. A refused load, above, keeps the
        // name.
        EXPECT_TRUE(t.ed.messageFileName.empty());
        EXPECT_TRUE(t.ed.documentSaved);
        EXPECT_FALSE(t.ed.blockMarked);
        EXPECT_EQ(t.ed.blockStart, 0);
        EXPECT_EQ(t.ed.blockEnd, 0);
    }
}

// A load for editing, as at start-up: the first 5999 lines, the user told,
// and saving over the file asks, since its end was never read.
TEST(LoadFile, AFileTooLongComesInAsFarAsItGoes) {
    DocEditor t;
    t.Numbered(4, 2);
    // With the document marked as saved, Ctrl+L does not ask for confirmation, so the first box to
    // appear is the notice about the length.
    t.ed.documentSaved = true;
    std::string big = "\x01XID: ours\n";
    for (int i = 1; i <= 6000; ++i) big += std::to_string(i) + "\n";
    t.dir.Write("big.txt", big);
    std::string box;
    t.EnterOnFirstBox(box);
    t.Press("{Ctrl+L}big.txt{Enter}");
    EXPECT_NE(box.find("5999"), std::string::npos);
    // A load stops at 5999 lines so that the added blank line still fits within 6000.
    EXPECT_EQ(t.ed.lineCount, 6000);  // and the blank line after them
    EXPECT_EQ(t.TextUtf8(1), "1");
    EXPECT_EQ(t.TextUtf8(5999), "5999");
    EXPECT_TRUE(t.ed.partlyLoadedFile.SameFile(StampOf(t.dir / "big.txt")));
}

TEST(NewDocument, AlwaysAsks) {
    for (bool yes : {true, false}) {
        DocEditor t;
        t.Numbered(5, 3);
        // Ctrl+L asks nothing for a saved document, but F4 asks even then, since it throws the
        // text away.
        t.ed.documentSaved = true;
        // Only the start of the block is set; the end is 0. That already counts as marked, as the
        // answer "no" shows by leaving blockMarked true.
        SetBlockBounds(t.ed, 4, 0);
        t.Press({"{F4}", yes ? "{Left}{Enter}" : "{Enter}"});
        // An empty document is one blank line, not zero lines, so the cursor has a line to stand
        // on.
        EXPECT_EQ(t.ed.lineCount, yes ? 1 : 5);
        EXPECT_EQ(t.ed.blockMarked, !yes);
        EXPECT_TRUE(t.ed.documentSaved) << "a new document keeps the saved mark";
        if (yes) {
            EXPECT_EQ(t.Text(1), "");
            EXPECT_EQ(t.ed.cursorColumn, 1);
        }
    }
}

TEST(AskFileName, AMaskOpensTheChooser) {
    DocEditor t;
    t.dir.Write("b.txt", "");
    t.dir.Write("a.txt", "");
    t.dir.Write("c.msg", "");
    std::string chooser;
    // Called when the dialog waits with no keys left, which is when the chooser is on the screen.
    // The rows are read before the keys that close it are sent, and a filled string marks that
    // this was done, so a second call gives up.
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (!chooser.empty()) return false;
        chooser = m.RowText(5) + "\n" + m.RowText(6) + "\n" + m.RowText(7);
        for (Key k : test::Keys("{Down}{Enter}")) m.PushKey(k);
        return true;
    };
    for (Key k : test::Keys("*.TXT{Enter}")) t.machine.PushKey(k);
    FileNameAnswer a = AskFileName(t.ed, "c", 38, "p", 43, "");
    EXPECT_NE(chooser.find(" a.txt "), std::string::npos) << chooser;
    EXPECT_NE(chooser.find(" b.txt "), std::string::npos) << chooser;
    EXPECT_EQ(chooser.find("c.msg"), std::string::npos) << chooser;
    EXPECT_TRUE(a.confirmed);
    // The two results differ: name is the full path of the chosen file, while field keeps the mask
    // as it was typed.
    EXPECT_EQ(a.name, t.dir.path() + "/b.txt");
    EXPECT_EQ(a.field, "*.TXT");
}

TEST(AskFileName, EndsAsTheUserLeaves) {
    struct Case {
        const char* keys;
        bool confirmed;
        const char* name;
    };
    // After Esc the name may still hold the typed text, as in the third case, so a caller has to
    // look at confirmed before using it. A name found without regard to case comes back as typed,
    // not as spelled on disk.
    const Case cases[] = {
        {"here.txt{Enter}", true, "here.txt"},
        {"HERE.TXT{Enter}", true, "HERE.TXT"},  // found without regard to case
        {"here.txt{Esc}", false, "here.txt"},
        {"{Enter}{Esc}", false, ""},             // the chooser left with Esc
        {"nothing*.x{Enter}{Esc}", false, ""},  // nothing matches: asked again, with the old proposal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DocEditor t;
        t.dir.Write("here.txt", "x");
        for (Key k : test::Keys(c.keys)) t.machine.PushKey(k);
        FileNameAnswer a = AskFileName(t.ed, "c", 38, "p", 43, "");
        EXPECT_EQ(a.confirmed, c.confirmed);
        EXPECT_EQ(a.name, c.name);
        // A key left over would mean that the dialog ended earlier than the case expects.
        EXPECT_TRUE(t.machine.ScriptEmpty());
    }
}

TEST(ReadTextFileLines, StopsAtTheLimitAndRefusesDirectories) {
    test::TempDir dir;
    dir.Write("f", "1\n2\n3\n");
    bool more = false;
    auto lines = ReadTextFileLines(dir / "f", 2, &more);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 2u);
    EXPECT_TRUE(more);
    // The flag is still true from the call before, so false here proves that the function writes
    // it both ways. Exactly as many lines as the limit is not "more".
    lines = ReadTextFileLines(dir / "f", 3, &more);
    EXPECT_FALSE(more);
    // On Linux a directory can be opened for reading and fails only when it is read, so a
    // successful open is not enough to accept it.
    EXPECT_FALSE(ReadTextFileLines(dir.path(), 10));
    EXPECT_FALSE(ReadTextFileLines(dir / "missing", 10));
}

// Ctrl+Z after each block operation and each way a file or a new text comes
// in, the cursor above the block, puts back the text, the cursor and the
// block; Alt+Z brings the change back. So too for lines added and removed
// above the block, which the view moves the bounds for.
TEST(DocumentUndo, EachOperationIsUndoneWithCursorAndBlock) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // the last group ends the operation
    };
    // Ctrl+L and F4 need two groups, because their confirm box drops keys typed ahead. The other
    // operations run through in one.
    const Case cases[] = {
        {"F3", {"{F3}a.txt{Enter}"}},
        {"Alt+V", {"{Alt+V}a.txt{Enter}{Down}{Enter}{F3}"}},
        {"Ctrl+L", {"{Ctrl+L}a.txt{Enter}", "{Left}{Enter}"}},
        {"F4", {"{F4}", "{Left}{Enter}"}},
        {"F7", {"{F7}"}},
        {"F8", {"{F8}"}},
        {"Ctrl+F6", {"{Ctrl+F6}"}},
        {"Enter", {"{Enter}"}},
        {"Ctrl+Y", {"{Ctrl+Y}"}},
    };
    struct Snapshot {
        std::vector<std::string> lines;
        int line, column, top;
        bool marked;
        int start, end;
        std::string name;  // the message file F4 and Ctrl+L leave
        bool operator==(const Snapshot&) const = default;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        t.Numbered(9, 3);
        t.ed.cursorColumn = 2;
        SetBlockBounds(t.ed, 5, 7);
        t.ed.documentSaved = false;  // Ctrl+L asks too
        t.ed.messageFileName = t.dir / "golded.msg";
        t.dir.Write("a.txt", "x\ny\n");
        // The state is read whenever the editor waits for the next key, as
        // the user sees it: before the operation, after it, after Ctrl+Z
        // and after Alt+Z.
        std::vector<std::string> groups = c.keys;
        // The empty group goes first, so that next is 1 when the state before the operation is
        // read, and the operation's own groups start at index 1.
        groups.insert(groups.begin(), "");
        groups.push_back("{Ctrl+Z}");
        groups.push_back("{Alt+Z}");
        const size_t operation = c.keys.size();  // the group that ends it
        std::vector<Snapshot> seen;
        size_t next = 0;
        t.machine.onDry = [&](HeadlessMachine& m) {
            // With one group for the operation, states are read at next = 1, 2, 3 and 4. With two,
            // they are read at 1, 3, 4 and 5: at 2 the confirm box is open and the operation is
            // half done. Either way that makes four.
            if (next == 1 || next > operation) {
                seen.push_back({t.Lines(), t.ed.currentLine, t.ed.cursorColumn, t.ed.topLine, t.ed.blockMarked,
                                t.ed.blockStart, t.ed.blockEnd, t.ed.messageFileName});
            }
            if (next >= groups.size()) return false;
            for (Key k : test::Keys(groups[next++])) m.PushKey(k);
            return true;
        };
        try {
            // The loop has no end of its own: when the callback returns false there are no more
            // keys, and ScriptExhausted leaves it.
            for (;;) MainLoopTurn(t.ed);
        } catch (const ScriptExhausted&) {
        }
        ASSERT_EQ(seen.size(), 4u);
        // Without a change in the text, the comparison after Ctrl+Z would pass even if undo did
        // nothing.
        ASSERT_NE(seen[1].lines, seen[0].lines);
        EXPECT_EQ(seen[2], seen[0]) << "undone";
        EXPECT_EQ(seen[3], seen[1]) << "redone";
    }
}

}  // namespace
}  // namespace qm
