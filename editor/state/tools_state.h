// What the tools keep between keys.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/settings.h"

namespace qm {

class Speller;

struct ToolsState {
    // The character table's last pick, typed again by Ctrl+T. Start-up takes
    // it from the record's lastTableCharacter; a pick updates both.
    uint8_t tableChar = 0;
    // Line drawing: on after the first F5, the set in use (1..8) and the
    // anchor point, which the view shows in 70h; line 0 = none.
    bool drawingMode = false;
    uint8_t lineSet = 1;
    int drawAnchorLine = 0;
    int drawAnchorColumn = 0;
    // The user was told once that this screen cannot show the handwriting font.
    bool fontNoticeShown = false;
    // The screen shows the handwriting font (and so has 25 rows).
    bool handwritingShown = false;

    // The settings beyond the record (spell marking, the English
    // dictionary) and the file they were read from.
    LinuxSettings settings;
    std::string settingsPath;
    // The dictionaries, opened by the first check or, with marking on, at
    // start-up; null until then.
    std::shared_ptr<Speller> speller;
};

// The character table's pick and the line set as the record has them, at
// start-up and after the configuration program.
inline void TakeToolPicks(ToolsState& t, uint8_t tableCharacter, uint8_t lineDrawingSet) {
    t.tableChar = tableCharacter;
    t.lineSet = lineDrawingSet;
}

}  // namespace qm
