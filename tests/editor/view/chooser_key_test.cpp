// The chooser's keys on a list alone: no screen, a directory tree in memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/view/file_chooser.h"
#include "platform/scan_codes.h"

namespace qm {
namespace {

// The fields are the name shown, the real name, the directory flag, the size and the time. The
// shown and the real name are the same here, so the tests do not depend on how names are turned
// into their shown form.
FileEntry Dir(const std::string& name) { return {name, name, true, 0, 0}; }
FileEntry File(const std::string& name) { return {name, name, false, 1, 0}; }

// /top/ holds ".." and A/ B/ C/ and twenty files; /top/B/ holds ".." and
// x.txt; /top/C/ cannot be read.
struct Tree {
    // The keys are full directory paths with the closing slash, as the mask holds them. A path
    // without an entry counts as unreadable, which is how /top/C/ is made to fail.
    std::map<std::string, std::vector<FileEntry>> dirs;
    Tree() {
        std::vector<FileEntry> top = {Dir(".."), Dir("A"), Dir("B"), Dir("C")};
        for (int i = 1; i <= 20; ++i) top.push_back(File("f" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
        dirs["/top/"] = top;
        // Not even "..", so the chooser has to add the way back by itself.
        dirs["/top/A/"] = {};
        dirs["/top/B/"] = {Dir(".."), File("x.txt")};
        dirs["/"] = {Dir("top")};
    }
    // The reader keeps a pointer to this tree, so the tree must outlive it. On an unknown path it
    // returns false and leaves the output list alone.
    DirectoryReader Reader() {
        return [this](const ChooserMask& m, std::vector<FileEntry>& out) {
            auto it = dirs.find(m.directory);
            if (it == dirs.end()) return false;
            out = it->second;
            return true;
        };
    }
};

Key Scan(uint8_t scan) { return {scan, 0}; }
Key Char(char c) { return {0, uint8_t(c)}; }

TEST(ChooserKey, MovesTypesAheadAndEnters) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string directory;  // listed after the keys
        int selected, top;
        std::string typed;
        // The outcome of the last key; those of the keys before it are not checked.
        ChooserOutcome::Kind last;
        std::string text;
    };
    using K = ChooserOutcome::Kind;
    // /top/ has 24 entries: ".." is 0, A to C are 1 to 3, and f01 to f20 are 4 to 23. The window
    // shows 16, so entry 16 scrolls it by one and End gives top 24 - 16 = 8. Typing "f1" finds f10
    // at 4 + 9 = 13. After "f2" has gone to f20, the backspace searches for "F" again and lands on
    // f01, entry 4, which lies above the window and so becomes its first row.
    const std::vector<Case> cases = {
        {"down past the window scrolls by one", std::vector<Key>(16, Scan(kScanDown)), "/top/", 16, 1, "", K::Stay, ""},
        {"up at the top stays", {Scan(kScanUp)}, "/top/", 0, 0, "", K::Stay, ""},
        {"end shows the last page", {Scan(kScanEnd)}, "/top/", 23, 8, "", K::Stay, ""},
        {"page down then page up", {Scan(kScanPageDown), Scan(kScanPageUp)}, "/top/", 0, 0, "", K::Stay, ""},
        {"typing finds a name, letter case folded", {Char('f'), Char('1')}, "/top/", 13, 0, "F1", K::Stay, ""},
        {"backspace shortens the typed text", {Char('f'), Char('2'), Char(0x08)}, "/top/", 4, 4, "F", K::Stay, ""},
        {"a movement key ends the typing", {Char('b'), Scan(kScanDown)}, "/top/", 3, 0, "", K::Stay, ""},
        {"enter on a file chooses it", {Scan(kScanEnd), Scan(kScanEnter)}, "/top/", 23, 8, "", K::Chosen, "/top/f20"},
        {"enter on a directory lists it", {Char('b'), Scan(kScanEnter)}, "/top/B/", 0, 0, "", K::Stay, ""},
        {"the way up selects the directory left",
         {Char('b'), Scan(kScanEnter), Scan(kScanEnter)}, "/top/", 2, 0, "", K::Stay, ""},
        {"an empty directory still shows the way back", {Char('a'), Scan(kScanEnter)}, "/top/A/", 0, 0, "", K::Stay, ""},
        {"an unreadable directory keeps the list", {Char('c'), Scan(kScanEnter)}, "/top/", 3, 0, "", K::Unreadable,
         "/top/C/"},
        {"esc gives up", {Scan(kScanDown), Scan(kScanEsc)}, "/top/", 1, 0, "", K::Cancelled, ""},
        {"keypad enter is enter", {Scan(kScanKeypadEnter)}, "/", 0, 0, "", K::Stay, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tree and list, because the keys change the list in place.
        Tree tree;
        ChooserList list;
        list.mask = {"/top/", "*.*"};
        list.entries = tree.dirs["/top/"];
        ChooserOutcome o;
        for (Key k : c.keys) o = ChooserKey(list, k, tree.Reader());
        EXPECT_EQ(list.mask.directory, c.directory);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.top, c.top);
        EXPECT_EQ(list.typed, c.typed);
        EXPECT_EQ(o.kind, c.last);
        EXPECT_EQ(o.text, c.text);
    }
    // The empty directory's one entry leads back.
    Tree tree;
    ChooserList list{{"/top/A/", "*.*"}, {}, 0, 0, ""};
    // This is the list that the chooser shows for the empty /top/A/, with ".." as its one entry.
    list.entries = {Dir("..")};
    ChooserKey(list, Scan(kScanEnter), tree.Reader());
    EXPECT_EQ(list.mask.directory, "/top/");
    // The directory just left is looked up by name in the new list, so the selection lands on A
    // and not on the first entry.
    EXPECT_EQ(list.entries[size_t(list.selected)].real, "A");
}

}  // namespace
}  // namespace qm
