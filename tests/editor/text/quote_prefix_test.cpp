// The one quote-prefix rule of the UTF-8 loader and writer, paste and
// copy-out, on the screen's cells and on logical text.
#include "editor/text/quote_prefix.h"

#include <gtest/gtest.h>

#include "editor/text/bidi_layout.h"
#include "platform/cp862.h"

namespace qm {
namespace {

TEST(QuotePrefix, ABlankUpToThreeLettersAndTheirQuoteMarks) {
    struct Case {
        const char* line;  // the screen's cells as UTF-8; logical text alike where it is Latin
        size_t prefix;
    };
    const Case cases[] = {
        {">", 1},
        {">>", 2},
        {"> x", 1},
        {">x", 1},
        {" AB> ", 4},
        {"AB>> x", 4},
        {"ABC> x", 4},
        {" > x", 2},
        {"> > x", 1},       // one quote mark, then text that starts with one
        {"a -> b", 0},      // an arrow in a sentence
        {"=> x", 0},
        {"ABCD> x", 0},     // four letters are a word, not initials
        {"  > x", 0},       // two blanks are indentation
        {"1> x", 0},        // digits are no initials
        {"A B> x", 0},
        {"", 0},
        {"AB", 0},
        {"כד>> x", 4},    // Hebrew initials, as the screen shows them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(QuotePrefixLength(Utf8ToCp862(c.line)), c.prefix);
        // Logical text: the Hebrew initials in their own order, the length the same.
        std::u32string text = DecodeUtf8(c.line);
        if (text.size() >= 2 && text[0] == U'כ') std::swap(text[0], text[1]);
        EXPECT_EQ(QuotePrefixLength(text), c.prefix);
    }
}

TEST(QuotePrefix, ThePrefixReadsInItsOwnOrder) {
    struct Case {
        const char* cells;
        const char* text;
    };
    const Case cases[] = {
        {">> x", ">>"},
        {" AB> x", " AB>"},
        {"כד>> x", "דכ>>"},  // Hebrew initials stand reversed on the screen
        {" Oב> x", " בם>"},   // final mem as the record's character, in a word
    };
    for (const Case& c : cases) {
        const std::string cells = Utf8ToCp862(c.cells);
        EXPECT_EQ(EncodeUtf8(QuotePrefixText(cells, QuotePrefixLength(cells), 'O')), c.text) << c.cells;
    }
}

}  // namespace
}  // namespace qm
