// The settings file beside the record: read with its bad lines told, and
// written back with the user's comments and order kept.
#include "common/settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace qm::test {
namespace {

TEST(Settings, ReadValuesAndTellBadLines) {
    // A bad line costs only itself: below colour = red, spell_marking = on is still taken and one
    // problem is told. A setting that is absent or refused keeps its default, so en_US is expected
    // wherever the text names no usable dictionary.
    struct Case {
        const char* text;
        LinuxSettings settings;
        size_t problems;
    } cases[] = {
        {"", {}, 0},
        {"# only a comment\n\n", {}, 0},
        {"spell_marking = on\nenglish_dictionary = en_GB\n", {true, "en_GB"}, 0},
        {"  spell_marking=off  \r\n", {false, "en_US"}, 0},
        {"spell_marking = on   # mark while typing\n", {true, "en_US"}, 0},
        {"spell_marking = maybe\n", {}, 1},
        {"colour = red\nspell_marking = on\n", {true, "en_US"}, 1},
        {"spell_marking\n", {}, 1},
        {"english_dictionary = ../../etc/passwd\n", {}, 1},
    };
    for (const Case& c : cases) {
        SettingsRead r = ParseSettings(c.text);
        EXPECT_EQ(r.settings, c.settings) << c.text;
        EXPECT_EQ(r.problems.size(), c.problems) << c.text;
    }
    // Both lines are bad; the first problem told must be that of the first line, counting from 1.
    EXPECT_EQ(ParseSettings("a\nb = 1\n").problems.front().substr(0, 7), "line 1:");
}

TEST(Settings, WriteKeepsCommentsAndAddsWhatIsMissing) {
    // The blanks behind off go when the value becomes on, and the absent dictionary is added
    // behind the last comment.
    std::string old = "# mine\nspell_marking = off   \n\n# the end\n";
    EXPECT_EQ(SettingsText({true, "en_US"}, old),
              "# mine\nspell_marking = on\n\n# the end\nenglish_dictionary = en_US\n");
    TempDir dir(false);
    std::string path = dir.path() + "/" + kSettingsFileName;
    EXPECT_TRUE(ReadSettings(path).problems.empty()) << "a missing file is the defaults";
    ASSERT_EQ(WriteSettings(path, {true, "en_GB"}), 0);
    EXPECT_EQ(ReadSettings(path).settings, (LinuxSettings{true, "en_GB"}));
}

}  // namespace
}  // namespace qm::test
