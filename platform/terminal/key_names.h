// Keys by the names the key table and the help give them: "Ctrl+Z",
// "Alt+F9", "Shift+Tab", "keypad Enter". A name is any of Ctrl+, Alt+ and
// Shift+ before a key: Esc Enter Tab Backspace Space Ins Del Home End PgUp
// PgDn Up Down Left Right F1..F12, a keypad key ("keypad Enter",
// "keypad .", "keypad 4" with Num Lock, "keypad Down" without), or one
// printable character ("Ctrl+]", "Alt+="). The codes come from the BIOS
// keyboard table, so a name means what that key sends.
#pragma once
#include <optional>
#include <string_view>

#include "platform/machine.h"

namespace qm::term {

// The BIOS key of a name, or nothing for a name that is not a key or a
// combination the keyboard does not send.
std::optional<Key> NamedKey(std::string_view name);

}  // namespace qm::term
