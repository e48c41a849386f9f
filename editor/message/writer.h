// The message writer, the one path from the document to a file, and the
// save-as dialog it offers when a write fails. Reading a written file back
// is the document's (ReloadDocument, document/load.h).
#pragma once
#include <string>

namespace qm {

struct EditorState;

inline constexpr const char* kVersionText = "1.32";
inline constexpr const char* kProductName = "Quillmaster v1.32";

// Writes the document to fileName: the identification kludge when the
// message carries an origin line, the configured tearline, the Hebrew margin
// filler, trimmed lines. With showProgress, a progress bar is drawn.
// Returns true when the file was written; on failure the old file is left
// intact, the user is told and the save-as dialog offered.
bool WriteMessageFile(EditorState& ed, const std::string& fileName, bool showProgress);

// The same text written to exactly `path` (no case-insensitive lookup; a
// symbolic link there is replaced, not followed), without the progress box;
// the exit code stays; a failure is told but no other name is asked for.
// For the scratch copy around outside programs.
bool WriteScratchFile(EditorState& ed, const std::string& path);

// F2: asks for a name (the message name proposed), confirms overwriting an
// existing file, writes the message; on success the name becomes
// messageFileName and the document counts as saved. Sets redrawAll.
void SaveAsDialog(EditorState& ed);

}  // namespace qm
