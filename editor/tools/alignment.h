// Alt+X: a line's text moved to a new place on its 80 columns.
#pragma once
#include <string>
#include <string_view>

namespace qm {

enum class AlignRule {
    CentreScreen = 1,   // centred on the 80 columns
    CentreMargins = 2,  // centred between the margins
    Left = 3,           // against the left margin
    Right = 4,          // against the right margin
};

// The 80-column line with its text (the line without leading and trailing
// blanks) placed by the rule between the margins left..right. A blank line
// comes back unchanged. A text too long for its place moves only as far as
// it fits: it then ends in column 80 and no character is lost.
std::string AlignedLine(std::string_view line, AlignRule rule, int left, int right);

}  // namespace qm
