// A file of any bytes is inserted into a small document as F3 would insert
// it: each line the plain text splitter finds comes as lines of 80 bytes
// (several of one paragraph for a longer one) holding its characters in
// one order or the other, the document takes exactly those lines (or, for a
// file that reads as UTF-8, the lines it is laid out as), the lines
// around the insertion are untouched, and the chooser's row of any name is
// 41 cells.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/document/import.h"
#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/view/file_chooser.h"
#include "fuzz/fuzz_directory.h"
#include "platform/headless.h"

using qm::fuzz::FuzzDirectory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzDirectory() + "in.txt";
    if (qm::WriteFileAtomic(path, bytes) != 0) abort();

    const qm::ConfigRecord record = qm::DefaultConfigRecord();
    bool more = false;
    auto read = qm::ReadTextFileLines(path, 5999, &more, record.hebrewMarginFiller);
    auto text = qm::ReadDocumentText(path, 5999, record.hebrewMarginFiller, false);
    if (!read || !text || *read != text->lines || more != text->more) abort();
    const auto split = qm::SplitTextLines(bytes);
    auto nonBlank = [](std::string_view l) {
        std::string out;
        for (char c : l)
            if (c != ' ') out += c;
        return out;
    };
    size_t k = 0;
    for (size_t r = 0; r < split.size() && k < text->lines.size(); ++r) {
        std::string forward, backward;
        const size_t first = k;
        while (k < text->lines.size()) {
            if (text->lines[k].size() != qm::kLineWidth) abort();
            if (text->flags[k++] != 0) break;
        }
        for (size_t i = first; i < k; ++i) forward += nonBlank(text->lines[i]);
        for (size_t i = k; i-- > first;) backward += nonBlank(text->lines[i]);
        // Column 1 of a file line may hold the margin filler, which becomes a blank.
        std::string file = nonBlank(split[r]);
        if (!split[r].empty() && (uint8_t(split[r][0]) == record.hebrewMarginFiller || uint8_t(split[r][0]) == 0xFF))
            file = nonBlank(split[r].substr(1));
        const bool whole = k < text->lines.size() || !text->more;
        if (whole && file != forward && file != backward) abort();
    }
    if (!text->more && (k != text->lines.size() || split.size() > text->lines.size())) abort();

    qm::HeadlessMachine machine(25);
    machine.onDry = [](qm::HeadlessMachine& m) {
        m.PushKey(0x1C, 0x0D);  // an error box is answered
        return true;
    };
    qm::EditorState ed(machine);
    ed.config = record;
    qm::ReplaceDocument(ed, {"x", "x", "x"});
    // A file that reads as UTF-8 comes into this CP862 document laid out,
    // as the same reading gives it; any other as the lines above.
    const auto utf8 = qm::Utf8FileForDocument(ed, path, size_t(qm::kMaxLines - 3), false);
    const qm::DocumentText& expected = utf8 ? *utf8 : *text;
    const bool inserted = qm::InsertTextFile(ed, path, 2);
    const bool fits = !expected.more && expected.lines.size() <= size_t(qm::kMaxLines - 3);
    if (inserted != fits) abort();
    const int n = inserted ? int(expected.lines.size()) : 0;
    if (ed.lineCount != 3 + n || ed.lineCount > qm::kMaxLines) abort();
    for (int j = 0; j < n; ++j) {
        std::string want = expected.lines[size_t(j)];
        if (!utf8)
            for (char& c : want)
                if (uint8_t(c) == 0x8D) c = char(record.finalMemCharacter);
        if (ed.lineTable[size_t(2 + j)] != want || ed.lineFlags[size_t(2 + j)] != expected.flags[size_t(j)]) abort();
    }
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
