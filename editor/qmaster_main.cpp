// qmaster: the editor program. The mail reader starts it with the message
// file; it edits on the terminal and exits with 0 once the message was
// written, 1 otherwise.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/screen.h"
#include "editor/control/editor_run.h"
#include "editor/control/startup.h"
#include "editor/editor_state.h"
#include "platform/headless.h"
#include "platform/terminal/terminal_machine.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));

    // The usage screen needs no terminal of ours.
    if (qm::HasSwitch(arguments, "/?")) {
        qm::WriteInVisualOrder(qm::UsageText(qm::LocaleIsUtf8()));
        return 1;
    }

    // QM_HEADLESS: start up on a machine without a device and stop at the
    // first key the editor waits for (start-up timing, scripted checks).
    if (std::getenv("QM_HEADLESS")) {
        qm::HeadlessMachine machine;
        qm::EditorState ed(machine);
        ed.arguments = arguments;
        try {
            return qm::RunEditor(ed);
        } catch (const qm::ScriptExhausted&) {
            return ed.exitCode;
        }
    }

    std::string error;
    std::unique_ptr<qm::Machine> machine = qm::OpenTerminalMachine(error);
    if (!machine) {
        std::fprintf(stderr, "qmaster: %s\n", error.empty() ? "cannot use this terminal." : error.c_str());
        return 1;
    }
    const int code = qm::RunEditor(*machine, arguments);
    machine.reset();  // hands the terminal back before the process ends
    return code;
}
