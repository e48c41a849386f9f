// Each area's state (editor/state/*_state.h) is written by its own folder
// and by the state layer; another area that must change a field calls one
// of the named functions the state headers declare for it, so that who
// changes what can be read from the code. This test takes the fields from
// the headers themselves and fails on a write of one outside its area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_lines.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The state header, and the folder that owns what it holds.
struct Area {
    const char* header;
    const char* folder;
};
constexpr Area kAreas[] = {
    {"control_state.h", "editor/control/"},   {"undo_state.h", "editor/control/"},
    {"message_state.h", "editor/message/"},   {"tools_state.h", "editor/tools/"},
    {"document_state.h", "editor/document/"}, {"view_state.h", "editor/view/"},
    {"typing_state.h", "editor/text/"},       {"line_ops_state.h", "editor/text/"},
    {"line_store_state.h", "editor/text/"},
};

// Start-up gives every area its first values, from the record and the
// command line, before any area runs.
constexpr const char* kStartUp = "editor/control/startup.cpp";

// The key being handled is the main loop's and the dispatch's alone: a
// handler is given it, and says what it did otherwise.
const std::map<std::string, std::vector<std::string>> kNarrower = {
    {"key", {"editor/control/main_loop.cpp", "editor/control/key_table.cpp"}},
};

// Fields every command may move: the place of the cursor and the view.
const std::set<std::string> kShared = {"currentLine", "topLine", "cursorColumn"};

// The members of the *State structs of one header: the name before `=`,
// `{...}` or `;` on a line of the struct's own indentation. (The document's
// own fields are private to the line store's Document class.)
std::vector<std::string> FieldsOf(const std::string& header) {
    static const std::regex structOpen(R"(^struct \w*State\b.*\{)");
    static const std::regex member(R"(^    [A-Za-z][^=;{(]*(?:<[^;]*>)?[\s>*&](\w+)\s*(=[^=].*|\{.*\})?;)");
    std::ifstream in(fs::path(QM_SOURCE_DIR) / "editor/state" / header);
    std::vector<std::string> fields;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, structOpen)) inside = true;
        else if (line.starts_with("};")) inside = false;
        std::smatch m;
        if (inside && std::regex_search(line, m, member)) fields.push_back(m[1]);
    }
    return fields;
}

// A write of the field (or of a part of it) through `ed` in one line of C++.
bool WritesField(const std::string& line, const std::string& field) {
    const std::string f = R"(\bed\s*(\.|->)\s*)" + field + R"(\b(\s*\[[^\]]*\]|\.\w+)*)";
    const std::regex write(f + R"(\s*(=[^=]|[-+|&]=|\+\+|--|\.(assign|clear|push_back|pop_back|erase|insert|emplace|resize|swap|seed|reset)\b))"
                           R"(|(\+\+|--)\s*)" + f);
    return std::regex_search(line, write);
}

TEST(StateOwners, TheRuleItself) {
    struct Case {
        const char* line;
        const char* field;
        bool write;
    };
    const Case cases[] = {
        {"ed.documentSaved = false;", "documentSaved", true},
        {"if (messageFile) ed.documentSaved = true;", "documentSaved", true},
        {"ed.messageFileName.clear();", "messageFileName", true},
        {"ed.undeleteRing[size_t(++ed.undeleteCount)] = PadLine(l);", "undeleteCount", true},
        {"ed.undeleteRing[size_t(++ed.undeleteCount)] = PadLine(l);", "undeleteRing", true},
        {"ed.randomGenerator.seed(7);", "randomGenerator", true},
        {"ed.indentHe -= 1;", "indentHe", true},
        {"if (!ed.documentSaved) return;", "documentSaved", false},
        {"if (ed.exitCode == 0) ok = true;", "exitCode", false},
        {"MarkChanged(ed);", "documentSaved", false},
        {"place.messageFileName = ed.messageFileName;", "messageFileName", false},
        {"ed.documentSavedBefore = true;", "documentSaved", false},
        {"ed.key.ch = kind;", "key", true},
        {"ed.key.previousScan = kScanT;", "key", true},
        {"if (ed.key.scan == kScanDel) redraw = true;", "key", false},
        {"LoadMacro(ed, MacroFileName(key.scan));", "key", false},
        {"ed.settings.spellMarking = !ed.settings.spellMarking;", "settings", true},
        {"if (ed.messageFileName.empty()) return;", "messageFileName", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WritesField(c.line, c.field), c.write) << c.line;

    const std::vector<std::string> control = FieldsOf("control_state.h");
    for (const char* f : {"documentSaved", "messageFileName", "exitCode", "macroBuffer", "key"})
        EXPECT_NE(std::find(control.begin(), control.end(), f), control.end()) << f;
    const std::vector<std::string> message = FieldsOf("message_state.h");
    EXPECT_NE(std::find(message.begin(), message.end(), "writeFileHook"), message.end());
}

TEST(StateOwners, AnAreasStateIsWrittenInItsOwnFolder) {
    std::map<std::string, std::vector<std::string>> writers;  // field -> the paths that may write it
    for (const Area& a : kAreas)
        for (const std::string& f : FieldsOf(a.header))
            if (!kShared.contains(f)) writers.emplace(f, std::vector<std::string>{a.folder});
    for (const auto& [field, paths] : kNarrower) writers.at(field) = paths;
    ASSERT_GT(writers.size(), 80u);

    const auto mayWrite = [](const std::string& path, const std::vector<std::string>& paths) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return path.starts_with(p); });
    };
    std::vector<std::string> wrong;
    test::ForEachSourceLine([&](const std::string& path, int n, const std::string& line) {
        if (!path.starts_with("editor/") || path.starts_with("editor/state/") || path == kStartUp) return;
        if (line.find("ed") == std::string::npos) return;
        for (const auto& [field, paths] : writers)
            if (line.find(field) != std::string::npos && !mayWrite(path, paths) && WritesField(line, field))
                wrong.push_back(path + ":" + std::to_string(n) + ": " + field + ": " + line);
    });
    EXPECT_TRUE(wrong.empty()) << test::OnePerLine(wrong);
}

}  // namespace
}  // namespace qm
