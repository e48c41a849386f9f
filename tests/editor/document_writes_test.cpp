// The document (its lines, their flags, the line count, the block bounds and
// what the undo history must look at) changes only through the line store's
// functions: they move the block with its lines and note the touched lines
// for undo. Its fields are read-only views of a private storage, so a write
// elsewhere does not compile; the compiler cannot see two ways around that,
// and this test reads every source file for them: the line store's door to
// the storage (DocumentStorage, a friend that any file could define again)
// and a cast that takes a view's const away.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/state/line_store_state.h"
#include "tests/support/source_lines.h"

namespace qm {
namespace {

// What the compiler holds: the views take no write, and no document is
// copied (a copy's views would show the first one's storage).
template <class View, class Value>
constexpr bool Writable = std::is_assignable_v<View, Value>;
static_assert(!Writable<decltype((std::declval<Document&>().lineCount)), int>);
static_assert(!Writable<decltype((std::declval<Document&>().blockStart)), int>);
static_assert(!Writable<decltype((std::declval<Document&>().blockMarked)), bool>);
static_assert(!Writable<decltype((std::declval<Document&>().lineTable[1])), Line>);
static_assert(!Writable<decltype((std::declval<Document&>().lineFlags[1])), uint8_t>);
static_assert(!Writable<decltype((std::declval<Document&>().seenLines)), std::string>);
static_assert(!std::is_copy_constructible_v<Document> && !std::is_copy_assignable_v<Document>);

const char* const kFields = "lineTable|lineFlags|lineCount|blockStart|blockEnd|blockMarked|touchedFirst|touchedLast|"
                            "linesMoved|savedLines|seenFirst|seenEnd|seenLines";

bool NamesTheDoor(const std::string& line) {
    static const std::regex door(R"(\bDocumentStorage\b)");
    return std::regex_search(line, door);
}

// A const_cast in a statement naming a field, or a C-style cast to a
// reference before a field.
bool CastsAViewAway(const std::string& line) {
    static const std::regex cast(std::string(R"(\bconst_cast\b[^;]*\b()") + kFields + R"()\b)" +
                                 R"(|\(\s*[\w:<>, ]+&\s*\)\s*\(?\s*[\w.>-]*\b()" + kFields + R"()\b)");
    return std::regex_search(line, cast);
}

TEST(DocumentWrites, TheRulesThemselves) {
    struct Case {
        const char* line;
        bool door, cast;
    };
    const Case cases[] = {
        {"struct DocumentStorage {", true, false},
        {"Storage& d = DocumentStorage::Of(ed);", true, false},
        {"const_cast<int&>(ed.lineCount) = 4;", false, true},
        {"const_cast<std::vector<Line>&>(ed.lineTable)[2].clear();", false, true},
        {"auto& flags = const_cast<std::vector<uint8_t>&>(doc->lineFlags);", false, true},
        {"(int&)ed.blockStart = 2;", false, true},
        {"(bool&)(ed.blockMarked) = true;", false, true},
        {"Line& line = const_cast<Line&>(LineAt(std::as_const(ed), n));", false, false},
        {"Storage& d = Writable(ed);", false, false},
        {"const int last = std::min(ed.blockEnd, ed.lineCount);", false, false},
        {"if (int(ed.lineCount) > rows) return;", false, false},
        {"for (int n = 1; n <= ed.lineCount; ++n) s += ed.lineTable[size_t(n)];", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamesTheDoor(c.line), c.door) << c.line;
        EXPECT_EQ(CastsAViewAway(c.line), c.cast) << c.line;
    }
}

TEST(DocumentWrites, OnlyTheLineStoreReachesTheStorage) {
    std::vector<std::string> wrong;
    const int files = test::ForEachSourceLine([&](const std::string& path, int n, const std::string& line) {
        // The store itself, and the document that declares the door a friend.
        const bool store = path == "editor/text/line_store.cpp" || path == "editor/state/line_store_state.h";
        if ((!store && NamesTheDoor(line)) || CastsAViewAway(line))
            wrong.push_back(path + ":" + std::to_string(n) + ": " + line);
    });
    EXPECT_GT(files, 20);
    EXPECT_TRUE(wrong.empty()) << test::OnePerLine(wrong);
}

}  // namespace
}  // namespace qm
