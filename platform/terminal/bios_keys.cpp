/*
 * Turns a named key or a character, plus modifier bits, into the scan and character pair of a BIOS
 * keyboard, working from constant tables. FunctionKey tries the navigation rows, then the F-key
 * and Num Lock digit ranges, then a switch of irregular keys resolved through Pick. CharacterKey
 * first swaps a Hebrew letter for its Latin key, then handles ASCII by scan code and the rest by
 * CP862 byte. When several modifiers are down, Alt beats Ctrl and Ctrl beats Shift. IsBiosKey runs
 * both functions over their tables once and keeps the results as a bitset.
 */
#include "platform/terminal/bios_keys.h"

#include <array>
#include <bitset>

#include "platform/cp862.h"

namespace qm::term {
namespace {

// Scan code of the US key that types each ASCII character 20h..7Eh.
constexpr std::array<uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Israeli standard layout: the Latin key under each letter U+05D0..U+05EA.
constexpr std::array<char, 27> kHebrewKeys = {
    't', 'c', 'd', 's', 'v', 'u', 'z', 'j', 'y', 'h', 'l', 'f', 'k', 'o',
    'n', 'i', 'b', 'x', 'g', ';', 'p', '.', 'm', 'e', 'r', 'a', ',',
};

Key K(uint8_t scan, uint8_t ch) { return Key{scan, ch}; }

// One navigation key in both its places. The codes are shared, and FunctionKey tells the two apart
// by the character byte. There is no Shift column because Shift gives the plain code here.
struct NavRow { FKey grey; FKey pad; uint8_t scan, ctrl, alt; };
constexpr NavRow kNav[] = {
    {FKey::Home, FKey::KpHome, 0x47, 0x77, 0x97},
    {FKey::Up, FKey::KpUp, 0x48, 0x8D, 0x98},
    {FKey::PageUp, FKey::KpPageUp, 0x49, 0x84, 0x99},
    {FKey::Left, FKey::KpLeft, 0x4B, 0x73, 0x9B},
    {FKey::Right, FKey::KpRight, 0x4D, 0x74, 0x9D},
    {FKey::End, FKey::KpEnd, 0x4F, 0x75, 0x9F},
    {FKey::Down, FKey::KpDown, 0x50, 0x91, 0xA0},
    {FKey::PageDown, FKey::KpPageDown, 0x51, 0x76, 0xA1},
    {FKey::Insert, FKey::KpInsert, 0x52, 0x92, 0xA2},
    {FKey::Delete, FKey::KpDelete, 0x53, 0x93, 0xA3},
};

// Keypad digit d with Num Lock, and the navigation key it is without.
constexpr FKey kDigitNav[10] = {FKey::KpInsert, FKey::KpEnd,  FKey::KpDown,   FKey::KpPageDown,
                                FKey::KpLeft,   FKey::KpBegin, FKey::KpRight, FKey::KpHome,
                                FKey::KpUp,     FKey::KpPageUp};
// Indexed by the digit, not by keypad position: digit 7 has scan 47h, the same as Home in kNav.
constexpr uint8_t kDigitScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// Plain / Shift / Ctrl / Alt codes of the keys whose BIOS codes are irregular.
struct Quad { Key plain, shift; std::optional<Key> ctrl, alt; };

// The order of the tests is the modifier priority, so Ctrl+Alt gives the Alt code. An empty ctrl
// or alt entry means that the combination produces no key.
std::optional<Key> Pick(const Quad& q, unsigned mods) {
    if (mods & kAlt) return q.alt;
    if (mods & kCtrl) return q.ctrl;
    if (mods & kShift) return q.shift;
    return q.plain;
}

}  // namespace

// The table covers the 27 code points without gaps, final forms included, so the offset is the
// index: U+05D0 gives 't' and U+05EA gives ','. The range check must come first, and 0 can mean
// "no letter" because no entry is 0.
char HebrewLetterKey(char32_t cp) {
    if (cp < 0x05D0 || cp > 0x05EA) return 0;
    return kHebrewKeys[cp - 0x05D0];
}

std::optional<Key> FunctionKey(FKey key, unsigned mods) {
    for (const NavRow& n : kNav) {
        if (key != n.grey && key != n.pad) continue;
        // E0h marks the grey key and 0 the keypad one, so Up is 48E0h or 4800h. With Alt both
        // blocks give character 0.
        uint8_t ch = key == n.grey ? 0xE0 : 0x00;
        if (mods & kAlt) return K(n.alt, 0);
        if (mods & kCtrl) return K(n.ctrl, ch);
        return K(n.scan, ch);
    }
    if (key >= FKey::F1 && key <= FKey::F12) {
        int i = int(key) - int(FKey::F1);
        if (i < 10) {
            // F1 to F10 have consecutive codes in each modifier state, so Shift+F3 is 54h + 2 =
            // 56h.
            uint8_t base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
            return K(uint8_t(base + i), 0);
        }
        // F11 and F12 have their own pairs of codes: i is 10 or 11 here, and Ctrl+F12 is 89h + 11
        // - 10 = 8Ah.
        uint8_t base = (mods & kAlt) ? 0x8B : (mods & kCtrl) ? 0x89 : (mods & kShift) ? 0x87 : 0x85;
        return K(uint8_t(base + i - 10), 0);
    }
    if (key >= FKey::KpDigit0 && key <= FKey::KpDigit9) {
        int d = int(key) - int(FKey::KpDigit0);
        // Ctrl and Alt bring back the navigation meaning, so Ctrl+7 on the keypad is Ctrl+Home,
        // 7700h. The recursion ends after one step, since kDigitNav holds no digit keys.
        if (mods & (kCtrl | kAlt)) return FunctionKey(kDigitNav[d], mods);
        return K(kDigitScan[d], uint8_t('0' + d));
    }
    switch (key) {
        case FKey::Esc: return Pick({K(0x01, 0x1B), K(0x01, 0x1B), K(0x01, 0x1B), K(0x01, 0x00)}, mods);
        case FKey::Enter: return Pick({K(0x1C, 0x0D), K(0x1C, 0x0D), K(0x1C, 0x0A), K(0x1C, 0x00)}, mods);
        case FKey::KpEnter: return Pick({K(0xE0, 0x0D), K(0xE0, 0x0D), K(0xE0, 0x0A), K(0xA6, 0x00)}, mods);
        case FKey::Tab: return Pick({K(0x0F, 0x09), K(0x0F, 0x00), K(0x94, 0x00), K(0xA5, 0x00)}, mods);
        case FKey::Backspace: return Pick({K(0x0E, 0x08), K(0x0E, 0x08), K(0x0E, 0x7F), K(0x0E, 0x00)}, mods);
        case FKey::KpDivide: return Pick({K(0xE0, 0x2F), K(0xE0, 0x2F), K(0x95, 0x00), K(0xA4, 0x00)}, mods);
        case FKey::KpMultiply: return Pick({K(0x37, 0x2A), K(0x37, 0x2A), K(0x96, 0x00), K(0x37, 0x00)}, mods);
        case FKey::KpMinus: return Pick({K(0x4A, 0x2D), K(0x4A, 0x2D), K(0x8E, 0x00), K(0x4A, 0x00)}, mods);
        case FKey::KpPlus: return Pick({K(0x4E, 0x2B), K(0x4E, 0x2B), K(0x90, 0x00), K(0x4E, 0x00)}, mods);
        case FKey::KpBegin: return Pick({K(0x4C, 0x00), K(0x4C, 0x00), K(0x8F, 0x00), std::nullopt}, mods);
        case FKey::KpDecimal:
            return Pick({K(0x53, 0x2E), K(0x53, 0x2E), K(0x93, 0x00), K(0xA3, 0x00)}, mods);
        default: return std::nullopt;
    }
}

std::optional<Key> CharacterKey(char32_t cp, unsigned mods) {
    // From here a Hebrew letter is its Latin key in each modifier state: alef becomes 't' and
    // gives scan 14h, character 74h.
    if (char latin = HebrewLetterKey(cp)) cp = static_cast<unsigned char>(latin);
    if (cp >= 0x20 && cp < 0x7F) {
        auto c = static_cast<uint8_t>(cp);
        uint8_t scan = kAsciiScan[c - 0x20];
        if (mods & kAlt) {
            if (c == ' ') return K(0x39, 0x20);
            // Shifted characters share the scan code of their key, so '1' and '!' both give 78h,
            // and '=' gives 0Dh - 02h + 78h = 83h.
            if (scan >= 0x02 && scan <= 0x0D) return K(uint8_t(scan - 0x02 + 0x78), 0);  // top row: 78h..83h
            return K(scan, 0);
        }
        if (mods & kCtrl) {
            // Setting bit 20h folds the case for the test, and the low five bits are the control
            // code: 'c' and 'C' both give 2E03h.
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return K(scan, uint8_t(c & 0x1F));
            switch (c) {
                case '[': case '{': return K(0x1A, 0x1B);
                case ']': case '}': return K(0x1B, 0x1D);
                case '\\': case '|': return K(0x2B, 0x1C);
                case '-': case '_': return K(0x0C, 0x1F);
                case '6': case '^': return K(0x07, 0x1E);
                case '2': case '@': return K(0x03, 0x00);
                case ' ': return K(0x39, 0x20);
                default: return std::nullopt;  // no BIOS code for this Ctrl combination
            }
        }
        return K(scan, c);
    }
    // A character outside ASCII names no US key, so there is nothing for Ctrl or Alt to modify.
    if (mods & (kCtrl | kAlt)) return std::nullopt;
    int b = UnicodeToCp862(cp);
    if (b < 0x80) return std::nullopt;  // not in CP862, or a control-range glyph
    return K(0, uint8_t(b));
}

// The set is built on the first call and only read afterwards. A pair is indexed as scan * 256 +
// character, so Enter is bit 1C0Dh.
bool IsBiosKey(Key key) {
    static const std::bitset<65536> valid = [] {
        std::bitset<65536> v;
        auto add = [&](std::optional<Key> k) {
            if (k) v.set(size_t(k->scan) << 8 | k->ch);
        };
        // Eight values cover each mix of the three modifier bits. Casting f to FKey relies on the
        // enum running from 0 to Count without gaps.
        for (unsigned m = 0; m < 8; ++m) {
            for (int f = 0; f < int(FKey::Count); ++f) add(FunctionKey(FKey(f), m));
            for (char32_t c = 0x20; c < 0x7F; ++c) add(CharacterKey(c, m));
        }
        for (int b = 0x80; b < 256; ++b) add(Key{0, uint8_t(b)});
        for (int c = 1; c <= 26; ++c) add(CharacterKey(char32_t('a' + c - 1), kCtrl));
        return v;
    }();
    return valid.test(size_t(key.scan) << 8 | key.ch);
}

}  // namespace qm::term
