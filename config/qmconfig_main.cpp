// qmconfig: the configuration program. Started alone it edits QMaster.Cfg
// in menus; the editor starts it with "UPD" to create or upgrade the file,
// and from Alt+C with the byte DBh to draw over the editor's screen.
#include <clocale>
#include <string>
#include <vector>

#include "common/files.h"
#include "config/config_program.h"
#include "platform/terminal/terminal_machine.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return qm::RunConfigProgram(args, qm::ExecutableDirectory(),
                                [](std::string& error) { return qm::OpenTerminalMachine(error); });
}
