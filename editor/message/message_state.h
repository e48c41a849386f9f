// What the message writer keeps between saves.
#pragma once
#include <string>

namespace qm {

struct MessageState {
    std::string tearline;        // the tearline as last written
    bool messageCrLf = false;    // the loaded message file ended its lines in CR LF
};

}  // namespace qm
