// Stands in for the interactive menu until it is written.
#include <cstdio>

#include "config/config_program.h"

namespace qm {

int RunConfigMenu(const std::string&, bool) {
    std::fputs("qmconfig: the interactive configuration program is not available in this version\n", stderr);
    return 0;
}

}  // namespace qm
