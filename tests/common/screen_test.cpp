/*
 * Runs the text-screen, mouse, file-name and multitasker routines against HeadlessMachine, which
 * keeps cells, cursor and mouse where a test can read them. A ScreenState is bound to one machine:
 * the routines take their attribute and mouse flags from the state and act on the machine, and the
 * tests check both sides. Columns and rows count from 1. The mouse must be initialised before the
 * other mouse calls have any effect, and the state learns a new position or button only when it is
 * read.
 */
#include "common/screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/mouse.h"
#include "common/run_error.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/screen_rows.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

struct Screen : ::testing::Test {
    // Declared before s, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    HeadlessMachine machine;
    ScreenState s{machine};

    // Every cell 'x' in attribute 1Eh, so that what a call wrote shows.
    void Fill() {
        for (int r = 1; r <= machine.Rows(); ++r)
            for (int c = 1; c <= 80; ++c) {
                machine.CellChar(c, r) = 'x';
                // Differs from the box attribute 4Fh and the shadow attribute 07h used below, so
                // an untouched cell can be told from either.
                machine.CellAttr(c, r) = 0x1E;
            }
    }
    // The read copies the position into the state, which is what later writes go by, since they do
    // not ask the mouse. The counters are cleared last because initialising already shows the
    // pointer.
    void WithMouseAt(int column, int row) {
        machine.mouseInstalled = true;
        machine.mouse = {0, column, row};
        ASSERT_TRUE(InitialiseMouse(s));
        ReadMouseState(s);
        machine.mouseShowCount = machine.mouseHideCount = 0;
    }
};

// Widths are minimums, so 123 padded to 2 stays 123. The case helpers change ASCII letters only:
// the characters just outside the two letter ranges and the Hebrew bytes come back as they were.
TEST(TextHelpers, Table) {
    // The got side is computed while the table is built, so a failure prints the two strings but
    // not the call.
    struct Case { std::string got, want; };
    // ShortName takes the part after the last slash or backslash, in capitals, and adds a dot
    // where there is no extension. The extension is cut to three only when the base is over eight
    // characters: ABCDEFGH.TEXT stays whole, but ABCDEFGHI.TEXT becomes ABCDEFGH.TEX.
    const Case cases[] = {
        {PadNumber(7, 2), "07"},
        {PadNumber(123, 2), "123"},
        {PadNumber(0, 0), "0"},
        {PadNumber(65535, 6), "065535"},
        {GroupThousands(0), "0"},
        {GroupThousands(123), "123"},
        {GroupThousands(999), "999"},
        {GroupThousands(1000), "1,000"},
        {GroupThousands(100000), "100,000"},
        {GroupThousands(1234567), "1,234,567"},
        {GroupThousands(2147483647), "2,147,483,647"},
        {GroupThousands(-1234), "-1,234"},
        {ToRadix(255, 16), "FF"},
        {ToRadix(16, 16), "10"},
        {ToRadix(5, 2), "101"},
        {ToRadix(0, 2), "0"},
        {ToRadix(1, 2), "1"},
        {ToRadix(35, 36), "Z"},
        {ToRadix(2147483647, 36), "ZIK0ZJ"},
        {ShortName("c:\\mail\\msg.txt"), "MSG.TXT"},
        {ShortName("C:\\MAIL\\LONGFILENAME.TXT"), "LONGFILE.TXT"},
        {ShortName("/home/u/mail/longfilename.txt"), "LONGFILE.TXT"},
        {ShortName("readme"), "README."},
        {ShortName("C:\\MAIL\\"), "."},
        {ShortName("/home/u/"), "."},
        {ShortName(""), ""},
        {ShortName("ABCDEFGH.TEXT"), "ABCDEFGH.TEXT"},
        {ShortName("ABCDEFGHI.TEXT"), "ABCDEFGH.TEX"},
        {ShortName("verylongname"), "VERYLONG."},
        {UpperCase(std::string("abz{@") + std::string("שלום"_cp862)), std::string("ABZ{@") + std::string("שלום"_cp862)},
        {LowerCase(std::string("AZ[`") + std::string("\x80\x9A")), std::string("az[`") + std::string("\x80\x9A")},
        {ReverseText("abc"), "cba"},
        {ReverseText(""), ""},
        {ReverseText("םולש"_cp862), std::string("שלום"_cp862)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Bases run from 2 to 36, the digits and letters available; one step outside on either side
    // throws.
    EXPECT_THROW(ToRadix(10, 1), RunError);
    EXPECT_THROW(ToRadix(10, 37), RunError);
}

TEST(TextHelpers, HasSwitchMatchesWholeArgumentsWithoutCase) {
    const std::vector<std::string> args = {"msg.txt", "/e", "/MX", "/c=Other.Cfg"};
    EXPECT_TRUE(HasSwitch(args, "/E"));
    EXPECT_TRUE(HasSwitch(args, "/mx"));
    EXPECT_FALSE(HasSwitch(args, "/M"));
    // The start of an argument is not a match, even up to the equals sign of /c=Other.Cfg.
    EXPECT_FALSE(HasSwitch(args, "/C="));
    EXPECT_FALSE(HasSwitch(std::vector<std::string>{}, "/T"));
    HeadlessMachine m;
    ScreenState s(m);
    s.arguments = {"/t"};
    EXPECT_TRUE(HasSwitch(s, "/T"));
}

TEST_F(Screen, PutTextWritesCellsInTheAttributeAndKeepsTheCursor) {
    machine.SetCursorPosition(5, 5);
    s.textAttribute = 0x4F;
    PutText(s, "ab", 79, 3);  // runs on into the next row
    EXPECT_EQ(machine.Char(79, 3), 'a');
    EXPECT_EQ(machine.Char(80, 3), 'b');
    EXPECT_EQ(machine.Attr(80, 3), 0x4F);
    // c takes the last cell of row 3, then d and e continue in columns 1 and 2 of row 4.
    PutText(s, "cde", 80, 3);
    EXPECT_EQ(machine.Char(1, 4), 'd');
    EXPECT_EQ(machine.Attr(2, 4), 0x4F);
    EXPECT_EQ(machine.CursorColumn(), 5);
    EXPECT_EQ(machine.CursorRow(), 5);
    // Nothing is written past the last cell of the screen or before the first.
    PutText(s, "wxyz", 79, 25);
    EXPECT_EQ(machine.Char(80, 25), 'x');
    EXPECT_EQ(machine.Char(1, 26), ' ');
    // Column 0 of row 1 lies before the first cell, so p is dropped while q still lands in column
    // 1.
    PutText(s, "pq", 0, 1);
    EXPECT_EQ(machine.Char(1, 1), 'q');
}

TEST_F(Screen, DrawBoxFrameInteriorAndShadow) {
    Fill();
    s.textAttribute = 0x4F;
    // Left, top, right, bottom, with the frame included: 30 columns by 3 rows.
    DrawBox(s, 26, 6, 55, 8);
    EXPECT_EQ(test::ScreenRows(machine, 6, 8), R"(
xxxxxxxxxxxxxxxxxxxxxxxxx┌────────────────────────────┐xxxxxxxxxxxxxxxxxxxxxxxxx
xxxxxxxxxxxxxxxxxxxxxxxxx│                            │xxxxxxxxxxxxxxxxxxxxxxxxx
xxxxxxxxxxxxxxxxxxxxxxxxx└────────────────────────────┘xxxxxxxxxxxxxxxxxxxxxxxxx)");
    // The shadow is the box moved two columns right and one row down, less what the box covers:
    // columns 56 and 57 beside rows 7 and 8, then columns 28 to 57 under it in row 9.
    std::set<std::pair<int, int>> shadow = {{56, 7}, {57, 7}, {56, 8}, {57, 8}};
    for (int c = 28; c <= 57; ++c) shadow.insert({c, 9});
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            bool inBox = c >= 26 && c <= 55 && r >= 6 && r <= 8;
            if (inBox) {
                EXPECT_EQ(machine.Attr(c, r), 0x4F);
            } else {
                EXPECT_EQ(machine.Char(c, r), 'x');  // the shadow keeps the characters
                EXPECT_EQ(machine.Attr(c, r), shadow.count({c, r}) ? 0x07 : 0x1E);
            }
        }
}

TEST_F(Screen, DrawBoxWithAdjacentSidesHasCornersOnly) {
    s.textAttribute = 0x70;
    // Columns 10 and 11 are both frame, so the interior byte FFh has no cell to go to.
    DrawBox(s, 10, 3, 11, 5, 0xFF);
    EXPECT_EQ(test::ScreenRows(machine, 3, 5), R"(
         ┌┐
         ││
         └┘)");
    // The configuration program's interior byte fills a wider box.
    DrawBox(s, 20, 3, 23, 5, 0xFF);
    EXPECT_EQ(machine.Char(21, 4), 0xFF);
    EXPECT_EQ(machine.Char(22, 4), 0xFF);
}

TEST_F(Screen, DrawBoxShadowAtTheScreenEdgeStaysOnTheScreen) {
    s.textAttribute = 0x4F;
    // The box ends in the last column and row, so its shadow would fall on columns 81 and 82 and
    // on row 26.
    DrawBox(s, 70, 20, 80, 25);
    EXPECT_EQ(machine.Attr(1, 21), 0x07);  // nothing wrapped onto the next row
    EXPECT_EQ(machine.Char(1, 26), ' ');
}

TEST_F(Screen, MousePointerHiddenOnlyOnTheWrittenStretch) {
    WithMouseAt(10, 5);
    // The pointer is hidden when its cell lies in the stretch from column to column + length - 1
    // of the same row. From column 1, nine characters end at 9 and miss column 10; from column 8,
    // three characters end exactly on it. Empty text covers nothing.
    struct Case { int column, row; const char* text; bool hides; };
    const Case cases[] = {
        {1, 5, "abcdefghi", false},  // ends just left of the pointer
        {11, 5, "abc", false},       // starts just right of it
        {10, 6, "abc", false},       // another row
        {8, 5, "abc", true},
        {10, 5, "a", true},
        {3, 5, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        machine.mouseHideCount = machine.mouseShowCount = 0;
        PutText(s, c.text, c.column, c.row);
        EXPECT_EQ(machine.mouseHideCount, c.hides ? 1 : 0);
        EXPECT_EQ(machine.mouseShowCount, c.hides ? 1 : 0);
        EXPECT_TRUE(machine.mouseVisible);
        EXPECT_TRUE(s.mouseShown);
    }
    // A write never reads the mouse: button changes stay for the key reader.
    int calls = machine.mouseCalls - machine.mouseHideCount - machine.mouseShowCount;
    // Taking hides and shows off the total leaves the other mouse services. That figure must not
    // move, whether the text covers the pointer (columns 9 to 11) or is far away.
    PutText(s, "abc", 9, 5);
    PutText(s, "abc", 20, 20);
    EXPECT_EQ(machine.mouseCalls - machine.mouseHideCount - machine.mouseShowCount, calls);
    // A hidden pointer is not shown by a write.
    HideMouse(s);
    calls = machine.mouseCalls;
    PutText(s, "abc", 9, 5);
    EXPECT_EQ(machine.mouseCalls, calls);
    // A box hides the pointer and shows it again when done.
    DrawBox(s, 2, 2, 20, 8);
    EXPECT_TRUE(machine.mouseVisible);
    EXPECT_TRUE(s.mouseShown);
}

TEST_F(Screen, WithoutAMouseOnlyTheResetIsCalled) {
    EXPECT_FALSE(InitialiseMouse(s));
    EXPECT_FALSE(s.mousePresent);
    PutText(s, "abc", 1, 1);
    DrawBox(s, 2, 2, 20, 8);
    HideMouse(s);
    ShowMouse(s);
    ReadMouseState(s);
    SetMousePosition(s, 0, 0);
    // The one call is the reset made by InitialiseMouse; with no mouse found, none of the calls
    // after it may reach the machine.
    EXPECT_EQ(machine.mouseCalls, 1);
}

TEST_F(Screen, CountScreenRowsKeepsTheCursor) {
    for (int rows : {25, 50}) {
        // Uses machines of its own because the number of rows is fixed at construction.
        HeadlessMachine m(rows);
        ScreenState st(m);
        m.SetCursorPosition(33, 7);
        EXPECT_EQ(CountScreenRows(st), rows);
        EXPECT_EQ(m.CursorColumn(), 33);
        EXPECT_EQ(m.CursorRow(), 7);
    }
}

TEST_F(Screen, CursorBlinkAndReset) {
    HideCursor(s);
    EXPECT_TRUE(machine.CursorHidden());
    NormalCursor(s);
    EXPECT_EQ(std::make_pair(machine.CursorFirst(), machine.CursorLast()), std::make_pair(6, 7));
    SetCursorShape(s, 0, 16);
    EXPECT_EQ(std::make_pair(machine.CursorFirst(), machine.CursorLast()), std::make_pair(0, 16));
    EnableBrightBackground(s);
    EXPECT_FALSE(machine.Blink());
    EnableBlink(s);
    EXPECT_TRUE(machine.Blink());
    Fill();
    s.textAttribute = 0x4F;
    // Cells, attribute and cursor are all moved off their reset values first, so that each effect
    // of the reset shows.
    machine.SetCursorPosition(9, 9);
    ResetScreenColours(s);
    EXPECT_EQ(s.textAttribute, 0x07);
    EXPECT_EQ(machine.Char(80, 25), ' ');
    EXPECT_EQ(machine.Attr(80, 25), 0x07);
    EXPECT_EQ(machine.CursorColumn(), 1);
    EXPECT_EQ(machine.CursorRow(), 1);
}

TEST_F(Screen, WriteCentredAndReadingBox) {
    s.textAttribute = 0x30;
    // The start column is 40 - (4 div 2) = 38, which is index 37 in the row text. Unlike PutText
    // this moves the cursor, to just after the text: 38 + 4 = 42.
    WriteCentred(s, "abcd", 22, 0);
    EXPECT_EQ(machine.RowText(22).substr(37, 4), "abcd");
    EXPECT_EQ(machine.Attr(38, 22), 0x30);
    EXPECT_EQ(machine.CursorColumn(), 42);
    // The last argument is added to the length before halving: 3 + 5 = 8, so the text starts at
    // 36.
    WriteCentred(s, "abc", 21, 5);  // 40 - (8 div 2)
    EXPECT_EQ(machine.Char(36, 21), 'a');

    // The message is kept in screen order, so the Hebrew reads backwards in the cells and its
    // closing dots come first.
    ShowReadingBox(s);
    EXPECT_TRUE(machine.CursorHidden());
    EXPECT_TRUE(s.redrawAll);
    // "Reading the file. Please wait..."
    EXPECT_EQ(test::ScreenRows(machine, 6, 8), R"(
                         ┌────────────────────────────┐
                         │   ...ןתמה אנא .ץבוק ארוק   │
                         └────────────────────────────┘)");
    EXPECT_EQ(machine.Attr(30, 7), kWindowAttribute);
    // The far corner of the shadow: two columns right of the box edge at 55 and one row below row
    // 8.
    EXPECT_EQ(machine.Attr(57, 9), kShadowAttribute);
}

TEST(Files, ExistsDeleteAndCurrentDirectory) {
    test::TempDir dir;
    dir.Write("Msg.Txt", "x");
    std::filesystem::create_directory(dir / "Sub");
    // A bare name is looked up in the current directory, so this relies on the temporary directory
    // being the current one. Case is ignored, and a directory does not count as a file.
    EXPECT_TRUE(FileExists("MSG.TXT"));
    EXPECT_TRUE(FileExists(dir / "msg.txt"));
    EXPECT_FALSE(FileExists("Sub"));
    EXPECT_FALSE(FileExists("nothing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("no\\such\\dir\\file"));
    EXPECT_EQ(CurrentDirectory(), std::filesystem::current_path().string());

    ::chmod((dir / "Msg.Txt").c_str(), 0444);  // read-only goes too
    // Finds Msg.Txt despite the different case, as FileExists does.
    DeleteFile("msg.txt");
    EXPECT_FALSE(dir.Exists("Msg.Txt"));
    DeleteFile("msg.txt");  // missing: nothing happens
    DeleteFile("Sub");      // a directory stays
    EXPECT_TRUE(dir.Exists("Sub"));
}

TEST(Mouse, ServicesKeepTheState) {
    HeadlessMachine m;
    m.mouseInstalled = true;
    ScreenState s(m);
    ASSERT_TRUE(InitialiseMouse(s));
    EXPECT_TRUE(s.mousePresent);
    EXPECT_TRUE(s.mouseShown);
    EXPECT_TRUE(m.mouseVisible);
    // Positions are set in pixels, eight to a cell in both directions, and read back in cells: 639
    // div 8 + 1 = 80 and 199 div 8 + 1 = 25.
    SetMousePosition(s, 639, 199);
    ReadMouseState(s);
    EXPECT_EQ(std::make_pair(s.mouseColumn, s.mouseRow), std::make_pair(80, 25));
    SetMousePosition(s, 0, 0);
    m.mouse.buttons = 2;
    ReadMouseState(s);
    EXPECT_EQ(std::make_pair(s.mouseColumn, s.mouseRow), std::make_pair(1, 1));
    EXPECT_EQ(s.mouseButtons, 2);
    HideMouse(s);
    EXPECT_FALSE(s.mouseShown);
    EXPECT_FALSE(m.mouseVisible);
    ShowMouse(s);
    // Called with the pointer showing, so the hidden pointer checked below is the work of
    // DisableMouse.
    DisableMouse(s);
    EXPECT_FALSE(s.mousePresent);
    EXPECT_FALSE(m.mouseVisible);
}

// Counts the time slices given up and lets a test choose which host is detected; 0 stands for
// none.
struct CountingMachine : HeadlessMachine {
    int slices = 0;
    int host = 3;
    int DetectMultitasker() override { return host; }
    void ReleaseTimeSlice() override { ++slices; }
};

TEST(Multitasker, SlicesGoOnlyToAHost) {
    CountingMachine m;
    ScreenState s(m);
    DetectMultitasker(s);
    EXPECT_EQ(s.multitasker, 3);
    ReleaseTimeSlice(s);
    EXPECT_EQ(m.slices, 1);
    m.host = 0;
    // The state keeps the last detected host, so the change to m.host takes effect only after
    // detecting again. With 0 stored, the release does not reach the machine and the count stays
    // at 1.
    DetectMultitasker(s);
    ReleaseTimeSlice(s);
    EXPECT_EQ(m.slices, 1);
}

}  // namespace
}  // namespace qm
