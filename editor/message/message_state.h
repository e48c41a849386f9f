// What the message writer keeps between saves.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qm {

struct MessageState {
    bool messageCrLf = false;  // the loaded message file ended its lines in CR LF
    // Writes a whole file, returning 0 or an errno value; empty means
    // WriteFileAtomic. Tests put a failing writer here.
    std::function<int(const std::string& path, std::string_view contents)> writeFileHook;
};

}  // namespace qm
