/*
 * Runs one editing session and turns its outcome into an exit code. MainLoop runs only when
 * StartUp answers Edit. The state is built outside the try block, so the handlers can still rescue
 * the document from it after the stack has unwound. Most failures become a number and a text for
 * ErrorTrap; a lost terminal gets no error window.
 */
#include "editor/control/editor_run.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "common/run_error.h"
#include "editor/control/error_trap.h"
#include "editor/control/leaving.h"
#include "editor/control/main_loop.h"
#include "editor/control/startup.h"
#include "editor/state/editor_state.h"
#include "platform/machine.h"

namespace qm {

namespace {

constexpr int kRangeCheck = 201;
constexpr int kHeapOverflow = 203;
constexpr int kUnexpected = 217;  // any other failure

void WriteStdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunEditor(EditorState& ed) {
    try {
        switch (StartUp(ed)) {
            case StartResult::Usage: {
                std::string answer, complaint;
                const int code = AnswerWithoutEditing(ParseCommandLine(ed.arguments), answer, complaint, LocaleIsUtf8());
                std::fputs(complaint.c_str(), stderr);
                WriteStdout(answer);
                return code;
            }
            case StartResult::NoConfigProgram:
                FinalCleanUp(ed, false);
                ed.exitCode = 1;
                return 1;
            case StartResult::Edit:
                break;
        }
        MainLoop(ed);
        FinalCleanUp(ed, true);
        return ed.exitCode;
    } catch (const TerminalGone&) {
        RescueOnHangup(ed);
        return ed.exitCode;
    } catch (const InputGone&) {
        // Must stand before the general handlers, or the trap would write a rescue copy; `notice`
        // then stays unset.
        throw;  // a scripted run ended its input: not a failure of the editor
    } catch (const RunError& e) {
        ErrorTrap(ed, e.code, e.what());
    } catch (const std::bad_alloc&) {
        ErrorTrap(ed, kHeapOverflow, "out of memory");
    } catch (const std::out_of_range& e) {
        // Like length_error below, this derives from std::exception and must precede it, or the
        // window would show 217 instead of 201.
        ErrorTrap(ed, kRangeCheck, e.what());
    } catch (const std::length_error& e) {
        ErrorTrap(ed, kRangeCheck, e.what());
    } catch (const std::exception& e) {
        ErrorTrap(ed, kUnexpected, e.what());
    } catch (...) {
        ErrorTrap(ed, kUnexpected, "unknown failure");
    }
    // The trap leaves exitCode alone, so the value held before the failure is returned.
    return ed.exitCode;
}

int RunEditor(Machine& machine, const std::vector<std::string>& arguments, std::string* notice) {
    EditorState ed(machine);
    ed.arguments = arguments;
    const int code = RunEditor(ed);
    if (notice) *notice = RescueNotice(ed);
    return code;
}

}  // namespace qm
