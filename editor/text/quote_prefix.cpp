/*
 * Measures the quote prefix of a line with one scan, shared by CP862 cells and Unicode text that
 * differ only in their letter test, and turns a prefix of cells into logical text through the bidi
 * layout.
 */
#include "editor/text/quote_prefix.h"

#include <cctype>

#include "common/line_width.h"
#include "editor/text/bidi_layout.h"

namespace qm {

namespace {

template <typename Text, typename IsLetter>
size_t PrefixOf(const Text& s, IsLetter isLetter) {
    size_t i = !s.empty() && s[0] == ' ' ? 1 : 0;
    for (size_t letters = 0; i < s.size() && letters < 3 && isLetter(s[i]); ++letters) ++i;
    // A fourth letter, a second blank or the end of the text stops here with 0; in " AB>> x" i
    // goes from 1 to 3, and the result is 5.
    if (i >= s.size() || s[i] != '>') return 0;
    while (i < s.size() && s[i] == '>') ++i;
    return i;
}

}  // namespace

size_t QuotePrefixLength(std::string_view cells) {
    return PrefixOf(cells, [](char c) {
        const auto b = uint8_t(c);
        return (b < 0x80 && std::isalpha(b)) || (b >= 0x80 && b <= 0x9A);
    });
}

size_t QuotePrefixLength(std::u32string_view text) {
    return PrefixOf(text, [](char32_t c) {
        // The bound comes first because isalpha is defined only for unsigned char values and EOF.
        return (c < 0x80 && std::isalpha(int(c))) || (c >= U'\u05D0' && c <= U'\u05EA');
    });
}

std::u32string QuotePrefixText(std::string_view cells, size_t prefix, uint8_t finalMem) {
    BidiOptions o;
    o.leftMarginEn = 1;
    o.rightMarginEn = kLineWidth;
    o.direction = BidiDirection::English;
    o.finalMem = finalMem;
    // Only the prefix is laid out, so the text after it cannot affect its order.
    std::string line(cells.substr(0, prefix));
    line.resize(size_t(kLineWidth), ' ');
    std::u32string head = VisualToLogical32({line}, o);
    // A prefix has no direction of its own.
    if (!head.empty() && (head[0] == U'\u200E' || head[0] == U'\u200F')) head.erase(0, 1);
    return head;
}

}  // namespace qm
