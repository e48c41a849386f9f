// What the tools keep between keys.
#pragma once

namespace qm {

struct ToolsState {};

}  // namespace qm
