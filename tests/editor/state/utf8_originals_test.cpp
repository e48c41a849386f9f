// The loaded paragraphs a UTF-8 file is written back from: each key's
// paragraphs in the order they were added, through the table's growth and
// a second file read in on top of the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/state/document_state.h"

namespace qm {
namespace {

std::vector<std::string> TextsOf(const Utf8Originals& o, const std::string& key) {
    std::vector<std::string> texts;
    const Utf8Originals::Group g = o.Find(key);
    for (size_t k = g.first; g && k != Utf8Originals::npos; k = o.Next(k)) texts.emplace_back(o.Text(k));
    return texts;
}

TEST(Utf8Originals, EqualKeysKeepTheOrderTheyWereAddedIn) {
    Utf8Originals o;
    o.reserve(4, 0);  // fewer than come: the table grows on the way
    const auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const std::string key = "key" + std::to_string(i % 7);
            EXPECT_EQ(o.Add({key.substr(0, 2), key.substr(2)}, "text" + std::to_string(i)), key);
        }
    };
    add(0, 100);
    o.reserve(20, 0);  // a file read in after the first
    add(100, 120);
    for (int r = 0; r < 7; ++r) {
        std::vector<std::string> expected;
        for (int i = r; i < 120; i += 7) expected.push_back("text" + std::to_string(i));
        EXPECT_EQ(TextsOf(o, "key" + std::to_string(r)), expected) << r;
    }
    EXPECT_FALSE(o.Find("key7"));
    EXPECT_FALSE(o.Find("key"));
    EXPECT_EQ(o.size(), 120u);

    o.clear();
    EXPECT_TRUE(o.empty());
    EXPECT_FALSE(o.Find("key1"));
    o.Add({"key1"}, "again");
    EXPECT_EQ(TextsOf(o, "key1"), std::vector<std::string>{"again"});
}

TEST(Utf8Originals, AnEmphasisBlankInTheKeyIsABlank) {
    Utf8Originals o;
    EXPECT_EQ(o.Add({"a\xFF" "b", "\xFF"}, "a b"), "a b ");
    EXPECT_EQ(TextsOf(o, "a b "), std::vector<std::string>{"a b"});
    EXPECT_FALSE(o.Find("a\xFF" "b\xFF"));
    EXPECT_FALSE(o.Find(""));  // an empty paragraph is a key of its own
    o.Add({}, "");
    EXPECT_EQ(TextsOf(o, ""), std::vector<std::string>{""});
}

}  // namespace
}  // namespace qm
