/*
 * Checks the conversion of older record files to the present 839 bytes. A file is recognised by
 * its size; nine steps each turn one known size into the next, and a file of unknown size is
 * replaced by the defaults. OldLayout makes old files by cutting down a present record, and the
 * expected result is the user's values as far as the old layout reached, with StepDefaults behind
 * them. File errors must arrive as RunError.
 */
#include "config/config_upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/config_record.h"
#include "common/run_error.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

std::string Bytes(const ConfigRecord& r) {
    ConfigBytes b = EncodeConfigRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

ConfigRecord FromBytes(const std::string& s) {
    ConfigBytes b{};
    // A short string leaves zeros at the end and a long one is cut. Decoding drops the bytes
    // behind a text's length, so records compared this way ignore them.
    for (size_t i = 0; i < b.size() && i < s.size(); ++i) b[i] = uint8_t(s[i]);
    return DecodeConfigRecord(b);
}

// A record whose every field differs from its default.
ConfigRecord UserRecord() {
    ConfigRecord r = DefaultConfigRecord();
    r.hebrewRightMargin = 60, r.hebrewLeftMargin = 5, r.englishLeftMargin = 2, r.englishRightMargin = 70;
    r.screenSaverMinutes = 9, r.finalMemCharacter = 'Q', r.hebrewMarginFiller = '~';
    r.externalCommand = "edit @F";
    r.colorText = 0x17, r.colorStatusLines = 0x27, r.colorHorizontalRuler = 0x37, r.colorTagline = 0x47;
    r.colorTearline = 0x57, r.colorOrigin = 0x67, r.colorQuote = 0x77;
    r.tearline = std::string(50, 't');  // the older layouts hold 50 characters
    for (size_t i = 0; i < 15; ++i) r.emphasis[i].attribute = uint8_t(0xA0 + i);
    r.emphasisStopChars = " .";
    r.importFileBegin = "[@f", r.importFileEnd = "@f]";
    // The two bytes of 0x0102 differ, so a swapped or shifted half would show.
    r.startLine = 0x0102, r.autosaveMinutes = 7, r.linesPerPage = 33;
    r.showHorizontalRuler = 0, r.showVerticalRuler = 0, r.colorVerticalRuler = 0x70;
    r.autoAlignment = 1, r.lockQuotedLines = 1, r.emphasisSpaceReplace = 0;
    r.englishIndent = -3, r.hebrewIndent = 4;
    r.nodelistDirectory = "/nl", r.importBlockBegin = "{@f", r.importBlockEnd = "@f}";
    r.encodedFileBegin = "<@f", r.encodedFileEnd = "@f>", r.goldedDirectory = "/golded";
    r.handwritingFont = 1, r.lastTableCharacter = 0xB1, r.lineDrawingSet = 5;
    r.englishTabStops[9] = '+', r.hebrewTabStops[19] = '+';
    return r;
}

// What the steps put where a layout had nothing: the defaults, except lines
// per page 55 and the stop list without the comma.
ConfigRecord StepDefaults() {
    ConfigRecord r = DefaultConfigRecord();
    r.linesPerPage = 55;
    // 26 characters once the escapes are resolved, the backslash among them twice.
    r.emphasisStopChars = " !\\\"$%&()+.:;<=>@[\\]^`{|}~";
    return r;
}

// The record in an older layout: the present one cut to size, with the
// tearline narrowed to Text[50] below 674 bytes.
std::string OldLayout(const ConfigRecord& r, size_t size) {
    std::string b = Bytes(r);
    // From 674 bytes on the tearline already has its present 56 bytes, a length and 55 characters,
    // so cutting off the end is enough.
    if (size >= 674) return b.substr(0, size);
    std::string tear(51, '\0');
    tear[0] = char(std::min<size_t>(r.tearline.size(), 50));
    tear.replace(1, size_t(tear[0]), r.tearline, 0, size_t(tear[0]));
    // The tearline starts at 78. With 51 bytes in place of 56, what followed at 134 now starts at
    // 129, and only then is the size cut.
    return (b.substr(0, 78) + tear + b.substr(134)).substr(0, size);
}

TEST(ConfigUpgrade, ThirtyTwoByteFileKeepsItsValues) {
    test::TempDir dir;
    std::string old = {60, 5, 2, 70, 'Q', char(0xFF), 6};
    old += "ed  @F";
    old.resize(32, 'x');  // the tail behind the command's length is not carried
    dir.Write("QMaster.Cfg", old);
    UpgradeConfig(dir / "QMaster.Cfg");

    std::string now = dir.Read("QMaster.Cfg");
    ASSERT_EQ(now.size(), 839u);
    ConfigRecord expected = StepDefaults();
    expected.hebrewRightMargin = 60, expected.hebrewLeftMargin = 5;
    expected.englishLeftMargin = 2, expected.englishRightMargin = 70;
    expected.finalMemCharacter = 'Q', expected.hebrewMarginFiller = 0xFF;
    expected.externalCommand = "ed  @F";
    EXPECT_EQ(FromBytes(now), expected);
    EXPECT_EQ(FromBytes(now).emphasisStopChars.size(), 26u);
    // Decoding hides what lies behind a text's length, so only this raw comparison can catch an x
    // that was carried over.
    EXPECT_EQ(now, Bytes(expected)) << "texts carried without their tails";
}

TEST(ConfigUpgrade, OlderLayoutsKeepWhatTheyHeld) {
    // From `from` on (offsets of the present record) the layout held nothing
    // and the steps' values stand; `loses5`: the screen-saver byte was set anew.
    struct Case {
        // The narrower tearline makes from equal to size + 5 for the layouts below 674, as in 129
        // and 134. The exception is 376, whose last byte is expected from the steps and not from
        // the user. At 674 nothing shifts.
        size_t size;
        size_t from;
        bool loses5;
    } cases[] = {
        {129, 134, true}, {374, 379, true},  {376, 380, false}, {379, 384, false},
        {380, 385, false}, {384, 389, false}, {629, 634, false}, {674, 674, false},
    };
    const std::string user = Bytes(UserRecord()), step = Bytes(StepDefaults());
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        test::TempDir dir;
        dir.Write("QMaster.Cfg", OldLayout(UserRecord(), c.size));
        UpgradeConfig(dir / "QMaster.Cfg");
        std::string now = dir.Read("QMaster.Cfg");
        ASSERT_EQ(now.size(), 839u);

        // For size 374 this takes 379 bytes from the user and the remaining 460 from the steps.
        std::string expected = user.substr(0, c.from) + step.substr(c.from);
        // Bytes 4 and 6 are expected from the steps at every size in the table.
        expected[4] = step[4], expected[6] = step[6];
        if (c.loses5) expected[5] = step[5];
        EXPECT_EQ(FromBytes(now), FromBytes(expected));
    }
}

TEST(ConfigUpgrade, PresentFileIsNotTouchedAndOtherSizesBecomeDefaults) {
    test::TempDir dir;
    std::string present(839, char(0xEE));  // length bytes beyond capacity and all
    dir.Write("QMaster.Cfg", present);
    struct stat before;
    stat((dir / "QMaster.Cfg").c_str(), &before);
    UpgradeConfig(dir / "QMaster.Cfg");
    struct stat after;
    stat((dir / "QMaster.Cfg").c_str(), &after);
    EXPECT_EQ(dir.Read("QMaster.Cfg"), present);
    // A rewritten copy could hold equal bytes; the same inode shows that no new file took the old
    // one's place.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // 375 lies between the known sizes 374 and 376, and 838 and 840 are either side of 839: a near
    // miss is no match.
    for (size_t size : {0, 100, 375, 838, 840, 5000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        dir.Write("QMaster.Cfg", std::string(size, 'x'));
        EXPECT_EQ(RecogniseConfigLayout(dir / "QMaster.Cfg"), -1);
        UpgradeConfig(dir / "QMaster.Cfg");
        EXPECT_EQ(dir.Read("QMaster.Cfg"), Bytes(DefaultConfigRecord()));
    }
}

TEST(ConfigUpgrade, StepsPassThroughEverySizeAndResumeMidWay) {
    std::string old = {60, 5, 2, 70, 'Q', char(0xFF), 0};
    old.resize(32, '\0');
    std::vector<uint8_t> bytes(old.begin(), old.end());
    std::vector<uint8_t> midway;
    for (int step = 1; step <= 9; ++step) {
        bytes = UpgradeConfigStep(step, bytes);
        EXPECT_EQ(bytes.size(), kConfigLayoutSizes[size_t(step)]);
        if (step == 4) midway = bytes;
    }
    // A conversion that stopped after step 4 goes on from the 379-byte file.
    test::TempDir dir;
    dir.Write("QMaster.Cfg", std::string(midway.begin(), midway.end()));
    EXPECT_EQ(RecogniseConfigLayout(dir / "QMaster.Cfg"), 4);
    UpgradeConfig(dir / "QMaster.Cfg");
    EXPECT_EQ(dir.Read("QMaster.Cfg"), std::string(bytes.begin(), bytes.end()));

    // Step 3 takes the 374-byte layout, so 375 bytes are refused. There is no step 10, even for
    // bytes of the final size.
    EXPECT_THROW(UpgradeConfigStep(3, std::vector<uint8_t>(375)), RunError);
    EXPECT_THROW(UpgradeConfigStep(10, std::vector<uint8_t>(839)), RunError);
}

TEST(ConfigUpgrade, FileFailuresAreRunErrors) {
    test::TempDir dir;
    // A directory in the file's place fails for root too, so no change of user is needed here.
    mkdir((dir / "QMaster.Cfg").c_str(), 0755);
    try {
        UpgradeConfig(dir / "QMaster.Cfg");
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 5);
    }
}

TEST(ConfigUpgrade, ReadOnlyFileStaysAsItWas) {
    test::TempDir ro;
    // An older layout forces the upgrade to write; a present one would be left alone and raise no
    // error.
    ro.Write("QMaster.Cfg", OldLayout(UserRecord(), 376));
    chmod((ro / "QMaster.Cfg").c_str(), 0444);
    test::AsNobody user({ro.path(), ro / "QMaster.Cfg"});
    ASSERT_TRUE(user.ok());
    try {
        UpgradeConfig(ro / "QMaster.Cfg");
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 5);
    }
    EXPECT_EQ(ro.Read("QMaster.Cfg"), OldLayout(UserRecord(), 376));
}

}  // namespace
}  // namespace qm
