// The Hebrew keyboard both programs type with: the Israeli layout on the
// Latin keys, as a key arrives from any system layout.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

// The key at position k types kHebrewKeyboardLetters[k]; every other key
// types its own character.
inline constexpr std::string_view kHebrewKeyboardKeys = "tcdsvuzjyhlfkonibxg;p.mera,qw'/`";
// Position of the key o, which types the record's final-mem character.
inline constexpr int kFinalMemKeySlot = 13;
inline constexpr std::array<uint8_t, 32> kHebrewKeyboardLetters = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
    0x4F,
    0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
    '/', '\'', ',', '.', ';'};

// What the key `c` types on the Hebrew keyboard.
inline uint8_t HebrewKeyboardLetter(uint8_t c, uint8_t finalMem) {
    const size_t k = kHebrewKeyboardKeys.find(char(c));
    if (k == std::string_view::npos) return c;
    return int(k) == kFinalMemKeySlot ? finalMem : kHebrewKeyboardLetters[k];
}

}  // namespace qm
