// Keys, macro recording, timers, files and the
// switches the main loop and leaving work with.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace qm {

inline constexpr int kMacroSize = 200;  // keys a recording holds

struct ControlState {
    uint8_t keyChar = 0;
    uint8_t keyScan = 0;
    uint8_t previousChar = 0;
    uint8_t previousScan = 0;
    std::array<Key, kMacroSize + 1> macroBuffer{};  // entries 1..recordedKeyCount
    int recordedKeyCount = 0;
    bool macroRecording = false;
    int macroPlays = 0;  // macro files played since the keyboard was last read
    bool columnLock = false;  // set by Ctrl+Tab wrapping in English mode

    bool autoAlignOn = false;
    bool quoteLockOn = false;
    bool rot13Typing = false;
    bool drawingMode = false;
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
    uint8_t lineSet = 1;           // the line-drawing set in use, 1..8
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

}  // namespace qm
