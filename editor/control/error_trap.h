// The last line of defence: a run-time error (or the terminal going away)
// still leaves the user's text in a file.
#pragma once
#include <string>
#include <vector>

namespace qm {

struct EditorState;

inline constexpr const char* kAutosaveFileName = "QMaster.Sav";

// The file the document is rescued to: ShortName of the message file in the
// current directory, or QMaster.Err; QMaster.Err also when that short name
// is the message file itself, which a rescue never replaces.
std::string RescueFileName(const EditorState& ed);

// The rescue copy (rescueFile; rescueFailed when no directory took it),
// then the error window with the number, the address and where the copy
// went (or that it could not be saved), waiting for Enter; then the screen
// handed back. The exit code stays: the message file was not written by the
// trap. `where` identifies the failure (shown as the address). A failure
// while the window is drawn or waits leaves the copy written.
void ErrorTrap(EditorState& ed, int errorCode, const std::string& where);

// The terminal is gone (SIGHUP, SIGTERM): the rescue copy at once, no
// window; none when the text is what loading the message file would give.
void RescueOnHangup(EditorState& ed);

// The line for standard error once the terminal is back: where the rescue
// copy went, or that none could be written; empty when none was due.
std::string RescueNotice(const EditorState& ed);

// Where copies of the text (rescue, autosave) may go, each directory once,
// absolute and ending in "/": the current directory, the message file's,
// the user's data directory, the temporary directory.
std::vector<std::string> CopyDirectories(const EditorState& ed);

// Writes a copy of the document as `name`, or a free variant of it
// (NAME-1.EXT ...), in the first of those directories that takes it; an
// existing file is never replaced. Returns the path, or "" when none did.
std::string WriteCopyInFreePlace(EditorState& ed, const std::string& name, bool showProgress);

}  // namespace qm
