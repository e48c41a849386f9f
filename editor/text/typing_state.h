// Typing: language, push and insert modes, working margins and indents.
#pragma once
#include <cstdint>

namespace qm {

struct TypingState {
    bool hebrewMode = true;
    bool pushMode = false;
    bool insertMode = true;
    int rightMarginHe = 79;
    int leftMarginHe = 2;
    int leftMarginEn = 2;
    int rightMarginEn = 79;
    int indentHe = 0;
    int indentEn = 0;
    int lineStartColumn = 0;
    int paragraphStartColumn = 0;
};

}  // namespace qm
