#include "editor/control/macros.h"

#include <cerrno>

#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/editor_state.h"

namespace qm {

void LoadMacro(EditorState& ed, const std::string& fileName) {
    if (!FileExists(fileName)) return;
    const std::string path = ResolvePath(fileName);
    errno = 0;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) throw RunError(DosErrorFromErrno(errno ? errno : EIO, false), "cannot read macro " + fileName);
    const size_t keys = bytes->size() / 2;
    // Key 1 of the file is the last one typed; the stack serves its top
    // first, so file key k goes highest. When room runs out the keys typed
    // first (the end of the file) are the ones kept.
    const size_t room = size_t(kQueueSize - ed.queuedKeyCount);
    const size_t take = keys < room ? keys : room;
    const size_t skip = keys - take;
    for (size_t i = 0; i < take; ++i) {
        const size_t k = skip + i;  // 0-based key of the file
        ed.keyQueue[size_t(ed.queuedKeyCount) + 1 + i] =
            Key{static_cast<uint8_t>((*bytes)[2 * k]), static_cast<uint8_t>((*bytes)[2 * k + 1])};
    }
    ed.queuedKeyCount += int(take);
}

}  // namespace qm
