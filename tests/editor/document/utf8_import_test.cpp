// A UTF-8 file read into a CP862 document (F3, Ctrl+L, the block viewer)
// comes in as a paste does: each line a paragraph laid out in visual order,
// a character the code page cannot hold a "?" with one box to say how
// many. A CP862 or ASCII file still comes in byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/control/undo.h"
#include "editor/document/import.h"
#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/message/writer.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/read_file.h"

namespace qm::test {
namespace {

struct Cp862Editor : DocEditor {
    // L1..L3, the cursor in the middle of line 2; markers "[" and "]".
    explicit Cp862Editor(bool hebrew) : DocEditor(hebrew) {
        Numbered(3, 2);
        ed.cursorColumn = 2;
        ed.config.importFileBegin = "[";
        ed.config.importFileEnd = "]";
        ed.documentSaved = true;
    }
    // The lines F3 brought in between the markers, as UTF-8.
    std::vector<std::string> Imported() const {
        std::vector<std::string> out;
        EXPECT_EQ(TextUtf8(2), "[");
        for (int n = 3; n <= ed.lineCount && TextUtf8(n) != "]"; ++n) out.push_back(TextUtf8(n));
        return out;
    }
};

const std::string kLong = Rep("מילה ", 14) + "סוף";  // "word" 14 times, "end": two screen lines

TEST(Utf8Import, EachLineIsLaidOutAsAPasteInEitherTypingLanguage) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> hebrew, english;  // the lines in each typing language
    };
    const Case cases[] = {
        {"Hebrew at the Hebrew margin, final mem as the record has it", "שלום עולם\n",
         {EndAt(64, "Oלוע Oולש")}, {EndAt(64, "Oלוע Oולש")}},
        {"mixed text keeps its own order", "שלום Hello 2027 עולם\nHello עולם\n",
         {EndAt(64, "Oלוע Hello 2027 Oולש"), "Hello Oלוע"}, {EndAt(64, "Oלוע Hello 2027 Oולש"), "Hello Oלוע"}},
        {"a line without letters takes the typing language", "שלום\n2027\n\n",
         {EndAt(64, "Oולש"), EndAt(64, "2027"), ""}, {EndAt(64, "Oולש"), "2027", ""}},
        {"a long line wraps at the margins", kLong + "\n",
         {EndAt(64, Rep(" הלימ", 11).substr(1)), EndAt(64, "ףוס הלימ הלימ הלימ")},
         {EndAt(64, Rep(" הלימ", 11).substr(1)), EndAt(64, "ףוס הלימ הלימ הלימ")}},
        {"CR LF, a tab, control characters", "a\tb\x02\r\nשלום\r\n", {"a       b", EndAt(64, "Oולש")},
         {"a       b", EndAt(64, "Oולש")}},
        {"a CHRS kludge alone says UTF-8, and goes", "\x01" "CHRS: UTF-8 4\nhello\n", {"hello"}, {"hello"}},
        {"a quote keeps its prefix at the left", "> ציטוט\n AB>> hello\na -> b\n",
         {">" + EndAt(64, "טוטיצ").substr(1), " AB>> hello", "a -> b"},
         {">" + EndAt(64, "טוטיצ").substr(1), " AB>> hello", "a -> b"}},
        {"the last line without a line end", "שלום\nabc", {EndAt(64, "Oולש"), "abc"}, {EndAt(64, "Oולש"), "abc"}},
    };
    for (const Case& c : cases) {
        for (bool hebrew : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (hebrew ? ", Hebrew typing" : ", English typing"));
            Cp862Editor t(hebrew);
            t.dir.Write("in.txt", c.file);
            t.Press("{F3}in.txt{Enter}");
            EXPECT_EQ(t.Imported(), hebrew ? c.hebrew : c.english);
            EXPECT_FALSE(t.ed.documentSaved);
            EXPECT_EQ(t.ed.currentLine, 2);
            EXPECT_EQ(t.machine.dryCalls, 0) << "no box";
        }
    }
}

// A wrapped line is one paragraph, as the paste lays it out.
TEST(Utf8Import, AWrappedLineIsOneParagraph) {
    Cp862Editor t(true);
    t.dir.Write("in.txt", kLong + "\nשלום\n");
    t.Press("{F3}in.txt{Enter}");
    ASSERT_EQ(t.ed.lineCount, 3 + 2 + 3);
    EXPECT_EQ(ParagraphAround(t.ed, 3), std::make_pair(3, 4));
    EXPECT_EQ(ParagraphAround(t.ed, 5), std::make_pair(5, 5));
}

TEST(Utf8Import, WhatTheCodePageCannotHoldIsAQuestionMarkWithOneBox) {
    Cp862Editor t(false);
    t.dir.Write("in.txt", "caf\u00e9 \u2603\nשָׁלוֹם\n");  // an accent, a snowman; "shalom" with its points
    std::string box;
    t.EnterOnFirstBox(box);
    t.Press("{F3}in.txt{Enter}");
    EXPECT_EQ(t.Imported(), (std::vector<std::string>{"caf? ?", EndAt(64, "O?ול??ש")}));
    EXPECT_NE(box.find(" 5"), std::string::npos) << box;
    EXPECT_EQ(t.machine.dryCalls, 1) << "one box for the file";
    // The box stands over the text with the file in, not over the name box.
    EXPECT_NE(box.find("caf? ?"), std::string::npos) << box;
    EXPECT_EQ(box.find(":אביל ךנוצרבש ץבוקה םש תא בותכ"_cp862), std::string::npos) << box;
}

TEST(Utf8Import, CodePageAndAsciiFilesComeInByteForByte) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;  // CP862 bytes
    };
    const Case cases[] = {
        {"an empty file", "", {}},
        {"ASCII only", "hello  world\n  2027\n", {"hello  world", "  2027"}},
        {"CP862 Hebrew in visual order", "\x99\x8C\x85\x8D\n", {"\x99\x8C\x85O"}},
        {"a kludge line of a CP862 file", "\x01" "CHRS: CP862 2\n\x80\n", {"\x01" "CHRS: CP862 2", "\x80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cp862Editor t(true);
        t.dir.Write("in.txt", c.file);
        t.Press("{F3}in.txt{Enter}");
        ASSERT_EQ(t.ed.lineCount, 3 + 2 + int(c.lines.size()));
        for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(t.Text(3 + int(k)), c.lines[k]) << k;
    }
}

// A message the editor wrote comes back: from a CP862 document as its
// bytes, from a UTF-8 document laid out as that document showed it.
TEST(Utf8Import, AFileTheEditorWroteComesBackAsItWasShown) {
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "written from a UTF-8 document" : "written from a CP862 document");
        Cp862Editor source(true);
        source.ed.utf8File = utf8;
        SetDoc(source.ed, {EndAt(64, "Oלוע Hello 2027 Oולש"), "plain English", "", EndAt(64, "ףוס")});
        ASSERT_TRUE(WriteMessageFile(source.ed, source.dir.path() + "/out.txt", false));
        Cp862Editor t(false);
        t.dir.Write("out.txt", ReadWholeFile(source.dir.path() + "/out.txt"));
        t.Press("{F3}out.txt{Enter}");
        EXPECT_EQ(t.Imported(), (std::vector<std::string>{EndAt(64, "Oלוע Hello 2027 Oולש"), "plain English", "",
                                                          EndAt(64, "ףוס")}));
    }
}

TEST(Utf8Import, AKludgeStaysAsItsBytes) {
    Cp862Editor t(true);
    t.dir.Write("in.txt", "\x01MSGID: 1:2/3 abc\nשלום\n");
    t.Press("{F3}in.txt{Enter}");
    EXPECT_EQ(t.Text(3), "\x01MSGID: 1:2/3 abc");
    EXPECT_EQ(t.TextUtf8(4), EndAt(64, "Oולש"));
}

TEST(Utf8Import, FinalMemAsTheRecordHasIt) {
    for (uint8_t finalMem : {uint8_t('O'), uint8_t(0x8D)}) {
        Cp862Editor t(true);
        t.ed.config.finalMemCharacter = finalMem;
        t.dir.Write("in.txt", "םשלום\n");
        t.Press("{F3}in.txt{Enter}");
        EXPECT_EQ(t.Text(3), std::string(64 - 5, ' ') + char(finalMem) + "\x85\x8C\x99" + char(finalMem));
    }
}

TEST(Utf8Import, AtTheEndOfTheDocumentAndUndoneInOneStep) {
    Cp862Editor t(true);
    GoToLine(t.ed, 3);
    t.ed.cursorColumn = kLineWidth;
    t.dir.Write("in.txt", kLong + "\nשלום\n");
    const std::string before = ShowDoc(t.ed);
    t.Press("{F3}in.txt{Enter}");
    EXPECT_EQ(t.Range(1, t.ed.lineCount), "L1 L2 [ " + t.Range(4, 6) + " ] L3");
    EXPECT_EQ(t.TextUtf8(6), EndAt(64, "Oולש"));
    t.Press("{Ctrl+Z}");
    EXPECT_EQ(ShowDoc(t.ed), before);
}

// The line limit counts the lines as laid out: a file of two lines that
// takes three is refused where only two fit, whole, with the import's box.
TEST(Utf8Import, TheLineLimitCountsTheLaidOutLines) {
    for (int room : {2, 3}) {
        SCOPED_TRACE(room);
        DocEditor t(true);
        t.Numbered(kMaxLines - 2 - room, 2);
        t.dir.Write("in.txt", kLong + "\nשלום\n");
        std::string box;
        t.EnterOnFirstBox(box);
        t.Press("{F3}in.txt{Enter}");
        EXPECT_EQ(t.ed.lineCount, room == 3 ? kMaxLines : kMaxLines - 2 - room);
        EXPECT_EQ(box.find("6000") != std::string::npos, room == 2) << box;
    }
}

TEST(Utf8Import, ALoadForEditingTakesItTheSameWay) {
    Cp862Editor t(false);
    t.dir.Write("in.txt", "\x01XID: ours\nשלום \u2603\nhello\n");
    std::string box;
    t.EnterOnFirstBox(box);
    t.Press("{Ctrl+L}in.txt{Enter}");
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{EndAt(64, "? Oולש"), "hello", ""}));
    EXPECT_TRUE(t.ed.documentSaved);
    EXPECT_FALSE(t.ed.utf8File) << "the document stays CP862";
    EXPECT_NE(box.find(" 1"), std::string::npos) << box;
}

TEST(Utf8Import, TheBlockViewerShowsAndInsertsTheLaidOutLines) {
    Cp862Editor t(true);
    t.ed.config.importBlockBegin = "{";
    t.ed.config.importBlockEnd = "}";
    t.dir.Write("in.txt", kLong + "\nשלום \u2603\n");
    // The box comes before the viewer; then all three lines are marked and inserted.
    std::string box;
    int dry = 0;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (++dry == 1) box = m.ScreenText();
        if (dry > 2) return false;
        for (Key k : Keys(dry == 1 ? "{Enter}" : "{Enter}{End}{Enter}{F3}")) m.PushKey(k);
        return true;
    };
    t.Press("{Alt+V}in.txt{Enter}");
    EXPECT_NE(box.find(" 1"), std::string::npos) << box;
    ASSERT_EQ(t.ed.lineCount, 3 + 2 + 3);
    EXPECT_EQ(t.TextUtf8(2), "{");
    EXPECT_EQ(t.TextUtf8(3), EndAt(64, Rep(" הלימ", 11).substr(1)));
    EXPECT_EQ(t.TextUtf8(5), EndAt(64, "? Oולש"));
    EXPECT_EQ(t.TextUtf8(6), "}");
    EXPECT_EQ(ParagraphAround(t.ed, 3), std::make_pair(3, 4));
}

}  // namespace
}  // namespace qm::test
