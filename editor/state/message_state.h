// What the message writer keeps between saves, and ROT13 typing.
#pragma once
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "common/files.h"

namespace qm {

struct MessageState {
    bool rot13Typing = false;  // typed characters go in ROT13 (Alt+R)
    bool messageCrLf = false;  // the loaded message file ended its lines in CR LF
    // The writer ends the last line with a line end too. Set at start-up:
    // when the loaded message file's last line had one, or there was no
    // file (the editor creates it).
    bool messageFinalLineEnd = false;
    // The file named on the command line, as an absolute path to the file
    // itself (a symbolic link followed); empty when none was named. Only a
    // write of this file tells the caller that the message was written.
    std::string callerFile;
    // Its modification time in whole seconds when it was loaded; -1 when it
    // did not exist.
    long long callerFileLoadedSeconds = -1;
    // Each file as the editor loaded or last wrote it (by the path written),
    // so that overwriting a file changed on disk meanwhile is asked first.
    std::map<std::string, FileStamp> fileStamps;
    // Loading left text unread (past the line limit), and the file it was.
    bool loadedInPart = false;
    FileStamp partlyLoadedFile;
    // Writes a whole file, returning 0 or an errno value; empty means
    // WriteFileAtomic. Tests put a failing writer here.
    std::function<int(const std::string& path, std::string_view contents)> writeFileHook;
    // The cookie file the template named; Ctrl+A offers it and keeps the
    // name the user gives.
    std::string cookieFileName;
    // Draws the template's random entries; seeded from the clock at start-up.
    std::mt19937 randomGenerator;
};

// What loading (document/) and the control folder change of the message
// state, by name.
inline void SetMessageCrLf(MessageState& m, bool crlf) { m.messageCrLf = crlf; }
inline void SetLoadedInPart(MessageState& m, bool inPart) { m.loadedInPart = inPart; }
// The file left partly unread (a blank stamp: none), so that saving over it asks.
inline void SetPartlyLoadedFile(MessageState& m, FileStamp file) { m.partlyLoadedFile = file; }

}  // namespace qm
