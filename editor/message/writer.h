// The message writer, the one path from the document to a file, and the
// save-as dialog it offers when a write fails. Reading a written file back
// is the document's (ReloadDocument, document/load.h).
#pragma once
#include <string>

#include "common/version.h"

namespace qm {

struct EditorState;

// Writes the document to fileName: the identification kludge when the
// message carries an origin line, the configured tearline, the Hebrew margin
// filler, trimmed lines. With showProgress, a progress bar is drawn.
// Returns true when the file was written; on failure the old file is left
// intact, the user is told and the save-as dialog offered. A write of
// messageFileName sets the saved mark; only a write of the file the caller
// named (callerFile) sets exitCode to 0, and moves its time past the 2-second
// step it had when loaded. Without a caller's file, a write of the document's
// own file sets exitCode to 0.
// Before writing the file that was not loaded whole, or the message file
// changed on disk since it was loaded or written, the user is asked; no
// offers the save-as dialog.
bool WriteMessageFile(EditorState& ed, const std::string& fileName, bool showProgress);

// After loading at start-up: messageFileName is the caller's file; keeps
// where it is, its time and whether its last line ended with a line end
// (so that the writer ends the last line the same way), and its stamp.
void RememberCallerFile(EditorState& ed);

// Keeps the file as it is now as the one the editor has seen (after loading).
void RememberFileStamp(EditorState& ed, const std::string& fileName);

// A copy of the document, written as the message would be, in a side file
// (autosave, rescue): the document, the record's tearline, the exit code and
// the saved mark stay as they are, and no box is shown. With `create` the
// file must not exist yet (an existing file is never replaced: EEXIST);
// otherwise it is replaced whole. Returns 0 or an errno value.
int WriteDocumentCopy(EditorState& ed, const std::string& path, bool create, bool showProgress);

// The same text written as a side file (no case-insensitive lookup, never
// through a link or into someone else's file: the first free "NAME-n.EXT"
// then), without the progress box; the exit code stays; a failure is told
// but no other name is asked for. For the scratch copy around outside
// programs: the name written, or "" when nothing was.
std::string WriteScratchFile(EditorState& ed, const std::string& path);

// F2: asks for a name (the message name proposed), confirms overwriting an
// existing file, writes the message; on success the name becomes
// messageFileName and the document counts as saved. Sets redrawAll.
void SaveAsDialog(EditorState& ed);

}  // namespace qm
