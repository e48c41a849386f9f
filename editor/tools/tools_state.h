// What the tools keep between keys.
#pragma once
#include <cstdint>

namespace qm {

struct ToolsState {
    // The character table's last pick, typed again by Ctrl+T. Start-up takes
    // it from the record's lastTableCharacter; a pick updates both.
    uint8_t tableChar = 0;
    // The user was told once that this screen cannot show the handwriting font.
    bool fontNoticeShown = false;
    // The screen shows the handwriting font (and so has 25 rows).
    bool handwritingShown = false;
};

}  // namespace qm
