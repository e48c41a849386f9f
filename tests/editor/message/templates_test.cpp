// The template step (merging, random entries, loading) and Ctrl+A.
#include "editor/message/templates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/read_file.h"
#include "tests/support/small_tmpfs.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::TestEditor;
using Lines = std::vector<std::string>;

const std::string kOrigin = " * Origin: Somewhere (2:403/100)";

// A picker that names the file it was asked for, so that the output shows
// where each entry went.
Lines Marked(const std::string& name) { return name.empty() ? Lines{} : Lines{"<" + name + ">"}; }

// One merge: the template lines, the message lines put into it, and the document expected.
struct MergeCase {
    const char* what;
    Lines tpl;
    // No value stands for a message file that does not exist. The loop hands it to MergeTemplate
    // as a null pointer, not as an empty list of lines.
    std::optional<Lines> message;
    Lines want;
};

TEST(MergeTemplate, PlacesMessageQuotationsAndCookie) {
    const Lines hiMessage = {"Hi", "---", kOrigin};
    // The cookie's place depends on how the message ends, not on where @COOKIE: stands in the
    // template. With the tearline and origin as its last two lines, the cookie goes just above the
    // tearline. Otherwise it follows the last line of the whole merge: a message of "Hi", "---",
    // origin and an empty line puts it after "footer".
    const std::vector<MergeCase> cases = {
        {"cookie before a closing tearline and origin",
         {"header", "@COOKIE:c.txt", "@MESSAGE", "footer"}, hiMessage,
         {"header", "Hi", "<c.txt>", "---", kOrigin, "footer"}},
        {"a tagline already there: no cookie at all",
         {"header", "@COOKIE:c.txt", "@MESSAGE", "footer"}, Lines{"Hi", "... Bye", "---", kOrigin},
         {"header", "Hi", "... Bye", "---", kOrigin, "footer"}},
        {"origin not last: cookie at the very end",
         {"header", "@COOKIE:c.txt", "@MESSAGE", "footer"}, Lines{"Hi", "---", kOrigin, ""},
         {"header", "Hi", "---", kOrigin, "", "footer", "<c.txt>"}},
        {"no tearline: cookie at the end",
         {"@MESSAGE", "@COOKIE:c.txt"}, Lines{"Hi"}, {"Hi", "<c.txt>"}},
        {"a tearline ending the message gets no made-up line after it",
         {"@MESSAGE", "@cookie:c.txt"}, Lines{"Hi", "---"}, {"Hi", "---", "<c.txt>"}},
        {"the line after a tearline is not looked at again",
         {"@MESSAGE", "@COOKIE:c.txt"}, Lines{"---", "... not a tagline", "x"},
         {"---", "... not a tagline", "x", "<c.txt>"}},
        {"without @MESSAGE the message is left out",
         {"only", "this"}, hiMessage, {"only", "this"}},
        {"keywords in small letters; a blank in front is text",
         {"@message", " @MESSAGE", "@MESSAGE "}, Lines{"Hi"}, {"Hi", " @MESSAGE", "@MESSAGE "}},
        {"comments dropped, empty lines kept",
         {";note", "", "; more", "@MESSAGE", ""}, Lines{"Hi"}, {"", "Hi", ""}},
        {"@RANDOM: names its file, blanks included; the last cookie line wins",
         {"@random:q one.txt", "@COOKIE:a.txt", "@MESSAGE", "@COOKIE:b.txt"}, hiMessage,
         {"<q one.txt>", "Hi", "<b.txt>", "---", kOrigin}},
        {"a blank after the colon belongs to the name",
         {"@COOKIE: c.txt", "@MESSAGE"}, hiMessage, {"Hi", "< c.txt>", "---", kOrigin}},
        {"missing message: @MESSAGE gives nothing, the cookie goes at the end",
         {"header", "@COOKIE:c.txt", "@MESSAGE"}, std::nullopt, {"header", "<c.txt>"}},
        {"no cookie file named", {"@MESSAGE"}, hiMessage, hiMessage},
    };
    for (const MergeCase& c : cases) {
        MergedTemplate m = MergeTemplate(c.tpl, c.message ? &*c.message : nullptr, Marked);
        // The comparison covers the whole result, so a stray empty line fails a case just as a
        // misplaced cookie does.
        EXPECT_EQ(m.lines, c.want) << c.what;
    }
}

// The name is reported whatever happens to the cookie itself. Both calls have no message, and a
// template without @COOKIE: gives an empty name.
TEST(MergeTemplate, CookieNameIsTheLastOneCutTo75) {
    // Five characters over the limit, so the expected 75 proves a cut. The first name, "a", must
    // lose to it although it is short enough.
    const std::string longName(80, 'n');
    EXPECT_EQ(MergeTemplate({"@COOKIE:a", "@Cookie:" + longName}, nullptr, Marked).cookieFileName,
              std::string(75, 'n'));
    EXPECT_EQ(MergeTemplate({"@MESSAGE"}, nullptr, Marked).cookieFileName, "");
}

TEST(RandomEntries, RunsOfNonEmptyLines) {
    // An entry is a run of non-empty lines, and the number of empty lines around it does not
    // matter. The two empty lines after "A" produce no empty entry between them, and "C" counts
    // although no empty line closes it.
    EXPECT_EQ(RandomEntries({"", "A", "", "", "B1", "B2", "", "C"}),
              (std::vector<Lines>{{"A"}, {"B1", "B2"}, {"C"}}));
    EXPECT_TRUE(RandomEntries({"", "", ""}).empty());
    EXPECT_TRUE(RandomEntries({}).empty());
}

TEST(PickRandomEntry, ReachesEveryEntryAndCopiesItWhole) {
    TestEditor t;
    t.dir.Write("c.txt", "A\r\n\r\nB1\r\nB2\r\n\r\nC");  // the last entry ends the file
    std::set<Lines> seen;
    // The seeds are fixed, so the test does not depend on chance from one run to the next. With
    // three entries, 200 draws leave ample room for each to turn up.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        t.ed.randomGenerator.seed(seed);
        seen.insert(PickRandomEntry(t.ed, "c.txt"));
    }
    // Equality checks both directions: every entry was drawn, and nothing else was. A result of
    // "B1" without "B2", or a line still carrying its CR, would show up as an extra member of the
    // set.
    EXPECT_EQ(seen, (std::set<Lines>{{"A"}, {"B1", "B2"}, {"C"}}));
}

TEST(PickRandomEntry, NothingFromMissingOrEmptyFiles) {
    TestEditor t;
    // The file has three lines but no entry, so the draw has to cope with a count of zero.
    t.dir.Write("blank.txt", "\r\n\r\n\r\n");
    EXPECT_TRUE(PickRandomEntry(t.ed, "blank.txt").empty());
    EXPECT_TRUE(PickRandomEntry(t.ed, "missing.txt").empty());
    EXPECT_TRUE(PickRandomEntry(t.ed, "").empty());
}

TEST(FindMessageSideFile, BesideTheEditorFirstThenHereAnyCase) {
    TestEditor t;
    mkdir((t.dir / "prog").c_str(), 0755);
    t.ed.programDirectory = t.dir / "prog/";
    t.dir.Write("prog/Cookies.Txt", "x");
    // The same name in other letters as the one in prog/, so both files fit the request below and
    // only the order of search decides.
    t.dir.Write("cookies.txt", "y");
    t.dir.Write("here.txt", "z");
    // The result carries the spelling found on disk, not the capitals asked for. On a
    // case-sensitive file system the requested spelling could not be opened.
    EXPECT_EQ(FindMessageSideFile(t.ed, "COOKIES.TXT"), t.dir / "prog/Cookies.Txt");
    // A file found in the current directory comes back as a bare relative name, while one beside
    // the program has its directory in front.
    EXPECT_EQ(FindMessageSideFile(t.ed, "HERE.TXT"), "here.txt");
    EXPECT_EQ(FindMessageSideFile(t.ed, t.dir / "here.txt"), t.dir / "here.txt");
    // Not found is an empty string, which callers must tell apart from a path before they open it.
    EXPECT_EQ(FindMessageSideFile(t.ed, "none.txt"), "");
}

// The document as lines without trailing blanks.
Lines Document(const TestEditor& t) {
    Lines out;
    // Document lines are numbered from 1, so lineCount itself is the last valid number.
    for (int n = 1; n <= t.ed.lineCount; ++n) out.push_back(t.Text(n));
    return out;
}

TEST(LoadMessageWithTemplate, MergesIntoTheDocumentAndLeavesNoScratchFile) {
    TestEditor t;
    // The template has CR LF line ends and the message below has LF, so the messageCrLf check
    // shows which of the two files decides. The name in capitals also has to be found, as other
    // tests write it in mixed case.
    t.dir.Write("QMASTER.TPL", "; my template\r\nHello!\r\n@MESSAGE\r\n@COOKIE:cookies.txt\r\n");
    t.dir.Write("cookies.txt", "The cookie\r\n");
    t.dir.Write("golded.msg", "Hi\n---\n" + kOrigin + "\n");
    // A file that is already there under this name must survive the load, neither overwritten nor
    // deleted.
    t.dir.Write("QMaster.Tmp", "someone else's");
    t.ed.messageFileName = t.dir / "golded.msg";
    LoadMessageWithTemplate(t.ed);
    // The comment line is gone, and the cookie stands above the tearline although @COOKIE: is the
    // template's last line.
    EXPECT_EQ(Document(t), (Lines{"Hello!", "Hi", "The cookie", "---", kOrigin}));
    EXPECT_FALSE(t.ed.messageCrLf) << "the message's own LF line ends are kept for saving";
    EXPECT_EQ(t.ed.cookieFileName, "cookies.txt");
    // Saving goes by this name, so the merge must not leave another file's name in it.
    EXPECT_EQ(t.ed.messageFileName, t.dir / "golded.msg");
    EXPECT_EQ(t.dir.Read("QMaster.Tmp"), "someone else's");
    EXPECT_EQ(t.dir.Read("golded.msg"), "Hi\n---\n" + kOrigin + "\n");
}

TEST(LoadMessageWithTemplate, MissingOrUnreadableFiles) {
    {  // no message file: the template alone
        TestEditor t;
        t.dir.Write("QMaster.Tpl", "Hello\r\n@MESSAGE\r\nBye\r\n");
        // Nothing exists under this name, so @MESSAGE adds no line, not even an empty one, between
        // "Hello" and "Bye".
        t.ed.messageFileName = "new.msg";
        LoadMessageWithTemplate(t.ed);
        EXPECT_EQ(Document(t), (Lines{"Hello", "Bye"}));
    }
    {  // no template: the message as it is, CR LF remembered
        TestEditor t;
        t.dir.Write("m.msg", "Hi\r\n");
        t.ed.messageFileName = "m.msg";
        LoadMessageWithTemplate(t.ed);
        EXPECT_EQ(Document(t), Lines{"Hi"});
        EXPECT_TRUE(t.ed.messageCrLf);
    }
    // Root can read a file whatever its mode, so for root the template would be used and the
    // expectation below would be wrong.
    if (geteuid() != 0) {  // a template the user may not read: the message as it is
        TestEditor t;
        t.dir.Write("QMaster.Tpl", "Hello\r\n");
        chmod((t.dir / "QMaster.Tpl").c_str(), 0);
        t.dir.Write("m.msg", "Hi\n");
        t.ed.messageFileName = "m.msg";
        LoadMessageWithTemplate(t.ed);
        EXPECT_EQ(Document(t), Lines{"Hi"});
    }
}

TEST(TaglineLines, TrimmedAndMarked) {
    // Trailing blanks go first, then "... " is put in front unless the line already begins with
    // three dots. "...World" therefore stays without a blank, and an empty line becomes the mark
    // alone.
    EXPECT_EQ(TaglineLines({"Hello   ", "...World", "... ok", ""}), (Lines{"... Hello", "...World", "... ok", "... "}));
}

// Runs Ctrl+A on the block with the keys given for the name field.
void AdoptWithKeys(TestEditor& t, const std::vector<Key>& keys) {
    // The keys are queued before the call because Ctrl+A reads them while it runs. A wait for a
    // key beyond those given ends in ScriptExhausted.
    for (Key k : keys) t.machine.PushKey(k);
    KeyAdoptTagline(t.ed, {});
}

using test::NamedKey;
const Key kEnter = NamedKey("Enter");
const Key kEscape = NamedKey("Esc");
const Key kEnd = NamedKey("keypad End");

std::vector<Key> Typed(const std::string& s) {
    std::vector<Key> keys;
    // The character travels in the second value; the first is the same for each key. The cast
    // keeps a byte above 127 from being a negative number, which the braces would reject.
    for (char c : s) keys.push_back(Key{0x10, uint8_t(c)});
    return keys;
}

TEST(AdoptTagline, NewFileThenAppendedWithASeparator) {
    TestEditor t;
    t.SetLines({"x", "Hello   ", "...World", "y"});
    SetBlockBounds(t.ed, 2, 3);
    std::vector<Key> keys = Typed("tags.txt");
    keys.push_back(kEnter);
    AdoptWithKeys(t, keys);
    EXPECT_EQ(t.dir.Read("tags.txt"), "... Hello\r\n...World\r\n");
    EXPECT_EQ(t.ed.cookieFileName, "tags.txt");
    // Offered again; Enter keeps it.
    AdoptWithKeys(t, {kEnter});
    // The empty line between the two groups is what makes them separate entries. A new file starts
    // without one.
    EXPECT_EQ(t.dir.Read("tags.txt"), "... Hello\r\n...World\r\n\r\n... Hello\r\n...World\r\n");
    EXPECT_TRUE(t.ed.blockMarked);
    EXPECT_EQ(t.Text(2), "Hello") << "the document is not changed";
    // Without the separator the four lines would read back as one entry, and a random pick would
    // return both groups together.
    EXPECT_EQ(RandomEntries(SplitTextLines(t.dir.Read("tags.txt"))).size(), 2u);
}

// The appended text takes over the file's own line ends. An unfinished last line is closed first:
// "A", CR LF, "B" gets one CR LF to end "B", a second as the empty separator, and then the entry.
// An existing empty file gets the separator too, unlike a file that Ctrl+A creates.
TEST(AdoptTagline, ExistingFileKeepsItsShape) {
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"LF file", "A\n", "A\n\n... T\n"},
        {"last line without its end", "A\r\nB", "A\r\nB\r\n\r\n... T\r\n"},
        {"a final ^Z would hide the new entry", "A\r\n\x1A", "A\r\n\r\n... T\r\n"},
        {"empty file", "", "\r\n... T\r\n"},
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.SetLines({"T"});
        SetBlockBounds(t.ed, 1, 1);
        t.dir.Write("c.txt", c.before);
        t.ed.cookieFileName = "c.txt";
        AdoptWithKeys(t, {kEnter});
        EXPECT_EQ(t.dir.Read("c.txt"), c.after) << c.what;
        // The bytes alone do not show that the entry can be used, so the file is also split again:
        // the tagline must come back as an entry of its own.
        EXPECT_EQ(RandomEntries(SplitTextLines(t.dir.Read("c.txt"))).back(), Lines{"... T"}) << c.what;
    }
}

TEST(AdoptTagline, ABlockReachingPastTheEndTakesTheLinesThatAreLeft) {
    // An outside program can hand back a shorter file with the block kept.
    TestEditor t;
    t.SetLines({"x", "Last", "3", "4", "5", "6", "7"});
    SetBlockBounds(t.ed, 2, 7);
    ReplaceDocument(t.ed, {"x", "Last"}, Flags::Stay);
    t.ed.cookieFileName = "c.txt";
    AdoptWithKeys(t, {kEnter});
    EXPECT_EQ(t.dir.Read("c.txt"), "... Last\r\n");
}

TEST(AdoptTagline, NothingWithoutACompleteBlockOrAName) {
    TestEditor t;
    t.SetLines({"T"});
    t.ed.cookieFileName = "c.txt";
    SetBlockBounds(t.ed, 1, 0);  // only a start
    // No keys are given, so a dialog opened here would find none to read and the test would fail.
    AdoptWithKeys(t, {});
    EXPECT_TRUE(t.machine.ScriptEmpty());
    EXPECT_FALSE(t.dir.Exists("c.txt"));

    SetBlockBounds(t.ed, 1, 1);
    AdoptWithKeys(t, {kEscape});
    EXPECT_FALSE(t.dir.Exists("c.txt")) << "Esc writes nothing";
    const Key bs = NamedKey("Backspace");
    // Five backspaces take away the five characters of "c.txt" that the field offers, leaving an
    // empty name for Enter to confirm.
    AdoptWithKeys(t, {bs, bs, bs, bs, bs, kEnter});
    EXPECT_FALSE(t.dir.Exists("c.txt")) << "an empty name counts as Esc";
    // The emptied name is still remembered, although nothing was written under it.
    EXPECT_EQ(t.ed.cookieFileName, "");
}

TEST(AdoptTagline, DialogCellsAndCreateError) {
    TestEditor t;
    t.SetLines({"T"});
    SetBlockBounds(t.ed, 1, 1);
    t.ed.cookieFileName = "no/such/dir/c.txt";
    std::string dialog;
    uint8_t fieldAttr = 0;
    // Called when the queued keys have run out. The first call is the name dialog: its rows are
    // copied while they are still on screen, then Enter goes on. The second is the error box,
    // where returning false ends the wait with an exception.
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (dialog.empty()) {
            dialog = m.RowText(10) + "\n" + m.RowText(12) + "\n" + m.RowText(13);
            fieldAttr = m.Attr(8, 13);
            m.PushKey(kEnter);
            return true;
        }
        return false;
    };
    EXPECT_THROW(KeyAdoptTagline(t.ed, {}), ScriptExhausted);  // waits in the error box
    EXPECT_NE(dialog.find(Cp862ToUtf8(" היגוע/ןייל-גט ץומיא "_cp862)), std::string::npos);
    EXPECT_EQ(fieldAttr, kInputAttribute);
    EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8(":םשב ץבוק רוציל ןתינ אל"_cp862)), std::string::npos);
    EXPECT_NE(t.machine.ScreenText().find("no/such/dir/c.txt"), std::string::npos);
}

TEST(AdoptTagline, AFileTheUserMayNotWriteIsReportedAndKept) {
    TestEditor t;
    t.SetLines({"T"});
    SetBlockBounds(t.ed, 1, 1);
    t.dir.Write("c.txt", "A\r\n");
    chmod((t.dir / "c.txt").c_str(), 0444);
    t.ed.cookieFileName = "c.txt";
    {
        // Root could write to the file in spite of mode 0444, so the attempt is made as another
        // user.
        test::AsNobody nobody({t.dir.path(), t.dir / "c.txt"});
        ASSERT_TRUE(nobody.ok());
        AdoptWithKeys(t, {kEnter, kEnter});  // the name, then the error box
    }
    EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8(":ץבוקל בותכל ןתינ אל"_cp862)), std::string::npos)
        << t.machine.ScreenText();
    EXPECT_EQ(t.dir.Read("c.txt"), "A\r\n");
}

// Ctrl+A on a full disk: an error box naming the file, and the cookie file
// exactly as it was (a new one not left behind).
TEST(AdoptTagline, AFullDiskIsAnErrorBoxAndTheFileStaysAsItWas) {
    struct Case {
        const char* what;
        const char* old;  // nullptr: the file is new
    } cases[] = {
        {"an existing file", "A\r\n\r\nB\r\n"},
        {"an existing file ending in ^Z", "A\r\n\x1A"},
        {"a new file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        test::SmallTmpfs disk(t.dir / "full", "16k");
        if (!disk.mounted()) GTEST_SKIP() << test::SmallTmpfs::kSkip;
        // More than the page the old file's last bytes stand in.
        t.SetLines(std::vector<std::string>(100, std::string(70, 'T')));
        // Each tagline takes 76 bytes: the mark's 4, the text's 70 and CR LF. The whole block
        // comes to 7600.
        SetBlockBounds(t.ed, 1, 100);
        if (c.old) t.dir.Write("full/c.txt", c.old);
        // Filling comes after the old file is written, so that the append is what runs out of
        // room.
        disk.Fill();
        t.ed.cookieFileName = t.dir / "full/c.txt";
        EXPECT_NO_THROW(AdoptWithKeys(t, {kEnter, kEnter}));  // the name, then the error box
        EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8(":ץבוקל בותכל ןתינ אל"_cp862)), std::string::npos)
            << t.machine.ScreenText();
        EXPECT_NE(t.machine.ScreenText().find("c.txt"), std::string::npos);
        // In the ^Z case the old bytes include the ^Z. A successful append drops it, so a failed
        // one has to leave or put it back.
        if (c.old) EXPECT_EQ(t.dir.Read("full/c.txt"), c.old);
        else EXPECT_FALSE(t.dir.Exists("full/c.txt"));
    }
}

// The tests give files to this user id, so it must differ from the one they run under.
constexpr uid_t kOtherUser = 65534;
const std::string kNotOwnNotice = Cp862ToUtf8(":שומיש וב השענ אל ;ותונשל םיאשר םירחא םגש וא ךלש וניא ץבוקה"_cp862);

// A template or cookie file in the current directory steers what the
// message says: someone else's, or one others may change, is not used and
// the notice names it.
TEST(LoadMessageWithTemplate, FilesHereThatAreNotTheUsersOwnAreNotUsed) {
    struct Case {
        const char* what;
        const char* file;  // the one made another's
        bool otherOwner;   // else group-writable
        Lines want;
    };
    // A refused template costs the whole merge and leaves the message as it is. A refused cookie
    // file costs only the cookie: "Hello!" from the template still appears.
    const Case cases[] = {
        {"another user's template", "QMaster.Tpl", true, {"Hi", "---", kOrigin}},
        {"a template the group may change", "QMaster.Tpl", false, {"Hi", "---", kOrigin}},
        {"another user's cookie file", "cookies.txt", true, {"Hello!", "Hi", "---", kOrigin}},
        {"the user's own files", "", false, {"Hello!", "Hi", "The cookie", "---", kOrigin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        t.dir.Write("QMaster.Tpl", "Hello!\r\n@MESSAGE\r\n@COOKIE:cookies.txt\r\n");
        t.dir.Write("cookies.txt", "The cookie\r\n");
        t.dir.Write("golded.msg", "Hi\n---\n" + kOrigin + "\n");
        // An empty name marks the control case, in which no file is altered and no notice may
        // appear.
        const std::string made = *c.file ? t.dir / c.file : "";
        if (!made.empty()) {
            if (c.otherOwner) {
                if (chown(made.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "cannot give a file away here";
            } else {
                // The owner stays the same; the group's write bit alone must be enough for the
                // refusal.
                ASSERT_EQ(chmod(made.c_str(), 0664), 0);
            }
        }
        std::vector<std::string> screens;
        t.machine.onDry = [&screens](HeadlessMachine& m) {
            // The limit lets a repeated notice be counted, and fail the check for exactly one,
            // without answering keys forever.
            if (screens.size() >= 3) return false;
            screens.push_back(m.ScreenText());
            m.PushKey(NamedKey("Enter"));
            return true;
        };
        t.ed.messageFileName = t.dir / "golded.msg";
        LoadMessageWithTemplate(t.ed);
        EXPECT_EQ(Document(t), c.want);
        if (made.empty()) {
            EXPECT_TRUE(screens.empty());
        } else {
            ASSERT_EQ(screens.size(), 1u);
            EXPECT_NE(screens[0].find(kNotOwnNotice), std::string::npos) << screens[0];
            EXPECT_NE(screens[0].find(c.file), std::string::npos) << screens[0];
        }
    }
}

// Ctrl+A appends to the cookie file: never through another user's link in
// the current directory, nor to another user's file there.
TEST(AdoptTagline, NothingIsAppendedThroughAnotherUsersLinkOrFileHere) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link of theirs" : "a file of theirs");
        TestEditor t;
        test::TempDir elsewhere(false);
        t.SetLines({"T"});
        SetBlockBounds(t.ed, 1, 1);
        // The file whose bytes must not change. In the link case it lies outside the current
        // directory and only the link is given away.
        const std::string victim = link ? elsewhere / "own.txt" : t.dir / "c.txt";
        std::ofstream(victim, std::ios::binary) << "A\n";
        if (link) {
            std::filesystem::remove(t.dir / "c.txt");
            std::filesystem::create_symlink(victim, t.dir / "c.txt");
        }
        // lchown changes the link itself. chown would follow it and give away the target instead,
        // leaving the link with its old owner.
        if (lchown((t.dir / "c.txt").c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "cannot give a file away";
        t.ed.cookieFileName = "c.txt";
        AdoptWithKeys(t, {kEnter, kEnter});  // the name, then the notice
        EXPECT_NE(t.machine.ScreenText().find(kNotOwnNotice), std::string::npos) << t.machine.ScreenText();
        // Read by its full path, since in the link case the file is not in the editor's directory.
        EXPECT_EQ(test::ReadWholeFile(victim), "A\n");
    }
}

}  // namespace
}  // namespace qm
