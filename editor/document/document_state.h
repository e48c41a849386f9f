// What blocks, search and replace and file import keep between keys.
#pragma once

namespace qm {

struct DocumentState {};

}  // namespace qm
