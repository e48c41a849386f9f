// Spelling: the words of a line as a reader reads them, and the two
// dictionaries (hunspell's Hebrew and English ones) with the user's own
// word lists.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/config_record.h"

namespace qm {

struct HunspellLibrary;
class Dictionary;

// One word of a line: the cells it takes and its text in logical order, UTF-8.
struct SpellWord {
    int first = 0;  // columns 1..80 of its leftmost and rightmost cells
    int last = 0;
    bool hebrew = false;
    std::string word;
    bool operator==(const SpellWord&) const = default;
};

// What tells a line that is not prose, and how final mem stands in the text.
struct SpellLineRules {
    uint8_t finalMem = 0;  // the record's finalMemCharacter (0: only 8Dh)
    std::string encodedBegin;  // the UUEncode marker lines, "@F" = the name
    std::string encodedEnd;
};

// The rules as the configuration record gives them.
SpellLineRules SpellRulesOf(const ConfigRecord& config);

// Whether a line carries no words to check: a quoted line (">" in its
// first columns), a kludge, the tearline, the origin, UUEncoded data and
// its marker lines.
bool IsUncheckedLine(std::string_view line, const SpellLineRules& rules);

// The words of a line worth checking: Hebrew runs turned into logical
// order, English runs as they stand; not words of one letter, words holding
// digits, e-mail addresses or URLs. None on an unchecked line.
std::vector<SpellWord> LineWords(std::string_view line, const SpellLineRules& rules);

// A word as it goes into the line: UTF-8 in logical order to CP862 cells
// in visual order, final mem as the record's character. Characters CP862
// has no place for give an empty result.
std::string WordCells(std::string_view word, bool hebrew, uint8_t finalMem);

// Where the dictionaries are looked for: $DICPATH's folders, then
// hunspell's own places.
std::vector<std::string> DictionaryFolders(const char* dicpath);

// The two dictionaries. Opening reads them in the background (the Hebrew one
// takes a quarter of a second); Known and Suggest wait for it.
class Speller {
public:
    struct Options {
        std::vector<std::string> folders;
        std::string hebrewName = "he_IL";
        std::string englishName = "en_US";
        std::string personalDirectory;  // ends in "/"; empty: no personal lists
    };
    explicit Speller(Options options);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // True once both dictionaries were read (or found missing).
    bool Ready() const;
    // Known, also when its dictionary is missing (nothing to check against).
    bool Known(const SpellWord& w);
    std::vector<std::string> Suggest(const SpellWord& w, size_t most = 10);
    // Into the personal list of the word's language, kept on disk at once.
    bool AddPersonal(const SpellWord& w);
    // Skipped in every place for the rest of the run.
    void Ignore(const SpellWord& w);

    // Forgets the answers kept for words already looked up (benchmarks).
    void ForgetAnswers() { cache_.clear(); }

    // The dictionaries that were not found: "he_IL", "en_US".
    std::vector<std::string> Missing();
    // The spelling library itself could not be loaded (then both are missing).
    bool LibraryMissing();
    // The personal list's file of a language.
    std::string PersonalFile(bool hebrew) const;

private:
    void Open();
    void Wait();
    Dictionary* For(bool hebrew) { return hebrew ? hebrew_.get() : english_.get(); }

    Options options_;
    std::shared_ptr<HunspellLibrary> library_;  // loaded with the first dictionary
    std::unique_ptr<Dictionary> hebrew_, english_;
    bool noLibrary_ = false;
    std::vector<std::string> missing_;
    std::set<std::string> ignored_;
    std::unordered_map<std::string, bool> cache_;  // word (with its language) -> known
    std::thread opener_;
    mutable std::mutex mutex_;
    bool ready_ = false;
};

}  // namespace qm
