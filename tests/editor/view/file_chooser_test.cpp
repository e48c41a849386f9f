// The file chooser on real directories, driven by keys on the headless machine.
#include "editor/view/file_chooser.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/attributes.h"
#include "platform/cp862.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm {
namespace {

using test::TestEditor;

struct Chooser : TestEditor {
    // The list as shown: the name column of each row holding an entry, the
    // selected one marked with '>'.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        // The window lists 16 entries, in screen rows 5 to 20.
        for (int row = 5; row <= 20; ++row) {
            // Offset 20 is screen column 21: the window's inside begins at column 20 with a blank,
            // and the 13 characters of the name follow.
            std::string name = machine.RowBytes(row).substr(20, 13);
            // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
            // string is erased and the row is skipped below.
            name.erase(name.find_last_not_of(' ') + 1);
            if (name.empty()) continue;
            // The selected row is known by its colour, since the text on the screen carries no
            // mark. The '>' is added here for the tests.
            out.push_back((machine.Attr(20, row) == 0x20 ? ">" : "") + name);
        }
        return out;
    }
    // The typed text stands in row 21 under the list, at most 12 characters of it. A blank field
    // gives an empty string in the same way as in Shown.
    std::string TypeAhead() const {
        std::string s = machine.RowBytes(21).substr(20, 12);
        return s.erase(s.find_last_not_of(' ') + 1);
    }
    // Runs the chooser; before each group of keys the list is recorded.
    std::string Run(const std::string& mask, const std::vector<std::string>& groups) {
        size_t next = 0;
        seen.clear();
        // The list is recorded before the check for more groups. A chooser that still waits after
        // the last group thus leaves one entry too many in seen, and the size checks in the tests
        // catch it. It also means that seen[i] shows the effect of group i - 1.
        machine.onDry = [&](HeadlessMachine&) {
            seen.push_back(Shown());
            typed.push_back(TypeAhead());
            if (next >= groups.size()) return false;
            for (Key k : test::Keys(groups[next++])) machine.PushKey(k);
            return true;
        };
        return ChooseFile(ed, mask);
    }
    void Mkdir(const std::string& name) const { std::filesystem::create_directories(dir / name); }
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> typed;
};

TEST(FileChooser, OrderTypeAheadAndTheWayBack) {
    Chooser t;
    t.Mkdir("mail/Sub");
    t.dir.Write("mail/B.TXT", "");
    t.dir.Write("mail/a.txt", "");
    t.dir.Write("mail/.hidden", "");
    // "MAIL" has no closing slash and another letter case than the directory on disk, yet its
    // contents are listed. From b.txt two Ups reach SUB, Enter goes in, the next Enter takes ".."
    // back out with SUB selected, and Down with Enter chooses a.txt.
    const std::string got =
        t.Run(t.dir / "MAIL", {"b", "q", "{Backspace}{Backspace}", "{Up}{Up}{Enter}", "{Enter}", "{Down}{Enter}"});
    ASSERT_EQ(t.seen.size(), 6u);
    // Directories are shown in capitals and files in small letters, and .hidden is left out
    // because the mask does not begin with a dot.
    EXPECT_EQ(t.seen[0], (std::vector<std::string>{">..", "SUB", "a.txt", "b.txt"}));
    EXPECT_EQ(t.seen[1], (std::vector<std::string>{"..", "SUB", "a.txt", ">b.txt"})) << "b selects b.txt";
    EXPECT_EQ(t.typed[1], "B");
    EXPECT_EQ(t.seen[2], t.seen[1]) << "no name begins with bq";
    EXPECT_EQ(t.typed[2], "BQ");
    EXPECT_EQ(t.seen[3], t.seen[1]) << "Backspace to an empty text keeps the selection";
    EXPECT_EQ(t.seen[4], (std::vector<std::string>{">.."})) << "inside SUB";
    EXPECT_EQ(t.seen[5], (std::vector<std::string>{"..", ">SUB", "a.txt", "b.txt"})) << "back: SUB selected";
    EXPECT_EQ(t.typed[5], "");
    EXPECT_EQ(got, t.dir / "mail/a.txt") << "the name as it is on disk";
}

// "." and ".." typed into the name lead where they say, so that ".." in the
// list then goes on up from there.
TEST(FileChooser, DotsInTheTypedNameAreFollowed) {
    Chooser t;
    t.Mkdir("top/mail/Sub");
    t.dir.Write("top/mail/a.txt", "");
    // Three spellings of the same directory, top/mail/, with the dots at the end, before a closing
    // slash and in the middle.
    for (const std::string typed : {"top/mail/Sub/..", "top/mail/./", "top/./mail/Sub/../*.*"}) {
        SCOPED_TRACE(typed);
        // Home selects "..", so the first Enter must go up to top/ and find MAIL there, and the
        // second goes up once more. Esc then ends the run.
        const std::string got = t.Run(t.dir / typed, {"{Home}{Enter}", "{Home}{Enter}", "{Esc}"});
        ASSERT_EQ(t.seen.size(), 3u);
        EXPECT_EQ(t.seen[0], (std::vector<std::string>{">..", "SUB", "a.txt"}));
        EXPECT_EQ(t.seen[1], (std::vector<std::string>{"..", ">MAIL"}));
        EXPECT_EQ(PrepareMask(t.dir / typed).directory, t.dir / "top/mail/");
    }
    // With a file's name as the mask the list holds that one file, without "..", so a bare Enter
    // chooses it.
    EXPECT_EQ(t.Run(t.dir / "top/mail/Sub/../a.txt", {"{Enter}"}), t.dir / "top/mail/a.txt");
}

TEST(FileChooser, EndPgUpAndPgDnInTwentyEntries) {
    Chooser t;
    // ".." and 19 files.
    for (int i = 1; i <= 19; ++i) t.dir.Write("f" + std::string(i < 10 ? "0" : "") + std::to_string(i), "");
    // The 20 entries do not fit into the 16 rows, so the keys must scroll. "f1" is typed after a
    // Down from Home and must search by name, whatever is selected at that time.
    t.Run(t.dir.path() + "/", {"{End}", "{PgUp}", "{PgDn}", "{Home}", "{Down}", "f1", "{Esc}"});
    // Joins the first and last visible names with "..". A window whose first entry is the selected
    // ".." therefore reads ">....f15".
    auto window = [](const std::vector<std::string>& v) { return v.front() + ".." + v.back(); };
    ASSERT_EQ(t.seen.size(), 7u);
    EXPECT_EQ(window(t.seen[1]), "f04..>f19") << "End: entry 20, entries 5 to 20 shown";
    EXPECT_EQ(window(t.seen[2]), ">f04..f19") << "PgUp: entry 5";
    EXPECT_EQ(window(t.seen[3]), "f04..>f19") << "PgDn";
    EXPECT_EQ(window(t.seen[4]), ">....f15") << "Home";
    EXPECT_NE(std::find(t.seen[6].begin(), t.seen[6].end(), ">f10"), t.seen[6].end()) << "f1 selects f10";
    EXPECT_EQ(t.typed[6], "F1");
}

TEST(FileChooser, ReturnsAndGivesBack) {
    struct Case {
        const char* name;
        std::string mask;
        std::vector<std::string> keys;
        std::string result;
        bool opened;
    };
    // One fixture serves all cases, since choosing a file changes nothing on the disk.
    Chooser t;
    t.dir.Write("Note.Txt", "");
    t.Mkdir("empty");
    // The plain "*.*" is looked up in the test's own directory, and the result comes back as a
    // full path. "*.TXT" lists Note.Txt without "..", so Enter alone is enough. If there is
    // nothing to list, the given text comes back unchanged.
    const std::vector<Case> cases = {
        {"Esc gives an empty text", "", {"{Esc}"}, "", true},
        {"Enter on a file: directory and name", "*.*", {"n{Enter}"}, t.dir / "Note.Txt", true},
        {"a mask in another letter case", t.dir / "*.TXT", {"{Enter}"}, t.dir / "Note.Txt", true},
        {"nothing matches: the text back, no window", "*.xyz", {}, "*.xyz", false},
        {"a missing directory: the same", "/no/such/dir/*.*", {}, "/no/such/dir/*.*", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.Run(c.mask, c.keys), c.result);
        // When no window is opened the chooser never asks for a key, so nothing may be recorded.
        EXPECT_EQ(t.seen.size(), c.opened ? c.keys.size() : 0u);
    }
}

TEST(FileChooser, RowsAreCutToTheWindow) {
    FileEntry f;
    f.shown = "a_very_long_file_name.txt";
    f.size = 1234567;
    struct tm tm {};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 5 March 1997.
    tm.tm_year = 97;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    // -1 lets mktime find out whether summer time applies. A fixed value could shift the hour in
    // some time zones.
    tm.tm_isdst = -1;
    f.modified = mktime(&tm);
    EXPECT_EQ(ChooserRow(f), " a_very_long_f 1,234,567 05/03/97  09:07 ");
    // With its commas the number would take 14 characters, so the size is given in units of
    // 1,048,576 bytes: 11,773.76 of them, shown as 11,774M.
    f.size = 12345678901LL;  // does not fit 10 characters in bytes
    // The year is shown as tm_year itself, so 2026 gives 126. That makes the date one character
    // longer and the row loses its closing blank, which keeps it at 41 characters.
    tm.tm_year = 126;
    f.modified = mktime(&tm);
    EXPECT_EQ(ChooserRow(f), " a_very_long_f   11,774M 05/03/126  09:07");
    f.directory = true;
    f.shown = "SUB";
    EXPECT_EQ(ChooserRow(f).substr(0, 24), " SUB            <DIR>   ");
    // Whatever the entry, the row must fill the inside of the window exactly, from column 20 to
    // column 60.
    EXPECT_EQ(ChooserRow(f).size(), 41u);
}

TEST(FileChooser, UnreadableDirectorySaysSo) {
    Chooser t;
    t.Mkdir("locked");
    t.dir.Write("locked/x.txt", "");
    ::chmod((t.dir / "locked").c_str(), 0);
    // Root can read a directory whatever its mode, so the test has to run without those rights for
    // the chmod above to have any effect.
    test::AsNobody nobody({t.dir.path(), t.dir / "locked"});
    ASSERT_TRUE(nobody.ok());
    std::string box;
    // Set up before the call, because ChooseFile does not return until the box has been answered.
    // The box's text is kept for the check below.
    t.EnterOnFirstBox(box);
    EXPECT_EQ(ChooseFile(t.ed, t.dir / "locked/*.*"), t.dir / "locked/*.*");
    EXPECT_NE(box.find(Cp862ToUtf8(":היירפסה תא אורקל ןתינ אל"_cp862)), std::string::npos);
}

TEST(FileChooser, WhichNamesAreListedAndInWhatOrder) {
    // ".." is listed below the root if the pattern matches it, which "*.txt" does not. A name with
    // a leading dot needs a pattern that begins with a dot too, and letter case does not matter.
    const struct {
        const char* directory;
        const char* pattern;
        const char* name;
        bool listed;
    } cases[] = {
        {"/d/", "*.*", ".", false},       {"/d/", "*.*", "..", true},       {"/", "*.*", "..", false},
        {"/d/", "*.*", ".hidden", false}, {"/d/", ".*", ".hidden", true},   {"/d/", "*.txt", "A.TXT", true},
        {"/d/", "*.txt", "a.doc", false}, {"/d/", "*.txt", "..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedInChooser({c.directory, c.pattern}, c.name), c.listed)
            << c.directory << c.pattern << " " << c.name;

    auto entry = [](const char* shown, const char* real, bool directory) {
        return FileEntry{shown, real, directory, 0, 0};
    };
    // Two files are both shown as "a", but their real names are "a" and "A". The order must not
    // depend on how the directory happened to be read, so the real name decides, with the capital
    // first.
    std::vector<FileEntry> entries = {entry("b", "b", false), entry("Z", "z", true), entry("a", "a", false),
                                      entry("a", "A", false), entry("..", "..", true)};
    SortChooserEntries(entries);
    std::vector<std::string> order;
    for (const FileEntry& e : entries) order.push_back(e.real);
    EXPECT_EQ(order, (std::vector<std::string>{"..", "z", "A", "a", "b"}))
        << "directories first; names shown alike by their names on disk";
}

TEST(FileChooser, DrawsTheRowsShownTheTypedTextAndTheCursor) {
    TestEditor t;
    ChooserList list;
    // Adding 100 and cutting the first digit pads the number to two digits: 101 becomes "01".
    for (int i = 1; i <= 20; ++i)
        list.entries.push_back({"f" + std::to_string(100 + i).substr(1), "f", false, i, 0});
    list.selected = 4;
    // With entry 2 in row 5, the selected entry 4 stands in row 5 + 4 - 2 = 7.
    list.top = 2;
    list.typed = "F0";
    DrawChooser(t.ed, list);
    for (int row = 5; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(t.machine.RowBytes(row).substr(19, 41), ChooserRow(list.entries[size_t(row - 5 + 2)]));
        // The colour is checked at both ends of the row, columns 20 and 60, so the selection bar
        // must span the whole inside of the window.
        EXPECT_EQ(t.machine.Attr(20, row), row == 7 ? kSelectedAttribute : kWindowAttribute);
        EXPECT_EQ(t.machine.Attr(60, row), row == 7 ? kSelectedAttribute : kWindowAttribute);
    }
    EXPECT_EQ(t.machine.RowBytes(21).substr(20, 12), "F0          ");
    // The typed text begins in column 21, so after two letters the cursor stands in column 23.
    // With no text it stands in column 21 itself, as checked at the end.
    EXPECT_EQ(t.machine.CursorColumn(), 23);
    EXPECT_EQ(t.machine.CursorRow(), 21);

    // The shorter list is drawn over the longer one. Rows 8 to 20 and the typed text must be
    // blanked, or remains of the first drawing would stay on the screen.
    list.entries.resize(3);
    list.selected = list.top = 0;
    list.typed.clear();
    DrawChooser(t.ed, list);
    EXPECT_EQ(t.machine.Attr(20, 5), kSelectedAttribute);
    EXPECT_EQ(t.machine.RowBytes(7).substr(20, 3), "f03");
    for (int row = 8; row <= 20; ++row) EXPECT_EQ(t.machine.RowBytes(row).substr(19, 41), std::string(41, ' ')) << row;
    EXPECT_EQ(t.machine.RowBytes(21).substr(20, 12), std::string(12, ' '));
    EXPECT_EQ(t.machine.CursorColumn(), 21);
}

TEST(FileChooser, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // "*.*" matches a name without a dot too, as in DOS. A '?' needs exactly one character, the
    // pattern must cover the whole name, and brackets are plain characters and not a set. "*"
    // matches "..": which names are hidden is decided in ListedInChooser and not here.
    const Case cases[] = {
        {"*.*", "noext", true}, {"*.TXT", "a.txt", true}, {"*.txt", "a.txt.gz", false},
        {"A?C", "abc", true},   {"A?C", "ac", false},     {"*", "..", true}, {"note", "NOTE", true},
        {"n*e*", "nxxexx", true}, {"[a]", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace qm
