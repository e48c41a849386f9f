#include <string>
#include <vector>

#include "common/files.h"
#include "config/config_program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return qm::RunConfigProgram(args, qm::ExecutableDirectory());
}
