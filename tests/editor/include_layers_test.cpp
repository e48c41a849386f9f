// The editor's folders stand on each other one way: an include may point to
// its own folder or down, never up or sideways.
//
//   control                      key table, main loop, start-up, leaving
//   message        tools         the FidoNet side; the smaller tools
//   document                     blocks, search, import, loading
//   view                         drawing and dialogs
//   text                         editing the lines
//   state                        the editor state object and each area's state
//
// A lower folder that needs a service of a higher one takes it as a
// callable from its caller (the block viewer gets the message writer from
// the key handler in control/). platform/, common/ and config/ never include
// the editor. A program (*_main.cpp) stands above all of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/source_lines.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The layer of an editor file (a path from the repository root), or nothing
// for a file outside the editor.
std::optional<int> LayerOf(const std::string& path) {
    static const std::map<std::string, int> kFolders = {
        {"control", 5}, {"message", 4}, {"tools", 4}, {"document", 3}, {"view", 2}, {"text", 1}, {"state", 0},
    };
    if (path.rfind("editor/", 0) != 0) return std::nullopt;
    const std::string rest = path.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return -1;  // only the program stands at the root
    const auto it = kFolders.find(rest.substr(0, slash));
    return it == kFolders.end() ? -1 : it->second;  // a new folder gets its place above first
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Whether `from` may include `to` (both paths from the repository root).
bool MayInclude(const std::string& from, const std::string& to) {
    const std::optional<int> target = LayerOf(to);
    if (!target) return true;  // platform/, common/: below everything
    if (from.ends_with("_main.cpp")) return true;
    const std::optional<int> source = LayerOf(from);
    if (!source) return false;  // the shared code never reaches into the editor
    if (*source < 0 || *target < 0) return false;
    if (FolderOf(from) == FolderOf(to)) return true;
    // Folders side by side (message and tools) stay apart.
    return *target < *source;
}

TEST(IncludeLayers, TheRuleItself) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"editor/control/main_loop.cpp", "editor/message/writer.h", true},
        {"editor/control/key_table.cpp", "editor/text/text_keys.h", true},
        {"editor/message/writer.cpp", "editor/document/load.h", true},
        {"editor/document/load.cpp", "editor/text/line_store.h", true},
        {"editor/view/view.cpp", "editor/text/line_store.h", true},
        {"editor/text/typing.cpp", "editor/text/reformat.h", true},
        {"editor/text/line_ops.cpp", "editor/state/pending_keys.h", true},
        {"editor/text/cursor.cpp", "editor/state/editor_state.h", true},
        {"editor/state/editor_state.h", "editor/state/control_state.h", true},
        {"editor/qmaster_main.cpp", "editor/control/editor_run.h", true},
        {"editor/text/line_ops.cpp", "common/dialogs.h", true},
        {"editor/text/line_ops.cpp", "editor/control/read_key.h", false},
        {"editor/view/save_as.cpp", "editor/message/writer.h", false},
        {"editor/document/blocks.cpp", "editor/message/writer.h", false},
        {"editor/text/typing.cpp", "editor/view/view.h", false},
        {"editor/message/templates.cpp", "editor/tools/tool_keys.h", false},
        {"editor/tools/printing.cpp", "editor/message/writer.h", false},
        {"editor/state/control_state.h", "editor/text/line_store.h", false},
        {"editor/state/pending_keys.h", "editor/control/read_key.h", false},
        {"common/dialogs.cpp", "editor/state/editor_state.h", false},
        {"platform/headless.cpp", "editor/text/line_store.h", false},
        {"editor/gadgets/x.cpp", "editor/control/read_key.h", false},
        {"editor/loose.h", "editor/state/editor_state.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(IncludeLayers, EveryIncludeOfTheSourcesPointsDown) {
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> wrong;
    const int files = test::ForEachSourceLine([&](const std::string& from, int, const std::string& line) {
        std::smatch m;
        if (std::regex_search(line, m, include) && !MayInclude(from, m[1].str()))
            wrong.push_back(from + " includes " + m[1].str());
    });
    EXPECT_GT(files, 20);
    EXPECT_TRUE(wrong.empty()) << test::OnePerLine(wrong);
}

}  // namespace
}  // namespace qm
