// Typing: language, push and insert modes, working margins and indents, the
// switches of automatic alignment and the quote lock, the Hebrew key table
// and the character classes typing works with.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "common/hebrew_keyboard.h"
#include "common/line_width.h"

namespace qm {

// The Latin keys of the Hebrew keyboard; the key at position k types
// hebrewKeyTargets[k]. Everything else passes unchanged.
inline constexpr std::string_view kHebrewKeys = kHebrewKeyboardKeys;
inline constexpr int kFinalMemTarget = kFinalMemKeySlot;  // 0-based slot of the key o
inline constexpr uint8_t kFinalMem = 0x8D;

struct TypingState {
    bool hebrewMode = true;   // typing runs right to left
    bool pushMode = false;    // the cursor stays while a run of the other direction is typed
    bool insertMode = true;   // clear = overwrite
    int rightMarginHe = 64;   // working margins, copied from the record at start-up
    int leftMarginHe = 7;
    int leftMarginEn = 1;
    int rightMarginEn = 75;
    int indentHe = 0;         // signed paragraph indents
    int indentEn = 0;
    // Ctrl+M: a line typed in is justified once the cursor leaves it.
    bool autoAlignOn = false;
    // Ctrl+Q: quoted lines take no typing, and Enter inside one opens a
    // line instead of splitting it.
    bool quoteLockOn = false;
    // Slot 13 (the key o) is refreshed from the record's finalMemCharacter
    // each time the table is used.
    std::array<uint8_t, 32> hebrewKeyTargets = kHebrewKeyboardLetters;
};

// What the other areas change of typing's state, by name.
inline void SetHebrewMode(TypingState& t, bool hebrew) { t.hebrewMode = hebrew; }
inline void SetPushMode(TypingState& t, bool push) { t.pushMode = push; }
// An indent that would put a paragraph's first line off the grid is dropped.
inline void KeepIndentsOnGrid(TypingState& t) {
    if (t.rightMarginHe - t.indentHe > kLineWidth - 1) t.indentHe = 0;
    if (t.leftMarginEn <= -t.indentEn) t.indentEn = 0;
}

// The column a new line starts at in the current language.
inline int LineStartColumn(const TypingState& t) {
    return t.hebrewMode ? t.rightMarginHe : t.leftMarginEn;
}
// The column a paragraph's first line starts at, kept on the grid.
inline int ParagraphStartColumn(const TypingState& t) {
    int c = t.hebrewMode ? t.rightMarginHe - t.indentHe : t.leftMarginEn + t.indentEn;
    return std::clamp(c, 1, kLineWidth);
}

// Characters that continue a left-to-right run inside Hebrew text:
// # % & + , - . / 0-9 : = A-Z \ ^ _ and 0xE1.
inline constexpr bool IsLatinRunChar(uint8_t c) {
    return c == '#' || c == '%' || c == '&' || (c >= '+' && c <= ':') || c == '=' ||
           (c >= 'A' && c <= 'Z') || c == '\\' || c == '^' || c == '_' || c == 0xE1;
}
// Characters that start or extend a left-to-right run without moving the
// Hebrew cursor: # 0-9 A-Z \.
inline constexpr bool IsNumberChar(uint8_t c) {
    return c == '#' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '\\';
}
inline constexpr bool IsHebrewLetter(uint8_t c) { return c >= 0x80 && c <= 0x9A; }
inline constexpr bool IsLatinLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The character at col (1-based) of a line is the record's final mem
// character standing for final mem: a Hebrew letter follows it (a final mem
// ends its word, which reads on to its right).
inline bool IsFinalMemAt(std::string_view line, int col, uint8_t finalMem) {
    if (col < 1 || col >= int(line.size()) || uint8_t(line[size_t(col - 1)]) != finalMem) return false;
    return IsHebrewLetter(uint8_t(line[size_t(col)]));
}

}  // namespace qm
