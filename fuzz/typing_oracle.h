// What one typed character may do to the text: the document read as its
// paragraphs' words, in reading order, changes by that character alone. A
// wrap or reflow may move words between the lines of their paragraph, and
// blanks may come and go, but no other character may change, no word may
// be broken or joined to another, and none may leave its paragraph.
#pragma once
#include <string>
#include <vector>

#include "editor/state/editor_state.h"

namespace qm::fuzz {

inline constexpr const char* kParagraphEnd = "\n";

// The words of the document in reading order: lines top to bottom, each
// read in the typing direction (right to left in Hebrew mode), a line end
// ending a word; kParagraphEnd after each paragraph (a line whose flag is 1).
inline std::vector<std::string> ReadingWords(const EditorState& ed) {
    std::vector<std::string> words;
    for (int n = 1; n <= ed.lineCount; ++n) {
        std::string line = ed.lineTable[size_t(n)];
        if (ed.hebrewMode) line.assign(line.rbegin(), line.rend());
        std::string word;
        for (char c : line + ' ') {
            if (c != ' ') {
                word += c;
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        if (ed.lineFlags[size_t(n)] != 0 || n == ed.lineCount) words.push_back(kParagraphEnd);
    }
    return words;
}

// A word no line between the margins can hold, which a wrap may break.
inline bool HasWordWiderThanTheMargins(const EditorState& ed, const std::vector<std::string>& words) {
    const int room = ed.hebrewMode ? ed.rightMarginHe - ed.leftMarginHe + 1 : ed.rightMarginEn - ed.leftMarginEn + 1;
    for (const std::string& w : words)
        if (int(w.size()) + 1 >= room) return true;
    return false;
}

// b is a with one character put in or put in place of one of its own.
inline bool OneCharacterMore(const std::string& a, const std::string& b) {
    if (b.size() == a.size() + 1) {
        size_t i = 0;
        while (i < a.size() && a[i] == b[i]) ++i;
        return a.compare(i, std::string::npos, b, i + 1, std::string::npos) == 0;
    }
    if (b.size() != a.size()) return false;
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ == 1;
}

// Whether `after` is `before` with one typed character: a new word of it
// alone (or a new paragraph of it alone), a word with it put in or in place
// of one of its characters, or two words of one line joined by it in place
// of the blank between them.
inline bool OnlyTheTypedCharacter(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    size_t p = 0;
    while (p < before.size() && p < after.size() && before[p] == after[p]) ++p;
    size_t q = 0;
    while (q < before.size() - p && q < after.size() - p &&
           before[before.size() - 1 - q] == after[after.size() - 1 - q])
        ++q;
    const std::vector<std::string> gone(before.begin() + long(p), before.end() - long(q));
    const std::vector<std::string> come(after.begin() + long(p), after.end() - long(q));
    if (gone.empty() && come.empty()) return true;
    // A line that cannot wrap: the character may start a paragraph after it.
    if (gone.empty() && come.size() == 2 && (come[0] == kParagraphEnd) != (come[1] == kParagraphEnd))
        return (come[0] == kParagraphEnd ? come[1] : come[0]).size() == 1;
    if (come.size() != 1 || come[0] == kParagraphEnd) return false;
    const std::string& w = come[0];
    if (gone.empty()) return w.size() == 1;
    if (gone.size() == 1) return gone[0] != kParagraphEnd && OneCharacterMore(gone[0], w);
    if (gone.size() == 2 && gone[0] != kParagraphEnd && gone[1] != kParagraphEnd) {
        const std::string& a = gone[0];
        const std::string& b = gone[1];
        return w.size() == a.size() + b.size() + 1 && w.compare(0, a.size(), a) == 0 &&
               w.compare(a.size() + 1, std::string::npos, b) == 0;
    }
    return false;
}

}  // namespace qm::fuzz
