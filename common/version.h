// The one version of the programs: the usage texts, the tearline, the
// identification kludge, the banner and the package all take it from here.
#pragma once

#define QM_VERSION "1.32"

namespace qm {

inline constexpr const char* kVersionText = QM_VERSION;
inline constexpr const char* kProductName = "Quillmaster v" QM_VERSION;

}  // namespace qm
