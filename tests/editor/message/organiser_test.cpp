// The organiser list window: its order, type-ahead, keys, cells and output.
#include "editor/message/organiser.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "editor/state/editor_state.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/key_names.h"
#include "tests/support/screen_rows.h"

namespace qm {
namespace {

using test::NamedKey;

using test::TestEditor;

// The list as the linked-list insertion builds it, one walk per entry.
std::vector<size_t> WalkedOrder(const std::vector<std::string>& keys) {
    // An entry goes to the front only when its key is smaller than the first one's. Otherwise the
    // walk starts behind the first entry and stops at the first key that is not smaller, so an
    // equal key lands before its equals, but never before the head of the list.
    std::list<size_t> list;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (list.empty() || keys[i] < keys[list.front()]) {
            list.push_front(i);
            continue;
        }
        auto at = list.begin();
        // `at` trails one step behind `next`, so the insertion after it lands in front of the
        // entry that stopped the walk.
        for (auto next = std::next(at); next != list.end() && keys[*next] < keys[i]; ++next) at = next;
        list.insert(std::next(at), i);
    }
    return {list.begin(), list.end()};
}

TEST(InsertionOrder, SameAsOneWalkPerEntry) {
    // The fixed seed gives the same lists on every run, so a round named in a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> keys(random() % 12);
        // Four letters, with or without a Hebrew byte behind them, make equal keys frequent, and
        // those are where the two ways of sorting could differ. Lists of length 0 and 1 come up
        // too.
        for (std::string& k : keys) k = std::string(1, char('a' + random() % 4)) + (random() % 3 ? "" : "\x80");
        ASSERT_EQ(InsertionOrder(keys), WalkedOrder(keys)) << "round " << round;
    }
    // Equal names: the later one in front, unless the name is the first's.
    EXPECT_EQ(InsertionOrder({"b", "a", "b"}), (std::vector<size_t>{1, 2, 0}));
    // Entry 0 is the head. Entry 1 goes behind it, then entry 2 goes behind the head as well and
    // so before entry 1.
    EXPECT_EQ(InsertionOrder({"a", "a", "a"}), (std::vector<size_t>{0, 2, 1}));
    // Byte order: capitals before small letters, Hebrew after both.
    EXPECT_EQ(InsertionOrder({"\x80", "b", "B"}), (std::vector<size_t>{2, 1, 0}));
}

// `areas` chooses between the rules for names and those for area tags. `edited` is what the
// function must report: true for a key that belongs to the search text, even when the text stays
// the same, and false for one that clears it.
struct TypeCase {
    const char* what;
    bool areas;
    std::string before;
    Key key;
    std::string after;
    bool edited;
};

TEST(TypeAhead, RulesOfBothLists) {
    // At 40 characters the two lists part ways: the name list keeps the text and ignores the
    // letter, the area list clears it. The text is one letter repeated, so full.substr(1) below
    // simply means 39 of them.
    const std::string full(40, 'A');
    const TypeCase cases[] = {
        {"a letter is added", false, "jo", {0x20, 'h'}, "joh", true},
        {"a blank is added", false, "jo", NamedKey("Space"), "jo ", true},
        {"Backspace takes the last one", false, "jo", NamedKey("Backspace"), "j", true},
        {"Backspace on nothing still searches", false, "", NamedKey("Backspace"), "", true},
        {"a digit clears", false, "jo", NamedKey("1"), "", false},
        {"an arrow clears", false, "jo", NamedKey("keypad Down"), "", false},
        {"no more than 40", false, full, NamedKey("a"), full, true},
        {"areas: capitals", true, "HE", NamedKey("b"), "HEB", true},
        {"areas: a blank becomes _", true, "HEB", NamedKey("Space"), "HEB_", true},
        {"areas: digits and points are added", true, "R", NamedKey("."), "R.", true},
        {"areas: Backspace", true, "HEB", NamedKey("Backspace"), "HE", true},
        {"areas: an arrow clears", true, "HEB", NamedKey("Up"), "", false},
        {"areas: a keypad key with a character clears", true, "HEB", NamedKey("keypad -"), "", false},
        {"areas: a full text clears on a new character", true, full, NamedKey("a"), "", false},
        {"areas: a full text takes Backspace", true, full, NamedKey("Backspace"), full.substr(1), true},
    };
    for (const TypeCase& c : cases) {
        bool edited = false;
        EXPECT_EQ(TypeAheadAfterKey(c.before, c.key.scan, c.key.ch, c.areas, &edited), c.after) << c.what;
        EXPECT_EQ(edited, c.edited) << c.what;
    }
}

// The key is what type-ahead compares and the detail is what the row shows; the entries start
// unmarked.
std::vector<OrganiserEntry> Entries(const std::vector<std::string>& keys) {
    std::vector<OrganiserEntry> out;
    for (const std::string& k : keys) out.push_back(OrganiserEntry{k, k + " row", false});
    return out;
}

// The row is filled with points to exactly 57 characters, the width given in kLayout, so the
// picture of the window shows where a row ends.
std::string Row(const OrganiserEntry& e) {
    std::string r = e.detail;
    r.resize(57, '.');
    return r;
}
// The prefix tells a chosen output line from the key and from the row text.
std::string Out(const OrganiserEntry& e) { return "OUT " + e.key; }

// The values go by the order of the members, so a member added in the middle would shift those
// behind it. The bool selects the type-ahead rules: false for names, true for areas.
const OrganiserLayout kLayout{10, 70, 31, " caption ", 11, 57, false, Row, Out};
const Key kDown = NamedKey("keypad Down"), kUp = NamedKey("keypad Up"), kIns = NamedKey("keypad Ins"),
    kEnter = NamedKey("Enter"), kEsc = NamedKey("Esc");
const Key kEnd = NamedKey("keypad End"), kHome = NamedKey("keypad Home"), kPgDn = NamedKey("keypad PgDn"),
    kPgUp = NamedKey("keypad PgUp"), kKeypadEnter = NamedKey("keypad Enter");

// Runs the window once with the given keys and returns the chosen output lines. The caller keeps
// the entries, so the same list can be opened again. `enter` receives the window's result, which
// tells Enter on an empty list from leaving without a choice.
std::vector<std::string> Pick(TestEditor& t, std::vector<OrganiserEntry>& entries, const std::vector<Key>& keys,
                             const OrganiserLayout& layout = kLayout, bool* enter = nullptr) {
    for (Key k : keys) t.machine.PushKey(k);
    std::vector<std::string> chosen;
    bool e = RunOrganiser(t.ed, layout, entries, chosen);
    if (enter) *enter = e;
    return chosen;
}

TEST(Organiser, EnterWritesTheSelectedOrElseTheHighlighted) {
    // In "Ins twice unmarks", Ins marks a and moves to b, Up goes back, and the second Ins clears
    // the mark and moves to b again. With nothing marked, Enter takes the highlighted b.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::vector<std::string> chosen;
    } cases[] = {
        {"nothing selected: the highlighted", {kDown, kDown, kEnter}, {"OUT c"}},
        {"Ins moves on; the last entry too", {kDown, kIns, kEnd, kIns, kEnter}, {"OUT b", "OUT e"}},
        {"Ins twice unmarks", {kIns, kUp, kIns, kEnter}, {"OUT b"}},
        {"Down stops at the last", {kEnd, kDown, kDown, kEnter}, {"OUT e"}},
        {"Home", {kEnd, kHome, kEnter}, {"OUT a"}},
        {"keypad Enter", {kDown, kKeypadEnter}, {"OUT b"}},
        {"PgDn stops at the last", {kPgDn, kEnter}, {"OUT e"}},
        {"PgUp stops at the first", {kEnd, kPgUp, kEnter}, {"OUT a"}},
        {"Esc: nothing", {kIns, kEsc}, {}},
    };
    for (const Case& c : cases) {
        // A new editor and new entries for each case keep marks and unread keys from reaching the
        // next one.
        TestEditor t;
        auto entries = Entries({"a", "b", "c", "d", "e"});
        EXPECT_EQ(Pick(t, entries, c.keys), c.chosen) << c.what;
    }
}

TEST(Organiser, TypeAheadFindsTheFirstMatchAndKeepsItOtherwise) {
    TestEditor t;
    auto entries = Entries({"Anna", "John Doe", "jonas", "Joseph", "Zed"});
    // "jo" finds John in any letter case; "x" matches nothing and leaves it.
    EXPECT_EQ(Pick(t, entries, {NamedKey("j"), NamedKey("o"), NamedKey("x"), kEnter}),
              std::vector<std::string>{"OUT John Doe"});
    // "JO" stops at John Doe, and the "s" moves on to the first key that starts with "jos".
    EXPECT_EQ(Pick(t, entries, {NamedKey("J"), NamedKey("O"), NamedKey("s"), kEnter}),
              std::vector<std::string>{"OUT Joseph"});
    // A digit clears the text, so the next letter starts a new search.
    EXPECT_EQ(Pick(t, entries, {NamedKey("j"), NamedKey("1"), NamedKey("z"), kEnter}),
              std::vector<std::string>{"OUT Zed"});
    // Areas compare the tag as stored with the upper-cased text.
    const OrganiserLayout areas{5, 74, 25, " c ", 6, 66, true, Row, Out};
    auto tags = Entries({"HEB.CHAT", "HEB_X", "heb.low"});
    // The blank is searched as "_", so "HEB_" passes over HEB.CHAT and finds HEB_X.
    EXPECT_EQ(Pick(t, tags, {NamedKey("h"), NamedKey("e"), NamedKey("b"), NamedKey("Space"), kEnter}, areas),
              std::vector<std::string>{"OUT HEB_X"});
    // "HEB." finds HEB.CHAT; "HEB.L" then matches no tag.
    EXPECT_EQ(Pick(t, tags, {NamedKey("h"), NamedKey("e"), NamedKey("b"), NamedKey("."), NamedKey("l"), kEnter}, areas),
              std::vector<std::string>{"OUT HEB.CHAT"})
        << "the small-letter tag is never matched; the highlight stays";
}

TEST(Organiser, CellsOfRowsBorderAndStatus) {
    TestEditor t;
    std::vector<std::string> keys;
    // Gives nA0 to nC9, 30 entries for a window of 18 rows. The capital in the second place lets
    // "nb" jump to the eleventh entry.
    for (int i = 0; i < 30; ++i) keys.push_back("n" + std::string(1, char('A' + i / 10)) + char('0' + i % 10));
    auto entries = Entries(keys);
    bool checked = false;
    // The screen has to be looked at while the window is still open, so the checks run when the
    // pushed keys are used up. They push Esc themselves to close it, and `checked` keeps them from
    // running twice.
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (checked) return false;
        checked = true;
        // After Ins on the first entry and "nb": the highlight on "nB0", row 14.
        EXPECT_EQ(m.Char(11, 4), 0x10);
        EXPECT_EQ(m.Char(11, 5), ' ');
        EXPECT_EQ(m.Attr(12, 4), kWindowAttribute);
        // The highlight covers columns 12 to 68, the 57 cells of the row text, and leaves out the
        // mark in column 11 and the blank in column 69. The list starts at screen row 4, so entry
        // 10 is on row 14.
        EXPECT_EQ(m.Attr(12, 14), kCaptionAttribute);
        EXPECT_EQ(m.Attr(68, 14), kCaptionAttribute);
        EXPECT_EQ(m.Attr(69, 14), kWindowAttribute);
        // The typed " nb " stands in the bottom frame between "──" pairs, 40
        // characters centred on column 40.
        EXPECT_EQ(test::ScreenRows(m, 3, 22), R"(
         ┌──────────────────── caption ──────────────────────────────┐
         │►nA0 row.................................................. │
         │ nA1 row.................................................. │
         │ nA2 row.................................................. │
         │ nA3 row.................................................. │
         │ nA4 row.................................................. │
         │ nA5 row.................................................. │
         │ nA6 row.................................................. │
         │ nA7 row.................................................. │
         │ nA8 row.................................................. │
         │ nA9 row.................................................. │
         │ nB0 row.................................................. │
         │ nB1 row.................................................. │
         │ nB2 row.................................................. │
         │ nB3 row.................................................. │
         │ nB4 row.................................................. │
         │ nB5 row.................................................. │
         │ nB6 row.................................................. │
         │ nB7 row.................................................. │
         └─────────────────────────── nb ────────────────────────────┘)");
        // The string counts from 0 and the screen columns from 1, so offset 21 is column 22.
        std::string status = m.RowBytes(25);
        EXPECT_EQ(status.substr(21, 43), std::string(" [ESC-האיצי]  [ENTER-רושיא]  [INS-ןומיס] │ "_cp862));
        EXPECT_EQ(status.substr(67, 1), "k");
        m.PushKey(kEsc);
        return true;
    };
    Pick(t, entries, {kIns, NamedKey("n"), NamedKey("b")});
    // Without this the test would pass even if the window closed before the checks had run.
    EXPECT_TRUE(checked);
}

TEST(Organiser, EmptyListShowsNoRowsAndEnterGivesNothing) {
    TestEditor t;
    std::vector<OrganiserEntry> none;
    bool enter = false;
    // Moving, marking and searching must all cope with having no entry. Enter still reports true,
    // although nothing is chosen.
    EXPECT_TRUE(Pick(t, none, {kDown, kIns, NamedKey("j"), kEnd, kEnter}, kLayout, &enter).empty());
    EXPECT_TRUE(enter);
    // Offset 10 is screen column 11: the mark cell and the 57 cells of the row text are all blank.
    EXPECT_EQ(t.machine.RowBytes(4).substr(10, 58), std::string(58, ' '));
}

TEST(Organiser, LinesGoInFrontOfTheCursorLine) {
    TestEditor t;
    t.SetLines({"one", "two"});
    t.ed.currentLine = 2;
    // The lines keep their order and push the cursor's line "two" from 2 to 4.
    InsertOrganiserLines(t.ed, {"CC: A  1:2/3", "CC: B  1:2/4"});
    ASSERT_EQ(t.ed.lineCount, 4);
    EXPECT_EQ(t.Text(1), "one");
    EXPECT_EQ(t.Text(2), "CC: A  1:2/3");
    EXPECT_EQ(t.Text(3), "CC: B  1:2/4");
    EXPECT_EQ(t.Text(4), "two");
    EXPECT_EQ(t.ed.lineFlags[2], 1);
    EXPECT_FALSE(t.ed.documentSaved);
    EXPECT_TRUE(t.ed.redrawAll);
}

}  // namespace
}  // namespace qm
