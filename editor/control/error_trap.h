// The last line of defence: a run-time error (or the terminal going away)
// still leaves the user's text in a file.
#pragma once
#include <string>

namespace qm {

struct EditorState;

// The file the document is rescued to: ShortName of the message file in the
// current directory, or QMaster.Err; QMaster.Err also when that short name
// is the message file itself, which a rescue never replaces.
std::string RescueFileName(const EditorState& ed);

// The error window with the number and the address, waiting for Enter; then
// the rescue copy, the screen handed back, exitCode 0. `where` identifies
// the failure (shown as the address).
void ErrorTrap(EditorState& ed, int errorCode, const std::string& where);

// The terminal is gone (SIGHUP, SIGTERM): the rescue copy at once, no window.
void RescueOnHangup(EditorState& ed);

}  // namespace qm
