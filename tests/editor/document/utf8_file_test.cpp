// UTF-8 message files in logical order: which files are read so, how they
// are laid out, and that a save gives back what the user left alone byte
// for byte and the rest in logical order.
#include "editor/document/utf8_file.h"

#include <gtest/gtest.h>

#include "editor/document/load.h"
#include "editor/message/writer.h"
#include "editor/text/bidi_layout.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/read_file.h"

namespace qm::test {
namespace {

struct Utf8Editor : DocEditor {
    explicit Utf8Editor(const std::string& text, FileEncoding sw = FileEncoding::Detect) : DocEditor(true) {
        ed.config.finalMemCharacter = 'O';
        ed.encodingSwitch = sw;
        ed.messageFileName = dir.path() + "/msg.txt";
        dir.Write("msg.txt", text);
        // The notice about lines left unread waits for a key.
        machine.onDry = [](HeadlessMachine& m) {
            for (Key k : Keys("{Esc}")) m.PushKey(k);
            return true;
        };
        LoadMessageFile(ed);
        machine.onDry = nullptr;
        ed.messageFinalLineEnd = !text.empty() && text.back() == '\n';
    }
    std::string Save() {
        EXPECT_TRUE(WriteMessageFile(ed, ed.messageFileName, false));
        return ReadWholeFile(ed.messageFileName);
    }
};

TEST(Utf8File, WhichFilesAreReadAsUtf8) {
    const std::string lead = Rep("שלום עולם\n", 400);  // 7 KB of Hebrew in UTF-8
    struct Case {
        const char* name;
        std::string text;
        FileEncoding sw;
        bool utf8;
    };
    const Case cases[] = {
        {"Hebrew in UTF-8", "שלום\n", FileEncoding::Detect, true},
        {"accented Latin in UTF-8", "café\n", FileEncoding::Detect, true},
        {"ASCII only", "hello\n", FileEncoding::Detect, false},
        {"ASCII with --utf8", "hello\n", FileEncoding::Utf8, true},
        {"CP862 Hebrew is not valid UTF-8", "\x99\x8C\x85\x8D\n", FileEncoding::Detect, false},
        {"UTF-8 with --cp862", "שלום\n", FileEncoding::Cp862, false},
        {"a CHRS kludge says so", "\x01" "CHRS: UTF-8 4\nhello\n", FileEncoding::Detect, true},
        {"a CHRS kludge naming another set", "\x01" "CHRS: CP862 2\nhello\n", FileEncoding::Detect, false},
        // Valid UTF-8 is told while the lines are laid out: a byte that is
        // no UTF-8 anywhere, in a line the layout takes or not, makes it
        // CP862; after more than the first few kilobytes of UTF-8 too.
        {"a CP862 letter after UTF-8 ones", lead + "\x99\n", FileEncoding::Detect, false},
        {"a CP862 letter in a kludge", lead + "\x01" "FOO: \x99\n", FileEncoding::Detect, false},
        {"a CP862 letter in our own kludge", lead + "\x01" "XID: \x99\n", FileEncoding::Detect, false},
        {"a CP862 letter in a quote", lead + "> \x99\n", FileEncoding::Detect, false},
        {"a CP862 letter beside a dash", lead + "שלום \xE2\x80\x94 \x99\n", FileEncoding::Detect, false},
        {"a CP862 letter in a wrapped line", lead + std::string(200, 'a') + "\x99\n", FileEncoding::Detect, false},
        {"a CP862 letter past the lines read", lead + std::string(6100, '\n') + "\x99\n", FileEncoding::Detect, false},
        {"a CP862 letter before a CR", lead + "\r\n\x99\r\n", FileEncoding::Detect, false},
        {"a cut letter at the end", lead + "\xD7", FileEncoding::Detect, false},
        {"CP862 letters at once", "\x99\n" + lead, FileEncoding::Detect, false},
        {"an encoded surrogate is taken as UTF-8", lead + "שלום \xED\xA0\x80\n", FileEncoding::Detect, true},
        {"UTF-8 past the lines read", "abc\n" + std::string(6100, '\n') + "שלום\n", FileEncoding::Detect, true},
    };
    for (const auto& c : cases) {
        Utf8Editor t(c.text, c.sw);
        EXPECT_EQ(t.ed.utf8File, c.utf8) << c.name;
        if (c.utf8) continue;
        // Read as CP862, the document is what --cp862 makes of it.
        Utf8Editor cp862(c.text, FileEncoding::Cp862);
        ASSERT_EQ(t.ed.lineCount, cp862.ed.lineCount) << c.name;
        for (int n = 1; n <= t.ed.lineCount; ++n) ASSERT_EQ(t.ed.lineTable[size_t(n)], cp862.ed.lineTable[size_t(n)]) << c.name;
        EXPECT_TRUE(t.ed.utf8Originals.empty()) << c.name;
    }
    // A new file is CP862 unless the switch says otherwise.
    for (auto sw : {FileEncoding::Detect, FileEncoding::Utf8}) {
        DocEditor t;
        t.ed.encodingSwitch = sw;
        t.ed.messageFileName = t.dir.path() + "/new.txt";
        LoadMessageFile(t.ed);
        EXPECT_EQ(t.ed.utf8File, sw == FileEncoding::Utf8);
    }
}

TEST(Utf8File, LaidOutInVisualOrderAtTheMargins) {
    Utf8Editor t("שלום עולם\nhello שלום\n\n");
    ASSERT_EQ(t.ed.lineCount, 3);
    EXPECT_EQ(t.TextUtf8(1), Rep(" ", 55) + "Oלוע Oולש");
    EXPECT_EQ(t.TextUtf8(2), "hello Oולש");
    EXPECT_EQ(t.TextUtf8(3), "");
}

TEST(Utf8File, SavedBackAsLoadedAndChangedLinesInLogicalOrder) {
    // A long line, CR LF ends, no end on the last line, a line with niqqud.
    const std::string longLine = Rep("מילה ", 30) + "סוף";
    const std::string text = longLine + "\r\nשָׁלוֹם\r\nabc  \r\nשורה אחרונה";
    {
        Utf8Editor t(text);
        EXPECT_TRUE(t.ed.messageCrLf);
        EXPECT_EQ(t.Save(), text) << "nothing changed, nothing differs";
    }
    {
        // One word changed in the last line: only that line is written anew.
        Utf8Editor t(text);
        const int n = t.ed.lineCount;
        t.ed.currentLine = n;
        t.ed.cursorColumn = 64;  // the first letter of the line, in reading order
        t.Press("{Del}");
        t.Press("e");  // ק
        EXPECT_EQ(t.Save(), longLine + "\r\nשָׁלוֹם\r\nabc  \r\nקורה אחרונה");
    }
}

TEST(Utf8File, WrappedParagraphWrittenLineByLineWhenChanged) {
    const std::string longLine = Rep("מילה ", 20) + "סוף";
    Utf8Editor t(longLine + "\n");
    ASSERT_EQ(t.ed.lineCount, 2);
    t.ed.currentLine = 2;
    t.ed.cursorColumn = t.ed.rightMarginHe - 48;  // left of the paragraph's last word: its end
    t.Press(" e");
    const std::string saved = t.Save();
    EXPECT_EQ(saved, Rep("מילה ", 10) + "מילה\n" + Rep("מילה ", 9) + "סוף ק\n");
}

// What the screen adds to a line is no text: the blanks an emphasis fixes
// (FFh, put in as the line is drawn) leave a paragraph as loaded and are
// saved as blanks where it changed; a line stretched to its margins (F9)
// is saved with the blanks of its words only.
TEST(Utf8File, EmphasisAndJustificationBlanksAreNotSaved) {
    {
        const std::string text = "hello *two words* there\n";
        Utf8Editor t(text, FileEncoding::Utf8);
        t.ed.emphasisSpacesOn = true;
        t.ed.hebrewMode = false;
        t.Press("{Home}");
        ASSERT_NE(t.Text(1).find('\xFF'), std::string::npos);
        EXPECT_EQ(t.Save(), text);
        t.Press("{End}x");
        EXPECT_EQ(t.Save(), "hello *two words* therex\n");
    }
    // "one two three ... ten eleven twelve end"
    const std::string words = "אחד שניים שלושה ארבעה חמישה שישה שבעה שמונה תשעה עשרה אחת-עשרה שתים-עשרה סוף";
    Utf8Editor t(words + "\n");
    ASSERT_EQ(t.ed.lineCount, 2);
    t.ed.currentLine = 1;
    t.Press("{F9}");
    ASSERT_NE(t.Text(1).find("  "), std::string::npos) << "stretched to the margins";
    const std::string saved = t.Save();
    EXPECT_EQ(saved.find("  "), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(0, saved.find('\n')) + " " + saved.substr(saved.find('\n') + 1), words + "\n");
}

TEST(Utf8File, FinalMemAndNoFillerOrLeadingBlanks) {
    Utf8Editor t("", FileEncoding::Utf8);
    ASSERT_TRUE(t.ed.utf8File);
    t.ed.cursorColumn = 64;
    t.Press("akuo");  // שלום, the last letter typed as the record's final mem character
    EXPECT_EQ(t.Save(), "שלום");  // the empty file had no line end
}

TEST(Utf8File, ParagraphWithUnshownCharactersIsKept) {
    const std::string text = "שָׁלוֹם עולם 👍\nשורה\n";
    Utf8Editor t(text);
    ASSERT_EQ(t.ed.lineCount, 2);
    EXPECT_TRUE(InKeptParagraph(t.ed, 1));
    EXPECT_FALSE(InKeptParagraph(t.ed, 2));
    EXPECT_NE(t.TextUtf8(1).find("▒"), std::string::npos);
    std::string box;
    t.EnterOnFirstBox(box);
    t.ed.currentLine = 1;
    t.ed.cursorColumn = 60;
    t.Press("t");
    EXPECT_NE(box.find(Cp862ToUtf8(std::string_view("ןאכ וכורעל ןתינ אלו"_cp862))), std::string::npos) << box;
    EXPECT_EQ(t.Save(), text);
    // Deleting the whole line still works.
    t.Press("{Ctrl+Y}");
    EXPECT_EQ(t.Save(), "שורה\n");
}

// Keys beyond typing that would change a kept paragraph (a join, a word
// deletion, a reflow) are taken back whole with the box: the hidden
// characters are never saved as their markers.
TEST(Utf8File, NoKeyChangesAKeptParagraph) {
    const std::string text = "שָׁלוֹם עולם 👍\nשורה\n";
    for (const char* keys : {"{Alt+P}", "{F9}", "{Ctrl+Del}"}) {
        SCOPED_TRACE(keys);
        Utf8Editor t(text);
        std::string box;
        t.EnterOnFirstBox(box);
        t.ed.currentLine = 1;
        t.ed.cursorColumn = 60;
        t.Press(keys);
        EXPECT_EQ(t.Save(), text);
        t.Press("{Ctrl+Z}");  // and undo has nothing of it to bring back
        EXPECT_EQ(t.Save(), text);
    }
}

// A file read into a UTF-8 document by F3 or from the block viewer is
// decoded and laid out as the same file loaded as the message; its kept
// paragraph is saved as it was read. A CP862 file still comes in as CP862.
TEST(Utf8File, AFileReadIntoTheDocumentIsLaidOutAsLoaded) {
    const std::string wrapped = Rep("מילה ", 14) + "סוף";  // "word" 14 times, "end": two screen lines
    const std::string file = wrapped + "\nhello 👍\n";
    Utf8Editor loaded(file);
    ASSERT_EQ(loaded.ed.lineCount, 3);
    const char* ways[][2] = {{"F3", "{F3}a.txt{Enter}"}, {"Alt+V", "{Alt+V}a.txt{Enter}{Enter}{End}{Enter}{F3}"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way[0]);
        Utf8Editor t("שורה\n");  // "line"
        t.dir.Write("a.txt", file);
        t.Press(way[1]);
        ASSERT_EQ(t.ed.lineCount, 6);  // two markers around the file's three lines
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(t.Text(n + 1), loaded.Text(n)) << n;
        EXPECT_EQ(ParagraphAround(t.ed, 2), std::make_pair(2, 3));
        EXPECT_TRUE(InKeptParagraph(t.ed, 4));
        const std::string saved = t.Save();
        EXPECT_NE(saved.find("\n" + file), std::string::npos) << saved;
    }
    Utf8Editor t("שורה\n");  // "line"
    t.dir.Write("b.txt", "\x99\x8C\x85\x8D\n");  // CP862 visual order
    t.Press("{F3}b.txt{Enter}");
    EXPECT_EQ(t.TextUtf8(2), "שלוO");  // "shalom" as its bytes stand, final mem as the record has it
}

// A quoted line keeps its prefix at the left, as a CP862 quote has it, and
// its text is laid out on its own beside it; read back when changed, it is
// the prefix and the text again. A '>' that starts no quote is text.
TEST(Utf8File, AQuotedLineKeepsItsPrefixAtTheLeft) {
    // "hello world" quoted by AB; a quote of a quote by the Hebrew initials "DK" of "how are you?";
    // "hello -> world"
    const std::string text = " AB> שלום עולם\n> hello world\nדכ>> מה נשמע?\nשלום -> עולם\n";
    Utf8Editor t(text);
    ASSERT_EQ(t.ed.lineCount, 4);
    EXPECT_EQ(t.TextUtf8(1), " AB>" + Rep(" ", 51) + "Oלוע Oולש");  // "hello world" in visual order
    EXPECT_EQ(t.TextUtf8(2), "> hello world");
    EXPECT_EQ(t.TextUtf8(3), "כד>>" + Rep(" ", 52) + "?עמשנ המ");  // "DK>>", "how are you?" in visual order
    EXPECT_EQ(t.TextUtf8(4), Rep(" ", 52) + "Oלוע <- Oולש");  // "hello -> world" in visual order
    EXPECT_EQ(t.Save(), text);
    t.ed.utf8Originals.clear();  // every paragraph read back from the screen
    EXPECT_EQ(t.Save(), text);
}

TEST(Utf8File, TearlineAndKludgeOnlyWhereAMessageHasThem) {
    {
        Utf8Editor t("שלום\n--- \n");
        t.ed.config.tearline = "Q";
        EXPECT_EQ(t.Save(), "שלום\n--- Q\n");
    }
    {
        Utf8Editor t("שלום\n--- x\n * Origin: here (1:2/3)\n");
        t.ed.config.tearline = "Q";
        EXPECT_EQ(t.Save(), std::string("\x01XID: ") + kProductName + "\nשלום\n--- Q\n * Origin: here (1:2/3)\n");
    }
    {
        // A plain text file gets nothing added.
        Utf8Editor t("שלום\n-- \nsignature\n");
        EXPECT_EQ(t.Save(), "שלום\n-- \nsignature\n");
    }
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST(Utf8File, ReadBackAfterAnOutsideProgramAsWritten) {
    // The scratch copy around an outside program is written in UTF-8 and
    // must come back as the same lines, not as CP862 bytes.
    Utf8Editor t("שלום עולם עם Linux ו-2027\nhello שלום\n");
    const std::vector<std::string> before(t.ed.lineTable.begin() + 1, t.ed.lineTable.begin() + 1 + t.ed.lineCount);
    ASSERT_FALSE(WriteScratchFile(t.ed, "QMaster.Tmp").empty());
    ReloadDocument(t.ed, "QMaster.Tmp");
    const std::vector<std::string> after(t.ed.lineTable.begin() + 1, t.ed.lineTable.begin() + 1 + t.ed.lineCount);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// Whatever typing leaves on the screen is what the file says: the saved
// text, loaded again, reads back as the same text, and where the typed line
// stands inside its margins it is shown as it was. Lines of either
// language, short and as wide as the margins, in every typing mode.
TEST(Utf8File, WhatTypingShowsIsWhatIsSaved) {
    const std::string wide = Rep("מילה ", 11) + "סוף";  // fills the Hebrew margins
    const std::string lines[] = {"שלום עולם", "hello world", "מחיר 49.90 ש\"ח (כולל)", wide, "see ירושלים 2027"};
    struct Mode {
        const char* name;
        bool hebrew;
        const char* keys;
    };
    const Mode modes[] = {
        {"Hebrew insert", true, "tcd 12 "},
        {"Hebrew overwrite", true, "{Ins}tcd 12 "},
        {"Hebrew push", true, "{Shift+Tab}ab 3{Shift+Tab} v"},
        {"English insert", false, "ab 12 "},
        {"English overwrite", false, "{Ins}ab 12"},
        {"English push", false, "{Shift+Tab}tcd{Shift+Tab} x"},
        {"Enter in the middle", true, "{Enter}"},
        {"Backspace", true, "{Backspace}{Backspace}"},
    };
    for (const auto& text : lines)
        for (const auto& m : modes)
            for (int column : {64, 40, 2}) {
                SCOPED_TRACE(text + " / " + m.name + " / column " + std::to_string(column));
                Utf8Editor t(text + "\n", FileEncoding::Utf8);
                t.ed.hebrewMode = m.hebrew;
                t.ed.cursorColumn = column;
                t.Press(m.keys);
                std::vector<std::string> shown(t.ed.lineTable.begin() + 1, t.ed.lineTable.begin() + 1 + t.ed.lineCount);
                const std::string saved = t.Save();
                Utf8Editor again(saved, FileEncoding::Utf8);
                std::vector<std::string> back(again.ed.lineTable.begin() + 1,
                                              again.ed.lineTable.begin() + 1 + again.ed.lineCount);
                // Compared by text: a line's place between the margins is layout.
                auto texts = [](std::vector<std::string> v) {
                    for (auto& l : v) {
                        const size_t a = l.find_first_not_of(' ');
                        l = a == std::string::npos ? "" : l.substr(a, l.find_last_not_of(' ') - a + 1);
                    }
                    while (v.size() > 1 && v.back().empty()) v.pop_back();
                    return v;
                };
                BidiOptions o;
                o.finalMem = 'O';
                // A line typed past its margins is wrapped at them when read again.
                bool inside = true;
                for (const auto& l : shown) {
                    const size_t a = l.find_first_not_of(' ');
                    if (a == std::string::npos) continue;
                    const size_t e = l.find_last_not_of(' ') + 1;
                    if (VisualIsHebrew({l}, o) ? a + 1 < 7 || e > 64 : e > 75) inside = false;
                }
                if (inside) {
                    EXPECT_EQ(texts(back), texts(shown)) << saved;
                }
                // Each paragraph read again reads as it is shown.
                for (int j = 1; j <= again.ed.lineCount;) {
                    std::vector<std::string> para;
                    do para.push_back(again.ed.lineTable[size_t(j)]);
                    while (again.ed.lineFlags[size_t(j++)] == 0 && j <= again.ed.lineCount);
                    std::vector<std::string> laid;
                    for (const auto& l : LogicalToVisual(VisualToLogical(para, o), o).lines) laid.push_back(l.cells);
                    // (A run of blanks where a line was wrapped reads as one, so a
                    // wrapped paragraph may be wrapped elsewhere, reading the same.)
                    if (para.size() == 1) EXPECT_EQ(texts(laid), texts(para)) << saved;
                    else EXPECT_EQ(VisualToLogical(laid, o), VisualToLogical(para, o)) << saved;
                }
            }
}

}  // namespace
}  // namespace qm::test
