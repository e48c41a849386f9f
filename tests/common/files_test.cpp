// Splitting text-file contents into lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"

namespace qm {
namespace {

TEST(SplitTextLines, EveryKindOfLineEnd) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
        bool crlf;
    };
    const Case cases[] = {
        {"", {}, false},
        {"one", {"one"}, false},
        {"one\n", {"one"}, false},
        {"one\ntwo", {"one", "two"}, false},
        {"one\r\ntwo\r\n", {"one", "two"}, true},
        {"one\rtwo\r", {"one", "two"}, false},
        {"one\ntwo\r\n", {"one", "two"}, false},  // the first line end tells
        {"\r\n\r\n", {"", ""}, true},
        {"\n\n\n", {"", "", ""}, false},
        {"a\r\r\nb", {"a", "", "b"}, false},
        {"a\rb\rc\nd", {"a", "b", "c", "d"}, false},
        {"a\n\rb", {"a", "", "b"}, false},
        {"text\x1A" "after the end\n", {"text"}, false},
        {"\x1A", {}, false},
        {"last\r", {"last"}, false},
    };
    for (const Case& c : cases) {
        bool crlf = !c.crlf;
        EXPECT_EQ(SplitTextLines(c.text, &crlf), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(crlf, c.crlf) << testing::PrintToString(c.text);
        std::vector<std::string_view> views = SplitTextLineViews(c.text);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.lines) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace qm
