// The width of a document line: every line holds this many CP862 bytes, and
// margins, tab stops and rulers count its columns from 1 to kLineWidth.
#pragma once

namespace qm {

inline constexpr int kLineWidth = 80;

}  // namespace qm
