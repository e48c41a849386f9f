// The BIOS enhanced keyboard as a table: which (scan, char) pair a US
// keyboard delivers for a key and its Shift, Ctrl and Alt states. The input
// decoder names the key a terminal reported; this turns it into BIOS codes.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace qm::term {

// Modifier bits as the decoder passes them.
enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// Keys that are not characters. Grey keys are the separate cursor block;
// Kp* are the numeric keypad (navigation meaning, Num Lock off) and
// KpDigit0..9 / KpDecimal the keypad with Num Lock on.
enum class FKey : uint8_t {
    Esc, Enter, Tab, Backspace,
    Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KpEnter, KpDivide, KpMultiply, KpMinus, KpPlus, KpBegin,
    KpInsert, KpDelete, KpHome, KpEnd, KpPageUp, KpPageDown, KpUp, KpDown, KpLeft, KpRight,
    KpDigit0, KpDigit1, KpDigit2, KpDigit3, KpDigit4, KpDigit5, KpDigit6, KpDigit7, KpDigit8, KpDigit9,
    KpDecimal,
    Count
};

// The BIOS key for a non-character key, or nothing when that combination
// produces no key on a PC keyboard.
std::optional<Key> FunctionKey(FKey key, unsigned mods);

// The BIOS key for a character: plain (mods 0) it is the key typed; with
// Ctrl or Alt it names the key the character sits on (either case). Hebrew
// letters stand for the Latin key at their place on the Israeli standard
// layout; other characters are typed as their CP862 byte with scan 0.
std::optional<Key> CharacterKey(char32_t cp, unsigned mods);

// The Latin key (lower case) under a Hebrew letter on the Israeli layout, or 0.
char HebrewLetterKey(char32_t cp);

// True for every pair the functions above can return.
bool IsBiosKey(Key key);

}  // namespace qm::term
