// Words as the reader reads them: which cells of a line are checked, and in
// what form they reach the dictionary.
#include "editor/text/spelling.h"

#include <gtest/gtest.h>

#include "common/version.h"
#include "platform/cp862.h"
#include "tests/support/temp_dir.h"

namespace qm::test {
namespace {

// The final mem is held as 'O' in these lines, and @F takes the place of the file name in the
// uuencode markers.
const SpellLineRules kRules{'O', "-- begin uuencode @F --", "-- end uuencode @F --"};

// The words of a UTF-8 row in visual order (Hebrew as the screen shows it).
std::vector<std::string> Words(std::string_view visualUtf8) {
    std::vector<std::string> out;
    for (const SpellWord& w : LineWords(Utf8ToCp862(visualUtf8), kRules)) out.push_back(w.word);
    return out;
}

// An 'O' can be two things here: beside Hebrew letters it is a final mem and comes out as one,
// beside Latin letters it stays an O. Words are listed by cell from the left, whichever way each
// one is read.
TEST(SpellingWords, AreTakenAsTheReaderReadsThem) {
    struct Case {
        const char* what;
        const char* line;  // visual order, as stored
        std::vector<std::string> words;
    } cases[] = {
        {"English as it stands, punctuation off", "Hello, wrold! it's", {"Hello", "wrold", "it's"}},
        {"Hebrew words turned into reading order, in the line's cell order", "                    םולש הבר הדותו",
         {"שלום", "רבה", "ותודה"}},
        {"final mem as the record's character", "Oולש", {"שלום"}},
        {"an English O beside Latin letters stays English", "OK", {"OK"}},
        {"gershayim inside a Hebrew word", "ל\"הצ", {"צה\"ל"}},
        {"a prefix joined by a hyphen is a word of one letter", "Linux-ב", {"Linux"}},
        {"mixed line: each run its own language", "שדח Quillmaster", {"חדש", "Quillmaster"}},
        {"words of one letter are not checked", "a I ו", {}},
        {"words holding digits are not checked", "abc123 2027 x2", {}},
        {"e-mail addresses and URLs are not checked", "me@example.org https://x.org www.example.org",
         {}},
        {"emphasis blanks separate words", "*bold\xC2\xA0word*", {"bold", "word"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Words(c.line), c.words) << c.what;
}

TEST(SpellingWords, SkipLinesThatAreNotProse) {
    // Each line is judged alone, with no earlier line to tell that a uuencoded block has begun, so
    // the body lines must be known by their form.
    const char* unchecked[] = {
        " > quoted wrold",
        "MB> quoted with initials",
        "\x01MSGID: 2:5020/1 abcd",
        "--- Quillmaster v" QM_VERSION,
        " * Origin: Somewhere (2:5020/1)",
        "SEEN-BY: 5020/1",
        "-- begin uuencode file.zip --",
        "begin 644 file.zip",
        "M4$L#!!0````(`)Q[45<``````````````!(`(`!F:6QE+G1X=%54#0`'",
        "`",
        "end",
    };
    for (const char* l : unchecked) EXPECT_TRUE(Words(l).empty()) << l;
    // "end" closes a block only when it stands alone on its line.
    EXPECT_EQ(Words("the end of it"), (std::vector<std::string>{"the", "end", "of", "it"}));
}

TEST(SpellingWords, KnowTheirCells) {
    // Cells count from 1 with both ends included: two blanks, abc in 3..5, two blanks, then the
    // Hebrew word in 8..11, whose last letter is in the leftmost cell, 8.
    auto w = LineWords(Utf8ToCp862("  abc  Oולש"), kRules);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (SpellWord{3, 5, false, "abc"}));
    EXPECT_EQ(w[1], (SpellWord{8, 11, true, "שלום"}));
}

TEST(SpellingWords, GoBackIntoTheLineInVisualOrder) {
    EXPECT_EQ(WordCells("שלום", true, 'O'), Utf8ToCp862("Oולש"));
    // With 0 as the record's character the final mem keeps its own CP862 letter.
    EXPECT_EQ(WordCells("שלום", true, 0), Utf8ToCp862("םולש"));
    EXPECT_EQ(WordCells("world", false, 'O'), "world");
    EXPECT_EQ(WordCells("caf\xC3\xA9", false, 'O'), "") << "a letter CP862 lacks";
}

TEST(Speller, FindsItsDictionariesAndKeepsPersonalWords) {
    TempDir dir(false);
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a Speller opens it.
        std::ofstream(dir.path() + "/" + name) << text;
    };
    write("en_US.aff", "SET UTF-8\n");
    write("en_US.dic", "2\nhello\nworld\n");
    Speller::Options o;
    o.folders = {dir.path() + "/nowhere", dir.path()};
    o.personalDirectory = dir.path() + "/";
    {
        // The inner block destroys this Speller before the personal list is read and before a
        // second one loads it.
        Speller s(o);
        EXPECT_EQ(s.Missing(), std::vector<std::string>{"he_IL"});
        EXPECT_TRUE(s.Known({1, 5, false, "hello"}));
        EXPECT_FALSE(s.Known({1, 5, false, "wrold"}));
        EXPECT_EQ(s.Suggest({1, 5, false, "wrold"}), std::vector<std::string>{"world"});
        EXPECT_TRUE(s.Known({1, 4, true, "שלום"})) << "no Hebrew dictionary: nothing to check against";
        EXPECT_TRUE(s.AddPersonal({1, 5, false, "Fido"}));
        // Only the word itself counts: it was added with cells 1..5 and is asked for with 1..4.
        EXPECT_TRUE(s.Known({1, 4, false, "Fido"}));
    }
    EXPECT_EQ(ReadWholeFile(dir.path() + "/spelling-en.txt"), "Fido\n");
    Speller again(o);
    EXPECT_TRUE(again.Known({1, 4, false, "Fido"})) << "the personal list is read back";
}

TEST(Speller, DictionaryFoldersFollowDicpath) {
    // The empty entry between the colons is dropped, and the system folder follows the listed
    // ones; others may come after it, hence at least 3.
    auto f = DictionaryFolders("/a::/b");
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[0], "/a");
    EXPECT_EQ(f[1], "/b");
    EXPECT_EQ(f[2], "/usr/share/hunspell");
}

}  // namespace
}  // namespace qm::test
