// Long random key sequences from fixed seeds, typed through the main loop
// over varied documents. After every key the document must still be sound:
// lines of exactly 80 characters, 1..6000 lines, the cursor on a line and a
// column; and typing that deletes nothing must lose no character.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "editor/text/line_store.h"
#include "editor/text/reformat.h"
#include "fuzz/block_oracle.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

struct Doc {
    const char* name;
    std::vector<std::string> rows;
};

std::vector<Doc> Documents() {
    std::vector<Doc> docs;
    docs.push_back({"empty", {""}});

    std::vector<std::string> quoted;
    for (int i = 0; i < 12; ++i) {
        // The " AB> " at the start is a quote prefix, so these rows count as quoted lines. The
        // text is all ASCII, so cutting it at 80 bytes also cuts it at 80 columns.
        std::string r = " AB> quoted text line " + std::to_string(i) + " ";
        while (VisibleWidth(r) < kLineWidth) r += "word ";
        quoted.push_back(r.substr(0, kLineWidth));
        quoted.push_back(Rep("x", kLineWidth));  // one word to column 80
        quoted.push_back("");
    }
    docs.push_back({"quoted lines reaching column 80", quoted});

    std::vector<std::string> hebrew;
    const char* words[] = {"םולש", "הבותכ", "רפס", "2024", "תא", "ןמז", "%50", "הז", "Linux"};
    for (int p = 0; p < 6; ++p) {
        for (int l = 0; l < 4; ++l) {
            std::string text;
            for (int w = 0; w < 10; ++w) {
                // There are nine words and ten places, so each line ends with the word it began
                // with. The factors 7 and 3 make paragraphs and lines start at different words.
                std::string word = words[(p * 7 + l * 3 + w) % 9];
                // Each further word goes in front, because Hebrew is kept in screen order: the
                // first word read stands at the right end.
                text = text.empty() ? word : word + " " + text;
            }
            // The first three lines of a group carry the mark of a cleared paragraph flag and the
            // fourth does not, so four lines make one paragraph.
            hebrew.push_back(EndAt(64, text + (l < 3 ? "↩" : "")));
        }
        hebrew.push_back("");
    }
    hebrew.push_back(Rep("א", kLineWidth));  // Hebrew to column 1
    docs.push_back({"Hebrew paragraphs", hebrew});

    // This starts at 5992 lines, so a run can add eight before it meets the limit and its
    // refusals. Two rows are filled to all 80 columns, one Latin and one Hebrew (40 + 1 + 39), so
    // that typing there has no room left.
    std::vector<std::string> near(kMaxLines - 8, "filler line");
    near[10] = Rep("y", kLineWidth);
    near[20] = EndAt(kLineWidth, Rep("ש", 40) + " " + Rep("ת", 39));
    docs.push_back({"near 6000 lines", near});
    return docs;
}

// The keys of the random runs, with how often each comes.
struct Pick {
    // The weight is relative to the sum over the list. In AllKeys that sum is 391, so the space
    // with 40 comes about once in ten keys and {Backspace} with 12 about once in 33.
    std::string keys;
    int weight;
};

const std::vector<Pick>& AllKeys() {
    static const std::vector<Pick> picks = [] {
        std::vector<Pick> p;
        for (char c = 'a'; c <= 'z'; ++c) p.push_back({std::string(1, c), 6});
        for (char c = '0'; c <= '9'; ++c) p.push_back({std::string(1, c), 3});
        for (char c : std::string("ABCXYZ.,%:;'/`&_#-=\\")) p.push_back({std::string(1, c), 2});
        p.push_back({" ", 40});
        for (const char* k : {"{Tab}", "{Shift+Tab}", "{Enter}", "{keypad .}"}) p.push_back({k, 8});
        for (const char* k : {"{Ins}", "{Home}", "{End}", "{Up}", "{Down}", "{Left}", "{Right}", "{Ctrl+Left}",
                              "{Ctrl+Right}", "{PgUp}", "{PgDn}", "{Ctrl+Home}", "{Ctrl+End}", "{Ctrl+Enter}",
                              "{Ctrl+Tab}", "{F9}", "{Shift+F9}", "{Alt+P}", "{Ctrl+Y}", "{Ctrl+U}", "{Alt+Y}"})
            p.push_back({k, 3});
        for (const char* k : {"{Backspace}", "{Del}"}) p.push_back({k, 12});
        for (const char* k : {"{Ctrl+Backspace}", "{Ctrl+Del}"}) p.push_back({k, 3});
        return p;
    }();
    return picks;
}

// Keys that never delete: everything the document gains is what was typed.
const std::vector<Pick>& KeepingKeys() {
    static const std::vector<Pick> picks = [] {
        std::vector<Pick> p;
        // This filters AllKeys, so a key added there joins the keeping runs as well and must be
        // excluded here if it can remove text. {Ins} is left out because typing in overwrite mode
        // replaces characters.
        for (const Pick& k : AllKeys())
            if (k.keys != "{Backspace}" && k.keys != "{Del}" && k.keys != "{Ctrl+Backspace}" &&
                k.keys != "{Ctrl+Del}" && k.keys != "{Ctrl+Y}" && k.keys != "{Ins}" && k.keys != "{Ctrl+U}" &&
                k.keys != "{Alt+Y}")
                p.push_back(k);
        return p;
    }();
    return picks;
}

std::string Around(const EditorState& ed) {
    std::ostringstream s;
    s << "line " << ed.currentLine << "/" << ed.lineCount << " column " << ed.cursorColumn << " top "
      << ed.topLine << (ed.hebrewMode ? " Hebrew" : " English") << (ed.pushMode ? " push" : "")
      << (ed.insertMode ? "" : " overwrite") << "\n";
    // The two lines on either side are clamped to the document. The test inside the loop guards
    // the table as well, because this also describes states that have just failed the checks.
    int from = std::max(1, ed.currentLine - 2), to = std::min(ed.lineCount, ed.currentLine + 2);
    for (int n = from; n <= to; ++n)
        if (n >= 1 && size_t(n) < ed.lineTable.size()) s << "  [" << n << "] " << ShowRow(ed, n) << "\n";
    return s.str();
}

// Why the document is not sound, or empty.
std::string Unsound(const EditorState& ed) {
    // The document is checked first, since the limits below compare against lineCount and mean
    // nothing if that is wrong.
    if (std::string why = CheckDocument(ed); !why.empty()) return why;
    if (ed.currentLine < 1 || ed.currentLine > ed.lineCount) return "currentLine off the document";
    // The main loop puts columns 0 and 81 back to 1 before the next key.
    if (ed.cursorColumn < 0 || ed.cursorColumn > 81) return "cursorColumn " + std::to_string(ed.cursorColumn);
    if (ed.topLine < 1 || ed.topLine > ed.lineCount) return "topLine " + std::to_string(ed.topLine);
    return {};
}

long TextCharacters(const EditorState& ed) {
    long n = 0;
    // Blanks are not counted, so the padding of the lines and a typed space leave the number
    // alone. Moving words from line to line does not change it either.
    for (int k = 1; k <= ed.lineCount; ++k)
        n += long(std::count_if(ed.lineTable[size_t(k)].begin(), ed.lineTable[size_t(k)].end(),
                                [](char c) { return c != ' '; }));
    return n;
}

struct Setting {
    bool hebrew, autoAlign, quoteLock;
};

void RandomRun(const Doc& doc, unsigned seed, const std::vector<Pick>& keys, int count, bool keeping) {
    TestEditor t;
    // The low three bits of the seed choose the settings. A keeping run starts with the quote lock
    // off, whatever its seed.
    Setting s{(seed & 1) != 0, (seed & 2) != 0, !keeping && (seed & 4) != 0};
    t.ed.hebrewMode = s.hebrew;
    t.ed.autoAlignOn = s.autoAlign;
    t.ed.quoteLockOn = s.quoteLock;
    SetDoc(t.ed, doc.rows);
    // Error boxes (the document is full) are closed with Esc.
    t.machine.onDry = [](HeadlessMachine& m) {
        m.PushKey(NamedKey("Esc"));
        return true;
    };
    std::mt19937 rng(seed);
    std::vector<int> weights;
    for (const Pick& p : keys) weights.push_back(p.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::string last;
    for (int i = 0; i < count; ++i) {
        const Pick& k = keys[pick(rng)];
        long before = keeping ? TextCharacters(t.ed) : 0;
        int linesBefore = t.ed.lineCount;
        // The line is judged before the key is pressed, because the key may move the cursor or
        // change that very line.
        const bool quotedLine = IsQuotedLine(t.ed.lineTable[size_t(t.ed.currentLine)]);
        const bool lockedLine = quotedLine && t.ed.quoteLockOn;
        std::string context = keeping ? Around(t.ed) : std::string();
        PressKeys(t.ed, t.machine, k.keys);
        last += k.keys;
        // Only the tail is kept for the message, so its first key name may be cut in the middle.
        if (last.size() > 60) last.erase(0, last.size() - 60);
        std::string why = Unsound(t.ed);
        // A failed ASSERT leaves only this function, so the caller's loop goes on with the next
        // seed.
        ASSERT_TRUE(why.empty()) << doc.name << " seed " << seed << " key " << i << " " << k.keys << ": " << why
                                 << "\nlast keys: " << last << "\n"
                                 << Around(t.ed);
        if (keeping) {
            long after = TextCharacters(t.ed);
            // A key of one character is typed text, while named keys are longer because of their
            // braces. The space is excepted, as TextCharacters does not count it.
            bool typed = (k.keys.size() == 1 && k.keys != " ") || k.keys == "{keypad .}";
            // Enter copies a quote prefix onto the new line.
            if (k.keys == "{Enter}" && quotedLine) continue;
            bool refused = lockedLine || linesBefore == kMaxLines;
            long gain = after - before;
            // A typed key must add exactly one character, or none where a locked quote or the full
            // document may refuse it. Any other key must add nothing, so text that is doubled
            // fails just like text that is lost.
            bool ok = typed ? (gain == 1 || (refused && gain == 0)) : gain == 0;
            ASSERT_TRUE(ok) << doc.name << " seed " << seed << " key " << i << " " << k.keys << " gained " << gain
                            << "\nlast keys: " << last << "\nbefore:\n"
                            << context << "after:\n"
                            << Around(t.ed);
        }
    }
}

// Multiplying by 7919 and adding 1 gives the eight seeds eight different values in their low three
// bits: seed 1 gives 7920 with bits 000, and seed 2 gives 15839 with 111. Each document is thus
// run once under every combination of the three settings.
TEST(RandomKeys, DocumentStaysSound) {
    for (const Doc& doc : Documents())
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            RandomRun(doc, seed * 7919u + 1u, AllKeys(), doc.rows.size() > 1000 ? 800 : 2500, false);
}

// The lines around a block before a key, for the message of a failure.
std::string Was(const fuzz::BlockBefore& b) {
    std::string s = "before the key:\n";
    // A lone start has end 0, so the larger of the two is the last line to show in either case.
    const int last = std::max(b.start, b.end);
    for (int n = std::max(1, b.start - 1); n <= std::min(int(b.lines.size()), last + 1); ++n) {
        std::string l = b.lines[size_t(n - 1)];
        // On a blank line find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
        // line is erased.
        l.erase(l.find_last_not_of(' ') + 1);
        s += "  [" + std::to_string(n) + "] " + Cp862ToUtf8(l) + "\n";
    }
    return s;
}

// With a block marked (a new one whenever a key unmarked it), every key that
// changes none of the block's lines leaves it on the same lines' text.
TEST(RandomKeys, ABlockStaysOnItsLines) {
    for (const Doc& doc : Documents()) {
        if (doc.rows.size() > 1000) continue;  // each key compares the whole document
        for (unsigned seed : {21u, 22u, 23u, 24u}) {
            TestEditor t;
            t.ed.hebrewMode = (seed & 1) != 0;
            SetDoc(t.ed, doc.rows);
            t.machine.onDry = [](HeadlessMachine& m) {
                m.PushKey(NamedKey("Esc"));
                return true;
            };
            std::mt19937 rng(seed);
            // F7 copies the block in before the cursor's line (above or below it).
            std::vector<Pick> keys = AllKeys();
            // {F7} is added to this test's own copy of the list, so the other runs never draw it.
            keys.push_back({"{F7}", 4});
            std::vector<int> weights;
            for (const Pick& p : keys) weights.push_back(p.weight);
            std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
            std::string last;
            for (int i = 0; i < 1500; ++i) {
                if (!t.ed.blockMarked) {
                    // The two ends are drawn in either order and sorted. One time in four the end
                    // is 0, which tests a lone start as well.
                    const int a = 1 + int(rng() % unsigned(t.ed.lineCount)), b = 1 + int(rng() % unsigned(t.ed.lineCount));
                    SetBlockBounds(t.ed, std::min(a, b), rng() % 4 == 0 ? 0 : std::max(a, b));
                }
                // The copy is taken after the marking and before the key, as the check below
                // compares the block's lines across this one key.
                const fuzz::BlockBefore before = fuzz::BeforeKey(t.ed);
                const Pick& k = keys[pick(rng)];
                PressKeys(t.ed, t.machine, k.keys);
                last += k.keys;
                if (last.size() > 60) last.erase(0, last.size() - 60);
                ASSERT_TRUE(fuzz::BlockKeptItsLines(before, t.ed))
                    << doc.name << " seed " << seed << " key " << i << " " << k.keys << ": block " << before.start
                    << ".." << before.end << " became " << t.ed.blockStart << ".." << t.ed.blockEnd
                    << "\nlast keys: " << last << "\n"
                    << Around(t.ed) << Was(before);
                ASSERT_EQ(CheckDocument(t.ed), "");
            }
        }
    }
}

// The low two bits of seeds 11 to 14 are 3, 0, 1 and 2, so each pairing of Hebrew mode and
// automatic alignment comes once for every document.
TEST(RandomKeys, TypingLosesNoCharacter) {
    for (const Doc& doc : Documents())
        for (unsigned seed : {11u, 12u, 13u, 14u})
            RandomRun(doc, seed, KeepingKeys(), doc.rows.size() > 1000 ? 400 : 2000, true);
}

}  // namespace
}  // namespace qm::test
