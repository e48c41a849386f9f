// One paragraph between logical Unicode (as every other Linux program holds
// text) and the editor's visual lines of 80 CP862 cells, through GNU
// FriBidi's implementation of the Unicode Bidirectional Algorithm.
//
// Logical to visual: the paragraph's direction comes from its first strong
// letter (or from a leading RLM/LRM mark; with no letter Hebrew, unless the
// text reads the same either way: then English, so that "---" and "1."
// keep their place at the left), the text
// is wrapped at the margins of that direction (a Hebrew line ends at the
// Hebrew right margin, an English line starts at the English left margin),
// and each line is reordered on its own with that direction as its base.
// Visual to logical is the inverse for what this module lays out and for
// what the editor's typing leaves on a line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A cell that stands for a character CP862 cannot show (niqqud, emoji,
// accented Latin letters): the medium shade block.
inline constexpr uint8_t kUnshownMarker = 0xB1;

enum class BidiDirection {
    Auto,     // from the first strong letter; Hebrew when there is none (see above)
    Hebrew,   // right to left
    English,  // left to right
};

struct BidiOptions {
    int rightMarginHe = 64;  // columns 1..80, as the working margins
    int leftMarginHe = 7;
    int leftMarginEn = 1;
    int rightMarginEn = 75;
    BidiDirection direction = BidiDirection::Auto;
    // The record's finalMemCharacter: final mem (U+05DD) is held as this
    // byte, and read back as final mem where a Hebrew word goes on to its
    // right. 0 or 0x8D: final mem is the byte 8Dh itself.
    uint8_t finalMem = 0x8D;
    // What a character CP862 cannot hold becomes.
    uint8_t unshown = kUnshownMarker;
};

struct VisualLine {
    std::string cells;       // exactly 80 CP862 bytes in screen order
    bool continues = false;  // the paragraph goes on in the next line (line flag 0)
};

struct VisualParagraph {
    std::vector<VisualLine> lines;  // at least one; the last has continues == false
    bool hebrew = false;            // the direction it was laid out in
    int unshown = 0;                // characters that became `unshown`
    // Characters the layout does not keep: BiDi controls other than one
    // leading mark. Such a paragraph does not come back from its visual
    // lines. (Control characters, a tab included, are unshown ones.)
    int dropped = 0;
};

// Lays one paragraph (no line break inside; a CR or LF counts as unshown)
// out as visual lines. Invalid UTF-8 bytes count as unshown characters.
VisualParagraph LogicalToVisual(std::u32string_view paragraph, const BidiOptions& options);
VisualParagraph LogicalToVisual(std::string_view utf8Paragraph, const BidiOptions& options);
// The same into `out`, whose buffer of lines a caller laying out many
// paragraphs keeps. True where the short way from UTF-8 to cells took it,
// which also says that its bytes are valid UTF-8 (false says nothing).
bool LogicalToVisual(std::string_view utf8Paragraph, const BidiOptions& options, VisualParagraph& out);

// The logical text of the visual lines of one paragraph, as UTF-8. Each line
// is read in the paragraph's direction (options.direction, or from where the
// lines stand between the margins when Auto), the blanks between a line's
// text and its margin are layout, and the lines are joined by one space.
// A leading RLM or LRM is added where the text's own first strong letter
// would lay it out in the other direction.
std::string VisualToLogical(const std::vector<std::string>& lines, const BidiOptions& options);
std::u32string VisualToLogical32(const std::vector<std::string>& lines, const BidiOptions& options);

// Whether VisualToLogical reads these lines right to left.
bool VisualIsHebrew(const std::vector<std::string>& lines, const BidiOptions& options);

// One line in visual order, laid out with the given base direction: the
// layout's own resolver where the line allows it, FriBidi's otherwise; and
// FriBidi's alone, which the first must always agree with.
std::u32string VisualOrder(std::u32string_view line, bool rtl);
std::u32string VisualOrderByFriBidi(std::u32string_view line, bool rtl);

// UTF-8 <-> UTF-32; an invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace qm
