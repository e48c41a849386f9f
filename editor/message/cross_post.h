// Ctrl+X: areas picked from GoldED's area list, inserted as "XP:tag" lines.
#pragma once
#include <string>

namespace qm {

struct Area {
    std::string tag;          // up to 40 characters
    std::string description;  // up to 40 characters
};

// One line of the area list: the keyword, the tag, the description between
// double quotes, further fields. A tag may itself stand between quotes.
Area ParseAreaLine(const std::string& line);

// The row of the list window: the description in 41 columns, the tag's first
// 25 characters, blanks to 66.
std::string CrossPostRow(const Area& a);

}  // namespace qm
