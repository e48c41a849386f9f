/*
 * Pins the byte layout of the configuration record and how it is read from and written to a file.
 * Layout() lists the fields in disk order, each with its offset, its default bytes and a change to
 * make. The first test encodes the defaults, applies each change in turn and compares raw bytes,
 * so a shifted, widened or swapped field shows up as a wrong offset. The later tests cover
 * over-long texts, files, symbolic links, and the RunError codes that failures must carry.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "platform/cp862.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// A Text[n] field as it stands on disk: length, characters, zeros behind.
std::string T(size_t capacity, const std::string& s) {
    // The length goes into one byte and the result is capacity + 1 bytes long: T(4, "*") gives 01
    // 2A 00 00 00. A string longer than the capacity would keep its full length byte while its
    // characters are cut, so callers pass strings that fit.
    std::string out(1, char(s.size()));
    out += s;
    out.resize(capacity + 1, '\0');
    return out;
}
// Builds a string from byte values, zeros included, which a plain string literal would end at.
// char(b) keeps the low eight bits, so 0xFF comes out as the same byte Region() reads from the
// record.
std::string B(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += char(b);
    return out;
}

// One row of the layout table. The poke must set a value other than the default, or the test could
// not tell that the field was written.
struct Field {
    const char* name;
    size_t offset;
    std::string defaultBytes;  // its size is the field's size
    std::function<void(ConfigRecord&)> poke;
    // Must be as long as defaultBytes, because the test cuts its region by the size of the
    // default.
    std::string pokedBytes;
};

// The table is built once and handed out by reference. Rows must stand in ascending offset order
// without gaps, since the layout test adds up the sizes as it walks them. A new field therefore
// goes in at its place on disk, and the offsets behind it move.
const std::vector<Field>& Layout() {
    static const std::vector<Field> fields = [] {
        // These rows cover bytes 0 to 133. The last one, tearline, starts at 78 and takes 1 + 55
        // bytes, so the emphasis entries begin at 134.
        std::vector<Field> f = {
            {"hebrewRightMargin", 0, B({64}), [](ConfigRecord& r) { r.hebrewRightMargin = 70; }, B({70})},
            {"hebrewLeftMargin", 1, B({7}), [](ConfigRecord& r) { r.hebrewLeftMargin = 3; }, B({3})},
            {"englishLeftMargin", 2, B({1}), [](ConfigRecord& r) { r.englishLeftMargin = 4; }, B({4})},
            {"englishRightMargin", 3, B({75}), [](ConfigRecord& r) { r.englishRightMargin = 77; }, B({77})},
            {"reserved4", 4, B({78}), [](ConfigRecord& r) { r.reserved4 = 9; }, B({9})},
            {"screenSaverMinutes", 5, B({1}), [](ConfigRecord& r) { r.screenSaverMinutes = 12; }, B({12})},
            {"reserved6", 6, B({1}), [](ConfigRecord& r) { r.reserved6 = 9; }, B({9})},
            {"finalMemCharacter", 7, "O", [](ConfigRecord& r) { r.finalMemCharacter = 0x8D; }, B({0x8D})},
            {"hebrewMarginFiller", 8, B({0xFF}), [](ConfigRecord& r) { r.hebrewMarginFiller = '~'; }, "~"},
            {"externalCommand", 9, T(61, ""), [](ConfigRecord& r) { r.externalCommand = "ed @F"; },
             T(61, "ed @F")},
            {"colorText", 71, B({0x03}), [](ConfigRecord& r) { r.colorText = 0x71; }, B({0x71})},
            {"colorStatusLines", 72, B({0x4E}), [](ConfigRecord& r) { r.colorStatusLines = 0x71; }, B({0x71})},
            {"colorHorizontalRuler", 73, B({0x04}), [](ConfigRecord& r) { r.colorHorizontalRuler = 0x71; },
             B({0x71})},
            {"colorTagline", 74, B({0x04}), [](ConfigRecord& r) { r.colorTagline = 0x71; }, B({0x71})},
            {"colorTearline", 75, B({0x0F}), [](ConfigRecord& r) { r.colorTearline = 0x71; }, B({0x71})},
            {"colorOrigin", 76, B({0x0F}), [](ConfigRecord& r) { r.colorOrigin = 0x71; }, B({0x71})},
            {"colorQuote", 77, B({0x0E}), [](ConfigRecord& r) { r.colorQuote = 0x71; }, B({0x71})},
            {"tearline", 78, T(55, "Quillmaster v@V"), [](ConfigRecord& r) { r.tearline = std::string(55, 'x'); },
             T(55, std::string(55, 'x'))},
        };
        // Marker text and the byte stored behind it, in array order: the position here is the
        // index into r.emphasis.
        const std::pair<const char*, int> emphasis[15] = {
            {"*", 0x0C},   {"_", 0x0A},    {"/", 0x0E},  {"#", 0x0F},   {"/*", 0x05},
            {"_*", 0x0B},  {"_/*", 0x0D},  {"/_", 0x06}, {"*#", 0x02},  {"/*#", 0x04},
            {"_*#", 0x01}, {"_/*#", 0x07}, {"/#", 0x14}, {"_/#", 0x1E}, {"_#", 0x1F},
        };
        // An entry takes 6 bytes: a length, four characters and one more byte. Entry 14 starts at
        // 134 + 84 = 218 and ends just before 224, where the next field begins. The lambda
        // captures i by value because it runs long after this loop has ended.
        for (size_t i = 0; i < 15; ++i)
            f.push_back({"emphasis", 134 + 6 * i, T(4, emphasis[i].first) + char(emphasis[i].second),
                         [i](ConfigRecord& r) { r.emphasis[i] = {"<>", 0x99}; }, T(4, "<>") + char(0x99)});
        // The remaining fields, from byte 224 on. Numbers of two bytes are stored low byte first,
        // so 0x1234 is 34 12, and negative indents are two's complement, so -20 is 256 - 20 =
        // 0xEC.
        std::vector<Field> rest = {
            {"emphasisStopChars", 224,
             T(50, B({0x20, 0x21, 0x5C, 0x22, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2B, 0x2E, 0x2C, 0x3A, 0x3B,
                      0x3C, 0x3D, 0x3E, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E})),
             [](ConfigRecord& r) { r.emphasisStopChars = " ."; }, T(50, " .")},
            {"importFileBegin", 275, T(50, "───╢ @f :ץבוק תלחתה ╟───"_cp862),
             [](ConfigRecord& r) { r.importFileBegin = "<@f>"; }, T(50, "<@f>")},
            {"importFileEnd", 326, T(50, "───╢  @f :ץבוק ףוס  ╟───"_cp862),
             [](ConfigRecord& r) { r.importFileEnd = "<@f>"; }, T(50, "<@f>")},
            {"startLine", 377, B({1, 0}), [](ConfigRecord& r) { r.startLine = 0x1234; }, B({0x34, 0x12})},
            {"autosaveMinutes", 379, B({1}), [](ConfigRecord& r) { r.autosaveMinutes = 5; }, B({5})},
            {"linesPerPage", 380, B({57}), [](ConfigRecord& r) { r.linesPerPage = 0; }, B({0})},
            {"showHorizontalRuler", 381, B({1}), [](ConfigRecord& r) { r.showHorizontalRuler = 0; }, B({0})},
            {"showVerticalRuler", 382, B({1}), [](ConfigRecord& r) { r.showVerticalRuler = 0; }, B({0})},
            {"colorVerticalRuler", 383, B({0x08}), [](ConfigRecord& r) { r.colorVerticalRuler = 0xF0; }, B({0xF0})},
            {"autoAlignment", 384, B({0}), [](ConfigRecord& r) { r.autoAlignment = 1; }, B({1})},
            {"lockQuotedLines", 385, B({0}), [](ConfigRecord& r) { r.lockQuotedLines = 1; }, B({1})},
            {"emphasisSpaceReplace", 386, B({1}), [](ConfigRecord& r) { r.emphasisSpaceReplace = 0; }, B({0})},
            {"englishIndent", 387, B({0}), [](ConfigRecord& r) { r.englishIndent = -1; }, B({0xFF})},
            {"hebrewIndent", 388, B({0}), [](ConfigRecord& r) { r.hebrewIndent = -20; }, B({0xEC})},
            {"nodelistDirectory", 389, T(40, "C:\\Fd\\NodeList"),
             [](ConfigRecord& r) { r.nodelistDirectory = "/var/nl"; }, T(40, "/var/nl")},
            {"importBlockBegin", 430, T(50, "───╢ @f :ץבוקמ עטק תלחתה ╟───"_cp862),
             [](ConfigRecord& r) { r.importBlockBegin = "<"; }, T(50, "<")},
            {"importBlockEnd", 481, T(50, "───╢  @f :ץבוקמ עטק ףוס  ╟───"_cp862),
             [](ConfigRecord& r) { r.importBlockEnd = "<"; }, T(50, "<")},
            {"encodedFileBegin", 532, T(50, "───╢ @f :דדוקמ ץבוק תלחתה ╟───"_cp862),
             [](ConfigRecord& r) { r.encodedFileBegin = "<"; }, T(50, "<")},
            {"encodedFileEnd", 583, T(50, "───╢  @f :דדוקמ ץבוק ףוס  ╟───"_cp862),
             [](ConfigRecord& r) { r.encodedFileEnd = "<"; }, T(50, "<")},
            {"goldedDirectory", 634, T(39, "C:\\Fd\\GoldED"), [](ConfigRecord& r) { r.goldedDirectory = "/g"; },
             T(39, "/g")},
            {"handwritingFont", 674, B({0}), [](ConfigRecord& r) { r.handwritingFont = 1; }, B({1})},
            {"lastTableCharacter", 675, B({0}), [](ConfigRecord& r) { r.lastTableCharacter = 0xB0; }, B({0xB0})},
            {"lineDrawingSet", 676, B({1}), [](ConfigRecord& r) { r.lineDrawingSet = 8; }, B({8})},
            {"englishTabStops", 677, T(80, std::string(80, '-')),
             [](ConfigRecord& r) { r.englishTabStops[4] = '+'; }, T(80, "----+" + std::string(75, '-'))},
            {"hebrewTabStops", 758, T(80, std::string(80, '-')),
             [](ConfigRecord& r) { r.hebrewTabStops[79] = '+'; }, T(80, std::string(79, '-') + "+")},
        };
        // Appended last to keep the table in offset order, which the gap check depends on.
        f.insert(f.end(), rest.begin(), rest.end());
        return f;
    }();
    return fields;
}

// Copies a stretch of the record into a string so it compares directly with T() and B() results.
// There is no bounds check: offset + size must stay within the record.
std::string Region(const ConfigBytes& b, size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(b.data()) + offset, size);
}

TEST(ConfigRecord, EveryFieldHasItsPlaceAndDefault) {
    const ConfigBytes defaults = EncodeConfigRecord(DefaultConfigRecord());
    // Running sum of the sizes so far, which is where the next field has to start.
    size_t next = 0;
    for (const Field& f : Layout()) {
        SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
        size_t size = f.defaultBytes.size();
        // Asserted rather than expected: after one wrong offset, the comparisons that follow would
        // only repeat the same mistake.
        ASSERT_EQ(f.offset, next) << "fields leave no gaps";
        next += size;
        EXPECT_EQ(Region(defaults, f.offset, size), f.defaultBytes);

        // The field lands in its own bytes and nowhere else, and reads back.
        ConfigRecord r = DefaultConfigRecord();
        // Each field is changed on a fresh default record, so a difference in the bytes can come
        // only from this one poke.
        f.poke(r);
        ConfigBytes poked = EncodeConfigRecord(r);
        EXPECT_EQ(Region(poked, f.offset, size), f.pokedBytes);
        for (size_t i = 0; i < kConfigRecordSize; ++i) {
            if (i >= f.offset && i < f.offset + size) continue;
            ASSERT_EQ(poked[i], defaults[i]) << "byte " << i;
        }
        // Decoding has to bring back the whole record, which also catches a field that is encoded
        // but not decoded.
        EXPECT_EQ(DecodeConfigRecord(poked), r);
    }
    // The last field, at 758 with 81 bytes, ends at 839. Equality with the record size shows that
    // no bytes are left over behind it.
    EXPECT_EQ(next, kConfigRecordSize);
}

TEST(ConfigRecord, TextsAreHeldToTheirCapacity) {
    ConfigRecord r = DefaultConfigRecord();
    r.goldedDirectory = std::string(60, 'g');  // Text[39]
    ConfigBytes b = EncodeConfigRecord(r);
    // The length byte is cut along with the characters; a stored 60 would claim bytes of the
    // fields behind.
    EXPECT_EQ(b[634], 39);
    // 634 + 1 + 39 = 674, the first byte after the text.
    EXPECT_EQ(b[674], 0) << "the next field is not overwritten";

    // A length byte beyond the capacity reads as the capacity.
    b[9] = 200;  // externalCommand, Text[61]
    // Byte 673 is the last character cell of goldedDirectory, so the z shows that decoding reads
    // the full 39 characters and not one fewer.
    b[673] = 'z';
    ConfigRecord d = DecodeConfigRecord(b);
    EXPECT_EQ(d.externalCommand.size(), 61u);
    EXPECT_EQ(d.goldedDirectory, std::string(38, 'g') + "z");
}

TEST(ConfigRecord, WriteThenReadIsTheWholeRecord) {
    test::TempDir dir;
    ConfigRecord r = DefaultConfigRecord();
    r.hebrewIndent = -20;
    // 300 is 0x012C and needs both bytes of the field, which a small number would not show.
    r.startLine = 300;
    r.externalCommand = "ed @F";
    WriteConfigRecord(dir / "QMaster.Cfg", r);
    std::string bytes = dir.Read("QMaster.Cfg");
    ASSERT_EQ(bytes.size(), kConfigRecordSize);
    // The file holds the encoded record and nothing else, neither a header nor an end mark.
    EXPECT_EQ(bytes, Region(EncodeConfigRecord(r), 0, kConfigRecordSize));
    EXPECT_EQ(ReadConfigRecord(dir / "QMaster.Cfg"), r);
    // Found without regard to case, as DOS would.
    EXPECT_EQ(ReadConfigRecord(dir / "QMASTER.CFG"), r);

    // A longer file is read by its first record.
    dir.Write("QMaster.Cfg", bytes + "trailing");
    EXPECT_EQ(ReadConfigRecord(dir / "QMaster.Cfg"), r);
}

// A record reached through a link (shared, or kept with the dotfiles) is
// written where it lives and the link stays, whatever the link's form.
TEST(ConfigRecord, AWriteThroughALinkWritesItsTargetAndKeepsTheLink) {
    // Links are created in the order given. A leading '@' in what a link points to stands for the
    // temporary directory, whose path is not known until the test runs.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string target;
    } cases[] = {
        {"a relative link", {{"QMaster.Cfg", "dotfiles/qm.cfg"}}, "dotfiles/qm.cfg"},
        {"an absolute link", {{"QMaster.Cfg", "@/dotfiles/qm.cfg"}}, "dotfiles/qm.cfg"},
        {"a link to a link", {{"QMaster.Cfg", "hop"}, {"hop", "dotfiles/qm.cfg"}}, "dotfiles/qm.cfg"},
        {"a link into a directory's link", {{"QMaster.Cfg", "dots/qm.cfg"}, {"dots", "dotfiles"}}, "dotfiles/qm.cfg"},
        {"a link whose target is not made yet", {{"QMaster.Cfg", "dotfiles/new.cfg"}}, "dotfiles/new.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        mkdir((dir / "dotfiles").c_str(), 0755);
        // A zeroed record already lies at the target, so reading back r later proves that the
        // target itself was rewritten.
        dir.Write("dotfiles/qm.cfg", std::string(kConfigRecordSize, '\0'));
        // "@/dotfiles/qm.cfg" becomes the directory's path plus "/dotfiles/qm.cfg". Other targets
        // stay relative, and the system resolves them from the directory holding the link.
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(symlink((to[0] == '@' ? dir.path() + to.substr(1) : to).c_str(), (dir / name).c_str()), 0);
        ConfigRecord r = DefaultConfigRecord();
        r.startLine = 7;
        WriteConfigRecord(dir / "QMaster.Cfg", r);
        for (const auto& [name, to] : c.links) {
            // lstat looks at the link itself; stat would follow it and report the file behind.
            struct stat st {};
            ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
        }
        // Read by the target's own name, so the check does not pass through the links.
        EXPECT_EQ(ReadConfigRecord(dir / c.target), r);
    }
}

TEST(ConfigRecord, FileFailuresAreRunErrors) {
    test::TempDir dir;
    dir.Write("Short.Cfg", std::string(100, '\0'));
    mkdir((dir / "Folder.Cfg").c_str(), 0755);
    // Each action must throw a RunError with the given code: 2 for a missing file or directory, 5
    // where a directory stands in the file's place, 100 for a file shorter than the record.
    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"read a missing file", [&] { ReadConfigRecord(dir / "None.Cfg"); }, 2},
        {"read a short file", [&] { ReadConfigRecord(dir / "Short.Cfg"); }, 100},
        {"read a directory", [&] { ReadConfigRecord(dir / "Folder.Cfg"); }, 5},
        {"write over a directory", [&] { WriteConfigRecord(dir / "Folder.Cfg", DefaultConfigRecord()); }, 5},
        {"write into a missing directory",
         [&] { WriteConfigRecord(dir / "none/QMaster.Cfg", DefaultConfigRecord()); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // swallow it.
            ADD_FAILURE() << "no error";
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
    EXPECT_EQ(dir.Read("Short.Cfg").size(), 100u);
}

TEST(ConfigRecord, ReadOnlyFileIsNotReplacedAndUnreadableFileNotRead) {
    test::TempDir dir;
    dir.Write("QMaster.Cfg", std::string(kConfigRecordSize, '\0'));
    dir.Write("Locked.Cfg", std::string(kConfigRecordSize, '\0'));
    chmod((dir / "QMaster.Cfg").c_str(), 0444);
    chmod((dir / "Locked.Cfg").c_str(), 0);
    // Root passes over permission bits, so modes 0444 and 0 refuse only a process without its
    // rights. The test stops here if that user could not be had.
    test::AsNobody user({dir.path(), dir / "QMaster.Cfg", dir / "Locked.Cfg"});
    ASSERT_TRUE(user.ok());
    try {
        ReadConfigRecord(dir / "Locked.Cfg");
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 5);
    }
    // Renaming a new file over an old one needs write permission on the directory only, not on the
    // old file. The write must fail with code 5 all the same.
    try {
        WriteConfigRecord(dir / "QMaster.Cfg", DefaultConfigRecord());
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 5);
    }
    // The old zeros are still there, so the refused write neither emptied nor replaced the file.
    EXPECT_EQ(dir.Read("QMaster.Cfg"), std::string(kConfigRecordSize, '\0'));
}

}  // namespace
}  // namespace qm
