/*
 * Turns a written key name into the key it stands for. Modifier prefixes are stripped first and
 * gathered as bits; what is left is looked up whole among the named keys and, failing that, taken
 * as a single character. FunctionKey and CharacterKey supply the codes, so the table here holds
 * names only.
 */
#include "platform/terminal/key_names.h"

#include <array>
#include <utility>

#include "platform/terminal/bios_keys.h"

namespace qm::term {
namespace {

constexpr auto kKeys = std::to_array<std::pair<std::string_view, FKey>>({
    {"Esc", FKey::Esc}, {"Enter", FKey::Enter}, {"Tab", FKey::Tab}, {"Backspace", FKey::Backspace},
    {"Ins", FKey::Insert}, {"Del", FKey::Delete}, {"Home", FKey::Home}, {"End", FKey::End},
    {"PgUp", FKey::PageUp}, {"PgDn", FKey::PageDown},
    {"Up", FKey::Up}, {"Down", FKey::Down}, {"Left", FKey::Left}, {"Right", FKey::Right},
    {"F1", FKey::F1}, {"F2", FKey::F2}, {"F3", FKey::F3}, {"F4", FKey::F4}, {"F5", FKey::F5}, {"F6", FKey::F6},
    {"F7", FKey::F7}, {"F8", FKey::F8}, {"F9", FKey::F9}, {"F10", FKey::F10}, {"F11", FKey::F11}, {"F12", FKey::F12},
    // The keypad: its own keys, its digits and point with Num Lock on, and
    // without it the navigation keys they carry (which send no E0h).
    {"keypad Enter", FKey::KpEnter}, {"keypad /", FKey::KpDivide}, {"keypad *", FKey::KpMultiply},
    {"keypad -", FKey::KpMinus}, {"keypad +", FKey::KpPlus},
    {"keypad 0", FKey::KpDigit0}, {"keypad 1", FKey::KpDigit1}, {"keypad 2", FKey::KpDigit2},
    {"keypad 3", FKey::KpDigit3}, {"keypad 4", FKey::KpDigit4}, {"keypad 5", FKey::KpDigit5},
    {"keypad 6", FKey::KpDigit6}, {"keypad 7", FKey::KpDigit7}, {"keypad 8", FKey::KpDigit8},
    {"keypad 9", FKey::KpDigit9}, {"keypad .", FKey::KpDecimal},
    {"keypad Ins", FKey::KpInsert}, {"keypad Del", FKey::KpDelete}, {"keypad Home", FKey::KpHome},
    {"keypad End", FKey::KpEnd}, {"keypad PgUp", FKey::KpPageUp}, {"keypad PgDn", FKey::KpPageDown},
    {"keypad Up", FKey::KpUp}, {"keypad Down", FKey::KpDown}, {"keypad Left", FKey::KpLeft},
    {"keypad Right", FKey::KpRight}, {"keypad Begin", FKey::KpBegin},
});

}  // namespace

std::optional<Key> NamedKey(std::string_view name) {
    constexpr std::pair<std::string_view, Modifier> kPrefixes[] = {{"Ctrl+", kCtrl}, {"Alt+", kAlt}, {"Shift+", kShift}};
    unsigned mods = 0;
    // Passes repeat until one strips nothing: Shift+Ctrl+F5 loses Shift+ in the first pass and
    // Ctrl+ in the second, leaving F5. A prefix must have something after it, so Ctrl++ leaves the
    // plus character, while a repeated Ctrl+ stays in the name and makes it fail below.
    for (bool more = true; more;) {  // the modifiers in any order, each once
        more = false;
        for (auto [prefix, bit] : kPrefixes)
            if (!(mods & bit) && name.size() > prefix.size() && name.starts_with(prefix)) {
                mods |= bit;
                name.remove_prefix(prefix.size());
                more = true;
            }
    }
    // The match is exact and case-sensitive. Shift is passed on here, unlike for the characters
    // below.
    for (auto [key, code] : kKeys)
        if (name == key) return FunctionKey(code, mods);
    if (name == "Space") name = " ";
    // Shift only picks the character a printable key types: that character is written instead.
    if (name.size() != 1 || (mods & kShift)) return std::nullopt;
    // Going through unsigned char keeps a byte of 80h or more from sign-extending into a huge code
    // point.
    return CharacterKey(char32_t(static_cast<unsigned char>(name[0])), mods);
}

}  // namespace qm::term
