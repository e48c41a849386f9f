// The whole editor run on a machine: start-up, main loop, final clean-up,
// with the error trap around them. Returns the exit code.
#pragma once
#include <string>
#include <vector>

namespace qm {

class Machine;
struct EditorState;

int RunEditor(Machine& machine, const std::vector<std::string>& arguments);
// The same on a state the caller built (tests preset programDirectory).
int RunEditor(EditorState& ed);

}  // namespace qm
