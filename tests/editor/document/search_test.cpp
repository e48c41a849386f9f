// Alt+F, Ctrl+F and Alt+G through the main loop, and the line search itself.
#include "editor/document/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::At;
using test::DocEditor;
using test::EndAt;
using test::SetDoc;

TEST(Search, FindsTheNextLineBelow) {
    struct Case {
        const char* name;
        std::vector<std::string> doc;
        int from;
        const char* text;  // typed into the field
        int line;          // the line found, 0 = not found
        int column;        // English mode: the match's first character
    };
    const std::vector<Case> cases = {
        {"letter case of Latin letters is ignored", {"x", "a", "the ABC here"}, 1, "abc", 3, 5},
        {"the current line is skipped", {"abc", "x", "  abc"}, 1, "abc", 3, 3},
        {"the leftmost occurrence", {"x", "abc abc"}, 1, "abc", 2, 1},
        {"no wrap to the top", {"abc", "x", "y"}, 2, "abc", 0, 0},
        {"on the last line nothing is found", {"abc", "abc"}, 2, "abc", 0, 0},
        {"Hebrew is compared exactly", {"x", "בא", "אב"}, 1, "אב", 3, 1},
        {"other bytes are not folded", {"x", "áa", "אA"}, 1, "אa", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        SetDoc(t.ed, c.doc);
        t.ed.currentLine = c.from;
        t.ed.cursorColumn = 7;
        std::string box;
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (!box.empty()) return false;
            box = m.RowText(14);
            m.PushKey(test::NamedKey("Enter"));
            return true;
        };
        t.machine.PushKey(test::NamedKey("Alt+F"));
        for (Key k : test::Keys(std::string(c.text) + "{Enter}")) t.machine.PushKey(k);
        while (!t.machine.ScriptEmpty()) MainLoopTurn(t.ed);
        if (c.line) {
            EXPECT_EQ(t.ed.currentLine, c.line);
            EXPECT_EQ(t.ed.cursorColumn, c.column);
            EXPECT_TRUE(box.empty());
        } else {
            EXPECT_EQ(t.ed.currentLine, c.from);
            EXPECT_EQ(t.ed.cursorColumn, 7);
            EXPECT_NE(box.find(Cp862ToUtf8(":שופיחל תזורחמה האצמנ אל"_cp862)), std::string::npos) << box;
        }
        EXPECT_EQ(t.ed.searchText, Utf8ToCp862(c.text)) << "kept for the next search";
    }
}

TEST(Search, RepeatingGoesFurtherDown) {
    DocEditor t;
    SetDoc(t.ed, {"x", "cat cat", "y", "cat"});
    t.Press("{Alt+F}cat{Enter}");
    EXPECT_EQ(t.ed.currentLine, 2);
    t.Press("{Alt+F}{Enter}");  // the last text is proposed
    EXPECT_EQ(t.ed.currentLine, 4);
}

TEST(Search, HebrewModePutsTheCursorOnTheMatchsRightmostCharacter) {
    DocEditor t(true);
    SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
    // Typed in reading order into the right-to-left field.
    t.Press({"{Alt+F}שלום{Enter}"});
    EXPECT_EQ(t.ed.currentLine, 2);
    EXPECT_EQ(t.ed.cursorColumn, 64);
    EXPECT_EQ(t.ed.searchText, std::string("םולש"_cp862));
}

TEST(Search, TabSwitchesTheFieldKeepingItsText) {
    DocEditor t;
    SetDoc(t.ed, {"x", "y"});
    t.Press({"{Alt+F}ab{Tab}cd{Esc}"});
    // c and d typed in the Hebrew field are Hebrew letters, written to the left.
    EXPECT_EQ(t.ed.searchText, "\x82\x81" "ab");
    EXPECT_EQ(t.ed.currentLine, 1);
}

TEST(Replace, ReplacesTheOccurrenceWhateverTheTypingMode) {
    struct Case {
        const char* name;
        bool insert;
        bool push;
        std::string line;
        const char* keys;
        std::string result;
        int column;
    };
    const std::vector<Case> cases = {
        {"insert", true, false, "the cat sat", "cat{Enter}dog{Enter}", "the dog| sat", 8},
        {"overwrite", false, false, "the cat sat", "cat{Enter}dog{Enter}", "the dog| sat", 8},
        {"push", true, true, "the cat sat", "cat{Enter}dog{Enter}", "the dog| sat", 8},
        {"longer replacement", true, false, "a cat.", "CAT{Enter}tiger{Enter}", "a tiger|.", 8},
        {"empty replacement deletes", true, false, "a cat.", "cat{Enter}{Backspace}{Backspace}{Backspace}{Enter}", "a |.", 3},
        {"digits and capitals", false, true, "GoldED 2.0 here", "2.0{Enter}3.1 (2027){Enter}",
         "GoldED 3.1 (2027)| here", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        t.ed.insertMode = c.insert;
        t.ed.pushMode = c.push;
        SetDoc(t.ed, {"x", c.line});
        t.ed.replaceText = "old";
        t.Press({std::string("{Ctrl+F}") + c.keys});
        EXPECT_EQ(test::ShowRow(t.ed, 2), test::Doc({c.result}));
        EXPECT_EQ(t.ed.cursorColumn, c.column);
        EXPECT_EQ(t.ed.insertMode, c.insert);
        EXPECT_EQ(t.ed.pushMode, c.push);
        EXPECT_EQ(t.ed.queuedKeyCount, 0);
        EXPECT_FALSE(t.ed.documentSaved);
    }
}

// The words of lines in reading order: left to right on a line in English
// mode, right to left in Hebrew mode, line after line.
std::vector<std::string> WordsInOrder(const std::vector<std::string>& lines, bool hebrew) {
    std::vector<std::string> words;
    for (const std::string& l : lines) {
        std::vector<std::string> line;
        size_t i = 0;
        while ((i = l.find_first_not_of(' ', i)) != std::string::npos) {
            const size_t j = std::min(l.find(' ', i), l.size());
            line.push_back(l.substr(i, j - i));
            i = j;
        }
        if (hebrew) std::reverse(line.begin(), line.end());
        words.insert(words.end(), line.begin(), line.end());
    }
    return words;
}

// The replacement gives the paragraph the old words with the one occurrence
// replaced, wrapped within the margins, and leaves the other paragraphs as
// they were; one Ctrl+Z takes it all back. The match line's text reaches
// the far margin give or take a few columns, or the edge of the line (a
// loaded line), with the match inside it or at its end.
TEST(Replace, KeepsEveryWordAndTheParagraphs) {
    struct Replacement {
        const char* name;
        std::string text;  // as the field holds it, visual order
    };
    const std::vector<Replacement> replacements = {
        {"empty", ""},
        {"as long", "dog"},
        {"one longer word", "tigers"},
        {"three words", "xx yy zz"},
        {"digits and capitals", "GoldED 3.0"},
        {"a year", "2027"},
        {"blanks around it", " a b "},
        {"Hebrew", Utf8ToCp862("הכרב הבר")},  // "much blessing"
        {"half a line", "one two three four five six seven eight"},
        {"a long word", std::string(30, 'w')},
    };
    struct Mode {
        const char* name;
        bool insert, push, align;
    };
    const Mode modes[] = {{"insert", true, false, false},
                          {"overwrite", false, false, false},
                          {"push", true, true, false},
                          {"automatic alignment", true, false, true}};
    const int reaches[] = {-3, -1, 0, 1, 3, 99};  // columns past the far margin; 99: the edge
    for (bool hebrew : {false, true}) {
        // Words in stored order; in Hebrew mode the match is near the left
        // end of its line, the end of the line in reading order.
        const std::string word = hebrew ? Utf8ToCp862("הלימ") : "word";  // "word"
        const std::string cat = hebrew ? Utf8ToCp862("לותח") : "cat";    // "cat"
        const std::string end = hebrew ? Utf8ToCp862("ףוס") : "end";     // "end"
        for (bool atEnd : {false, true}) {
            for (int reach : reaches) {
                // The match line's text from its anchored end to the far
                // margin + reach (English margin 75, Hebrew margin 7).
                const int width = reach == 99 ? (hebrew ? 64 : kLineWidth) : (hebrew ? 64 - 7 + 1 : 75) + reach;
                const std::string tail = atEnd ? " " + cat : " " + cat + " " + end;
                std::string fill;
                while (fill.size() + tail.size() < size_t(width)) fill += (fill.empty() ? "" : " ") + word;
                fill.resize(size_t(width) - tail.size(), 'q');
                if (fill.back() == ' ') fill.back() = 'q';
                std::string matchLine = fill + tail;
                // Letters of the alphabet; "my tools, low"
                std::string above = hebrew ? Utf8ToCp862("אבג דהו זחט") : "alpha beta gamma";
                std::string below = hebrew ? Utf8ToCp862("ילכ ךמנ") : "next line of it";
                if (hebrew) {
                    matchLine = (atEnd ? cat + " " : end + " " + cat + " ") + fill;
                    matchLine = std::string(size_t(64 - int(matchLine.size())), ' ') + matchLine;
                    above = std::string(size_t(64 - int(above.size())), ' ') + above;
                    below = std::string(size_t(64 - int(below.size())), ' ') + below;
                }
                for (const Replacement& r : replacements) {
                    for (const Mode& m : modes) {
                        SCOPED_TRACE(std::string(hebrew ? "Hebrew" : "English") + ", " + m.name + ", reach " +
                                     std::to_string(reach) + (atEnd ? ", match at the end" : "") + ", " + r.name);
                        DocEditor t(hebrew);
                        t.SetLines({"before it", above, matchLine, below, "after it"});
                        FlagAt(t.ed, 2) = 0;
                        FlagAt(t.ed, 3) = 0;
                        t.ed.insertMode = m.insert;
                        t.ed.pushMode = m.push;
                        t.ed.autoAlignOn = m.align;
                        t.ed.searchText = cat;
                        t.ed.replaceText = r.text;
                        const std::vector<Line> oldLines(t.ed.lineTable.begin() + 1, t.ed.lineTable.begin() + 6);
                        const std::vector<uint8_t> oldFlags(t.ed.lineFlags.begin() + 1, t.ed.lineFlags.begin() + 6);

                        std::string spliced = Line(t.ed.lineTable[3]);
                        const size_t p = spliced.find(cat);
                        spliced.replace(p, cat.size(), r.text);
                        const auto expected = WordsInOrder({above, spliced, below}, hebrew);

                        t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
                        const int last = t.ed.lineCount - 1;  // the paragraph's last line
                        ASSERT_GE(last, 3);
                        EXPECT_EQ(t.ed.lineTable[1], oldLines[0]);
                        EXPECT_EQ(t.ed.lineTable[size_t(last + 1)], oldLines[4]);
                        EXPECT_EQ(t.ed.lineTable[2], oldLines[1]) << "the line above the match stays";
                        std::vector<std::string> paragraph;
                        for (int k = 2; k <= last; ++k) {
                            paragraph.push_back(t.ed.lineTable[size_t(k)]);
                            EXPECT_EQ(int(t.ed.lineFlags[size_t(k)]), k == last ? 1 : 0) << "line " << k;
                            // Within the margins, or for a line loaded past
                            // them no further out than it was.
                            const Line& l = t.ed.lineTable[size_t(k)];
                            const int limit = std::max(reach, 0);
                            EXPECT_TRUE(hebrew ? IsBlank(l, 1, 6 - limit) : IsBlank(l, 76 + limit, kLineWidth))
                                << "line " << k << " past the margin: " << Cp862ToUtf8(l);
                        }
                        EXPECT_EQ(WordsInOrder(paragraph, hebrew), expected);
                        EXPECT_EQ(t.ed.insertMode, m.insert);
                        EXPECT_EQ(t.ed.pushMode, m.push);
                        ASSERT_GE(t.ed.currentLine, 3);
                        ASSERT_LE(t.ed.currentLine, last);
                        // The cursor where typing goes on after the replacement.
                        if (!r.text.empty() && r.text.back() != ' ') {
                            const Line& l = t.ed.lineTable[size_t(t.ed.currentLine)];
                            // (On the line's last column when it ends at its edge.)
                            const int c = t.ed.cursorColumn;
                            const int next = hebrew ? (c == 1 && l[0] != ' ' ? 1 : c + 1) : (c == kLineWidth && l[kLineWidth - 1] != ' ' ? kLineWidth : c - 1);
                            ASSERT_TRUE(next >= 1 && next <= kLineWidth);
                            EXPECT_EQ(l[size_t(next - 1)], hebrew ? r.text.front() : r.text.back())
                                << test::ShowDoc(t.ed);
                        }

                        t.Press("{Ctrl+Z}");  // one Ctrl+Z
                        ASSERT_EQ(t.ed.lineCount, 5) << test::ShowDoc(t.ed);
                        EXPECT_EQ(std::vector<Line>(t.ed.lineTable.begin() + 1, t.ed.lineTable.begin() + 6), oldLines);
                        EXPECT_EQ(std::vector<uint8_t>(t.ed.lineFlags.begin() + 1, t.ed.lineFlags.begin() + 6), oldFlags);
                    }
                }
            }
        }
    }
}

TEST(Replace, AWordLongerThanALineIsCutKeepingEveryLetter) {
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(hebrew ? "Hebrew" : "English");
        DocEditor t(hebrew);
        const std::string word = std::string(40, 'a') + "cat" + std::string(20, 'b');
        SetDoc(t.ed, {"x", hebrew ? EndAt(64, word) : word, "end"});
        t.ed.searchText = "cat";
        t.ed.replaceText = std::string(75, 'w');
        t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
        std::string letters;
        for (int n = 2; n < t.ed.lineCount; ++n) {
            std::string l = t.ed.lineTable[size_t(n)];
            l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
            // Hebrew mode reads the lines from the right: the cut's left part
            // comes second.
            letters = hebrew ? l + letters : letters + l;
            EXPECT_EQ(t.ed.lineFlags[size_t(n)], n + 1 == t.ed.lineCount ? 1 : 0);
        }
        EXPECT_EQ(letters, std::string(40, 'a') + std::string(75, 'w') + std::string(20, 'b'));
        EXPECT_EQ(t.TextUtf8(t.ed.lineCount), "end");
    }
}

TEST(Replace, ALetterAndALineEndAreNotLostWhenTheLineWraps) {
    DocEditor t;
    const std::string line = std::string("word word word word word word word word word word word word word word ").substr(0, 69);
    SetDoc(t.ed, {"x", line + " cat end", "next line"});
    t.Press({"{Ctrl+F}cat{Enter}xx yy zz{Enter}"});
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"x", line + " xx", "yy zz end", "next line"}));
    EXPECT_EQ(int(t.ed.lineFlags[2]), 0);
    EXPECT_EQ(int(t.ed.lineFlags[3]), 1);
    EXPECT_EQ(test::ShowRow(t.ed, 3), test::Doc({"yy zz| end"}));
}

TEST(Replace, HebrewModeKeepsTheFieldsOrder) {
    struct Case {
        const char* name;
        bool insert, push;
        const char* search;       // as the fields hold them: visual order
        const char* replacement;
        const char* result;       // the line, ending at column 64
        int column;
    };
    // "in the year 2026"; "today"
    const std::vector<Case> cases = {
        {"a year", true, false, "2026", "2027", "2027 תנשב", 55},
        {"a year, overwrite", false, false, "2026", "2027", "2027 תנשב", 55},
        {"a year, push", true, true, "2026", "2027", "2027 תנשב", 55},
        {"capitals and digits", true, false, "2026", "GoldED 3.0", "GoldED 3.0 תנשב", 49},
        {"capitals and digits, push", true, true, "2026", "GoldED 3.0", "GoldED 3.0 תנשב", 49},
        {"a Hebrew word", false, false, "תנשב", "םויה", "2026 םויה", 60},
        {"shorter", true, false, "2026", "1", "1 תנשב", 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t(true);
        t.ed.insertMode = c.insert;
        t.ed.pushMode = c.push;
        SetDoc(t.ed, {"x", EndAt(64, "2026 תנשב")});
        t.ed.searchText = Utf8ToCp862(c.search);
        t.ed.replaceText = Utf8ToCp862(c.replacement);
        t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
        EXPECT_EQ(t.TextUtf8(2), EndAt(64, c.result));
        EXPECT_EQ(t.ed.currentLine, 2);
        EXPECT_EQ(t.ed.cursorColumn, c.column);
        EXPECT_EQ(t.ed.pushMode, c.push);
    }
}

TEST(Replace, ALineOfTheOtherLanguageGrowsWhereItHasRoom) {
    struct Case {
        const char* name;
        bool hebrew;
        std::string line;
        const char* search;
        const char* replacement;
        std::vector<std::string> result;
    };
    // "understood you", "will be able to understand"
    const std::vector<Case> cases = {
        {"English line, Hebrew mode, as long", true, "Dear Avi, how are you", "Avi", "Ben",
         {"Dear Ben, how are you"}},
        {"English line, Hebrew mode, longer", true, "Dear Avi, how are you", "Avi", "Avraham",
         {"Dear Avraham, how are you"}},
        {"English line past the margin, Hebrew mode", true, "    Hi Avi", "Avi", "Avraham", {"    Hi Avraham"}},
        {"English line, Hebrew mode, shorter", true, "Dear Avraham, hi", "Avraham", "Avi", {"    Dear Avi, hi"}},
        {"Hebrew line, English mode, longer", false, EndAt(64, "םכתא ןיבה"), "ןיבה", "ןיבהל לכוי",
         {EndAt(70, "םכתא ןיבהל לכוי")}},
        {"Hebrew line near the margin, English mode", false, EndAt(74, "םכתא ןיבה"), "ןיבה", "ןיבהל לכוי",
         {EndAt(75, "םכתא ןיבהל לכוי")}},
        {"Hebrew line at the edge, English mode", false, EndAt(kLineWidth, "םכתא ןיבה"), "ןיבה", "ןיבהל לכוי",
         {EndAt(kLineWidth, "םכתא ןיבהל לכוי")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t(c.hebrew);
        SetDoc(t.ed, {"x", c.line, "end"});
        t.ed.searchText = Utf8ToCp862(c.search);
        t.ed.replaceText = Utf8ToCp862(c.replacement);
        t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
        std::vector<std::string> expected = {"x"};
        for (const std::string& row : c.result) expected.push_back(test::Doc({row}));
        expected.push_back("end");
        std::vector<std::string> lines;
        for (int n = 1; n <= t.ed.lineCount; ++n) lines.push_back(t.TextUtf8(n));
        for (auto& row : expected) row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(lines, expected);
    }
}

TEST(Replace, LinesBelowItKeepTheirLayoutUnlessTheWrapChangedThem) {
    // Hebrew mode: a line full to its left edge grows past the line, the
    // next line of its paragraph an English one from column 1.
    DocEditor t(true);
    std::string words = "QQQQQQ cat";
    while (test::VisibleWidth(words) < 73) words += " גבא";  // "abc"
    SetDoc(t.ed, {"x", EndAt(kLineWidth, words) + "↩", "Dear Avi,", "end"});
    t.ed.searchText = "cat";
    t.ed.replaceText = "cat kitten";
    t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
    // The cut left the line within the margins and put the word at its far
    // end on a line of its own: nothing to wrap, and the English line stays.
    ASSERT_EQ(t.ed.lineCount, 5) << test::ShowDoc(t.ed);
    EXPECT_EQ(t.TextUtf8(3), EndAt(64, "QQQQQQ"));
    EXPECT_EQ(t.TextUtf8(4), "Dear Avi,");
    EXPECT_EQ(t.TextUtf8(5), "end");
}

TEST(Replace, RefusedWhenTheLinesWouldPassTheLimit) {
    // A full line taking a replacement of 75 needs two more lines.
    for (int count : {kMaxLines, kMaxLines - 1}) {
        SCOPED_TRACE(count);
        DocEditor t;
        std::vector<std::string> lines(size_t(count), "filler");
        lines[1] = std::string(36, 'a') + " cat " + std::string(39, 'b');
        t.SetLines(lines);
        const std::vector<Line> before = t.ed.lineTable;
        t.ed.searchText = "cat";
        t.ed.replaceText = std::string(37, 'x') + " " + std::string(37, 'y');
        for (Key k : test::Keys("{Ctrl+F}{Enter}")) t.machine.PushKey(k);
        std::string box;
        int enters = 0;
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (enters++ == 0) {  // the replacement field
                m.PushKey(test::NamedKey("Enter"));
                return true;
            }
            if (!box.empty()) return false;
            box = m.ScreenText();
            m.PushKey(test::NamedKey("Enter"));
            return true;
        };
        while (!t.machine.ScriptEmpty()) MainLoopTurn(t.ed);
        // "Cannot add a line:"
        EXPECT_NE(box.find(Cp862ToUtf8(":הרוש ףיסוהל ןתינ אל"_cp862)), std::string::npos) << box;
        EXPECT_EQ(t.ed.lineCount, count);
        EXPECT_TRUE(t.ed.lineTable == before) << "nothing changed";
        EXPECT_EQ(t.ed.currentLine, 2) << "the cursor on the match";
    }
}

TEST(Replace, TheBlockKeepsItsLines) {
    struct Case {
        const char* name;
        int start, end;           // the block before
        const char* first;        // the text of its first and last line after
        const char* last;
    };
    const Case cases[] = {
        {"below the paragraph", 5, 6, "below one", "below two"},
        {"above it", 1, 1, "x", "x"},
        {"around it", 1, 5, "x", "below one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        // A full line taking a replacement of 75: two lines more.
        SetDoc(t.ed, {"x", std::string(36, 'a') + " cat " + std::string(39, 'b'), "next line", "", "below one",
                      "below two"});
        SetBlockBounds(t.ed, c.start, c.end);
        t.ed.searchText = "cat";
        t.ed.replaceText = std::string(37, 'x') + " " + std::string(37, 'y');
        t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
        ASSERT_EQ(t.ed.lineCount, 8);
        EXPECT_TRUE(t.ed.blockMarked);
        EXPECT_EQ(t.TextUtf8(t.ed.blockStart), c.first);
        EXPECT_EQ(t.TextUtf8(t.ed.blockEnd), c.last);
    }
}

TEST(Replace, IsOneUndoStepOfItsOwn) {
    DocEditor t;
    const std::string words = std::string("word word word word word word word word word word word word word word ").substr(0, 69);
    SetDoc(t.ed, {"|x", words + " cat end", "next line"});
    t.Press("typed ");
    t.ed.searchText = "cat";
    t.ed.replaceText = "xx yy zz";
    t.Press({"{Ctrl+F}{Enter}", "{Enter}"});
    const std::vector<std::string> replaced = t.Lines();
    ASSERT_EQ(replaced.size(), 4u);
    t.Press("{Ctrl+Z}");  // Ctrl+Z: the replacement goes, the typing stays
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"typed x", words + " cat end", "next line"}));
    t.Press("{Alt+Z}");  // Alt+Z brings it back
    EXPECT_EQ(t.Lines(), replaced);
    t.Press("{Ctrl+Z}{Ctrl+Z}");
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"x", words + " cat end", "next line"}));
}

TEST(Replace, WorksFromAMacroWithAFullStack) {
    DocEditor t;
    SetDoc(t.ed, {"x", "the cat sat"});
    t.ed.searchText = "cat";
    t.ed.replaceText = "tiger";
    // The stack as a macro leaves it: Ctrl+F and its two Enters on top of
    // nearly as many keys as it holds.
    while (t.ed.queuedKeyCount < kQueueSize - 3) PushKey(t.ed, 0x4F, 0xE0);  // End
    PushKey(t.ed, 0x1C, 0x0D);
    PushKey(t.ed, 0x1C, 0x0D);
    PushKey(t.ed, 0x21, 0x06);
    t.Press("");
    EXPECT_EQ(t.TextUtf8(2), "the tiger sat");
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
}

TEST(Replace, PassesOverLinesTheQuoteLockKeeps) {
    for (bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock on" : "lock off");
        DocEditor t;
        t.ed.quoteLockOn = lock;
        SetDoc(t.ed, {"x", " AB> the cat", "my cat"});
        t.Press({"{Ctrl+F}cat{Enter}dog{Enter}"});
        EXPECT_EQ(t.TextUtf8(2), lock ? " AB> the cat" : " AB> the dog");
        EXPECT_EQ(t.TextUtf8(3), lock ? "my dog" : "my cat");
    }
}

TEST(Search, FinalMemIsOneLetterInBothForms) {
    struct Case {
        std::string line, text;
        uint8_t finalMem;
        int found;
    };
    const Case cases[] = {
        {"xx\x8Dyy", "O", 'O', 3},   // typed in the field, stored in the file
        {"xxOyy", "\x8D", 'O', 3},    // the other way round
        {"xxoyy", "O", 'O', 3},        // Latin letters still fold
        {"xx\x8Dyy", "o", 'O', 0},    // a small Latin o is not the Hebrew letter
        {"xx\x8Dyy", "~", '~', 3},
        {"xx\x8Dyy", "O", '~', 0},
        {"xx~yy", "\x8D", '~', 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " / " + c.text);
        EXPECT_EQ(FindInLine(c.line, c.text, c.finalMem), c.found);
    }
    // The key o of the Hebrew field types the final mem character; a file
    // holds the letter as 8Dh.
    DocEditor t(true);
    SetDoc(t.ed, {"x", "y", EndAt(64, "בכ םולש")});  // "peace to you"; typed: "peace", then "he"
    t.Press({"{Alt+F}שלוo{Enter}"});
    EXPECT_EQ(t.ed.currentLine, 3);
    EXPECT_EQ(t.ed.cursorColumn, 64);
    t.ed.currentLine = 1;
    t.Press({"{Ctrl+F}{Enter}", "יו{Enter}"});
    EXPECT_EQ(t.TextUtf8(3), EndAt(64, "בכ וי"));
}

TEST(Replace, HebrewWordInHebrewMode) {
    for (bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "overwrite");
        DocEditor t(true);
        t.ed.insertMode = insert;
        SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
        // The fields are typed in reading order; the Hebrew field throws away
        // what was typed ahead, so each field gets its own group.
        t.Press({"{Ctrl+F}שלום{Enter}", "ברכה{Enter}"});
        EXPECT_EQ(t.TextUtf8(2), EndAt(64, "בכ הכרב"));
        EXPECT_EQ(t.ed.replaceText, std::string("הכרב"_cp862));
    }
}

TEST(Replace, PunctuationOfAHebrewReplacementStaysAsTyped) {
    DocEditor t(true);
    SetDoc(t.ed, {"x", EndAt(64, "בכ םולש")});
    // In the Hebrew field the key / types a full stop.
    t.Press({"{Ctrl+F}שלום{Enter}", "דה/{Enter}"});
    EXPECT_EQ(t.ed.replaceText, std::string(".הד"_cp862));
    EXPECT_EQ(t.TextUtf8(2), EndAt(64, "בכ .הד"));
}

TEST(Replace, EscOrNotFoundChangesNothing) {
    for (const char* keys : {"cat{Esc}", "cat{Enter}dog{Esc}", "{Enter}"}) {
        SCOPED_TRACE(keys);
        DocEditor t;
        SetDoc(t.ed, {"x", "cat"});
        t.Press(std::string("{Ctrl+F}") + keys);
        EXPECT_EQ(t.TextUtf8(2), "cat");
        EXPECT_EQ(t.ed.currentLine, 1);
    }
    DocEditor t;
    SetDoc(t.ed, {"x", "cat"});
    t.Press({"{Ctrl+F}dog{Enter}x{Enter}", "{Enter}"});  // the not-found box
    EXPECT_EQ(t.TextUtf8(2), "cat");
}

TEST(GoToLine, MovesOnlyToALine) {
    struct Case {
        const char* keys;
        int line;
    };
    const Case cases[] = {{"7{Enter}", 7}, {"40{Enter}", 40}, {"0{Enter}", 3}, {"{Enter}", 3},
                          {"41{Enter}", 3}, {"7{Esc}", 3}, {"x{Enter}", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DocEditor t;
        t.Numbered(40, 3);
        t.ed.cursorColumn = 5;
        t.Press(std::string("{Alt+G}") + c.keys);
        EXPECT_EQ(t.ed.currentLine, c.line);
        EXPECT_EQ(t.ed.cursorColumn, 5);
    }
}

TEST(FindNextLine, OverAnyListOfLines) {
    std::vector<Line> lines = {Line(), "aa", "bb", "AA"};
    EXPECT_EQ(FindNextLine(lines, 0, 3, "a", 'O'), 1);
    EXPECT_EQ(FindNextLine(lines, 1, 3, "a", 'O'), 3);
    EXPECT_EQ(FindNextLine(lines, 1, 2, "a", 'O'), 0) << "the count ends the search";
    EXPECT_EQ(FindNextLine(lines, 3, 3, "a", 'O'), 0);
    EXPECT_EQ(FindInLine("xxAbC", "abc", 'O'), 3);
    EXPECT_EQ(FindInLine("ab", "abc", 'O'), 0);
    EXPECT_EQ(FindInLine("ab", "", 'O'), 0);
}

}  // namespace
}  // namespace qm
