// CP862 <-> Unicode. Everything above the front end works in CP862 bytes; the
// table is used to show them and to turn UTF-8 source literals into bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The glyph shown for each CP862 byte (DOS glyphs for the control range).
inline constexpr std::array<char32_t, 256> kCp862ToUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,
    0x05E8, 0x05E9, 0x05EA, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// CP862 byte for a code point, or -1 when CP862 has none. Space and the
// no-break space win over the control byte 00h, which is also shown as blank.
constexpr int UnicodeToCp862(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int b = 0x80; b < 256; ++b)
        if (kCp862ToUnicode[b] == cp) return b;
    for (int b = 1; b < 0x20; ++b)
        if (kCp862ToUnicode[b] == cp) return b;
    return -1;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// CP862 bytes shown as UTF-8 text (each byte through the glyph table).
std::string Cp862ToUtf8(std::string_view bytes);

// UTF-8 text to CP862 bytes at run time; characters CP862 lacks become '?'.
std::string Utf8ToCp862(std::string_view utf8);

namespace detail {
template <std::size_t N>
struct Cp862Bytes {
    char data[N + 1]{};
    constexpr std::size_t size() const { return N; }
    constexpr operator std::string_view() const { return {data, N}; }
    std::string str() const { return std::string(data, N); }
    operator std::string() const { return str(); }
};

// Decodes one UTF-8 sequence at i; returns its length.
template <std::size_t N>
consteval std::size_t DecodeUtf8(const char (&s)[N], std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    cp = b & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return len;
}

template <std::size_t N>
consteval std::size_t CountCodePoints(const char (&s)[N]) {
    std::size_t n = 0;
    char32_t cp = 0;
    for (std::size_t i = 0; i + 1 < N; ++n) i += DecodeUtf8(s, i, cp);
    return n;
}

template <typename C, C... cs>
consteval auto ConvertLiteral() {
    constexpr char s[] = {static_cast<char>(cs)..., 0};
    constexpr std::size_t n = CountCodePoints(s);
    Cp862Bytes<n> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof s;) {
        char32_t cp = 0;
        i += DecodeUtf8(s, i, cp);
        int b = UnicodeToCp862(cp);
        if (b < 0) throw "character has no CP862 byte";
        out.data[o++] = static_cast<char>(b);
    }
    return out;
}

// One object per literal, with static storage, so a string_view taken from
// a literal never dangles.
template <typename C, C... cs>
inline constexpr auto kLiteral = ConvertLiteral<C, cs...>();
}  // namespace detail

// "שלום"_cp862: a UTF-8 literal written in stored (screen) order, turned into
// CP862 bytes at compile time. A character CP862 lacks does not compile.
// (A character-pack literal template: clang 14 crashes on class-type template
// arguments holding the text.)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename C, C... cs>
consteval const auto& operator""_cp862() {
    return detail::kLiteral<C, cs...>;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace qm
