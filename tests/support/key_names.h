// Keys by name for tests of every layer: the names of
// platform/terminal/key_names.h ("Enter", "Shift+Tab", "keypad .").
// A name that is no key throws, so a misspelt key fails its test.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/terminal/key_names.h"

namespace qm::test {

inline Key NamedKey(std::string_view name) {
    std::optional<Key> k = term::NamedKey(name);
    if (!k) throw std::invalid_argument("unknown key name {" + std::string(name) + "}");
    return *k;
}

}  // namespace qm::test
