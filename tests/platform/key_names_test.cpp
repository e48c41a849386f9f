#include "platform/terminal/key_names.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/terminal/bios_keys.h"

namespace qm::term {
namespace {

// The names of the editor's key table are held to its rows by the key
// table's own test; these are the keys it has no row for, and names that
// are no key.
TEST(NamedKey, KeysBeyondTheKeyTable) {
    struct Case {
        std::string_view name;
        Key key;
    };
    const Case cases[] = {
        {"Space", {0x39, ' '}},
        {"a", {0x1E, 'a'}},
        {"A", {0x1E, 'A'}},
        {"Alt+Backspace", {0x0E, 0x00}},
        {"Alt+Space", {0x39, ' '}},
        {"keypad .", {0x53, '.'}},       // Num Lock on
        {"keypad 4", {0x4B, '4'}},
        {"keypad Down", {0x50, 0x00}},   // Num Lock off: no E0h, unlike the grey key
        {"Down", {0x50, 0xE0}},
        {"Ctrl+keypad Enter", {0xE0, 0x0A}},
        {"Alt+-", {0x82, 0x00}},
        {"Ctrl+Alt+Del", {0xA3, 0x00}},  // Alt wins, as the keyboard table has it
        {"Shift+F1", {0x54, 0x00}},
        {"Ctrl+F12", {0x8A, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Key> k = NamedKey(c.name);
        ASSERT_TRUE(k);
        EXPECT_EQ(*k, c.key);
        EXPECT_TRUE(IsBiosKey(*k));
    }
    for (std::string_view bad : {"", "Ctrl+", "Ctrl", "CY", "BS", "Ctrl+Ctrl+Z", "Shift+a", "Ctrl+1", "F13",
                                 "keypad", "enter", "Hyper+A", "2C:1A", "Alt+keypad 5", "paste"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NamedKey(bad));
    }
}

}  // namespace
}  // namespace qm::term
