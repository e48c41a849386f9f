// Paragraphs between logical UTF-8 and visual CP862 lines: a corpus of real
// sentences must come back unchanged, and the visual form is compared with
// what typing the same sentence key by key leaves on the screen.
#include "editor/text/bidi_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/hebrew_keyboard.h"
#include "platform/cp862.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

std::string Fixture(const char* name) { return std::string(QM_SOURCE_DIR) + "/tests/editor/text/fixtures/" + name; }

std::vector<std::string> Cells(const VisualParagraph& p) {
    std::vector<std::string> out;
    for (const auto& l : p.lines) out.push_back(l.cells);
    return out;
}

std::string Shown(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        std::string t = Cp862ToUtf8(l);
        t.erase(t.find_last_not_of(' ') + 1);
        out += (out.empty() ? "" : "|") + t;
    }
    return out;
}

BidiOptions Defaults() {
    BidiOptions o;
    o.finalMem = 'O';  // the record's default
    return o;
}

TEST(BidiLayout, CorpusComesBackUnchanged) {
    const auto corpus = ReadLines(Fixture("bidi_corpus.txt"));
    ASSERT_GE(corpus.size(), 200u);
    for (const auto& s : corpus) {
        const VisualParagraph p = LogicalToVisual(s, Defaults());
        EXPECT_EQ(p.unshown, 0) << s;
        for (const auto& l : p.lines) EXPECT_EQ(l.cells.size(), 80u) << s;
        const std::string back = VisualToLogical(Cells(p), Defaults());
        EXPECT_EQ(back, s) << Shown(Cells(p));
        // And the text read back lays out the same again.
        EXPECT_EQ(Cells(LogicalToVisual(back, Defaults())), Cells(p)) << s;
    }
}

// The layout's own resolver takes most lines past FriBidi; it must order
// every line as FriBidi does: the corpus, and every short string over one
// character of each kind it resolves (letters of both directions, digits,
// each separator and terminator, blanks, a neutral, and a bracket and a tab
// that it leaves to FriBidi), in both directions.
TEST(BidiLayout, OwnResolverOrdersAsFriBidi) {
    std::vector<std::u32string> lines;
    for (const auto& s : ReadLines(Fixture("bidi_corpus.txt"))) lines.push_back(DecodeUtf8(s));
    // What it leaves to FriBidi: Arabic (shaped there), niqqud, embeddings.
    for (const char32_t* s : {U"\u062F\u0629 #", U"\u062F 12", U"\u05D0\u05B8 b", U"a \u202B\u05D0 1\u202C ."})
        lines.push_back(s);
    const std::u32string kinds = U"\u05D0b1+$,: !(\t";
    std::vector<size_t> at;
    for (size_t len = 1; len <= 5; ++len) {
        at.assign(len, 0);
        while (true) {
            std::u32string s;
            for (size_t k : at) s += kinds[k];
            lines.push_back(s);
            size_t k = 0;
            while (k < len && ++at[k] == kinds.size()) at[k++] = 0;
            if (k == len) break;
        }
    }
    for (const auto& l : lines)
        for (bool rtl : {false, true})
            ASSERT_EQ(EncodeUtf8(VisualOrder(l, rtl)), EncodeUtf8(VisualOrderByFriBidi(l, rtl)))
                << EncodeUtf8(l) << (rtl ? " right to left" : " left to right");
}

// A UTF-8 paragraph takes a short way from its bytes to the cells; it must
// lay out as the same characters do through the general way: the corpus,
// each sentence also within narrow margins (wrapped), and every short
// string over characters of each kind the short way tells apart (letters of
// both directions and final mem, a digit, separators and terminators, a
// blank, neutrals, a bracket, a tab, a mirrored pair, a letter CP862 lacks,
// a mirror without a cell, a three-byte mark, a direction mark, a byte that
// is no UTF-8), in each direction and with either final mem.
TEST(BidiLayout, Utf8LaysOutAsItsCharacters) {
    std::vector<std::string> texts = ReadLines(Fixture("bidi_corpus.txt"));
    const std::vector<std::string> kinds = {"\u05D0", "\u05DD", "b", "1", "+", "$", ",", " ", "!", "(", "\t",
                                            "\u00AB", "\u00E9", "\u2215", "\u2026", "\u200F", "\xFF"};
    for (const auto& a : kinds)
        for (const auto& b : kinds)
            for (const auto& c : kinds) texts.push_back(a + b + c);
    texts.push_back("");
    BidiOptions narrow = Defaults();
    narrow.rightMarginHe = 30;
    narrow.leftMarginHe = 11;
    narrow.leftMarginEn = 5;
    narrow.rightMarginEn = 24;
    for (const auto& text : texts)
        for (BidiOptions o : {Defaults(), narrow})
            for (auto direction : {BidiDirection::Auto, BidiDirection::Hebrew, BidiDirection::English})
                for (uint8_t finalMem : {uint8_t('O'), uint8_t(0x8D)}) {
                    o.direction = direction;
                    o.finalMem = finalMem;
                    const VisualParagraph fast = LogicalToVisual(text, o);
                    const VisualParagraph general = LogicalToVisual(DecodeUtf8(text), o);
                    ASSERT_EQ(Cells(fast), Cells(general)) << text << " direction " << int(direction);
                    for (size_t k = 0; k < fast.lines.size(); ++k)
                        ASSERT_EQ(fast.lines[k].continues, general.lines[k].continues) << text;
                    ASSERT_EQ(fast.hebrew, general.hebrew) << text;
                    ASSERT_EQ(fast.unshown, general.unshown) << text;
                    ASSERT_EQ(fast.dropped, general.dropped) << text;
                }
}

// A paragraph that fits one line and holds only one- and two-byte
// characters with cells of their own takes the shortest way: decoded a
// byte pair at a time, a Hebrew line taken backwards and its left-to-right
// runs found from its letters, digits and separators alone. It must lay out
// as the general way does: every string of up to five characters over what
// that way tells apart (both directions of letters, final mem, digits, each
// separator and terminator, a blank, a neutral, a mirrored one, a bracket),
// longer ones of letters, digits and separators, and the edges of the way
// (punctuation at both ends, a line of exactly the margins' width and one
// more, an 80-character word, what the way gives up on).
TEST(BidiLayout, OneLineLaysOutAsItsCharacters) {
    const auto same = [](const std::string& text, BidiOptions o) {
        const VisualParagraph fast = LogicalToVisual(text, o);
        const VisualParagraph general = LogicalToVisual(DecodeUtf8(text), o);
        ASSERT_EQ(Shown(Cells(fast)), Shown(Cells(general))) << text << " direction " << int(o.direction);
        ASSERT_EQ(Cells(fast), Cells(general)) << text;
        ASSERT_EQ(fast.lines.size(), general.lines.size()) << text;
        for (size_t k = 0; k < fast.lines.size(); ++k) ASSERT_EQ(fast.lines[k].continues, general.lines[k].continues);
        ASSERT_EQ(fast.hebrew, general.hebrew) << text;
        ASSERT_EQ(fast.unshown, general.unshown) << text;
        ASSERT_EQ(fast.dropped, general.dropped) << text;
    };
    BidiOptions narrow = Defaults();
    narrow.rightMarginHe = 30;
    narrow.leftMarginHe = 11;
    narrow.leftMarginEn = 5;
    narrow.rightMarginEn = 24;
    const auto all = [&](const std::string& text) {
        for (BidiOptions o : {Defaults(), narrow})
            for (auto direction : {BidiDirection::Auto, BidiDirection::Hebrew, BidiDirection::English})
                for (uint8_t finalMem : {uint8_t('O'), uint8_t(0x8D)}) {
                    o.direction = direction;
                    o.finalMem = finalMem;
                    same(text, o);
                    if (::testing::Test::HasFatalFailure()) return;
                }
    };
    const auto strings = [&](const std::vector<std::string>& kinds, size_t longest) {
        std::vector<size_t> at;
        for (size_t len = 1; len <= longest; ++len) {
            at.assign(len, 0);
            while (true) {
                std::string s;
                for (size_t k : at) s += kinds[k];
                all(s);
                if (::testing::Test::HasFatalFailure()) return;
                size_t k = 0;
                while (k < len && ++at[k] == kinds.size()) at[k++] = 0;
                if (k == len) break;
            }
        }
    };
    strings({"\u05D0", "\u05DD", "b", "1", "+", "$", ",", ":", " ", "!", "<", "("}, 4);
    strings({"\u05D0", "b", "1", "+", "$", ",", " "}, 5);

    const std::string he = "שלום", en = "hello";
    const std::vector<std::string> edges = {
        Rep("אבג ", 14) + "אב",                 // 58: the Hebrew margins' width
        Rep("אבג ", 14) + "אבג",                // 59: wraps
        Rep("abcd ", 15),                       // 75 with a blank at the end
        Rep("abcd ", 15) + "a",                 // 76: wraps
        Rep("x", 80), Rep("א", 80), Rep("x", 81),  // a word of the screen's width, and past it
        "." + he + ".", "!" + he, he + "!", "(" + he + ")", "<" + he + ">", "\"" + he + "\"",
        "." + en + ".", "<" + en + ">", "-" + en + "-",
        he + " " + en + " " + he, en + " " + he + " " + en, he + " 12:30 " + he, he + " 1,234.5 " + en,
        he + " 10% " + he, he + " $5 " + he, he + " -5 " + he, he + " 1-2 " + he, he + " a+b 3 " + he,
        "12 " + he, he + " 12", en + " 12 " + he, he + " " + en + " 12", he + " " + en + ", 12 " + he,
        "ם", "ם" + en, en + "ם", he + "ם " + "Oם",    // final mem, and its stand-in beside it
        he + "  ", "   " + he, " ", "  ",            // blanks at the ends
        he + " \u00AB" + en + "\u00BB",              // mirrored guillemets
        he + " \u2014 " + en, "caf\u00E9 " + he,     // a three-byte dash, a letter without a cell
        "\u200F" + en, he + "\t" + en, "\xD7",       // a mark, a tab, a broken character
    };
    for (const auto& e : edges) {
        all(e);
        if (HasFatalFailure()) return;
    }
}

// The layout keeps its own table of cells: each character must take the
// byte the code page table gives it, or the marker.
TEST(BidiLayout, EveryCharacterTakesItsCodePageCell) {
    BidiOptions o = Defaults();
    o.direction = BidiDirection::English;
    o.finalMem = 0x8D;
    for (char32_t c = 0x21; c < 0x2700; ++c) {
        if (c == 0x61C || (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            continue;  // direction controls have no cell
        const VisualParagraph p = LogicalToVisual(std::u32string(1, c), o);
        const int b = c == 0x7F ? -1 : UnicodeToCp862(c);
        const int want = b < 0 || (b < 0x20 && b != 0) ? kUnshownMarker : b;
        const std::string& cells = p.lines[0].cells;
        ASSERT_EQ(int(uint8_t(cells[size_t(o.leftMarginEn - 1)])), want) << "U+" << std::hex << uint32_t(c);
    }
}

TEST(BidiLayout, LinesStandAtTheMarginsOfTheirDirection) {
    struct Case {
        const char* text;
        std::vector<std::string> shown;  // rows without trailing blanks
        bool hebrew;
    };
    const Case cases[] = {
        {"שלום", {Rep(" ", 60) + "Oולש"}, true},
        {"hello שלום", {"hello Oולש"}, false},
        {"שלום hello", {Rep(" ", 54) + "hello Oולש"}, true},
        {"2027", {"2027"}, false},                 // no letter, the same either way
        {"1 - 2", {Rep(" ", 59) + "2 - 1"}, true},  // no letter: Hebrew
        {"\u200E2027", {"2027"}, false},         // a leading mark decides
        {"(שלום)", {Rep(" ", 58) + "(Oולש)"}, true},  // brackets mirrored in Hebrew
        {"", {""}, false},
    };
    for (const auto& c : cases) {
        const VisualParagraph p = LogicalToVisual(std::string(c.text), Defaults());
        std::vector<std::string> rows;
        for (const auto& l : p.lines) {
            std::string t = Cp862ToUtf8(l.cells);
            t.erase(t.find_last_not_of(' ') + 1);
            rows.push_back(t);
        }
        EXPECT_EQ(rows, c.shown) << c.text;
        EXPECT_EQ(p.hebrew, c.hebrew) << c.text;
    }
}

TEST(BidiLayout, WrapsAtTheMarginsAndMarksContinuations) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += (i ? " " : "") + std::string("מילה");
    const VisualParagraph p = LogicalToVisual(words, Defaults());
    ASSERT_EQ(p.lines.size(), 3u);  // 58 columns: 11 words a line
    EXPECT_TRUE(p.lines[0].continues);
    EXPECT_TRUE(p.lines[1].continues);
    EXPECT_FALSE(p.lines[2].continues);
    for (const auto& l : p.lines) EXPECT_NE(l.cells[63], ' ');  // each ends at the right margin
    EXPECT_EQ(p.lines[0].cells.find_first_not_of(' '), 64u - 54u);  // 11 words of 4 and 10 spaces
    EXPECT_EQ(VisualToLogical(Cells(p), Defaults()), words);

    // A word wider than the margins stands alone as far as the screen
    // reaches, and is cut only at its edge; either way it reads back whole.
    const std::string url = "https://example.org/" + Rep("a", 90);
    const VisualParagraph u = LogicalToVisual(url, Defaults());
    ASSERT_EQ(u.lines.size(), 2u);
    EXPECT_EQ(u.lines[0].cells, url.substr(0, kLineWidth));
    EXPECT_EQ(VisualToLogical(Cells(u), Defaults()), url);
    const std::string mail = "ראו https://example.org/" + Rep("b", 50) + " שם";
    const VisualParagraph m = LogicalToVisual(mail, Defaults());
    ASSERT_EQ(m.lines.size(), 3u);
    EXPECT_EQ(m.lines[1].cells.substr(0, 70), "https://example.org/" + Rep("b", 50));
    EXPECT_EQ(VisualToLogical(Cells(m), Defaults()), mail);
}

TEST(BidiLayout, FinalMemAndUnshownCharacters) {
    // Final mem is held as the record's stand-in and read back only where
    // a Hebrew word reads on to its right.
    const VisualParagraph p = LogicalToVisual(std::string("שלום OK"), Defaults());
    EXPECT_EQ(Cp862ToUtf8(p.lines[0].cells.substr(57, 7)), "OK Oולש");
    EXPECT_EQ(VisualToLogical(Cells(p), Defaults()), "שלום OK");
    BidiOptions byte8d = Defaults();
    byte8d.finalMem = 0x8D;
    EXPECT_EQ(uint8_t(LogicalToVisual(std::string("ם"), byte8d).lines[0].cells[63]), 0x8D);

    struct Case {
        const char* text;
        int unshown, dropped;
    };
    const Case cases[] = {
        {"שָׁלוֹם", 3, 0},     // niqqud: qamats, shin dot, holam
        {"café", 1, 0},         // é is not in CP862 (á is)
        {"ok 👍", 1, 0},
        {"a\tb", 1, 0},
        {"a\u202Bb\u202Cc", 0, 2},
        {"\xff\xfe", 2, 0},  // not UTF-8
    };
    for (const auto& c : cases) {
        const VisualParagraph v = LogicalToVisual(std::string(c.text), Defaults());
        EXPECT_EQ(v.unshown, c.unshown) << c.text;
        EXPECT_EQ(v.dropped, c.dropped) << c.text;
    }
    EXPECT_NE(Cp862ToUtf8(LogicalToVisual(std::string("café"), Defaults()).lines[0].cells).find("caf▒"),
              std::string::npos);
}

TEST(BidiLayout, DirectionIsKeptWhereTheTextAloneWouldLoseIt) {
    // A Hebrew line that begins with an English word: read right to left,
    // its first strong letter is Latin, so a mark keeps it Hebrew.
    std::vector<std::string> he = {Utf8ToCp862(Rep(" ", 49) + "תכרעמ איה Linux")};
    const std::string back = VisualToLogical(he, Defaults());
    EXPECT_EQ(back, "\u200FLinux היא מערכת");
    EXPECT_EQ(Cells(LogicalToVisual(back, Defaults()))[0].substr(0, 64), he[0].substr(0, 64));
    // Plain English and plain Hebrew get no mark.
    EXPECT_EQ(VisualToLogical({"just text"}, Defaults()), "just text");
    EXPECT_EQ(VisualToLogical({"1 - 2"}, Defaults()), "\u200E1 - 2");  // reads 2 - 1 right to left
    EXPECT_EQ(VisualToLogical({"---"}, Defaults()), "---");
}

// Each screen line is read on its own: where digits and signs stand
// between runs of both directions, a line can read as another order of its
// runs whose first word fits on the line before, and laid out again the
// paragraph wraps elsewhere. The reading taken is one that lays out as the
// lines, or as the lines it was read from: laid out and read again, it
// stays.
TEST(BidiLayout, AParagraphReadBackReadsBackAsItself) {
    // Visual text cut into rows of 80 cells.
    const char* const screens[] = {
        "- [1] בשעה ביום meeting on \"draft\" Hello 10:30 \"draft\" the git mutt - הפגישה ב-10 -",
        "2027 notes) 10:30 (אם 2027 12/13 שלישי 2027 (see שלום world Hello the הפגישה ב-10 is",
        "[1] the ש\"ח meeting (see [1] - שלישי 12/13 is Hello שלישי 10:30 Hello הפגישה ב-10 is",
    };
    const BidiOptions o;
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        const std::string cells = Utf8ToCp862(screen);
        std::vector<std::string> lines;
        for (size_t at = 0; at < cells.size(); at += size_t(kLineWidth)) lines.push_back(cells.substr(at, size_t(kLineWidth)));
        const std::string read = VisualToLogical(lines, o);
        const std::vector<std::string> laidOut = Cells(LogicalToVisual(read, o));
        EXPECT_EQ(VisualToLogical(laidOut, o), read);
    }
}

// The keys a user presses to type a logical sentence: Hebrew mode for a
// Hebrew paragraph (Latin words in push mode), English mode for an English
// one (Hebrew words in push mode).
std::string KeysFor(const std::u32string& s, bool hebrew) {
    auto isHe = [](char32_t c) { return c >= U'\u05D0' && c <= U'\u05EA'; };
    auto isLatin = [](char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); };
    auto hebrewKey = [&](char32_t c) -> std::string {
        if (c == U'\u05DD') return "o";
        const int b = UnicodeToCp862(c);
        for (size_t k = 0; k < kHebrewKeyboardKeys.size(); ++k)
            if (int(k) != kFinalMemKeySlot && kHebrewKeyboardLetters[k] == b) return std::string(1, kHebrewKeyboardKeys[k]);
        return EncodeUtf8(std::u32string(1, c));
    };
    // The other language's runs, from its first letter to its last one
    // before a letter of the typing language; in Hebrew a run of capitals
    // and digits alone is typed as it is, without push mode.
    std::vector<bool> other(s.size(), false);
    for (size_t i = 0; i < s.size(); ++i) {
        if (!(hebrew ? isLatin(s[i]) : isHe(s[i]))) continue;
        size_t last = i;
        bool lower = false;
        for (size_t j = i; j < s.size(); ++j) {
            if (hebrew ? isHe(s[j]) : isLatin(s[j])) break;
            if (hebrew ? isLatin(s[j]) || (s[j] >= U'0' && s[j] <= U'9') : isHe(s[j])) last = j;
            if (s[j] >= U'a' && s[j] <= U'z') lower = true;
        }
        if (!hebrew || lower)
            for (size_t j = i; j <= last; ++j) other[j] = true;
        i = last;
    }
    std::string keys;
    bool push = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (other[i] != push) {
            keys += "{Shift+Tab}";
            push = other[i];
        }
        const bool typingHebrew = hebrew != push;
        const char32_t c = s[i];
        if (typingHebrew && isHe(c)) keys += hebrewKey(c);
        else if (typingHebrew && (c == U'.' || c == U',' || c == U';' || c == U'\'' || c == U'/'))
            keys += std::string(1, "/'`wq"[std::u32string_view(U".,;'/").find(c)]);
        else keys += EncodeUtf8(std::u32string(1, c));
    }
    if (push) keys += "{Shift+Tab}";
    return keys;
}

TEST(BidiLayout, CorpusTypedKeyByKey) {
    std::map<std::string, std::string> known;  // sentence -> what typing shows
    for (const auto& l : ReadLines(Fixture("bidi_typed_differences.txt"))) {
        const size_t tab = l.find('\t');
        if (l[0] != '#' && tab != std::string::npos) known[l.substr(0, tab)] = l.substr(tab + 1);
    }
    for (const auto& s : ReadLines(Fixture("bidi_corpus.txt"))) {
        const VisualParagraph p = LogicalToVisual(s, Defaults());
        TestEditor t;
        t.DefaultMargins();
        t.SetLines({""});
        t.ed.hebrewMode = p.hebrew;
        t.ed.cursorColumn = p.hebrew ? 64 : 1;
        PressKeys(t.ed, t.machine, KeysFor(DecodeUtf8(s), p.hebrew));
        std::vector<std::string> typed;
        for (int n = 1; n <= t.ed.lineCount; ++n) typed.push_back(t.ed.lineTable[size_t(n)]);
        while (typed.size() > 1 && typed.back().find_first_not_of(' ') == std::string::npos) typed.pop_back();
        const std::string shown = Shown(typed);
        const auto it = known.find(s);
        if (typed == Cells(p)) {
            EXPECT_EQ(it, known.end()) << "typed as laid out now: " << s;
        } else {
            if (it == known.end())
                ADD_FAILURE() << "differs when typed:\n" << s << "\t" << shown << "\nlaid out: " << Shown(Cells(p));
            else
                EXPECT_EQ(it->second, shown) << s;
        }
    }
}

}  // namespace
}  // namespace qm::test
