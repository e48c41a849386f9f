// A file of any bytes is inserted into a small document as F3 would insert
// it: the lines read match the plain text splitter's (cut at 80), every
// document line stays 80 bytes ending its paragraph, the lines around the
// insertion are untouched, and the chooser's row of any name is 41 cells.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/document/import.h"
#include "editor/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/view/file_chooser.h"
#include "fuzz/fuzz_directory.h"
#include "platform/headless.h"

using qm::fuzz::FuzzDirectory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzDirectory() + "in.txt";
    if (qm::WriteFileAtomic(path, bytes) != 0) abort();

    bool more = false;
    auto read = qm::ReadTextFileLines(path, 5999, &more);
    if (!read) abort();
    auto split = qm::SplitTextLines(bytes);
    if (more != (split.size() > 5999)) abort();
    for (size_t i = 0; i < read->size(); ++i)
        if ((*read)[i] != split[i].substr(0, 80)) abort();

    qm::HeadlessMachine machine(25);
    machine.onDry = [](qm::HeadlessMachine& m) {
        m.PushKey(0x1C, 0x0D);  // an error box is answered
        return true;
    };
    qm::EditorState ed(machine);
    ed.config = qm::DefaultConfigRecord();
    ed.lineCount = 3;
    ed.lineTable.assign(4, qm::PadLine("x"));
    ed.lineFlags.assign(4, 1);
    const bool inserted = qm::InsertTextFile(ed, path, 2);
    if (inserted != !more) abort();
    const int n = inserted ? int(read->size()) : 0;
    if (ed.lineCount != 3 + n || ed.lineCount > qm::kMaxLines) abort();
    for (int k = 1; k <= ed.lineCount; ++k)
        if (ed.lineTable[size_t(k)].size() != 80 || ed.lineFlags[size_t(k)] != 1) abort();
    if (ed.lineTable[1] != qm::PadLine("x") || ed.lineTable[size_t(2 + n)] != qm::PadLine("x")) abort();

    qm::FileEntry entry;
    entry.shown = bytes.substr(0, 300);
    entry.size = size > 8 ? (long long)(data[0]) << (data[1] % 48) : (long long)size;
    entry.modified = size > 16 ? (std::time_t)(data[2] * 100000000LL) : 0;
    if (qm::ChooserRow(entry).size() != 41) abort();
    // A pattern without wildcards matches only its own name, in any letter case.
    const std::string name = bytes.substr(0, 40);
    if (name.find_first_of("*?") == std::string::npos && !qm::MatchesPattern(qm::UpperCase(name), name)) abort();
    return 0;
}
