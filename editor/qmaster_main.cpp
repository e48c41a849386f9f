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
#include "editor/control/error_trap.h"
#include "editor/control/startup.h"
#include "editor/state/editor_state.h"
#include "platform/headless.h"
#include "platform/terminal/terminal_machine.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));

    // The usage screen, the version and a bad option need no terminal of ours.
    std::string answer, complaint;
    const int answered = qm::AnswerWithoutEditing(qm::ParseCommandLine(arguments), answer, complaint, qm::LocaleIsUtf8());
    if (answered >= 0) {
        std::fputs(complaint.c_str(), stderr);
        qm::WriteInVisualOrder(answer);
        return answered;
    }

    // QM_HEADLESS: start up on a machine without a device and stop at the
    // first key the editor waits for (start-up timing, scripted checks).
    if (std::getenv("QM_HEADLESS")) {
        qm::HeadlessMachine machine;
        qm::EditorState ed(machine);
        ed.arguments = arguments;
        try {
            const int code = qm::RunEditor(ed);
            if (const std::string notice = qm::RescueNotice(ed); !notice.empty())
                std::fprintf(stderr, "%s\n", notice.c_str());
            return code;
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
    std::string notice;
    const int code = qm::RunEditor(*machine, arguments, &notice);
    qm::HoldKeyboardSignalsUntilExit();
    machine.reset();  // hands the terminal back before the process ends
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
    return code;
}
