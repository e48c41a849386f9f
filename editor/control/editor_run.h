// The whole editor run on a machine: start-up, main loop, final clean-up,
// with the error trap around them. Returns the exit code.
#pragma once
#include <string>
#include <vector>

namespace qm {

class Machine;
struct EditorState;

// `notice`, when given, receives the line for standard error once the
// terminal is back (where a rescue copy went), or "".
int RunEditor(Machine& machine, const std::vector<std::string>& arguments, std::string* notice = nullptr);
// The same on a state the caller built (tests preset programDirectory).
int RunEditor(EditorState& ed);

}  // namespace qm
