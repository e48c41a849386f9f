// Ctrl+N and Ctrl+X: the list files read, the windows, the inserted lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "editor/state/editor_state.h"
#include "editor/message/carbon_copies.h"
#include "editor/message/cross_post.h"
#include "editor/message/message_keys.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/read_file.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::TestEditor;

// Name and address are joined so that one comparison covers both, and the order of the list with
// them.
std::vector<std::string> Names(const std::vector<Person>& people) {
    std::vector<std::string> out;
    for (const Person& p : people) out.push_back(p.name + "|" + p.address);
    return out;
}

// Fields count from 1 and a leading comma makes the first one empty, so the number is field 2 and
// the name field 5. A field that is not there gives an empty string.
TEST(ListField, CommaFields) {
    EXPECT_EQ(ListField(",100,Sys,Place,John_Doe,1-2-3,9600,CM", 2), "100");
    EXPECT_EQ(ListField(",100,Sys,Place,John_Doe,1-2-3,9600,CM", 5), "John_Doe");
    EXPECT_EQ(ListField(",7,Sys,Place,Dana_Lev", 5), "Dana_Lev");
    EXPECT_EQ(ListField(",7,Sys", 5), "");
    EXPECT_EQ(ListField("Boss", 2), "");
}

TEST(ReadNodelist, KeywordsSetTheAddress) {
    std::vector<Person> people;
    // Zone and Host lines set the address for the entries after them and are not listed
    // themselves. Entries with an empty keyword and Hub entries are listed, Pvt and Down entries
    // are left out, and keywords count in any letter case.
    ReadNodelist({";A comment,1,x,x,Not_Me",
                  ",1,Before,Any,Early_Bird,-,300,",
                  "Zone,2,Europe,Somewhere,Zone_Coord,-,9600,CM",
                  "Region,40,Israel,Somewhere,Region_Coord,-,9600,CM",
                  "Host,403,Net,Tel_Aviv,Host_Sysop,-,9600,CM",
                  ",100,Sys,Place,John_Doe,972-3-1,9600,CM",
                  "HUB,200,Hub,Place,Hub_Sysop,972-3-2,9600,CM",
                  "Pvt,300,Private,Place,Hidden_One,-,9600,",
                  "Down,301,Down,Place,Down_One,-,9600,",
                  "zone,3,Asia,Somewhere,Z3,-,9600,",
                  ",5,A,B," + std::string(40, 'N') + ",-,9600,"},
                 people);
    // The first entry comes before any Zone or Host, so both parts are still empty: ":/1". The
    // last one follows "zone,3" with no new Host and keeps net 403. Its name is cut from 40 to 36
    // characters, and underscores turn into blanks.
    EXPECT_EQ(Names(people), (std::vector<std::string>{
                                 "Early Bird|:/1",
                                 "John Doe|2:403/100",
                                 "Hub Sysop|2:403/200",
                                 std::string(36, 'N') + "|3:403/5",
                             }));
}

TEST(ReadPointlist, BossAndPoints) {
    std::vector<Person> people;
    // A Boss line gives the address that the points below it extend: 2:403/100 and point 7 make
    // 2:403/100.7. A line with another keyword, such as "Point", is skipped.
    ReadPointlist({";comment", "Boss,2:403/100", ",7,Sys,Place,Dana_Lev,-,9600,", "Point,8,x,x,No_One",
                   "BOSS,2:403/200", ",1,Sys,Place,Ben", ",12345678901234567,x,x,Long_Point"},
                  people);
    // The point number of 17 digits is cut to its first 10.
    EXPECT_EQ(Names(people), (std::vector<std::string>{"Dana Lev|2:403/100.7", "Ben|2:403/200.1",
                                                       "Long Point|2:403/200.1234567890"}));
}

TEST(CarbonCopies, RowAndLine) {
    const Person p{"John Doe", "2:403/100"};
    EXPECT_EQ(CarbonCopyLine(p), "CC: John Doe  2:403/100");
    const std::string row = CarbonCopyRow(p);
    // The name stands at the left and the address ends at the right edge: 48 + 9 characters = 57.
    EXPECT_EQ(row.size(), 57u);
    EXPECT_EQ(row.substr(0, 9), "John Doe ");
    EXPECT_EQ(row.substr(48), "2:403/100");
}

// Each test starts with two lines, the cursor on the second, and both list directories empty.
// Inserted lines therefore show up between "Hello" and "Bye".
struct Lists : ::testing::Test {
    Lists() {
        t.SetLines({"Hello", "Bye"});
        t.ed.currentLine = 2;
        mkdir((t.dir / "nodes").c_str(), 0755);
        mkdir((t.dir / "golded").c_str(), 0755);
        t.ed.config.nodelistDirectory = t.dir / "nodes";
        t.ed.config.goldedDirectory = t.dir / "golded";
    }
    // The key handlers read their keys from this queue while they run, so the whole dialogue is
    // pushed before the call.
    void Keys(const std::vector<Key>& keys) {
        for (Key k : keys) t.machine.PushKey(k);
    }
    std::vector<std::string> Document() const {
        std::vector<std::string> out;
        for (int n = 1; n <= t.ed.lineCount; ++n) out.push_back(t.Text(n));
        return out;
    }
    // The expected texts are code page 862 bytes in the order they stand on the screen, while
    // ScreenText() is UTF-8, so they are converted before the search.
    bool ScreenHas(const std::string& cp862) const {
        return t.machine.ScreenText().find(Cp862ToUtf8(cp862)) != std::string::npos;
    }
    TestEditor t;
};

using test::NamedKey;
const Key kDown = NamedKey("keypad Down"), kIns = NamedKey("keypad Ins"), kEnter = NamedKey("Enter"),
    kEsc = NamedKey("Esc"), kEnd = NamedKey("keypad End");

TEST_F(Lists, CarbonCopiesFromBothFilesInNameOrder) {
    // Names as a mailer writes them, CR LF and LF, any letter case of the file names.
    t.dir.Write("nodes/FDNET.PVT", ";Private nodelist\r\nZone,2,Eu,X,Zc,-,9600,\r\nHost,403,N,X,Hs,-,9600,\r\n"
                                   ",100,Sys,Place,John_Doe,1,9600,CM\r\n,101,Sys,Place,anna_b,1,9600,\r\n");
    t.dir.Write("nodes/fdpoint.pvt", "Boss,2:403/100\n,7,Sys,Place,Dana_Lev,-,9600,\n");
    // Order: "Dana Lev", "John Doe", "anna b" (byte order); select the last and Enter.
    Keys({kEnd, kIns, kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "CC: anna b  2:403/101", "Bye"}));
    EXPECT_FALSE(t.ed.documentSaved);
    EXPECT_FALSE(t.dir.Exists("QMaster.Tmp"));

    Keys({kIns, kIns, kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "CC: Dana Lev  2:403/100.7", "CC: John Doe  2:403/100",
                                                    "CC: anna b  2:403/101", "Bye"}));
}

TEST_F(Lists, CarbonCopiesWithoutFilesOrEntries) {
    // This Enter closes the notice that no list files were found; the notice also names the
    // directory searched.
    Keys({kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_TRUE(ScreenHas(":תרדגומה הירפסב תומישרה יצבק ואצמנ אל"_cp862));
    EXPECT_TRUE(t.machine.ScreenText().find(t.dir / "nodes") != std::string::npos);
    EXPECT_EQ(t.ed.lineCount, 2);

    // A file that is there but holds no entries is another case: Ins and Enter find nothing to
    // choose, and the document stays as it was.
    t.dir.Write("nodes/FdNet.Pvt", ";nothing but comments\r\n");
    Keys({kIns, kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "Bye"}));
    Keys({kEsc});
    KeyCarbonCopies(t.ed, {});
    EXPECT_EQ(t.ed.lineCount, 2);
}

TEST(ParseAreaLine, GoldEdForms) {
    struct Case {
        // A tag in quotes may hold a blank. A description ends at a quote with a blank behind it
        // or at the end of the line, so the quote in 5"-screens stays. Tag and description are
        // each cut to 40 characters, and a line without them gives empty strings.
        std::string line, tag, description;
    } cases[] = {
        {"AREADEF NETMAIL   \"Netmail\"        0 Net   OPUS /home/point/fido/msg/netmail/  . (Pvt Loc)",
         "NETMAIL", "Netmail"},
        {"AREADEF HEB.CHAT \"Hebrew chat\" 0 Echo OPUS /x/ . (Loc)", "HEB.CHAT", "Hebrew chat"},
        {"AREADEF \"ODD TAG\" \"A \"quoted\" one\" 0 Echo", "ODD TAG", "A \"quoted"},  // a quote and a blank end it
        {"AREADEF X \"5\"-screens\" 0", "X", "5\"-screens"},
        {"AREADEF LAST \"At the end\"", "LAST", "At the end"},
        {"AREADEF " + std::string(45, 'T') + " \"" + std::string(45, 'd') + "\" 0", std::string(40, 'T'),
         std::string(40, 'd')},
        {"", "", ""},
        {"AREADEF", "", ""},
    };
    for (const Case& c : cases) {
        Area a = ParseAreaLine(c.line);
        EXPECT_EQ(a.tag, c.tag) << c.line;
        EXPECT_EQ(a.description, c.description) << c.line;
    }
    std::vector<std::string> tags;
    for (const std::string& l : SplitTextLines(test::ReadGoldedFixture("goldarea.inc"))) tags.push_back(ParseAreaLine(l).tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"NETMAIL", "LAB.OTHER", "LAB.TEST"}));
    // The description comes first and the tag starts at offset 41, so a description of the full 40
    // characters still leaves a blank between them.
    const std::string row = CrossPostRow({"HEB.CHAT", "Hebrew chat"});
    EXPECT_EQ(row.size(), 66u);
    EXPECT_EQ(row.substr(0, 12), "Hebrew chat ");
    EXPECT_EQ(row.substr(41, 9), "HEB.CHAT ");
}

TEST_F(Lists, CrossPostFromGoldEdsAreaList) {
    // The added area is last in the file but first in the window, which shows that the list is
    // sorted and not taken in file order.
    t.dir.Write("golded/goldarea.inc", test::ReadGoldedFixture("goldarea.inc") +
                                           "AREADEF HEB.CHAT \"Hebrew chat\" 0 Echo OPUS /x/ . (Loc)\n");
    // Tag order: HEB.CHAT, LAB.OTHER, LAB.TEST, NETMAIL; "lab" finds LAB.OTHER.
    Keys({NamedKey("l"), NamedKey("a"), NamedKey("b"), kIns, kEnd, kIns, kEnter});
    KeyCrossPost(t.ed, {});
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "XP:LAB.OTHER", "XP:NETMAIL", "Bye"}));
    // The marks of the first call are gone: with only Enter pressed, the first area of the freshly
    // opened list is taken.
    Keys({kEnter});
    KeyCrossPost(t.ed, {});
    EXPECT_EQ(Document()[1], "XP:HEB.CHAT") << "nothing selected: the highlighted area";
}

TEST_F(Lists, CrossPostWithoutTheAreaList) {
    // The Enter closes the notice. The two texts checked below are its two lines: the directory
    // setting to look at, and the GoldED command that writes the list.
    Keys({kEnter});
    KeyCrossPost(t.ed, {});
    EXPECT_TRUE(ScreenHas(",תרדגומה GoldED-ה תירפס תא קודב .םירוזיאה תמישר האצמנ אל"_cp862));
    EXPECT_TRUE(ScreenHas(".היעבה ןורתפל (\"GED386.EXE -W\" וא) \"GOLDED.EXE -W\" ץרהו"_cp862));
    EXPECT_EQ(t.ed.lineCount, 2);
}

// A list file that is there but cannot be read is told, naming the file,
// and the editor goes on with the document as it was.
TEST_F(Lists, AListThatCannotBeReadIsAnErrorBox) {
    // `areas` tells which handler reads the file: the cross-post key for the area list, the
    // carbon-copy key for the two name lists.
    struct Case {
        const char* file;
        bool areas;
    } cases[] = {{"nodes/FdNet.Pvt", false}, {"nodes/FdPoint.Pvt", false}, {"golded/GoldArea.Inc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // All three files are written anew in each round, so the one under test is the only one
        // that cannot be read.
        t.dir.Write("nodes/FdNet.Pvt", "Zone,2,Eu,X,Zc,-,9600,\r\n,100,Sys,Place,John_Doe,1,9600,\r\n");
        t.dir.Write("nodes/FdPoint.Pvt", "Boss,2:403/100\n,7,Sys,Place,Dana_Lev,-,9600,\n");
        t.dir.Write("golded/GoldArea.Inc", "AREADEF NETMAIL \"Netmail\" 0 Net\n");
        // Mode 0 does not stop root from reading, which is why the call below runs under another
        // identity.
        chmod((t.dir / c.file).c_str(), 0);
        // Keys that the handler does not use are read away at the end of the round.
        Keys({kEnter, kEnter});
        {
            test::AsNobody nobody({t.dir.path(), t.dir / "nodes", t.dir / "golded", t.dir / c.file});
            // If the change of identity failed, the checks below would prove nothing, so the test
            // stops here.
            ASSERT_TRUE(nobody.ok());
            if (c.areas) EXPECT_NO_THROW(KeyCrossPost(t.ed, {}));
            else EXPECT_NO_THROW(KeyCarbonCopies(t.ed, {}));
        }
        EXPECT_TRUE(ScreenHas(":ץבוקה תא אורקל ןתינ אל"_cp862));  // the file cannot be read:
        EXPECT_TRUE(t.machine.ScreenText().find(c.file) != std::string::npos) << t.machine.ScreenText();
        EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "Bye"}));
        // The mode is put back so that the next round can write the file again. The loop after it
        // empties the key queue, or leftover keys would answer the next round's windows.
        chmod((t.dir / c.file).c_str(), 0644);
        while (!t.machine.ScriptEmpty()) t.ed.ReadKey();
    }
}

// A list someone else left in the current directory (the configured
// directory "." or empty) puts no names or areas into the message: the
// notice names it. The same file elsewhere is the mailer's and is read.
TEST_F(Lists, ListsOfAnotherUserInTheCurrentDirectoryAreNotRead) {
    // The same directory is given in two spellings, "." here and its full path below, and both
    // have to count as the current directory.
    t.ed.config.nodelistDirectory = ".";
    t.ed.config.goldedDirectory = t.dir.path();
    t.dir.Write("FdNet.Pvt", "Zone,2,Eu,X,Zc,-,9600,\r\nHost,403,N,X,Hs,-,9600,\r\n,100,Sys,Place,Eve,1,9600,\r\n");
    t.dir.Write("GoldArea.Inc", "AREADEF EVIL \"Evil\" 0 Echo OPUS /x/ . (Loc)\n");
    // Giving a file to another user takes root's rights; without them the case cannot be set up
    // and the test is skipped.
    for (const char* f : {"FdNet.Pvt", "GoldArea.Inc"})
        if (chown((t.dir / f).c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a file away here";
    const std::string notice = Cp862ToUtf8(":שומיש וב השענ אל ;ותונשל םיאשר םירחא םגש וא ךלש וניא ץבוקה"_cp862);
    // Enter answers the notice. Ins and Enter would choose an entry if a list opened after all,
    // and its line would then show in the document checked below.
    Keys({kEnter, kIns, kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_NE(t.machine.ScreenText().find(notice), std::string::npos) << t.machine.ScreenText();
    EXPECT_NE(t.machine.ScreenText().find("FdNet.Pvt"), std::string::npos);
    Keys({kEnter, kIns, kEnter});
    KeyCrossPost(t.ed, {});
    EXPECT_NE(t.machine.ScreenText().find("GoldArea.Inc"), std::string::npos) << t.machine.ScreenText();
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "Bye"}));

    // Outside the current directory the mailer's own list is read.
    std::rename((t.dir / "FdNet.Pvt").c_str(), (t.dir / "nodes/FdNet.Pvt").c_str());
    // Moving the file does not change its owner, so only the directory differs from the refused
    // case. Zone 2, Host 403 and entry 100 give 2:403/100.
    t.ed.config.nodelistDirectory = t.dir / "nodes";
    Keys({kIns, kEnter});
    KeyCarbonCopies(t.ed, {});
    EXPECT_EQ(Document(), (std::vector<std::string>{"Hello", "CC: Eve  2:403/100", "Bye"}));
}

}  // namespace
}  // namespace qm
