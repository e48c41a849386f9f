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
    // The view has drawn the marks since the dictionaries became ready.
    bool spellMarksDrawn = false;
};

}  // namespace qm
