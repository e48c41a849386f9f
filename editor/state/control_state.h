// The key being handled, macro recording, timers, files and what the main
// loop and leaving work with.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/machine.h"

namespace qm {

inline constexpr int kMacroSize = 200;  // keys a recording holds

// The key a handler acts on, as the main loop adjusted it, with what the
// key before it left.
struct KeyPress {
    uint8_t scan = 0;
    uint8_t ch = 0;
    uint8_t previousScan = 0;  // 14h (Ctrl+T): ch goes in without the Hebrew key table
    uint8_t previousChar = 0;  // the last key's character (a typed one as it was stored), Backspace aside
};

struct ControlState {
    // The key being handled, and after it the last one handled; written by
    // the main loop and the dispatch only.
    KeyPress key;
    bool leaving = false;  // the key's handler ends the main loop (F10 once saved, F12, Esc)
    std::array<Key, kMacroSize + 1> macroBuffer{};  // entries 1..recordedKeyCount
    int recordedKeyCount = 0;
    bool macroRecording = false;
    int macroPlays = 0;  // macro files played since the keyboard was last read

    bool documentSaved = true;
    int exitCode = 1;

    int32_t clockSeconds = -1;
    int32_t lastKeyTime = 0;
    int32_t lastSaveTime = 0;

    std::string programDirectory;
    std::string configPath;
    bool configFromCommandLine = false;  // /C= named configPath
    bool configRecordDamaged = false;    // the /C= record could not be used: never written over
    int commandLineStartLine = -1;       // +N, in place of the record's startLine; -1 = none
    std::string messageFileName;

    bool endMacroPlayed = false;   // F10 queued the end macro; the next F10 saves
    // The message is in the line store; before that a rescue copy must not
    // replace the message file.
    bool documentLoaded = false;
    // An automatic save failed; it is tried again at the main loop's next
    // wait, not at once, so that the user can act on the error.
    int autosaveFailedTurn = -1;   // mainLoopTurns when it failed; -1 = none
    int mainLoopTurns = 0;
    std::string autosaveFile;  // the copy this run's autosave writes; removed at a normal end
    uint64_t autosaveFingerprint = 0;  // of the text that copy holds
    std::string rescueFile;    // where the rescue copy went
    bool rescueFailed = false; // a rescue copy was due and no directory took it
};

// What the other areas change of control's state, by name: a lower folder
// calls these without reaching up into control/.
// The text no longer matches the message file ...
inline void MarkChanged(ControlState& c) { c.documentSaved = false; }
// ... or matches it again (written, or loaded afresh).
inline void MarkSaved(ControlState& c) { c.documentSaved = true; }
// The file F10 and F11 write; empty when the document has none.
inline void SetMessageFile(ControlState& c, std::string name) { c.messageFileName = std::move(name); }
// What the editor ends with; the mail reader reads 0 as "the message was written".
inline void SetExitCode(ControlState& c, int code) { c.exitCode = code; }
// The autosave period counts from this time of a write.
inline void SetLastSaveTime(ControlState& c, int32_t seconds) { c.lastSaveTime = seconds; }
// The record is read from and written to this file from now on.
inline void SetConfigPath(ControlState& c, std::string path) { c.configPath = std::move(path); }

}  // namespace qm
