// The document (its lines, their flags, the line count, the block bounds and
// what the undo history must look at) changes only through the line store's
// functions: they move the block with its lines and note the touched lines
// for undo, so a write around them would leave both behind. The fields are
// plain members that the whole editor reads; this test reads every source
// file and fails on a write of one of them outside the line store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/source_lines.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A write of a document field in one line of C++, as the editor writes them.
const std::regex& DocumentWrite() {
    static const std::regex write(
        R"((lineTable|lineFlags)\s*\[[^\]]*\]\s*(=[^=]|\+=|-=|\.(assign|replace|resize|clear|swap)\b|\[[^\]]*\]\s*=[^=]))"
        R"(|\b(lineTable|lineFlags)\s*(=[^=]|\.(assign|resize|insert|erase|push_back|pop_back|clear|swap)\b))"
        R"(|\b(lineCount|blockStart|blockEnd|blockMarked|touchedFirst|touchedLast|linesMoved)\s*([-+]?=[^=]|\+\+|--))"
        R"(|(\+\+|--)\s*\w+\s*(\.|->)\s*(lineCount|blockStart|blockEnd))"
        R"(|\bsavedLines\s*(=[^=]|\.(clear|push_back|erase|swap)\b))");
    return write;
}

// A member or variable declared with its first value (`int blockStart = 0;`
// in a record of its own) is no write of the document's.
bool Declaration(const std::string& line) {
    static const std::regex declared(R"(^\s*(int|bool|size_t|long)\s+\w+\s*=)");
    return std::regex_search(line, declared);
}

bool WritesDocument(const std::string& line) { return !Declaration(line) && std::regex_search(line, DocumentWrite()); }

TEST(DocumentWrites, TheRuleItself) {
    struct Case {
        const char* line;
        bool write;
    };
    const Case cases[] = {
        {"ed.lineTable[n] = BlankLine();", true},
        {"ed.lineFlags[size_t(k)] = 1;", true},
        {"ed.lineTable[1][0] = 'x';", true},
        {"ed.lineTable.resize(n);", true},
        {"ed.lineCount += count;", true},
        {"--ed.lineCount;", true},
        {"ed.blockStart = 0;", true},
        {"ed.blockMarked = true;", true},
        {"ed.touchedLast = 0;", true},
        {"ed.savedLines.clear();", true},
        {"const Line& l = ed.lineTable[size_t(n)];", false},
        {"if (ed.lineCount == 1) return;", false},
        {"if (ed.blockStart <= n && n <= ed.blockEnd) lit = true;", false},
        {"LineAt(ed, n) = PadLine(text);", false},
        {"for (int n = 1; n <= ed.lineCount; ++n) s += ed.lineTable[size_t(n)];", false},
        {"return ed.lineFlags[size_t(n)] != 0;", false},
        {"    int blockStart = 0;", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WritesDocument(c.line), c.write) << c.line;
}

TEST(DocumentWrites, OnlyTheLineStoreWritesTheDocument) {
    std::vector<std::string> wrong;
    const int files = test::ForEachSourceLine([&](const std::string& path, int n, const std::string& line) {
        // The store itself, and the state header that gives the fields their first values.
        if (path == "editor/text/line_store.cpp" || path == "editor/state/line_store_state.h") return;
        if (WritesDocument(line)) wrong.push_back(path + ":" + std::to_string(n) + ": " + line);
    });
    EXPECT_GT(files, 20);
    EXPECT_TRUE(wrong.empty()) << test::OnePerLine(wrong);
}

}  // namespace
}  // namespace qm
