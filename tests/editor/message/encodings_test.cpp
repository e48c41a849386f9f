// UUEncode (lines, Shift+F3 into the document) and ROT13 (block and typing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "editor/message/rot13.h"
#include "editor/message/uuencode.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::TestEditor;
using Lines = std::vector<std::string>;

// The standard decoding, for the round trip: length character, then groups.
std::string Decode(const Lines& lines) {
    // The loop starts at 1 to step over the begin line and stops at "end". The terminator "`"
    // passes through it harmlessly: its length decodes to 0, so nothing is added.
    std::string out;
    // The mask gives '`' (96 - 32 = 64) the value 0, the same as a blank, so either spelling of
    // zero decodes.
    auto six = [](char c) { return unsigned(c - 32) & 0x3F; };
    for (size_t i = 1; i < lines.size() && lines[i] != "end"; ++i) {
        const std::string& l = lines[i];
        const size_t n = six(l[0]);
        std::string bytes;
        // Groups of four start behind the length character. A full line of 61 characters gives 15
        // groups, 45 bytes.
        for (size_t g = 1; g + 3 < l.size() + 1; g += 4) {
            const unsigned a = six(l[g]), b = six(l[g + 1]), c = six(l[g + 2]), d = six(l[g + 3]);
            // For "0V%T" the values are 16, 54, 5 and 52. They join to 64 + 3 = 67 'C', 96 + 1 =
            // 97 'a' and 64 + 52 = 116 't'.
            bytes += char((a << 2) | (b >> 4));
            bytes += char(((b & 0x0F) << 4) | (c >> 2));
            bytes += char(((c & 3) << 6) | d);
        }
        // The last group is padded to three bytes; the length character tells how many are real.
        // "!````" gives three zero bytes, of which one is kept.
        out += bytes.substr(0, n);
    }
    return out;
}

TEST(UUEncode, LinesOfTheStandardForm) {
    EXPECT_EQ(UUEncodeLines("Cat", "cat.txt"), (Lines{"begin 644 cat.txt", "#0V%T", "`", "end"}));
    EXPECT_EQ(UUEncodeLines("", "empty"), (Lines{"begin 644 empty", "`", "end"}));
    EXPECT_EQ(UUEncodeLine(std::string(1, '\0')), "!````");
    // Two bytes make the length character '"' (32 + 2). The bits, filled up with zeros, are 63,
    // 63, 60, 0, hence "__\`".
    EXPECT_EQ(UUEncodeLine("\xFF\xFF"), "\"__\\`");

    // 45 bytes fill one line: 1 + 45 / 3 * 4 = 61 characters, and 32 + 45 = 77 is 'M'.
    const std::string b45(45, '\xA5');
    const Lines l45 = UUEncodeLines(b45, "x");
    ASSERT_EQ(l45.size(), 4u) << "the terminator follows the full line at once";
    EXPECT_EQ(l45[1].size(), 61u);
    EXPECT_EQ(l45[1][0], 'M');

    std::string all;
    // 7 is odd, so the values run through all 256 bytes before they repeat.
    for (int i = 0; i < 1000; ++i) all += char(i * 7 % 256);
    // The sizes stand at the edges: unfinished groups (1, 2), one byte short of a full line and
    // one over (44, 46), two full lines (90), and 22 full lines with 10 bytes left (1000).
    for (size_t size : {size_t(1), size_t(2), size_t(44), size_t(46), size_t(90), size_t(1000)}) {
        const Lines l = UUEncodeLines(all.substr(0, size), "f");
        EXPECT_EQ(Decode(l), all.substr(0, size)) << size;
        for (size_t i = 1; i + 2 < l.size(); ++i)
            EXPECT_EQ(l[i].find_first_not_of("!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"),
                      std::string::npos)
                << "no blank to lose on saving";
    }
}

TEST(UUEncode, HeaderNameIsTheLastPart) {
    EXPECT_EQ(EncodedFileName("C:\\DL\\Prog.Zip"), "Prog.Zip");
    EXPECT_EQ(EncodedFileName("/home/me/my file.bin"), "my file.bin");
    EXPECT_EQ(EncodedFileName("plain"), "plain");
}

using test::NamedKey;
const Key kEnter = NamedKey("Enter");

// The keys wait in the machine's queue, so this has to run before the key handler that asks for
// the name.
void TypeName(TestEditor& t, const std::string& name) {
    for (char c : name) t.machine.PushKey(Key{0x10, uint8_t(c)});
    t.machine.PushKey(kEnter);
}

TEST(UUEncode, ShiftF3PutsTheFileBetweenItsMarkers) {
    TestEditor t;
    t.SetLines({"Hello", "Bye"});
    t.ed.currentLine = 2;
    // Both @f and @F give the name in capitals; the "begin 644" line keeps its letter case.
    t.ed.config.encodedFileBegin = "-- begin @f --";
    t.ed.config.encodedFileEnd = "-- end @F --";
    t.dir.Write("Prog.Zip", "Cat");
    TypeName(t, t.dir / "Prog.Zip");
    KeyUUEncode(t.ed, {});
    ASSERT_EQ(t.ed.lineCount, 8);
    const Lines want = {"Hello", "-- begin PROG.ZIP --", "begin 644 Prog.Zip", "#0V%T", "`", "end",
                        "-- end PROG.ZIP --", "Bye"};
    // Within the encoded lines only the "`" line carries 1. lineFlags counts from 1 like the
    // lines, this list from 0.
    const std::vector<int> flags = {1, 1, 0, 0, 1, 0, 1, 1};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(t.Text(n), want[size_t(n - 1)]) << n;
        EXPECT_EQ(t.ed.lineFlags[size_t(n)], flags[size_t(n - 1)]) << n;
    }
    EXPECT_EQ(t.ed.currentLine, 2) << "the cursor on the begin marker";
    EXPECT_FALSE(t.ed.documentSaved);
}

TEST(UUEncode, AFileTooLargeForTheRoomIsRefusedWhole) {
    TestEditor t;
    std::vector<std::string> lines(5992, "x");
    t.SetLines(lines);
    t.dir.Write("big.bin", std::string(45 * 4, 'b'));  // 4 data lines + 3 + 2 markers: 6001 lines
    TypeName(t, "big.bin");
    t.machine.PushKey(kEnter);  // the error box
    KeyUUEncode(t.ed, {});
    EXPECT_EQ(t.ed.lineCount, 5992);
    EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8(".תורוש 6000 רבוע היה ךמסמה"_cp862)), std::string::npos);

    // The room is counted in lines, not bytes: 179 bytes still need a fourth data line, so 5992 +
    // 9 = 6001 is refused again.
    t.dir.Write("fits.bin", std::string(45 * 4 - 1, 'b'));  // still 4 data lines
    TypeName(t, "fits.bin");
    t.machine.PushKey(kEnter);
    KeyUUEncode(t.ed, {});
    EXPECT_EQ(t.ed.lineCount, 5992);
    t.dir.Write("small.bin", std::string(45 * 3, 'b'));  // 3 + 3 + 2: exactly 6000 lines
    // No Enter for an error box follows here, because 6000 lines are still allowed.
    TypeName(t, "small.bin");
    KeyUUEncode(t.ed, {});
    EXPECT_EQ(t.ed.lineCount, 6000);
}

TEST(Rot13, CharactersBlocksAndTyping) {
    EXPECT_EQ(Rot13Char('A'), 'N');
    EXPECT_EQ(Rot13Char('m'), 'z');
    EXPECT_EQ(Rot13Char('N'), 'A');
    EXPECT_EQ(Rot13Char('z'), 'm');
    for (int c = 0; c < 256; ++c) EXPECT_EQ(Rot13Char(Rot13Char(uint8_t(c))), c);
    // These include the neighbours of both letter ranges ('@', '[', '`', '{') and Hebrew letters
    // of code page 862; a range one too wide would turn them.
    for (uint8_t c : {0x30, 0x2E, 0x40, 0x5B, 0x60, 0x7B, 0x80, 0x9A}) EXPECT_EQ(Rot13Char(c), c);

    TestEditor t;
    const std::string hebrew = "םולש"_cp862;
    t.SetLines({"Hello 12!", "x" + hebrew, "Keep"});
    SetBlockBounds(t.ed, 1, 2);
    KeyRot13(t.ed, {});
    EXPECT_EQ(t.Text(1), "Uryyb 12!");
    EXPECT_EQ(t.Text(2), "k" + hebrew);
    EXPECT_EQ(t.Text(3), "Keep");
    EXPECT_FALSE(t.ed.documentSaved);
    EXPECT_TRUE(t.ed.blockMarked);
    KeyRot13(t.ed, {});
    EXPECT_EQ(t.Text(1), "Hello 12!");

    // The turns above left this false, so it is set again to make the check below mean something.
    t.ed.documentSaved = true;
    SetBlockBounds(t.ed, 1, 0);  // only a start: no text changes, the document counts as changed
    KeyRot13(t.ed, {});
    EXPECT_EQ(t.Text(1), "Hello 12!");
    EXPECT_FALSE(t.ed.documentSaved);
}

TEST(Rot13, ABlockReachingPastTheEndTurnsTheLinesThatAreLeft) {
    // An outside program can hand back a shorter file with the block kept.
    TestEditor t;
    t.SetLines({"Keep", "abc", "3", "4", "5", "6", "7", "8", "9"});
    SetBlockBounds(t.ed, 2, 9);
    ReplaceDocument(t.ed, {"Keep", "abc"}, Flags::Stay);
    KeyRot13(t.ed, {});
    EXPECT_EQ(t.Text(1), "Keep");
    EXPECT_EQ(t.Text(2), "nop");
    EXPECT_EQ(t.ed.lineCount, 2);
}

TEST(Rot13, CtrlOWithoutABlockSwitchesTypingWithANotice) {
    TestEditor t;
    // The Enter closes the notice; it must be queued before the call, which waits for it.
    t.machine.PushKey(kEnter);
    KeyRot13(t.ed, {});
    EXPECT_TRUE(t.ed.rot13Typing);
    EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8("תעכ תלעפומ ROT13 דודיקה תטיש"_cp862)), std::string::npos);
    t.machine.PushKey(kEnter);
    KeyRot13(t.ed, {});
    EXPECT_FALSE(t.ed.rot13Typing);
    EXPECT_NE(t.machine.ScreenText().find(Cp862ToUtf8("הלטוב ROT13 דודיקה תטיש"_cp862)), std::string::npos);
}

}  // namespace
}  // namespace qm
