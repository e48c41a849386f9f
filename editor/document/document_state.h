// What search and replace and file import keep between keys. The block
// bounds belong to the line store (LineStoreState).
#pragma once
#include <string>

namespace qm {

struct DocumentState {
    std::string searchText;      // the last text searched for (up to 75 characters)
    std::string replaceText;     // the last replacement (up to 75 characters)
    std::string lastImportName;  // the name last given to F3, Ctrl+L or Alt+V (kept whole)
};

}  // namespace qm
