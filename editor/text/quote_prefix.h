// The prefix of a quoted line, one rule for everything that reads quotes
// as text (the UTF-8 loader and writer, paste and copy-out): a blank or
// none, up to three letters (the initials), one '>' or more, as in
// " AB> text", "> text" and ">> text". "a -> b" and "=> x" start no quote,
// and ">> text" has one prefix, not two.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The prefix's length, 0 when the text starts no quote: of CP862 cells
// (the letters Latin or Hebrew) and of Unicode text.
size_t QuotePrefixLength(std::string_view cells);
size_t QuotePrefixLength(std::u32string_view text);

// The prefix of a quoted line's cells as logical text: read left to right,
// so that Hebrew initials, which stand reversed on the screen, come out in
// their own order; a blank in front is kept.
std::u32string QuotePrefixText(std::string_view cells, size_t prefix, uint8_t finalMem);

}  // namespace qm
