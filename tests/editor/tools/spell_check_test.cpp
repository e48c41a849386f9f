// The spelling check through the main loop, with small dictionaries made
// here: each unknown word is asked about in turn, the answer acts on the
// text, and each correction is one undo step.
#include "editor/tools/spell_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/text/spelling.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

struct SpellEditor : TestEditor {
    SpellEditor() {
        DefaultMargins();
        Write("en_US.aff", "SET UTF-8\nTRY esiarntolcdugmphbyfvkwzxjq\n");
        Write("en_US.dic", "5\nhello\nworld\nand\ntest\nagain\n");
        Write("he_IL.aff", "SET UTF-8\nTRY יוהאעחכקשסזדגברנמטצתפםףךץןל\n");
        Write("he_IL.dic", "2\nשלום\nרבה\n");
        Speller::Options o;
        o.folders = {dir.path() + "/dicts"};
        o.personalDirectory = dir.path() + "/";
        ed.speller = std::make_shared<Speller>(o);
    }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir.path() + "/dicts");
        std::ofstream(dir.path() + "/dicts/" + name) << text;
    }
    // Answers each window in turn; the screen of each is kept.
    void Answer(std::vector<Key> keys) {
        machine.onDry = [this, keys, i = size_t(0)](HeadlessMachine& m) mutable {
            if (i >= keys.size()) return false;
            screens.push_back(m.ScreenText());
            m.PushKey(keys[i].scan, keys[i].ch);
            ++i;
            return true;
        };
    }
    std::vector<std::string> screens;
};

const Key kEnter = NamedKey("Enter"), kEsc = NamedKey("Esc"), kF3 = NamedKey("F3"), kF4 = NamedKey("F4"),
    kF5 = NamedKey("F5");
Key Digit(char c) { return {0x02, uint8_t(c)}; }

TEST(SpellCheck, AsksAboutEachUnknownWordAndActsOnTheAnswer) {
    SpellEditor t;
    t.SetLines({"Hello wrold and tset", "tset again", Utf8ToCp862(EndAt(64, "הבר Oולשה"))});
    // world: take suggestion 1; tset: skip; tset again: skip all (line 2 asks
    // nothing more); "השלום": take the first suggestion; the end box.
    t.Answer({Digit('1'), kF3, kF4, kEnter, kEnter});
    t.Press("{Shift+F7}");
    ASSERT_GE(t.screens.size(), 4u);
    EXPECT_NE(t.screens[0].find("wrold"), std::string::npos);
    EXPECT_NE(t.screens[0].find("world  1"), std::string::npos);
    EXPECT_NE(t.screens[1].find("tset"), std::string::npos);
    EXPECT_EQ(t.Text(1), "Hello world and tset");
    EXPECT_EQ(t.Text(2), "tset again");
    EXPECT_EQ(t.TextUtf8(3), EndAt(64, "הבר Oולש")) << "the Hebrew line keeps its right end";

    // Two corrections, two steps.
    t.Press("{Ctrl+Z}");
    EXPECT_EQ(t.TextUtf8(3), EndAt(64, "הבר Oולשה"));
    EXPECT_EQ(t.Text(1), "Hello world and tset");
    t.Press("{Ctrl+Z}");
    EXPECT_EQ(t.Text(1), "Hello wrold and tset");
}

TEST(SpellCheck, AddsToThePersonalListAndStopsOnEsc) {
    SpellEditor t;
    t.SetLines({"Fido wrold", "Fido"});
    t.Answer({kF5, kEsc});
    t.Press("{Shift+F7}");
    EXPECT_EQ(ReadWholeFile(t.dir.path() + "/spelling-en.txt"), "Fido\n");
    EXPECT_EQ(t.Text(1), "Fido wrold") << "Esc stops without a change";
    EXPECT_EQ(t.screens.size(), 2u) << "the second Fido is known now";
}

TEST(SpellCheck, ACorrectionPastTheMarginWrapsAsTypingWould) {
    SpellEditor t;
    // 74 columns; the English right margin is 75, so "testing" for "tst"
    // pushes the last word onto a line of its own.
    t.SetLines({"tst " + std::string(66, 'a') + " and", "hello"});
    std::vector<Key> keys = {NamedKey("F2"), NamedKey("Backspace"), NamedKey("Backspace"), NamedKey("Backspace")};
    for (char c : std::string("testing")) keys.push_back({0x14, uint8_t(c)});
    keys.push_back(kEnter);  // ends the field
    keys.push_back(kEsc);    // the a-word: stop
    t.Answer(keys);
    t.Press("{Shift+F7}");
    EXPECT_EQ(t.Text(1), "testing " + std::string(66, 'a'));
    EXPECT_EQ(t.Text(2), "and");
    EXPECT_EQ(t.Text(3), "hello");
}

// A dictionary that is not there is named in one box with the package that
// brings it; the other language is still checked.
TEST(SpellCheck, AMissingDictionaryIsNamedWithItsPackage) {
    SpellEditor t;
    std::filesystem::remove(t.dir.path() + "/dicts/he_IL.dic");
    Speller::Options o;
    o.folders = {t.dir.path() + "/dicts"};
    t.ed.speller = std::make_shared<Speller>(o);
    t.SetLines({"wrold"});
    t.Answer({kEnter, kEsc});
    t.Press("{Shift+F7}");
    ASSERT_EQ(t.screens.size(), 2u);
    EXPECT_NE(t.screens[0].find("he_IL"), std::string::npos) << t.screens[0];
    EXPECT_NE(t.screens[0].find("apt-get install hunspell-he"), std::string::npos) << t.screens[0];
    EXPECT_NE(t.screens[1].find("wrold"), std::string::npos) << "English is still checked";
}

}  // namespace
}  // namespace qm::test
